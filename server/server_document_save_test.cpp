// Saving and rolling back a server document against a loopback server: the commit asks
// first and alerts once when the server does not confirm; the roll back sends the count
// the user keeps (or -1 for none) only after a choice, reads the document again after it,
// and refuses a damaged transaction list without sending anything.
#include "server/server_document_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/periods_and_tax.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "server/server_document_test_util.h"
#include "storage/session_rollback.h"

namespace {

// The server's list of n transactions (kinds 25, operation numbers 101, 102, ...), in the
// hexadecimal form it sends: the count, then the kinds, times, operation numbers, users.
std::string TransList(int n) {
  const auto little = [](std::uint32_t value, int bytes) {
    std::string hex;
    for (int i = 0; i < bytes; ++i, value >>= 8) hex += wire_test::Hex(std::string(1, char(value & 0xFF)));
    return hex;
  };
  std::string text = little(std::uint32_t(n), 4);
  for (int i = 0; i < n; ++i) text += little(25, 2);
  for (int i = 0; i < n; ++i) text += little(0xE0000000u + std::uint32_t(i), 4);
  for (int i = 0; i < n; ++i) text += little(std::uint32_t(101 + i), 4);
  for (int i = 0; i < n; ++i) text += little(0x00616E03u, 4);
  return text;
}

class ServerDocumentSaveTest : public server_test::ServerDocumentTest {
 protected:
  void SetUp() override {
    ServerDocumentTest::SetUp();
    peer = Peer();
    OpenServerDocument(Link(*peer));
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    peer.reset();
    ServerDocumentTest::TearDown();
  }
  // The op codes (with "what" for op 64) of the requests sent since the open.
  std::vector<std::string> OpsSinceOpen() {
    std::vector<std::string> ops;
    for (const auto& r : peer->documentPeer->Requests()) {
      const std::string op = r.Get("op_code");
      if (op == "999" || op == "996") continue;  // keep-alive and status
      ops.push_back(op == "64" ? "64:" + r.Get("what") : op);
    }
    ops.erase(ops.begin(), ops.begin() + std::ptrdiff_t(mOpenRequests));
    return ops;
  }
  void MarkOpenRequests() {
    mOpenRequests = 0;
    mOpenRequests = OpsSinceOpen().size();
  }
  // The last roll back's "to_trans_num".
  std::string SentTransNumber() {
    std::string sent = "(none)";
    for (const auto& r : peer->documentPeer->Requests())
      if (r.Get("op_code") == "997") sent = r.Get("to_trans_num");
    return sent;
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }

  std::unique_ptr<wire_test::ServerDocumentPeer> peer;

 private:
  std::size_t mOpenRequests = 0;
};

TEST_F(ServerDocumentSaveTest, ACommitIsAskedForThenConfirmedOrAlertedOnce) {
  MarkOpenRequests();
  const struct {
    int answer;  // the question's button: 1 Save Now, 2 Not now
    int ok;      // the server's "ok"
    bool saved;
    std::vector<std::string> sent;
    const char* lastAlert;
  } cases[] = {
      {2, 1, false, {}, "Are you sure you want to commit changes?"},
      {1, 1, true, {"64:try_save"}, "Are you sure you want to commit changes?"},
      {1, 0, false, {"64:try_save", "64:try_save"}, "Could not Save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastAlert);
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(c.answer);
    peer->backupOk = c.ok;
    EXPECT_EQ(RemoteSaveServerDocument(), c.saved);
    EXPECT_EQ(OpsSinceOpen(), c.sent);
    ASSERT_FALSE(Alerts().empty());
    EXPECT_EQ(Alerts().back().message, c.lastAlert);
    EXPECT_EQ(Alerts().size(), c.ok ? 1u : 2u);
    EXPECT_EQ(gProgress, nullptr) << "the progress window stays open";
  }
}

TEST_F(ServerDocumentSaveTest, ACommitNeedsRemoteSave) {
  MarkOpenRequests();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);  // named users: privileges count
  SetCurrentPrivileges(std::string(64, '0'));
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_FALSE(RemoteSaveServerDocument());
  EXPECT_TRUE(OpsSinceOpen().empty());
}

// The Rollback Changes window as the program installs it: what it was shown, and the
// user's choice (-1: Cancel; else how many transactions to keep).
std::vector<std::string> sShownRows;
int sKeep = -1;
bool ChooseScripted(RollbackRequest& request) {
  sShownRows = request.rows;
  if (sKeep < 0) return false;
  request.count = sKeep;
  return true;
}

TEST_F(ServerDocumentSaveTest, TheRollBackSendsTheChoiceAndReadsTheDocumentAgain) {
  peer->transList = TransList(4);
  SetRollbackChooser(&ChooseScripted);
  const struct {
    int keep;
    bool rolledBack;
    const char* sent;
  } cases[] = {{-1, false, "(none)"}, {3, true, "3"}, {0, true, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    MarkOpenRequests();
    sKeep = c.keep;
    sShownRows.clear();
    EXPECT_EQ(RollbackServerDocument(), c.rolledBack);
    EXPECT_EQ(sShownRows.size(), 4u);
    if (!sShownRows.empty()) {
      EXPECT_EQ(sShownRows[0].rfind("#101 ", 0), 0u) << sShownRows[0];
    }
    const std::vector<std::string> ops = OpsSinceOpen();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0], "64:rollback_trans_list");
    if (!c.rolledBack) {
      EXPECT_EQ(ops.size(), 1u);
      continue;
    }
    EXPECT_EQ(SentTransNumber(), c.sent);
    // The general data come again after the roll back, and the periods are made anew.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[1], "997");
    EXPECT_EQ(ops[2], "59");
    EXPECT_NE(gPeriods, nullptr);
  }
  SetRollbackChooser(nullptr);
}

TEST_F(ServerDocumentSaveTest, ADamagedTransactionListSendsNothing) {
  for (const char* damaged : {"0", "zz000000", "02000000" "1900"}) {
    SCOPED_TRACE(damaged);
    peer->transList = damaged;
    MarkOpenRequests();
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(3);
    EXPECT_FALSE(RollbackServerDocument());
    EXPECT_EQ(OpsSinceOpen(), std::vector<std::string>{"64:rollback_trans_list"});
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].message, "Could not roll back");
  }
}

}  // namespace
