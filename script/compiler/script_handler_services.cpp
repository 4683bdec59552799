#include "script/compiler/script_handler_services.h"

#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "script/builtins/handler_builtins.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"

namespace {

class CRunTimeHandlerServices : public MScriptHandlerServices {
 public:
  CNameTable* LoadedScriptScope(ConstStr255Param name) override {
    CNativeScript* script = FindLoadedScriptInChain(HeadHost(), name);
    return script ? script->mTable : nullptr;
  }
  bool CallingScriptName(std::string& name) override {
    const CHandler* caller = CallingHandler();
    if (!caller || !caller->mCompiler) return false;
    name = PStrToString(caller->mCompiler->ScriptName());
    return true;
  }
  bool IsOnCallStack(const CIdentifier* handler) override {
    for (std::int32_t frame = 0; frame <= gFrameTop; ++frame)
      if (gFrames[frame].handler == handler) return true;
    return false;
  }
};

CRunTimeHandlerServices sRunTimeServices;

}  // namespace

BV_STARTUP_CODE void InstallRunTimeHandlerServices() { InstallScriptHandlerServices(&sRunTimeServices); }
