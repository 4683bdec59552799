#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

namespace {

bool sServerClientMode = false;
bool sServerSessionReadOnly = false;
void (*sCloseConnection)() = nullptr;  // the connection's own close, given on entering
void (*sCloser)() = nullptr;           // the server client's closer, a start-up service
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

void SetServerConnectionCloser(void (*closer)()) { sCloser = closer; }

void CloseServerConnection() {
  void (*close)() = sCloser ? sCloser : sCloseConnection;
  LeaveServerClientMode();
  if (close) close();
}
