/*
 * Feeds hand-built replies to a ServerOperation and checks what their "#sb:" entries did to the
 * program. Process is the one way in: it parses the pairs and runs the sideband step in a single
 * call, so an exception raised by an entry reaches the test body. Effects are read back from two
 * recording hooks or from process-wide state. TearDown resets only the hooks and HeadlessFlag, so
 * change counts carry over between tests and are compared with a reading taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "records/record_services.h"
#include "server/server_operation.h"

namespace {

// Alerts as the main loop would show them.
struct QueuedAlerts : MDocumentHooks {
  void PostAlertChore(const std::string& message, const std::string& detail) override {
    alerts.emplace_back(message, detail);
  }
  // In posting order, so a test can check both how many alerts a reply raised and which came
  // first.
  std::vector<std::pair<std::string, std::string>> alerts;
};

// Code caches of the list views: which tables were emptied.
struct Caches : MRecordServices {
  void EmptyCodeCache(std::int16_t table) override { emptied.push_back(table); }
  std::vector<int> emptied;
};

// The wire form of the entries that are read through GetResponseHexPStr and GetResponseHexString.
std::string Hex(const std::string& text) { return HexEncodeBytes(text.data(), text.size()); }

class SidebandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks point into this fixture, so TearDown must clear them before its members are
    // destroyed.
    SetDocumentHooks(&hooks);
    SetRecordServices(&caches);
  }
  void TearDown() override {
    SetDocumentHooks(nullptr);
    SetRecordServices(nullptr);
    HeadlessFlag = false;
  }
  // Acts on a reply made of these pairs.
  void Process(const std::string& pairs) {
    ServerOperation operation(5);
    // Each pair is name, tab, value and newline, set between the RESP tag and a closing carriage
    // return.
    operation.ReadPacketText("RESP" + pairs + "\r");
    operation.ProcessSidebandMessages();
  }
  QueuedAlerts hooks;
  Caches caches;
};

}  // namespace

TEST_F(SidebandTest, ChangedTablesAreCounted) {
  std::string changed(31, '0');
  changed[2] = '1';
  changed[11] = '1';
  const std::uint32_t before2 = GetFileChangeCount(2), before11 = GetFileChangeCount(11);
  const std::uint32_t before3 = GetFileChangeCount(3);
  Process("#sb:changed_files\t" + Hex(changed) + "\n");
  EXPECT_EQ(GetFileChangeCount(2), before2 + 1);
  EXPECT_EQ(GetFileChangeCount(11), before11 + 1);
  EXPECT_EQ(GetFileChangeCount(3), before3);
  // Too long a text is ignored.
  Process("#sb:changed_files\t" + Hex(std::string(300, '1')) + "\n");
  EXPECT_EQ(GetFileChangeCount(3), before3);
  HeadlessFlag = true;  // the command line refreshes nothing
  Process("#sb:changed_files\t" + Hex(changed) + "\n");
  EXPECT_EQ(GetFileChangeCount(2), before2 + 1);
}

TEST_F(SidebandTest, AlertsPrivilegesAndFlags) {
  Process("#sb:shutdown_request\t0\n");
  EXPECT_TRUE(hooks.alerts.empty());
  Process("#sb:shutdown_request\t1\n#sb:message\t" + Hex("Back soon") + "\n");
  ASSERT_EQ(hooks.alerts.size(), 2u);
  EXPECT_EQ(hooks.alerts[0].first, "The server is shutting down");
  EXPECT_EQ(hooks.alerts[0].second, "Please disconnect as soon as possible.");
  // No #sb:heading was sent, so the first half of the alert is empty.
  EXPECT_EQ(hooks.alerts[1], std::make_pair(std::string(), std::string("Back soon")));

  Process("#sb:new_privileges\t" + Hex(std::string(64, 'f')) + "\n#sb:securitylevel\t3\n");
  ASSERT_NE(CurrentPrivileges, nullptr);
  EXPECT_TRUE(CurrentPrivileges->Test(0));
  EXPECT_EQ(CurrentSecurityLevel, 3);

  Process("#sb:globalsadvice\tstocktake=1,\n");
  EXPECT_TRUE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  Process("#sb:globalsadvice\tstocktake=0\n");  // without its comma: nothing
  EXPECT_TRUE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  Process("#sb:globalsadvice\tstocktake=0,\n");
  EXPECT_FALSE(gGlobal->Boolean(kBooleanStocktakeModeActive));
}

TEST_F(SidebandTest, CacheAdviceDiscardsOnlyRealTables) {
  // Only the 'x' entries empty a cache: "+4,1001" asks for one record's update, "q" is skipped as
  // unknown, and 31 and -1 lie outside 0-30. That leaves 7, 30 and 12, in the order sent.
  Process("#sb:cacheadvice\t+4,1001;x7;q;x31;x-1;x30;x12\n");
  EXPECT_EQ(caches.emptied, (std::vector<int>{7, 30, 12}));
}

TEST_F(SidebandTest, DisconnectComesAfterTheMessage) {
  try {
    // The heading follows the message here and is still found, because entries are looked up by
    // name. The exception comes last, so the alert is already queued when it is caught.
    Process("#sb:message\t" + Hex("Bye") + "\n#sb:heading\t" + Hex("Server") + "\n#sb:disconnect\tmaintenance\n");
    ADD_FAILURE() << "no shutdown";
  } catch (const ShutdownException& e) {
    EXPECT_STREQ(e.what(), "maintenance");
  }
  ASSERT_EQ(hooks.alerts.size(), 1u);
  EXPECT_EQ(hooks.alerts[0], std::make_pair(std::string("Server"), std::string("Bye")));
}

TEST_F(SidebandTest, DieIsFatal) {
  // With this hook a fatal stop surfaces as an exception the test can catch.
  SetFatalExitHook(ThrowFatalExit);
  EXPECT_THROW(Process("#sb:die\tserver says stop\n"), FatalExit);
  SetFatalExitHook(nullptr);
}
