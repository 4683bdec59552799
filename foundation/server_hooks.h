// What the foundation needs of the server client: whether the program works as a client
// of a server document, closing that connection, and sending one request over it. The
// server client enters the mode when it installs its connection, sets it from its state as
// it logs in and out, and leaves it when the connection goes; a fatal failure closes the
// connection.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// One request of the server document: the op code, its parameters in the order they go
// (each value already in its wire form: decimal, hexadecimal or text), and the reply's
// values by name (the first entry of a name). Installed by the server client at start-up;
// without it every request fails.
using ServerRequestParams = std::vector<std::pair<std::string, std::string>>;
using ServerReplyValues = std::map<std::string, std::string>;
// workerProgress not 0: a long request, run on the server client's worker thread while the
// main thread keeps a progress window with that message moving.
using ServerRequestRoutine = bool (*)(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply,
                                      std::int16_t workerProgress);
void SetServerRequestRoutine(ServerRequestRoutine routine);
// False when the request could not be sent or its exchange failed (logged).
bool SendServerRequest(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply);
// A long request the server works on for a while (a period's opening step), with the
// progress message shown meanwhile.
bool SendLongServerRequest(std::int32_t op, const ServerRequestParams& params, ServerReplyValues* reply,
                           std::int16_t progressMessage);

// Whether the program is a client of a server document whose server answers op in the
// caller's variant ("" for the op as such; "evaluate" for op 83, "open" for op 117, ...):
// the minimum server versions of the server client's table. False without a server
// document. Installed by the server client at start-up.
using ServerAnswersRoutine = bool (*)(std::int32_t op, const char* variant);
void SetServerAnswersRoutine(ServerAnswersRoutine routine);
bool ServerAnswersRequest(std::int32_t op, const char* variant = "");
