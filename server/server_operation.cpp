/*
 * Builds a request's parameters, carries out its exchange with the server and decodes the reply's
 * values. Both roads, the blocking call and the polled worker thread, end in Exchange, which
 * completes the parameters, turns them into text, transacts, reads the reply and then acts on its
 * sideband entries. They differ in failure: the blocking road throws to its caller, while the
 * worker swallows a failed transaction or a shutdown. The atomics are shared by the worker and the
 * main thread.
 */
#include "server/server_operation.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/base64.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "records/change_notices.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/traffic_stats.h"

std::atomic<std::int32_t> gSimulatedLatency{0};
std::atomic<bool> gAutomaticRefresh{false};
std::atomic<bool> gServerWorkerBusy{false};
std::atomic<bool> gServerRequestInProgress{false};
std::atomic<std::int64_t> gServerRequestCount{0};

namespace {

using Clock = std::chrono::steady_clock;

bool WaitsForLatency(std::int32_t opCode) {
  return (opCode >= 0 && opCode <= 120) || opCode == kServerOpKeepAlive;
}

// Repeats the starting values of the definitions above, so the two have to change together.
const ProcessStateReset kResetServerOperations([] {
  gSimulatedLatency = 0;
  gAutomaticRefresh = false;
  gServerWorkerBusy = false;
  gServerRequestInProgress = false;
  gServerRequestCount = 0;
});

}  // namespace

BV_STARTUP_CODE void InstallChangeNoticeFlag() {
  SetChangeNoticePendingHook([] { gAutomaticRefresh = true; });
}

ServerOperation::ServerOperation(std::int32_t opCode) : mOpCode(opCode) {
  AddParamInt("op_code", opCode);
  if (opCode != 0) gTrafficStats.active = true;
}

ServerOperation::~ServerOperation() {
  // A worker that has not finished still uses this object: wait for it.
  while (mStarted && !mDone.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ServerOperation::AddParamInt(const char* name, std::int32_t value) { AddRequestPair(name, std::to_string(value)); }

void ServerOperation::AddParamInt64(const char* name, std::int64_t value) {
  AddRequestPair(name, std::to_string(value));
}

void ServerOperation::AddParamPStr(const char* name, ConstStr255Param value) {
  // A null string is sent as an empty value, the same as a string of length 0.
  AddRequestPair(name, value ? HexEncodeBytes(value + 1, value[0]) : std::string());
}

void ServerOperation::AddParamString(const char* name, const std::string& text) { AddRequestPair(name, text); }

void ServerOperation::AddParamHexText(const char* name, const std::string& text) {
  AddRequestPair(name, HexEncodeBytes(text.data(), text.size()));
}

std::int32_t ServerOperation::GetResponseLong(const char* name) const {
  std::string value;
  if (!GetResponse(name, value)) return 0;
  return static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

std::int64_t ServerOperation::GetResponseInt64(const char* name) const {
  std::string value;
  if (!GetResponse(name, value)) return 0;
  return std::strtoll(value.c_str(), nullptr, 10);
}

bool ServerOperation::GetResponseHexPStr(const char* name, StringPtr buffer, std::size_t capacity) const {
  buffer[0] = 0;
  std::string value;
  if (!GetResponse(name, value)) return false;
  // Two digits make a byte: "4142" gives length 2 and the bytes 41 42. The buffer needs capacity +
  // 1 bytes, as the length byte is not counted in capacity.
  const std::size_t length = value.size() / 2;
  if (length > capacity || length > 255) {
    LogMessage("[ERROR] overlength response");
    return false;
  }
  HexDecodeBytes(value.data(), length, buffer + 1);
  buffer[0] = static_cast<unsigned char>(length);
  return true;
}

std::string ServerOperation::GetResponseHexString(const char* name) const {
  std::string value;
  if (!GetResponse(name, value)) return {};
  return HexToString(value.c_str());
}

bool ServerOperation::HasFieldValue2() const {
  for (const std::string& name : RequestNames()) {
    if (name == "fldVal2") return true;
  }
  return false;
}

void ServerOperation::DoRequest() {
  if (!gServerConnection) {
    // Logged first because the failure is fatal and its message does not say which request it was.
    LogRequestPairs();
    BV_FAIL("Request made over closed connection");
  }
  Exchange(*gServerConnection);
}

bool ServerOperation::PollAsync() {
  if (!mStarted) {
    mAsynchronous = true;
    mStarted = true;
    std::thread([this] {
      gServerWorkerBusy.store(true);
      CClientConnection* connection = gServerConnection;
      if (connection) {
        Exchange(*connection);
      } else {
        // No exchange took place, yet mDone is still set below, so polling ends with an empty
        // reply.
        mAsynchronous = false;
      }
      gServerWorkerBusy.store(false);
      // Has to be the worker's last step: once mDone is true the destructor stops waiting and this
      // object may be gone.
      mDone.store(true);
    }).detach();
  }
  const bool done = mDone.load();
  // Updated only when polled, so the flag stays true after the worker ends until the next call.
  gServerRequestInProgress.store(!done);
  return done;
}

void ServerOperation::Exchange(CClientConnection& connection) {
  // Copied because a failed transaction clears mAsynchronous, while the shutdown handler below
  // still has to know it is on the worker, where an escaping exception would end the process.
  const bool asynchronous = mAsynchronous;
  if (gAutomaticRefresh.load() || mOpCode == kServerOpKeepAlive) AddParamInt("#idle", 1);
  // Cleared only after the test above; the parameters have to be complete before RequestText.
  if (mOpCode == kServerOpKeepAlive) gAutomaticRefresh = false;
  AddParamInt("op_cnt", connection.ExchangeCount());
  const std::string text = RequestText();
  // Taken before the simulated wait, so the latency counts in the measured sample.
  Clock::time_point start = Clock::now();
  if (gTrafficStats.active) {
    ++gTrafficStats.requests;
    gTrafficStats.bytesSent += static_cast<std::int64_t>(text.size());
  }
  const std::int32_t latency = gSimulatedLatency.load();
  if (latency != 0 && WaitsForLatency(mOpCode)) {
    std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(latency));
  }
  ++gServerRequestCount;
  std::string reply;
  try {
    reply = connection.Transact(text);
  } catch (...) {
    if (!asynchronous) throw;
    mAsynchronous = false;
  }
  // After a failed worker transaction reply is still empty, and reading it leaves the operation
  // without values.
  ReadPacketText(reply);
  if (gTrafficStats.active) {
    std::string serverTime;
    const double serverMilliseconds = GetResponse("#req_ms", serverTime) ? std::atof(serverTime.c_str()) : 0;
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The server's own time is taken off: 80 ms elapsed with "#req_ms" 30 gives a sample of 50.
    // Without that entry the whole 80 counts.
    gTrafficStats.AddSample(elapsed - serverMilliseconds);
  }
  gTrafficStats.bytesReceived += static_cast<std::int64_t>(reply.size());
  try {
    ProcessSidebandMessages();
  } catch (const ShutdownException&) {
    // Closed before the rethrow, so the connection is already shut when the caller sees the
    // exception.
    connection.Close();
    if (!asynchronous) throw;
    mAsynchronous = false;
  }
}
