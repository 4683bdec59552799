#include "app/quoms_app.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/application_chores.h"
#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "app/instance_channel.h"
#include "app/menu_state.h"
#include "app/power_events.h"
#include "app/reports_menu.h"
#include "app/scripts_menu.h"
#include "app/tables_menu.h"
#include "dialogs/form_test_window.h"
#include "dialogs/new_form_type.h"
#include "documents/document_hooks.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/speech.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "script/builtins/curl_builtins.h"
#include "script/compiler/standalone_script.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_menu.h"
#include "ui/framework/window_placement.h"

namespace {

constexpr std::int16_t kReportsMenu = 126;

std::atomic<bool> sEndOfSession{false};

const ProcessStateReset kReset([] { sEndOfSession = false; });

void OnEndOfSession(int) { sEndOfSession = true; }

}  // namespace

void InstallEndOfSessionSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndOfSession;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool EndOfSessionRequested() { return sEndOfSession; }

// The document's alert and command chores run in the windowed program's event loop, and
// so do the completions of scripts' asynchronous transfers (a script is kept for them).
CQuomsApp::CQuomsApp() {
  SetAlertChoreRoutine(&PostAlertChore);
  SetCommandChoreRoutine(&QueueCommandChore);
  KeepScriptsForTransfers(true);
}
CQuomsApp::~CQuomsApp() {
  SetAlertChoreRoutine(nullptr);
  SetCommandChoreRoutine(nullptr);
  KeepScriptsForTransfers(false);
}

void CQuomsApp::DoCommand(std::int32_t command, std::int32_t, std::int32_t) {
  if (command >= kFirstRecentCommand && command <= kLastRecentCommand) {
    OpenRecentCommand(std::size_t(command - kFirstRecentCommand + 1));
    return;
  }
  if (DoWindowMenuCommand(command)) return;  // a window of the Window menu's list
  if (IsReportsMenuCommand(command)) {
    RunReportsMenuCommand(command);
    return;
  }
  if (IsScriptsMenuCommand(command)) {
    RunScriptsMenuCommand(command);
    return;
  }
  DispatchAppCommand(command);
}

void CQuomsApp::UpdateMenus() {
  const AppMenuInputs inputs = CurrentAppMenuInputs();
  const AppMenuState state = ComputeAppMenuState(inputs);
  if (state.rebuildMenus) {
    BuildWindowMenu();
    BuildRecentMenu();
  }
  for (std::int32_t command : state.enabled) EnableMenuCommand(command);
  // A mark the state no longer sets goes: the menus keep their items' marks between updates.
  for (std::int32_t command : kAppCheckedCommands) MarkMenuCommand(command, state.checked.count(command) > 0);
  for (const auto& [command, title] : state.titles) SetMenuCommandText(command, title.c_str());
  if (SpeechVoiceCurrent())
    for (std::int32_t command : {kStopSpeakingCommand, kPauseSpeechCommand}) EnableMenuCommand(command);
  // The title says what the next choice does.
  SetMenuCommandText(kPauseSpeechCommand, SpeechPaused() ? "Resume Speech" : "Pause Speech");
  for (std::int32_t command : UpdateReportsMenu()) EnableMenuCommand(command);
  for (std::int32_t command : UpdateScriptsMenu()) EnableMenuCommand(command);
  // Show > Tables, as the Show menu's lists: while a document is open and no modal window runs.
  const std::vector<std::int32_t>& tables = UpdateTablesMenu();
  if (state.rebuildMenus && inputs.documentOpen && gBartender) {
    gBartender->EnableMenu(kTablesMenu);
    for (std::int32_t command : tables) EnableMenuCommand(command);
  }
  if (state.rebuildMenus) {
    // The program's own commands beside those of the menu bar.
    EnableMenuCommand(kTestFormCommand);
    EnableMenuCommand(kClearRecentCommand);
  }
}

void CQuomsApp::DisableMenusForModal(bool disable) {
  // The last modal level ended: the Reports menu comes back while a document is open.
  if (!disable && DocumentIsOpen() && gBartender) gBartender->EnableMenu(kReportsMenu);
}

int CQuomsApp::Run() {
  if (!frame) return 1;
  StartIdleTimer();
  try {
    while (running && ProcessOneEvent()) FlushInvalidRegions();
  } catch (...) {
    ShowFatalFailure(std::current_exception());
    // The program cannot go back into a loop it left half way: it ends after the alert.
    return 0;
  }
  StopIdleTimer();
  return 0;
}

void ShowFatalFailure(std::exception_ptr failure) {
  std::string message, detail, logTitle;
  bool quitsAlike = false;  // shown whether the lid is open or shut
  try {
    std::rethrow_exception(failure);
  } catch (const ShutdownException& e) {
    message = "Server has closed the connection";
    detail = e.what() ? e.what() : "";
    quitsAlike = true;
  } catch (const DieException& e) {
    message = "Unexpected Fatal Error";
    detail = e.what() ? e.what() : "";
  } catch (const Exception& e) {
    char text[512];
    std::snprintf(text, sizeof text, "%s (%d)", e.Message().c_str(), int(e.Code()));
    detail = text;
    message = e.Code() == 0 && detail.rfind("Network", 0) == 0 ? "Network error" : "Unrecoverable Error";
  } catch (const std::exception& e) {
    message = "Unrecoverable Error";
    detail = e.what() ? e.what() : "";
    logTitle = "std::exception";
  } catch (...) {
    LogMessage("[ERROR] Unexpected Exception");
    message = "Unexpected Exception";
    detail = "Brantovale has to quit";
    quitsAlike = true;
  }
  if (logTitle.empty()) logTitle = message;
  if (message != "Unexpected Exception") LogMessage("[ERROR] %s", detail.c_str());
  // With the lid shut nobody sees an alert: the failure is logged and the program ends.
  if (!ThePowerState().lidOpen && !quitsAlike) {
    LogMessage("[ERROR] %s %s", logTitle.c_str(), detail.c_str());
    LogMessage("[ERROR] Lid closed; quitting");
    return;
  }
  if (detail.size() > 255) detail.resize(255);
  EnterAlertState();
  RunAlertDialog(message.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

std::uint32_t CQuomsApp::Idle() {
  // What no message announces is looked at again this soon: a hand-over on the socket, the
  // end-of-session signal, a voice that finished.
  constexpr std::uint32_t kSignalLookTicks = 30;
  constexpr std::uint32_t kSpeechLookTicks = 6;
  // An alert's own loop runs, whose messages do not wake the pass: look again next tick.
  if (AlertsOnScreen > 0) return 0;
  std::uint32_t wanted = DawdleAlongTargetChain();
  WantIdleIn(wanted, kSignalLookTicks);
  if (mChannel) {
    const std::vector<std::string> handedOver = mChannel->Poll();
    for (const std::string& argument : handedOver) {
      LogMessage("opening %s for another instance", argument.c_str());
      PostOpenDocumentChore(argument);
    }
    if (!handedOver.empty()) {
      gWindowSystem->ShowWindow(frame, SW_RESTORE);
      gWindowSystem->BringWindowToTop(frame);
    }
  }
  if (gModalRunning || eventDepth > 1) return wanted;
  SpeechIdle();
  if (SpeechVoiceCurrent()) WantIdleIn(wanted, kSpeechLookTicks);
  RunTransferCompletions();
  if (CurlTransfersRunning()) WantIdleIn(wanted, 0);
  if (sEndOfSession.exchange(false)) {
    LogMessage("end of session");
    // A logout cannot wait for answers: windows close as when quitting, the document is saved.
    ConfirmCloseAllWindows(true);
    CloseDocumentCommand();
    running = false;
    SaveMainWindowPlacement();
    if (gWindowSystem->IsWindow(frame)) gWindowSystem->DestroyWindow(frame);
    return wanted;
  }
  if (!mRecoveryDone) {
    mRecoveryDone = true;
    std::error_code missing;
    if (!autosaveFolder.empty() && std::filesystem::is_directory(autosaveFolder + "/Autosave", missing))
      for (const std::string& recovered : RecoverAutosaveFiles(autosaveFolder)) PostOpenDocumentChore(recovered);
  }
  return wanted;
}

bool CQuomsApp::ConfirmCloseAllWindows(bool quitting) {
  while (CWindow* front = gDesktop ? gDesktop->FirstShownWindow() : nullptr) {
    CDirector* director = front->Director();
    if (!director || !director->ConfirmClose(quitting) || !director->Close(quitting)) return false;
  }
  return true;
}

bool CQuomsApp::Quit() {
  if (!ConfirmCloseAllWindows(true)) return false;
  if (!CloseDocumentCommand()) return false;
  StopSpeaking();
  running = false;
  SaveMainWindowPlacement();
  if (frame && gWindowSystem->IsWindow(frame)) gWindowSystem->DestroyWindow(frame);
  return true;
}

void CQuomsApp::SaveMainWindowPlacement() {
  if (!frame || !gGlobalPrefs || !gWindowSystem->IsWindow(frame)) return;
  SaveWindowPlacement(kMainWindowPlacementId, frame, PlacementStore::kProgram);
  SaveGlobalPreferences();  // a failed save reports itself
}

void CQuomsApp::UpdateMainWindowTitle() {
  if (frame) gWindowSystem->SetWindowText(frame, MainWindowTitle());
}

void CQuomsApp::TakeInstanceChannel(std::unique_ptr<CInstanceChannel> channel) { mChannel = std::move(channel); }
