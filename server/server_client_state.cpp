/*
 * Holds the process-wide record of the server connection and answers whether the open document is
 * local or on a server. The predicates build on each other, and an open local document overrides
 * the connected flag in the two that test for a server. Resetting clears the whole record except
 * the start options, while closing only drops the connection and its resource file.
 */
#include "server/server_client_state.h"

#include <cstring>

#include "documents/document_open.h"
#include "foundation/process_state.h"
#include "foundation/server_hooks.h"
#include "foundation/version.h"
#include "server/client_connection.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

ServerClientState gServerClient;

namespace {

const ProcessStateReset kResetServerClient([] { ResetServerClientState(); });

// The file is detached as current document file and the owning pointer cleared before disposal, so
// neither still refers to it while it is destroyed. The fetched flag is cleared even without a
// file, which lets the next connection try again after a failed fetch.
void DisposeResourceFile() {
  gServerClient.resourceFetched = false;
  CXDataFile* file = gServerClient.resourceFile;
  if (!file) return;
  if (CurrentDocumentFile == file) SetCurrentDocumentFile(nullptr);
  gServerClient.resourceFile = nullptr;
  file->Dispose();
}

}  // namespace

void WipeSecret(std::string& text) {
  // Writes through volatile can't be optimized away, as plain writes just before clear could be.
  // The length is needed for the loop, so the text is emptied last.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

void ResetServerClientState() {
  for (std::string* secret : {&gServerClient.passwordDigest, &gServerClient.plainPassword,
                              &gServerClient.current.serverPassword, &gServerClient.current.documentPassword,
                              &gServerClient.cloudFolderPassword}) {
    WipeSecret(*secret);
  }
  // Must come before the record is replaced below, which would lose the only owning pointer to the
  // file.
  DisposeResourceFile();
  // What the program was started with outlives each connection.
  ServerClientState fresh;
  fresh.commandLineFolder = std::move(gServerClient.commandLineFolder);
  fresh.noManualConnection = gServerClient.noManualConnection;
  fresh.fetchPlugins = gServerClient.fetchPlugins;
  gServerClient = std::move(fresh);
}

void SetServerStartOptions(bool noManualConnection, bool fetchPlugins) {
  gServerClient.noManualConnection = noManualConnection;
  gServerClient.fetchPlugins = fetchPlugins;
}

bool IsDocumentOpen() { return LocalDocumentIsOpen() || gServerClient.connected; }

bool IsConnectedToServer() { return !LocalDocumentIsOpen() && gServerClient.connected; }

bool IsServerClient() { return IsConnectedToServer() && gServerClient.documentOpen; }

bool ServerVersionAtLeast(const char* version) {
  if (!IsServerClient()) return false;
  if (!version) return true;
  return CompareVersions(gServerClient.serverVersion.c_str(), version) >= 0;
}

std::string GetDocumentDisplayName(bool withoutHost) {
  if (gServerClient.connected) {
    std::string name = gServerClient.documentDisplayName;
    // Cuts at the first separator: "Books @ office" becomes "Books". A name without one is
    // returned whole.
    const std::size_t at = name.find(" @ ");
    if (withoutHost && at != std::string::npos) name.resize(at);
    return name;
  }
  if (LocalDocumentIsOpen()) return DocumentFileSpec.GetNameString();
  return "<no document is open>";
}

void CloseServerClientConnection() {
  DestroyServerConnection();
  gServerClient.connected = false;
  DisposeResourceFile();
  // Runs after the connected flag is cleared, so the foundation is told that server mode has
  // ended.
  UpdateServerClientMode();
}

void UpdateServerClientMode() {
  SetServerClientMode(IsServerClient(), gServerClient.sessionReadOnly);
}
