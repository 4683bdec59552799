// What the foundation needs of the server client: whether the program works as a client
// of a server document, and closing that connection. Until the server client installs its
// closer the program never is one, and closing only clears the flag.
#pragma once

// True while the program works as a client of a server document.
extern bool ServerClientMode;
// The server document's session may not change it (a read-only log-in).
extern bool ServerSessionReadOnly;

// Closes the connection to a server document, if any (through the installed closer), and
// clears ServerClientMode.
void CloseServerConnection();
// The server client's closer (installed at start-up); null restores the flag-only default.
void SetServerConnectionCloser(void (*closer)());
