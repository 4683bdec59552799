// What the foundation needs of the server client: whether the program works as a client
// of a server document, and closing that connection. The server client enters the mode
// when it installs its connection, sets it from its state as it logs in and out, and
// leaves it when the connection goes; a fatal failure closes the connection.
#pragma once

// True while the program works as a client of a server document. Read-only: the server
// client enters and leaves the mode.
extern const bool& ServerClientMode;
// The server document's session may not change it (a read-only log-in).
extern const bool& ServerSessionReadOnly;

// The server client installed its connection: ServerClientMode is true until
// LeaveServerClientMode; close (null: none) is what CloseServerConnection runs.
void EnterServerClientMode(void (*close)());
void LeaveServerClientMode();
// The server client's state decides the mode and whether its session is read-only.
void SetServerClientMode(bool client, bool readOnly);

// Closes the connection to a server document, if any, and clears ServerClientMode.
void CloseServerConnection();
