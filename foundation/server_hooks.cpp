#include "foundation/server_hooks.h"

#include "foundation/process_state.h"

bool ServerClientMode = false;
const ProcessStateReset kResetServerMode([] { ServerClientMode = false; });

void CloseServerConnection() { ServerClientMode = false; }
