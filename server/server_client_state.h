// ServerClientState: what the process knows of its server connection - the log-in, the
// server document it opened and the values its replies gave - written by the log-in
// (connect_to_server.h) and read by the predicates below, which the whole program asks
// to tell a server document from a local one. CloseServerConnection (foundation's
// server_hooks.h) closes the connection through CloseServerClientConnection.
#pragma once

#include <cstdint>
#include <string>

class CXDataFile;

// The connection as it was made, kept for reconnection and reports.
struct ServerConnectionRecord {
  std::string host;
  std::uint16_t port = 0;
  std::string serverUser;
  std::string serverPassword;
  std::string document;
  std::string description;
  std::string documentUser;
  std::string documentPassword;
};

// Main thread. Passwords are wiped (not only cleared) when they are replaced.
struct ServerClientState {
  bool connected = false;
  bool documentOpen = false;
  bool readOnlyRequested = false;
  bool sessionReadOnly = false;
  bool useTLS = false;
  // The server was reached through the cloud service (its gateway named it), with the
  // server log-in's password as the gateway gave it (the log-in sends it upper-cased).
  bool cloud = false;
  std::string cloudFolderPassword;
  bool storePasswords = false;
  std::string userName;
  std::string passwordDigest;
  std::string plainPassword;
  std::string initials;
  std::string serverDisplayName;
  std::string documentDisplayName;
  std::string serverBuild;
  std::string serverVersion;
  bool byteSwap = false;
  std::int16_t securityLevel = 0;
  std::int16_t maxUsers = 0;
  std::int16_t maxFolderUsers = 0;
  bool windowsServer = false;
  std::int32_t resourceListSize = 0;
  // The document's resource file fetched from the server (document_files.h); owned.
  CXDataFile* resourceFile = nullptr;
  // The fetch was made (a failed one is not repeated for this connection).
  bool resourceFetched = false;
  // When the document's GUID text was last fetched from the server (document_identity.h).
  bool guidFetched = false;
  std::uint32_t guidFetchedAt = 0;
  std::string customPluginsPath;
  // The server's custom plug-ins archive: its length (0: none) and checksum.
  std::int64_t customPluginsSize = 0;
  std::uint32_t customPluginsChecksum = 0;
  // -p: the command-line program also brings its custom plug-ins in step with the server's.
  bool fetchPlugins = false;  // (SetServerStartOptions)
  ServerConnectionRecord current;
  // The host and port the log-in connects to (the preferences preferredServer and
  // preferredServerPort of the connect window).
  std::string host;
  std::uint16_t port = 0;
  // -f or "/fold=": sent as "#folder"; empty for none.
  std::string commandLineFolder;
  bool noManualConnection = false;  // (SetServerStartOptions)
};

extern ServerClientState gServerClient;

// Empties the state (wiping passwords); the connection is not touched. What the program was
// started with (the folder, the start options) outlives each connection.
void ResetServerClientState();
// The program's start options for every connection of the run: no connect window offered
// for a log-in without a link, and the command-line program's -p (its custom plug-ins kept
// in step with the server's). Start-up.
void SetServerStartOptions(bool noManualConnection, bool fetchPlugins);
// Overwrites the text's bytes, then empties it.
void WipeSecret(std::string& text);

// ---- Document kind (a local document counts as open when gFileSys exists) ----
// A local document is open, or the connected flag is set.
bool IsDocumentOpen();
// No local document is open and the connected flag is set.
bool IsConnectedToServer();
// No local document, connected and a server document open: the program's test of a
// server document.
bool IsServerClient();
// False unless IsServerClient; true for null; else the server version is at least version.
bool ServerVersionAtLeast(const char* version);
// The document display name ("name @ host"), cut before " @ " withoutHost; a local
// document's file name; "<no document is open>".
std::string GetDocumentDisplayName(bool withoutHost);
// Closes and deletes the connection, clears the connected flag and disposes the fetched
// resource file (no longer the current document file); the document-open flag, user and
// passwords stay until the next log-in. Installed as the closer of CloseServerConnection
// when the connection is installed.
void CloseServerClientConnection();
// Sets the foundation's ServerClientMode from IsServerClient and ServerSessionReadOnly from
// the session read-only flag (the document hooks' IsReadOnly reads it).
void UpdateServerClientMode();
