// Test support for server documents: a fixture whose loopback server holds the general
// data of a new local document (made and closed again in SetUp), with the server client
// installed as the program installs it and everything it changed put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "documents/document_hooks.h"
#include "documents/document_test_util.h"
#include "documents/general_data.h"
#include "documents/periods_and_tax.h"
#include "foundation/server_hooks.h"
#include "records/sub_file.h"
#include "server/client_connection.h"
#include "server/keep_alive.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_peer_test_util.h"
#include "storage/x_data_file.h"

namespace server_test {

using wire_test::ServerDocumentPeer;

// Captures the general data a save sends, as a server would receive them.
class CapturedGeneralData : public MGeneralDataServer {
 public:
  bool IsServerDocument() override { return true; }
  void Request(std::int32_t, const GeneralDataItems& sent, std::map<std::string, std::string>*) override {
    items = sent;
  }
  GeneralDataItems items;
};

class ServerDocumentTest : public document_test::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    // The general data of a new local document are what the server holds.
    New();
    expectedPeriod = gPeriods->Current();
    CapturedGeneralData capture;
    SetGeneralDataServer(&capture);
    SaveGeneralData(nullptr);
    SetGeneralDataServer(nullptr);
    generalData = capture.items;
    CloseDocument(false);
    InstallServerClient();
  }
  void TearDown() override {
    CloseServerDocument();
    SetGeneralDataServer(nullptr);
    SetServerRequestRoutine(nullptr);
    gServerVersionAtLeast = nullptr;
    SetKeepAliveClock(nullptr);
    DocumentTest::TearDown();
  }

  // A server holding the document for the user anna with the password pw.
  std::unique_ptr<ServerDocumentPeer> Peer(SSL_CTX* tls = nullptr, const std::string& document = "Books.brantovale") {
    auto peer = std::make_unique<ServerDocumentPeer>(document, "anna", "pw", tls);
    peer->generalData = generalData;
    return peer;
  }
  static std::string Link(const ServerDocumentPeer& peer, const std::string& user = "anna:pw") {
    return "brantovale://" + user + "@127.0.0.1:" + std::to_string(peer.Port()) + "?doc=Books.brantovale";
  }
  // The bytes of a resource file holding text as resource (type, id), as the server keeps
  // a document's resources.
  std::string ResourceFileBytes(FourCharCode type, std::int16_t id, const std::string& text) {
    const std::string at = folder + "/settings.brantovale";
    std::filesystem::remove(at);
    {
      CXDataFile file(at.c_str());
      EXPECT_EQ(file.Create(kCreatorCode, MakeFourCharCode("BVD8"), false), noErr);
      EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
      file.ResetResourceMap();
      file.PutStringResource(type, id, text);
      EXPECT_EQ(file.WriteResourceMap(MakeFourCharCode("BVD8")), noErr);
      file.Close();
    }
    std::ifstream in(at, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool NothingOpen() { return !gServerConnection && !IsDocumentOpen() && !ServerClientMode && !gPeriods; }

  std::int16_t expectedPeriod = 0;
  GeneralDataItems generalData;
};

}  // namespace server_test
