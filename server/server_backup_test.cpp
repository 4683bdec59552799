// Backups of a server document made by the loopback server and downloaded in chunks: the
// status polling of newer servers, the single long request of older ones, and the
// server's refusals, which alert and leave no file behind.
#include "server/server_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/global.h"
#include "foundation/base64.h"
#include "platform/ui_port.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"

namespace {

namespace fs = std::filesystem;
using server_test::ServerDocumentTest;

class ServerBackupTest : public ServerDocumentTest {
 public:
  // Alerts live in the shared headless port, so they are reset here to keep them from reaching the
  // next test.
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    ServerDocumentTest::TearDown();
  }
  // The content is 3000 filler bytes plus a distinct 17-byte ending, 3017 in all. A download cut
  // short loses that ending and fails the comparison. The key 74 is the download's op code.
  std::unique_ptr<wire_test::ServerDocumentPeer> BackupPeer(const std::string& version) {
    auto peer = Peer();
    peer->serverVersion = version;
    peer->files[74] = std::string(3000, 'b') + "end of the backup";
    return peer;
  }
  // Keeps only the backup and download ops, in the order sent, so other requests made while the
  // document is opened don't disturb the expected lists.
  static std::vector<std::string> Ops(wire_test::ServerDocumentPeer& peer) {
    std::vector<std::string> ops;
    for (const auto& request : peer.documentPeer->Requests()) {
      const std::string op = request.Get("op_code");
      if (op == "113" || op == "114" || op == "64" || op == "74") ops.push_back(op);
    }
    return ops;
  }
  // Reads in binary mode so the bytes compare exactly. A file that can't be opened gives an empty
  // string, which differs from the peer's content.
  static std::string Contents(const std::string& at) {
    std::ifstream in(at, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Destination() const { return folder + "/Backup of Books [261217].bvgz"; }
};

TEST_F(ServerBackupTest, TheServersBackupIsDownloadedIntoTheChosenFile) {
  // A newer server is asked for the status until it is done; an older one backs up inside
  // one request.
  const struct {
    const char* version;
    // Two 114 entries mean the first status reply was not done and the second was, so the loop has
    // to ask again. Version 8.1.8b26 is just below the polling threshold of 8.1.8b27 and takes the
    // single request.
    std::vector<std::string> ops;
  } cases[] = {{"9.2.0", {"113", "114", "114", "74"}}, {"8.1.8b26", {"64", "74"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto peer = BackupPeer(c.version);
    OpenServerDocument(Link(*peer));
    // Zeroed for each case so that a nonzero value afterwards can only come from this backup.
    gGlobal->SetLong(kLongLastBackup, 0);
    ASSERT_TRUE(BackupServerDocument(Destination(), false, false));
    EXPECT_EQ(Ops(*peer), c.ops);
    const auto requests = peer->documentPeer->Requests();
    EXPECT_EQ(requests.back().Get("#path"), peer->backupPath);
    // Counts back from the end to the request that began the backup: with four ops it is the
    // fourth from last (113), with two the second from last (64). This relies on no other request
    // coming in between.
    EXPECT_EQ(requests[requests.size() - c.ops.size()].Get("#withPlugins"), "0");
    EXPECT_EQ(Contents(Destination()), peer->files[74]);
    EXPECT_NE(gGlobal->Long(kLongLastBackup), 0);
    EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
    // The document is closed while its peer still exists; the peer is destroyed at the end of each
    // iteration.
    CloseServerDocument();
  }
}

TEST_F(ServerBackupTest, RefusalsAndBrokenDownloadsAreToldAndLeaveNoFile) {
  const struct {
    const char* name;
    void (*arrange)(wire_test::ServerDocumentPeer&);
    const char* alert;
    bool dated;  // the server made a backup: the last-backup date is set
  } cases[] = {
      {"busy", [](wire_test::ServerDocumentPeer& p) { p.backupOk = 0; }, "Could not Save", false},
      {"no path", [](wire_test::ServerDocumentPeer& p) { p.backupPath.clear(); }, "Could not get Backup file", true},
      {"oversize", [](wire_test::ServerDocumentPeer& p) { p.backupOversize = true; }, "Backup too large to download",
       true},
      {"chunk refused", [](wire_test::ServerDocumentPeer& p) { p.fileError = 5; }, "Could not get Backup file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal runs against a polling server, so the failures arrive through the status reply
    // or the download.
    auto peer = BackupPeer("9.2.0");
    c.arrange(*peer);
    OpenServerDocument(Link(*peer));
    gGlobal->SetLong(kLongLastBackup, 0);
    // Clears whatever the previous case or the opening raised, so the single alert counted below
    // belongs to this backup.
    TheHeadlessUIPort().Reset();
    EXPECT_FALSE(BackupServerDocument(Destination(), true, false));
    // An assertion rather than an expectation, because the next line indexes the first alert.
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, c.alert);
    // The first three cases stop before any download starts; in the refused chunk case the file is
    // absent because the failure path removes it.
    EXPECT_FALSE(fs::exists(Destination()));
    // Only "busy" leaves the date at 0, since it returns before the date is set. The other three
    // fail after the server reported a backup.
    EXPECT_EQ(gGlobal->Long(kLongLastBackup) != 0, c.dated);
    CloseServerDocument();
  }
}

}  // namespace
