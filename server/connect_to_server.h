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
// The connect window, the server's document window and the clone window belong to the
// windows of the program, which installs them (SetConnectWindows); without them (the
// command-line shell) an attempt that needs one ends as if it had been cancelled. The
// cloud sign-in is not part of the program: its links end the same way.
#pragma once

#include <cstdint>
#include <string>

#include "server/server_client_state.h"

// The program's version and build as the log-in reports them.
inline constexpr char kClientVersion[] = "9.2.3";
inline constexpr char kClientBuild[] = "202511.07.1526";
inline constexpr int kClientProtocolVersion = 0x9000000;

// Raises Exception after showing its own alert as the failure table says; a cancel
// exception (code 0, empty message) when cancelled or already told. link null or empty:
// the connect window (refused in command-line mode). connectOnly: returns logged in to the
// server with no document open.
// given: credentials a caller hands over for this log-in (the shell's open command), each
// used, when not empty, in place of the link's or the stored one.
struct GivenLogIn {
  std::string serverUser, serverPassword;
  std::string documentUser, documentPassword;
};
void ConnectToServer(const char* link, bool connectOnly, const GivenLogIn& given = {});

// Ends a connect-only log-in (ConnectToServer's, with no document open): the connection
// closes and the state forgets the document and the cloud service with their password.
void EndConnectOnlyLogIn();

// The reply of a log-in again (op 72) that took a new user on the open document: their
// name, initials, privileges, security level and read-only flag become the session's.
class ServerOperation;
void TakeSwitchedUser(const ServerOperation& reply);

// The host in "[" and "]" when it holds ":" (an IPv6 address).
std::string BracketIPv6Host(const std::string& host);

// "host name" (at most 79 bytes; "localhost" when it cannot be had).
std::string HostIdentity();

// What the connect window leaves for the log-in: the server (also kept in the preferences),
// the user and the choices. The password is upper-cased as the server compares it.
struct ConnectWindowAnswers {
  std::string host;
  std::uint16_t port = 0;
  std::string serverDisplayName;
  std::string userName;
  std::string password;
  bool useTLS = false, readOnly = false, storeInVault = false;
  // Through the cloud service: userName is the account's e-mail address, cloudPassword its
  // password as typed.
  bool cloud = false, createCloudAccount = false;
  std::string cloudPassword;
  // A cloud link's document path (empty: the user chooses in the window) and whether the
  // link is an activation link ("brantovale://act/"), whose path is the activation text.
  std::string cloudLinkPath;
  bool cloudActivation = false;
  // The log-in is for an upload (connect-only): the account's own hosting folders are
  // listed in place of its documents.
  bool cloudUpload = false;
};

// What the server's document window leaves: the chosen path, the document's user and
// password (upper-cased) and the choices.
struct DocumentWindowAnswers {
  std::string path;
  std::string userName;
  std::string password;
  bool readOnly = false, storeInVault = false;
};

// The proposed and returned clone of a template: its balance date (seconds since 1904)
// and its name.
struct CloneRequest {
  std::uint32_t balanceDate = 0;
  std::string name;
};

// Each routine runs its window modally; false for Cancel.
struct ConnectWindows {
  bool (*connect)(ConnectWindowAnswers& answers) = nullptr;
  // documents: the server's paths, each ending with a line feed; serverUser: the server
  // log-in's user (whose own folder the list leaves out).
  bool (*chooseDocument)(const std::string& documents, const std::string& serverUser, DocumentWindowAnswers& answers) =
      nullptr;
  bool (*cloneTemplate)(CloneRequest& request) = nullptr;
  // Logs in to the cloud service (creating the account first when asked) and lets the user
  // choose one of the account's hosted documents, whose server, log-ins and path fill entry.
  bool (*cloudConnect)(const ConnectWindowAnswers& answers, ServerConnectionRecord& entry) = nullptr;
};
// Installed by the windowed program at start-up; an empty set for none.
void SetConnectWindows(const ConnectWindows& windows);

// The clone proposed for a template document (its name holds "[New] "): the name without
// a known file extension, " clone" appended, everything up to the first "]" and the
// leading blanks removed; the balance date is 31 March of the year before today's.
CloneRequest ProposedClone(const std::string& templateName, std::uint32_t today);
