#include "app/automation_host.h"

#include <memory>

#include "app/document_commands.h"
#include "dialogs/preview_links.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "shell/automation_bus.h"
#include "shell/automation_server.h"
#include "ui/framework/application.h"
#include "ui/framework/window.h"

namespace {

constexpr std::uint32_t kServeEveryMs = 33;
constexpr std::int32_t kExitCommand = 1;

class CWindowedAutomation final : public MAutomationApplication {
 public:
  bool IsBusy() override { return AlertsOnScreen > 0 || gModalRunning; }
  bool ModalRunning() override { return gModalRunning; }
  void OpenDocument(const std::string& path) override { OpenDocumentCommand(path); }
  void OpenURL(const std::string& url) override {
    // Server documents are not opened by the windowed program of this version. The link is
    // not logged: it may carry a user's name and password.
    (void)url;
    LogMessage("[ERROR] automation: a server link is not opened by this version");
  }
  void CloseDocument() override { CloseDocumentCommand(); }
  void Quit() override {
    if (gApplication) gApplication->DoCommand(kExitCommand, 0, 0);
  }
  // A drill-down ("[specifier]") or a command link ("[]code"), as the preview follows them.
  void FollowReportLink(const std::string& link) override { ::FollowReportLink(link, nullptr); }
  void Beep() override { SysBeep(); }
};

CWindowedAutomation sApplication;
// For the life of the process: the bus connection outlives the window layers of a run.
std::unique_ptr<CAutomationBus> sBus;
bool sTried = false;
const ProcessStateReset kReset([] {
  sBus.reset();
  sTried = false;
});

}  // namespace

void StartAutomationService(CWindowSystem& windows) {
  if (!sTried) {
    sTried = true;
    sBus = CAutomationBus::Register(sApplication);
  }
  if (!sBus) return;
  windows.SetTimer(0, 0, kServeEveryMs, [](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
    if (sBus) sBus->Process();
  });
}
