#include "script/compiler/script_host_services.h"

#include <utility>

#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "foundation/exceptions.h"
#include "foundation/helper_script.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_name_tables.h"

namespace {

// The document lifecycle's hooks that belong to scripts; the others keep their neutral
// defaults.
class CScriptDocumentHooks : public MDocumentHooks {
 public:
  void FinishHeadlessLogin() override { LoadScriptsAfterHeadlessLogin(); }
  void UserLoggingOut() override { UnloadScriptsAtClose(); }
};

CScriptDocumentHooks sDocumentHooks;

// The head host made here. A reset of the process state drops it from gHelperScript
// without deleting it; the next install deletes it as it makes the new one. It is never
// deleted at exit: the static destructors of its users may run after this unit's.
NativeHelperScript* sMadeHead = nullptr;

bool AskUserLoggedIn() { return gHelperScript ? gHelperScript->UserLoggedIn() : true; }

}  // namespace

void LoadScriptsAfterHeadlessLogin() {
  switch (HeadlessDocumentScriptsChoice()) {
    case HeadlessDocumentScripts::kNone:
      return;
    case HeadlessDocumentScripts::kServerOnly:
      InitScriptNameTables();
      LoadDocumentScripts("_SERVER_@");
      return;
    case HeadlessDocumentScripts::kAll:
      InitScriptNameTables();
      LoadDocumentScripts(nullptr);
      if (AskUserLoggedIn()) return;
      SaveGlobalScriptProperties();
      throw Exception(0, "login aborted by script");
  }
}

void UnloadScriptsAtClose() {
  if (gHelperScript) gHelperScript->UserLoggingOut();
  SaveGlobalScriptProperties();
}

BV_STARTUP_CODE void InstallScriptHosts() {
  if (!gHelperScript) {
    delete std::exchange(sMadeHead, new NativeHelperScript);
    SetHelperScript(sMadeHead);
  }
  SetUserLoggedInRoutine(&AskUserLoggedIn);
  SetDocumentHooks(&sDocumentHooks);
}
