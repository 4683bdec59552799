/*
 * Holds the one window interface that script built-ins reach, starting with the windowless
 * answers.
 */
#include "script/builtins/script_windows.h"

#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {
CWindowlessScriptWindows sWindowless;
MScriptWindows* sWindows = &sWindowless;
const ProcessStateReset kResetScriptWindows([] { sWindows = &sWindowless; });
}  // namespace

MScriptWindows& ScriptWindows() { return *sWindows; }

// Null falls back to sWindowless, so ScriptWindows() can dereference without a check.
void SetScriptWindows(MScriptWindows* windows) { sWindows = windows ? windows : &sWindowless; }

BV_STARTUP_CODE void InstallWindowlessScriptWindows() { SetScriptWindows(&sWindowless); }
