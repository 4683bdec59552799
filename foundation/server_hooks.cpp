#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

bool ServerClientMode = false;
bool ServerSessionReadOnly = false;
const ProcessStateReset kResetServerMode([] {
  ServerClientMode = false;
  ServerSessionReadOnly = false;
});

namespace {
void (*sCloser)() = nullptr;
}  // namespace

void SetServerConnectionCloser(void (*closer)()) { sCloser = closer; }

void CloseServerConnection() {
  if (sCloser) sCloser();
  ServerClientMode = false;
  ServerSessionReadOnly = false;
}
