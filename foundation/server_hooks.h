// What the foundation needs of the server client: whether the program works as a client
// of a server document, and closing that connection. Until the server client exists the
// program never is one, and closing is a no-op.
#pragma once

// True while the program works as a client of a server document.
extern bool ServerClientMode;

// Closes the connection to a server document, if any, and clears ServerClientMode.
void CloseServerConnection();
