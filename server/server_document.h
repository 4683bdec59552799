// The server document's session: after the log-in (connect_to_server.h) the document's
// general data come from the server (op 59), its periods and tax table are made from them,
// and the program counts as a client of a server document until the close, which ends
// the session and closes the connection politely. InstallServerClient, called by the
// composition root, makes the general data go through here.
#pragma once

#include <string>

#include "server/connect_to_server.h"

// Installs the server client's general-data exchange and request routine. Start-up.
void InstallServerClient();

// Logs in by link and opens the server document. Raises the log-in's Exception; nothing
// stays open after a failure (the connection is closed and the state cleared).
// given: the caller's credentials for this log-in (ConnectToServer).
void OpenServerDocument(const std::string& link, const GivenLogIn& given = {});
// Ends the server document's session and closes the connection; nothing when none is open.
void CloseServerDocument();
