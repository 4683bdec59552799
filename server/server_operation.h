// ServerOperation: one numbered request to the server and its reply. A caller builds it
// with an operation code (server_op_code.h) and named parameters, sends it with DoRequest
// (or on the one worker thread with PollAsync) and reads the reply's values. The exchange
// measures the link, may hold the request back by a simulated latency, runs the
// transaction of the process's connection and acts on the reply's sideband entries.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "server/request_packet.h"

class CClientConnection;

// ---- Process-wide state of the exchange ----
// Milliseconds every request of ops 0-120 and 999 waits before it goes (0: off).
extern std::atomic<std::int32_t> gSimulatedLatency;
// Set by the change-refresh routines; requests carry "#idle" = 1 while it is set.
extern std::atomic<bool> gAutomaticRefresh;
// Change notices (records/change_notices.h) set gAutomaticRefresh; a keep-alive clears it.
// Installed at start-up.
void InstallChangeNoticeFlag();
// The worker thread is in an exchange (the keep-alive skips its turn).
extern std::atomic<bool> gServerWorkerBusy;
// A worker-thread request has not finished yet (main-thread code must not start server work).
extern std::atomic<bool> gServerRequestInProgress;
// Every request made in this process.
extern std::atomic<std::int64_t> gServerRequestCount;

// Used once: built, sent, read, destroyed. On the worker-thread path the main thread
// reads the reply only after PollAsync has returned true.
class ServerOperation : public RequestResponsePacket {
 public:
  // Empty lists; "op_code" = opCode as the first parameter. A non-zero code makes the
  // traffic statistics active.
  explicit ServerOperation(std::int32_t opCode);
  ServerOperation(const ServerOperation&) = delete;
  ServerOperation& operator=(const ServerOperation&) = delete;
  ~ServerOperation();

  // Parameters: decimal; decimal; the bytes of a length-prefixed string as lower-case
  // hexadecimal (no length byte); text as it is.
  void AddParamInt(const char* name, std::int32_t value);
  void AddParamInt64(const char* name, std::int64_t value);
  void AddParamPStr(const char* name, ConstStr255Param value);
  void AddParamString(const char* name, const std::string& text);
  // A text sent as lower-case hexadecimal of its bytes (the "hex-text" form).
  void AddParamHexText(const char* name, const std::string& text);

  bool GetResponseString(const char* name, std::string& value) const { return GetResponse(name, value); }
  // The value as a decimal number; 0 when a "#" name is missing or the text is no number.
  std::int32_t GetResponseLong(const char* name) const;
  std::int64_t GetResponseInt64(const char* name) const;
  // Decodes a hexadecimal value into buffer as a length-prefixed string. A value longer
  // than capacity bytes logs "[ERROR] overlength response", leaves an empty string and
  // gives false; so does a missing "#" name.
  bool GetResponseHexPStr(const char* name, StringPtr buffer, std::size_t capacity) const;
  // The decoded bytes of a hexadecimal value; empty when a "#" name is missing.
  std::string GetResponseHexString(const char* name) const;
  // One of the request names is exactly "fldVal2".
  bool HasFieldValue2() const;

  // Sends the request and reads the reply on the calling thread. Without a server
  // connection the request is a broken invariant of the program (fatal).
  void DoRequest();
  // The first call starts the worker thread; every call answers whether it has finished.
  // A failed worker exchange leaves an empty reply.
  bool PollAsync();
  // The exchange over connection (also used by its reconnection).
  void Exchange(CClientConnection& connection);
  // Acts on the reply's "#sb:" entries (sideband.cpp). May throw ShutdownException.
  void ProcessSidebandMessages();

  std::int32_t OpCode() const { return mOpCode; }
  bool Asynchronous() const { return mAsynchronous; }

 private:
  std::int32_t mOpCode;
  bool mAsynchronous = false;
  bool mStarted = false;
  std::atomic<bool> mDone{false};
};
