#include "script/compiler/script_host_services.h"

#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "foundation/exceptions.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "records/helper_script.h"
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
  if (!gHelperScript) SetHelperScript(new NativeHelperScript);
  SetUserLoggedInRoutine(&AskUserLoggedIn);
  SetDocumentHooks(&sDocumentHooks);
}
