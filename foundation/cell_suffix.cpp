/*
 * Holds one borrowed pointer without copying its text; the function given to ProcessStateReset
 * nulls it too.
 */
#include "foundation/cell_suffix.h"

#include "foundation/process_state.h"

ConstStr255Param gPendingCellSuffix = nullptr;
const ProcessStateReset kResetCellSuffix([] { gPendingCellSuffix = nullptr; });

void SetPendingCellSuffix(ConstStr255Param suffix) { gPendingCellSuffix = suffix; }

void ClearPendingCellSuffix() { gPendingCellSuffix = nullptr; }
