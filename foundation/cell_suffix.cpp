#include "foundation/cell_suffix.h"

ConstStr255Param gPendingCellSuffix = nullptr;

void SetPendingCellSuffix(ConstStr255Param suffix) { gPendingCellSuffix = suffix; }

void ClearPendingCellSuffix() { gPendingCellSuffix = nullptr; }
