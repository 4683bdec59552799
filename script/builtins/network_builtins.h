// The network, signing and sandbox built-ins: HMAC (a keyed digest as hex), SandboxedPOST
// (an HTTP POST that -D permits in no-remote mode), ServerReachability (whether a server
// accepts a client connection), AddSafePath (a folder the user adds to those scripts may
// use, through the program: script_application.h; a row of the window table, error 56 in
// a run without windows). The connection test goes through a probe that the composition
// root installs from the server client; without one every server is unreachable.
#pragma once

#include <string>
#include <string_view>

// Connects to host:port (with TLS and its certificate check when useTLS) and closes again;
// false with error set to "<code> <message>" of the failure.
using ServerReachabilityProbe = bool (*)(const std::string& host, int port, bool useTLS, std::string& error);
void InstallServerReachabilityProbe(ServerReachabilityProbe probe);

// Every SandboxedPOST's log text followed by "; ", in order (read by SetDocumentGlobal).
const std::string& SandboxedPostRecord();
