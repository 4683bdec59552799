#include "server/keep_alive.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "accounting/shared_locks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "server/client_connection.h"
#include "server/command_xml.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_system.h"
#include "storage/session.h"

namespace {

constexpr std::int32_t kInitialAdvisedTicks = 900;
constexpr std::int32_t kMinAdvisedTicks = 600;
constexpr std::int32_t kMaxAdvisedTicks = 3600;
constexpr std::int32_t kTimerTicks = 1800;
constexpr std::int32_t kTimerMilliseconds = 120000;
constexpr std::uint32_t kLockReminderTicks = 900;
constexpr int kIdleQuestionSeconds = 60;
constexpr int kUnknownUserCount = 99;

struct KeepAliveState {
  std::int32_t advised = kInitialAdvisedTicks;
  std::uint32_t lastPing = 0;
  std::uint32_t idleDisconnectTime = 0;
  std::uint32_t lockReminderTime = 0;
  bool running = false;
};
KeepAliveState sState;
std::function<std::uint32_t()> sClock;
const ProcessStateReset kResetKeepAlive([] {
  sState = KeepAliveState();
  sClock = nullptr;
});

std::uint32_t Now() { return sClock ? sClock() : Ticks(); }

// Clears the running and automatic-refresh flags however the pass ends.
struct StPass {
  StPass() { sState.running = true; }
  ~StPass() {
    sState.running = false;
    gAutomaticRefresh = false;
  }
};

bool HoldsDatabase() { return (gSession && gSession->depth > 0) || SingleUserNesting() > 0; }

void RemindOfLock(std::uint32_t now) {
  if (!HoldsDatabase()) {
    sState.lockReminderTime = 0;
    return;
  }
  if (sState.lockReminderTime == 0) {
    sState.lockReminderTime = now;
  } else if (now - sState.lockReminderTime >= kLockReminderTicks) {
    sState.lockReminderTime = now;
    LogMessage("You currently have the database locked. No other user can make changes until you finish this "
               "operation.");
  }
}

// The link is gone: the document cannot go on, so it is closed (the program stays).
void ConnectionLost() {
  LogMessage("[ERROR] server ping failed");
  const bool idle = sState.idleDisconnectTime != 0;
  CloseServerDocument();
  DoAlert(idle ? "Connection closed" : "Connection lost",
          idle ? "The connection to the server was closed due to lack of activity."
               : "The connection to the server was lost.",
          0, nullptr, "Quit", nullptr, nullptr, 0);
}

// The server asked to disconnect this idle client: the user may stay connected.
void AnswerIdleDisconnect(std::uint32_t now) {
  sState.idleDisconnectTime = now;
  LogMessage("Received idle disconnect request from server");
  const int answer = DoAlert("Keep network connection?",
                             "The server wants to close your connection. Click Stay Connected to keep the connection.",
                             0, nullptr, "Stay Connected", "Disconnect", nullptr, kIdleQuestionSeconds);
  if (answer == 1) return;
  LogMessage("Disconnecting in response to server idle disconnect request");
  if (gSession && gSession->depth > 0) return;  // asked again later
  CloseServerDocument();
}

}  // namespace

void SetKeepAliveClock(std::function<std::uint32_t()> clock) { sClock = std::move(clock); }

std::int32_t AdvisedKeepAliveInterval() { return sState.advised; }

void ServerKeepAlive(std::int32_t interval) {
  if (interval == -1) interval = sState.advised;
  if (gServerWorkerBusy.load() || sState.running) return;
  StPass pass;
  if (!IsConnectedToServer()) return;
  const std::uint32_t now = Now();
  if (sState.lastPing == 0) sState.lastPing = now;
  if (now - sState.lastPing < static_cast<std::uint32_t>(interval)) return;
  RemindOfLock(now);
  ServerOperation ping(kServerOpKeepAlive);
  try {
    ping.DoRequest();
  } catch (const std::exception&) {
    ConnectionLost();
    return;
  }
  const std::int32_t advised = ping.GetResponseLong("#idle_advised_ticks");
  if (advised != 0) sState.advised = std::clamp(advised, kMinAdvisedTicks, kMaxAdvisedTicks);
  if (ping.GetResponseLong("#idle_disconnect") != 0) AnswerIdleDisconnect(now);
  sState.lastPing = Now();
}

bool IsSoleConnectedUser() {
  if (!IsConnectedToServer()) return true;
  if (!gServerClient.documentOpen) return false;
  ServerOperation status(kServerOpServerStatus);
  status.AddParamHexText("instance", gServerInstanceTag);
  status.DoRequest();
  const std::string xml = status.GetResponseHexString("status");
  CommandXML reader;
  int count = kUnknownUserCount;
  if (reader.Parse(xml) && reader.Last() && reader.Last()->tag == "status") {
    count = std::atoi(reader.Last()->attributes.Lookup("num_connected_users").c_str());
  }
  return count == 1;
}

void PublishStocktakeState(std::int32_t inProgress) {
  if (!IsConnectedToServer()) {
    SaveGeneralData(gFileSys);
    return;
  }
  ServerOperation publish(kServerOpSetSharedVariable);
  publish.AddParamString("name", "stocktake");
  publish.AddParamInt("value", inProgress);
  publish.AddParamInt("broadcast", 1);
  publish.DoRequest();
}

std::int32_t KeepAliveTimerMilliseconds() {
  const char* text = std::getenv("BRANTOVALE_KEEPALIVE_MS");
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? static_cast<std::int32_t>(value) : kTimerMilliseconds;
}

void KeepAliveTimerFired() {
  // A shortened timer pings at its own pace.
  const std::int32_t period = KeepAliveTimerMilliseconds();
  ServerKeepAlive(period == kTimerMilliseconds ? kTimerTicks : std::max(1, period / 17));
}
