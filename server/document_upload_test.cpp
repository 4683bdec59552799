// The chunked sending of a document's archive to a loopback server the client logged in to
// without opening a document: the chunks' sizes and offsets at the chunk boundary, the
// session that ties the later chunks to the first, the progress window's bar, the question
// about a name the server holds, and the server's refusal and the user's stop, each of
// which ends the sending.
#include "server/document_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "server/connect_to_server.h"
#include "server/server_client_state.h"
#include "server/server_document_test_util.h"

namespace {

using server_test::ServerDocumentTest;
using wire_test::Line;

class DocumentUploadTest : public ServerDocumentTest {
 public:
  // The chunks the server heard: "offset:bytes", and what it decoded of them.
  struct SHeard {
    std::vector<std::string> chunks;
    std::vector<wire_test::PeerRequest> requests;
    std::string bytes;
    std::vector<std::string> bars;  // "value/maximum" of the progress window at each chunk
  };

  void SetUp() override {
    ServerDocumentTest::SetUp();
    TheHeadlessUIPort().Reset();
    peer = Peer();
    peer->listeningWork = [this](const wire_test::PeerRequest& r, std::string& reply) {
      std::lock_guard<std::mutex> lock(mutex);
      heard.requests.push_back(r);
      heard.chunks.push_back(r.Get("offset") + ":" + r.Get("bytes"));
      const std::string text = r.Get("file_data");
      heard.bytes += Base64DecodeString(text.data(), text.size());
      // The client waits for this reply: its progress window holds still meanwhile.
      if (gProgress) heard.bars.push_back(std::to_string(gProgress->mValue) + "/" + std::to_string(gProgress->mMaximum));
      reply = answer(r);
      return true;
    };
    ConnectToServer(("brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port())).c_str(), true);
    ASSERT_TRUE(gServerClient.connected);
  }
  void TearDown() override {
    CloseServerClientConnection();
    peer.reset();
    TheHeadlessUIPort().Reset();
    ServerDocumentTest::TearDown();
  }

  // An archive of size bytes, different at every position that matters.
  DocumentUpload Archive(std::size_t size) {
    DocumentUpload upload;
    upload.archivePath = folder + "/upload.bvgz";
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
    std::ofstream(upload.archivePath, std::ios::binary) << bytes;
    written = bytes;
    upload.name = "Books.brantovale";
    upload.serverUser = "anna";
    upload.passwordDigest = gServerClient.passwordDigest;
    return upload;
  }

  std::mutex mutex;
  SHeard heard;
  std::string written;
  // The server's answer to each chunk: taken, with a session for the first.
  std::function<std::string(const wire_test::PeerRequest&)> answer = [](const wire_test::PeerRequest& r) {
    return Line("ok", "1") + (r.Get("offset") == "0" ? Line("session", wire_test::Hex("s-17")) : "");
  };
  std::unique_ptr<wire_test::ServerDocumentPeer> peer;
};

TEST_F(DocumentUploadTest, ChunksOfAtMost131072BytesFollowEachOtherUnderTheFirstOnesSession) {
  const struct {
    std::size_t size;
    std::vector<std::string> chunks;
  } kCases[] = {
      {131072, {"0:131072"}},
      {131073, {"0:131072", "131072:1"}},
      {300000, {"0:131072", "131072:131072", "262144:37856"}},
  };
  for (const auto& c : kCases) {
    heard = {};
    EXPECT_EQ(SendDocumentToServer(Archive(c.size)), EUploadOutcome::kUploaded) << c.size;
    EXPECT_EQ(heard.chunks, c.chunks) << c.size;
    EXPECT_EQ(heard.bytes, written) << c.size;
    const wire_test::PeerRequest& first = heard.requests.front();
    EXPECT_EQ(HexToString(first.Get("name").c_str()), "Books.brantovale");
    EXPECT_EQ(HexToString(first.Get("user").c_str()), "anna");
    EXPECT_EQ(HexToString(first.Get("password").c_str()), gServerClient.passwordDigest) << "the log-in's digest, never the password";
    EXPECT_EQ(first.Get("total"), std::to_string(c.size));
    EXPECT_EQ(first.Get("replace"), "0");
    EXPECT_EQ(first.Get("session"), "<missing>");
    for (std::size_t i = 1; i < heard.requests.size(); ++i) {
      EXPECT_EQ(HexToString(heard.requests[i].Get("session").c_str()), "s-17");
      EXPECT_EQ(heard.requests[i].Get("name"), "<missing>");
    }
    // The bar runs to the total and stands at the bytes sent before each chunk.
    EXPECT_EQ(heard.bars.front(), "0/" + std::to_string(c.size));
    if (c.size > 131072) EXPECT_EQ(heard.bars[1], "131072/" + std::to_string(c.size));
    EXPECT_EQ(gProgress, nullptr) << "the progress window closes";
  }
}

TEST_F(DocumentUploadTest, ANameTheServerHoldsIsReplacedOnlyWhenTheUserAgrees) {
  answer = [](const wire_test::PeerRequest& r) {
    if (r.Get("replace") == "0") return Line("ok", "0") + Line("err", "-48") + Line("reason", "exists");
    return Line("ok", "1") + Line("session", wire_test::Hex("s-2"));
  };
  TheHeadlessUIPort().QueueAnswer(2);  // No
  EXPECT_EQ(SendDocumentToServer(Archive(10)), EUploadOutcome::kDeclined);
  EXPECT_EQ(heard.chunks, std::vector<std::string>{"0:10"});
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Replace existing file?");

  heard = {};
  TheHeadlessUIPort().QueueAnswer(1);  // Yes: the same chunk again, replacing
  EXPECT_EQ(SendDocumentToServer(Archive(10)), EUploadOutcome::kUploaded);
  ASSERT_EQ(heard.requests.size(), 2u);
  EXPECT_EQ(heard.requests[1].Get("replace"), "1");
  EXPECT_EQ(heard.requests[1].Get("offset"), "0");
}

TEST_F(DocumentUploadTest, ARefusedChunkOrAStopEndsTheSending) {
  answer = [](const wire_test::PeerRequest& r) {
    if (r.Get("offset") == "131072") return Line("ok", "0") + Line("err", "-34") + Line("reason", "The disk is full");
    return Line("ok", "1") + Line("session", wire_test::Hex("s-3"));
  };
  EXPECT_EQ(SendDocumentToServer(Archive(400000)), EUploadOutcome::kRefused);
  EXPECT_EQ(heard.chunks, (std::vector<std::string>{"0:131072", "131072:131072"}));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Could not upload file");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "The disk is full");

  // Stop pressed while the first chunk travels.
  heard = {};
  answer = [](const wire_test::PeerRequest&) {
    PressProgressStop();
    return Line("ok", "1") + Line("session", wire_test::Hex("s-4"));
  };
  EXPECT_EQ(SendDocumentToServer(Archive(400000)), EUploadOutcome::kCancelled);
  EXPECT_EQ(heard.chunks, std::vector<std::string>{"0:131072"});
  EXPECT_EQ(gProgress, nullptr);
}

}  // namespace
