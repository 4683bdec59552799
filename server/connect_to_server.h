// ConnectToServer: the log-in to a server and to one of its documents. It connects to the
// server's listening port, logs in (op 0), takes the document the link names (or the
// server's only one), asks the server to open it (op 2, repeated while the server is still
// working), then connects to the port the server gives for that document and logs in to
// the document itself (op 0 with "#vh_connection" 1). Everything it learns goes into
// gServerClient (server_client_state.h).
//
// Requests, parameters in order:
//
// | op | parameters                                                                      |
// |----|---------------------------------------------------------------------------------|
// | 0  | user (hex), password (hex of the 32-digit MD5 text of the upper-cased password), |
// |    | platform, read_only, version, #build, #protocol_version, host (hex),            |
// |    | #vh_connection (0 or 1), #instance (hex), [#folder]                             |
// | 2  | document (hex), user (hex), host (hex)                                          |
//
// The connect window, the server's document window, the clone window and the cloud
// sign-in belong to the windows of the program; until they exist, an attempt that needs
// one ends as if it had been cancelled.
#pragma once

#include <string>

// The program's version and build as the log-in reports them.
inline constexpr char kClientVersion[] = "9.2.3";
inline constexpr char kClientBuild[] = "202511.07.1526";
inline constexpr int kClientProtocolVersion = 0x9000000;

// Raises Exception after showing its own alert as the failure table says; a cancel
// exception (code 0, empty message) when cancelled or already told. link null or empty:
// the connect window (refused in command-line mode). connectOnly: returns logged in to the
// server with no document open.
void ConnectToServer(const char* link, bool connectOnly);

// The host in "[" and "]" when it holds ":" (an IPv6 address).
std::string BracketIPv6Host(const std::string& host);

// "host name" (at most 79 bytes; "localhost" when it cannot be had).
std::string HostIdentity();
