#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

namespace {

bool sServerClientMode = false;
void (*sCloseConnection)() = nullptr;
const ProcessStateReset kResetServerMode([] {
  sServerClientMode = false;
  sCloseConnection = nullptr;
});

}  // namespace

const bool& ServerClientMode = sServerClientMode;

void EnterServerClientMode(void (*close)()) {
  sServerClientMode = true;
  sCloseConnection = close;
}

void LeaveServerClientMode() {
  sServerClientMode = false;
  sCloseConnection = nullptr;
}

void CloseServerConnection() {
  void (*close)() = sCloseConnection;
  LeaveServerClientMode();
  if (close) close();
}
