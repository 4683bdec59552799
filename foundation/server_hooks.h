// What the foundation needs of the server client: whether the program works as a client
// of a server document, and closing that connection. The server client enters the mode
// when it installs its connection and leaves it when the connection goes; a fatal failure
// closes the connection through the routine it gave.
#pragma once

// True while the program works as a client of a server document. Read-only: the server
// client enters and leaves the mode.
extern const bool& ServerClientMode;

// The server client installed its connection: ServerClientMode is true until
// LeaveServerClientMode; close (null: none) is what CloseServerConnection runs.
void EnterServerClientMode(void (*close)());
void LeaveServerClientMode();

// Closes the connection to a server document, if any, and clears ServerClientMode.
void CloseServerConnection();
