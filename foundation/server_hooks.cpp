#include "foundation/server_hooks.h"

bool ServerClientMode = false;

void CloseServerConnection() { ServerClientMode = false; }
