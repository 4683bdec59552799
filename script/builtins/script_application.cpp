#include "script/builtins/script_application.h"

namespace {

MScriptApplication sDefaults;
MScriptApplication* sInstalled = nullptr;

}  // namespace

void InstallScriptApplication(MScriptApplication* application) { sInstalled = application; }

MScriptApplication& ScriptApplication() { return sInstalled ? *sInstalled : sDefaults; }
