/*
 * Holds the shared last-entry values and empties them on a process state reset.
 */
#include "recwin/job_sheet_memory.h"

#include "foundation/process_state.h"

LastJobSheetValues gLastJobSheetValues;

namespace {

const ProcessStateReset kResetLastValues([] { gLastJobSheetValues = {}; });

}  // namespace
