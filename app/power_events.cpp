/*
 * Logs the machine's power notices, keeps the power and lid state from them, and closes a server
 * connection that is about to be lost. StartPowerNotices connects the bus with HandlePowerNotice
 * as its callback and polls it from a window timer. HandlePowerNotice updates the state before it
 * decides on EmergencyDisconnect, which returns with the connection gone or calls ExitToShell.
 * State, bus and tried flag are process-wide, and one reset hook clears them together.
 */
#include "app/power_events.h"

#include <memory>

#include "app/quoms_app.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/toolbox.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "server/server_client_state.h"
#include "ui/framework/application.h"
#include "ui/framework/modal_forms.h"

namespace {

using Kind = PowerNotice::Kind;

PowerState sPower;
std::unique_ptr<CPowerNoticeBus> sBus;
bool sTried = false;
const ProcessStateReset kReset([] {
  sPower = {};
  sBus.reset();
  sTried = false;
});

// The log line of each known notice.
struct NoticeText {
  Kind kind;
  int value;
  const char* text;
};
constexpr NoticeText kNoticeTexts[] = {
    {Kind::kPowerSource, 0, "Power Source is AC"}, {Kind::kPowerSource, 1, "Power Source is Battery"},
    {Kind::kPowerSource, 2, "Power Source is UPS"}, {Kind::kUserPresence, 0, "User Present"},
    {Kind::kUserPresence, 2, "User Inactive"},     {Kind::kLid, 0, "Lid Closed"},
    {Kind::kLid, 1, "Lid Opened"},
};

// The close that asks nothing: forms discard their changes.
constexpr std::int16_t kCloseDiscarding = 1235;
constexpr std::uint32_t kListenEveryMs = 250;

bool ConnectedToServer() { return IsServerClient() || gServerClient.connected; }

}  // namespace

const PowerState& ThePowerState() { return sPower; }

void HandlePowerNotice(const PowerNotice& notice) {
  if (notice.kind == Kind::kSuspend) {
    EmergencyDisconnect("OS demanding sleep");
    return;
  }
  const NoticeText* known = nullptr;
  for (const NoticeText& row : kNoticeTexts)
    if (row.kind == notice.kind && row.value == notice.value) known = &row;
  // An unlisted kind or value is logged by its setting's name and returns before the state
  // changes: a lid value of 5 would leave lidOpen as it was.
  if (!known) {
    LogMessage("Power Setting Change %s = %d", notice.setting.c_str(), notice.value);
    return;
  }
  LogMessage("%s", known->text);
  if (notice.kind == Kind::kLid) sPower.lidOpen = notice.value == 1;
  // UPS (2) has its log line but leaves onMains at its last value.
  if (notice.kind == Kind::kPowerSource && notice.value != 2) {
    sPower.onMains = notice.value == 0;
    if (!sPower.onMains && !sPower.lidOpen) EmergencyDisconnect("Loss of network imminent");
  }
}

void EmergencyDisconnect(const char* reason) {
  if (!ConnectedToServer()) return;
  LogMessage("%s: attempting immediate disconnect; unsaved windows will be closed", reason);
  if (AlertsOnScreen > 0 || ModalDepth() > 0 || !gApplication) {
    LogMessage("Stuck in alert or modal; exitting");
    ExitToShell();
  }
  gApplication->closeMode = kCloseDiscarding;
  gApplication->DoCommand(kCloseDocumentCommand, 0, 0);
  // Back to 0 at once, so that the discarding mode covers this one close.
  gApplication->closeMode = 0;
  if (ConnectedToServer()) {
    LogMessage("Failed to disconnect.");
    ExitToShell();
  }
}

void StartPowerNotices(CWindowSystem& windows) {
  // One try per process: a failed connection is not tried again until the reset hook clears the
  // flag.
  if (!sTried) {
    sTried = true;
    sBus = CPowerNoticeBus::Connect(&HandlePowerNotice);
  }
  if (!sBus) return;
  windows.SetTimer(0, 0, kListenEveryMs, [](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
    if (sBus) sBus->Process();
  });
}
