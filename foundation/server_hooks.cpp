#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

bool ServerClientMode = false;
const ProcessStateReset kResetServerMode([] { ServerClientMode = false; });

namespace {
void (*sCloser)() = nullptr;
}  // namespace

void SetServerConnectionCloser(void (*closer)()) { sCloser = closer; }

void CloseServerConnection() {
  if (sCloser) sCloser();
  ServerClientMode = false;
}
