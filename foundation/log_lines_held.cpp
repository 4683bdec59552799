#include "foundation/log_lines_held.h"

namespace {
// The count of this thread's innermost StLogLinesHeld; null outside one.
thread_local int* tHeldLines = nullptr;
}  // namespace

StLogLinesHeld::StLogLinesHeld() : mOuter(tHeldLines) { tHeldLines = &mCount; }
StLogLinesHeld::~StLogLinesHeld() { tHeldLines = mOuter; }

bool LogLineHeld() {
  if (!tHeldLines) return false;
  ++*tHeldLines;
  return true;
}
