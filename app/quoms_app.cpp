#include "app/quoms_app.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/application_chores.h"
#include "app/document_commands.h"
#include "app/instance_channel.h"
#include "controls/picture_logo_window.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "lists/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "printwin/form_test_window.h"
#include "platform/window/window_system.h"
#include "ui/form_windows/new_form_type.h"
#include "ui/framework/budget_window.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_menu.h"

namespace {

// Window menu commands.
constexpr std::int32_t kCascadeCommand = 1031;
constexpr std::int32_t kCloseAllCommand = 1033;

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

CQuomsApp::CQuomsApp() = default;
CQuomsApp::~CQuomsApp() = default;

void CQuomsApp::DoCommand(std::int32_t command, std::int32_t, std::int32_t) {
  switch (command) {
    case kQuitCommand: Quit(); break;
    case kNewDocumentCommand: NewDocumentCommand(); break;
    case kOpenDocumentCommand: OpenDocumentCommand(); break;
    case kCloseDocumentCommand:
      if (ConfirmCloseAllWindows(false)) CloseDocumentCommand();
      break;
    case kSaveDocumentCommand: SaveDocumentCommand(); break;
    case kRevertDocumentCommand:
      if (ConfirmCloseAllWindows(false)) RevertDocumentCommand();
      break;
    case kCascadeCommand: gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDICASCADE, 0, 0); break;
    case kCloseAllCommand: ConfirmCloseAllWindows(false); break;
    case kNewCustomFormCommand:
      // The form designers that take the chosen type come with printed forms' windows.
      if (CheckPrivilege(38, false)) AskNewFormType();
      break;
    case kTestFormCommand: TestPrintLayout(FormLayoutFiles()); break;
    case kCompanyLogoCommand: EditCompanyLogo(); break;
    case kBudgetsCommand: OpenBudgetWindow(); break;
    case kClearRecentCommand:
      while (!RecentDocumentsList().empty()) RemoveRecentDocument(RecentDocumentsList().front());
      SaveGlobalPreferences();
      BuildRecentMenu();
      break;
    default:
      if (command >= kFirstRecentCommand && command <= kLastRecentCommand) {
        OpenRecentCommand(std::size_t(command - kFirstRecentCommand + 1));
        break;
      }
      if (DoWindowMenuCommand(command)) break;  // a window of the Window menu's list
      // The Show menu's list windows.
      OpenListWindow(command);
      break;
  }
}

void CQuomsApp::UpdateMenus() {
  BuildWindowMenu();
  if (gModalRunning) return;  // a modal window takes no menu commands but its own
  for (std::int32_t command : {kQuitCommand, kNewDocumentCommand, kOpenDocumentCommand, kNewCustomFormCommand,
                               kTestFormCommand, kCascadeCommand, kCloseAllCommand, kClearRecentCommand})
    EnableMenuCommand(command);
  BuildRecentMenu();
  if (!RecentDocumentsList().empty()) EnableMenuCommand(kFirstRecentCommand);
  if (DocumentIsOpen()) {
    EnableMenuCommand(kCloseDocumentCommand);
    EnableMenuCommand(kSaveDocumentCommand);
    EnableMenuCommand(kCompanyLogoCommand);
    EnableMenuCommand(kBudgetsCommand);
    for (const ListWindowKind& kind : ListWindowKinds()) EnableMenuCommand(kind.command);
  }
  if (DocumentCanRevert()) EnableMenuCommand(kRevertDocumentCommand);
}

int CQuomsApp::Run() {
  if (!frame) return 1;
  gWindowSystem->SetTimer(frame, kIdleTimer, kIdleTimerMs,
                          [this](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) { Idle(); });
  try {
    while (running && ProcessOneEvent()) FlushInvalidRegions();
  } catch (...) {
    ShowFatalFailure(std::current_exception());
    // The program cannot go back into a loop it left half way: it ends after the alert.
    return 0;
  }
  if (gWindowSystem->IsWindow(frame)) gWindowSystem->KillTimer(frame, kIdleTimer);
  return 0;
}

void ShowFatalFailure(std::exception_ptr failure) {
  std::string message, detail;
  try {
    std::rethrow_exception(failure);
  } catch (const ShutdownException& e) {
    message = "Server has closed the connection";
    detail = e.what() ? e.what() : "";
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
  } catch (...) {
    LogMessage("[ERROR] Unexpected Exception");
    message = "Unexpected Exception";
    detail = "Brantovale has to quit";
  }
  if (message != "Unexpected Exception") LogMessage("[ERROR] %s", detail.c_str());
  if (detail.size() > 255) detail.resize(255);
  EnterAlertState();
  RunAlertDialog(message.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

void CQuomsApp::Idle() {
  if (AlertsOnScreen > 0) return;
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
  if (gModalRunning || eventDepth > 1) return;
  if (sEndOfSession.exchange(false)) {
    LogMessage("end of session");
    // A logout cannot wait for answers: windows close as when quitting, the document is saved.
    ConfirmCloseAllWindows(true);
    CloseDocumentCommand();
    running = false;
    if (gWindowSystem->IsWindow(frame)) gWindowSystem->DestroyWindow(frame);
    return;
  }
  if (!mRecoveryDone) {
    mRecoveryDone = true;
    std::error_code missing;
    if (!autosaveFolder.empty() && std::filesystem::is_directory(autosaveFolder + "/Autosave", missing))
      for (const std::string& recovered : RecoverAutosaveFiles(autosaveFolder)) PostOpenDocumentChore(recovered);
  }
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
  running = false;
  if (frame && gWindowSystem->IsWindow(frame)) gWindowSystem->DestroyWindow(frame);
  return true;
}

void CQuomsApp::UpdateMainWindowTitle() {
  if (frame) gWindowSystem->SetWindowText(frame, MainWindowTitle());
}

void CQuomsApp::TakeInstanceChannel(std::unique_ptr<CInstanceChannel> channel) { mChannel = std::move(channel); }
