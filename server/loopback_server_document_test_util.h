// Test support for requests that only a server document makes: for its lifetime the open
// document counts as held by a loopback server of a given version - the document hooks say
// it is a server document, the process's connection goes to the loopback peer, and the
// version answers the minimum-version checks - and all of that is undone when it goes.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "documents/document_hooks.h"
#include "foundation/version.h"
#include "records/sub_file.h"
#include "server/client_connection.h"
#include "server/loopback_peer_test_util.h"

namespace wire_test {

class LoopbackServerDocument {
 public:
  LoopbackServerDocument(const std::string& version, LoopbackPeer::Handler handler) : peer(std::move(handler)) {
    Version() = version;
    connection.Connect("127.0.0.1", peer.port, false, 5, 5, false);
    gServerConnection = &connection;
    gServerVersionAtLeast = [](const char* wanted) { return CompareVersions(Version(), wanted) >= 0; };
    SetDocumentHooks(&hooks);
  }
  ~LoopbackServerDocument() {
    gServerConnection = nullptr;
    gServerVersionAtLeast = nullptr;
    SetDocumentHooks(nullptr);
  }
  LoopbackServerDocument(const LoopbackServerDocument&) = delete;
  LoopbackServerDocument& operator=(const LoopbackServerDocument&) = delete;

  LoopbackPeer peer;

 private:
  class ServerDocumentHooks : public MDocumentHooks {
   public:
    bool IsServerClient() override { return true; }
  };
  static std::string& Version() {
    static std::string version;
    return version;
  }

  ServerDocumentHooks hooks;
  CClientConnection connection;
};

}  // namespace wire_test
