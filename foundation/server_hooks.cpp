#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

namespace {

bool sServerClientMode = false;
bool sServerSessionReadOnly = false;
void (*sCloseConnection)() = nullptr;  // given on entering
ServerRequestRoutine sServerRequest = nullptr;  // installed at start-up
ServerAnswersRoutine sServerAnswers = nullptr;  // installed at start-up
const ProcessStateReset kResetServerMode([] {
  sServerClientMode = false;
  sServerSessionReadOnly = false;
  sCloseConnection = nullptr;
});

}  // namespace

const bool& ServerClientMode = sServerClientMode;
const bool& ServerSessionReadOnly = sServerSessionReadOnly;

void EnterServerClientMode(void (*close)()) {
  sServerClientMode = true;
  sCloseConnection = close;
}

void LeaveServerClientMode() {
  sServerClientMode = false;
  sServerSessionReadOnly = false;
  sCloseConnection = nullptr;
}

void SetServerClientMode(bool client, bool readOnly) {
  sServerClientMode = client;
  sServerSessionReadOnly = client && readOnly;
}

void CloseServerConnection() {
  void (*close)() = sCloseConnection;
  LeaveServerClientMode();
  if (close) close();
}

void SetServerRequestRoutine(ServerRequestRoutine routine) { sServerRequest = routine; }

bool SendServerRequest(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply) {
  return sServerRequest && sServerRequest(op, params, reply, 0);
}

bool SendLongServerRequest(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply,
                           std::int16_t progressMessage) {
  return sServerRequest && sServerRequest(op, params, reply, progressMessage);
}

void SetServerAnswersRoutine(ServerAnswersRoutine routine) { sServerAnswers = routine; }

bool ServerAnswersRequest(std::int32_t op, const char* variant) {
  return ServerClientMode && sServerAnswers && sServerAnswers(op, variant ? variant : "");
}
