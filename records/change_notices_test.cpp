/*
 * Opens one recording view for each kind of target, sends notices, and compares the refreshes that
 * arrive, in order, as text. The views and the pending hook append to the same global list, so a
 * comparison covers who was reached, how, how often and in what sequence. Expected results rest on
 * the notice data as well as on the code: a changed row in that data can change them.
 */
#include "records/change_notices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "records/name.h"
#include "records/record_services.h"

namespace {

// Every refresh a view received, as "view:kind" in arrival order.
std::vector<std::string> gRefreshes;

const char* KindName(EChangeRefresh how) {
  switch (how) {
    case EChangeRefresh::kNormal: return "normal";
    case EChangeRefresh::kLight: return "light";
    case EChangeRefresh::kRebuildAtIdle: return "rebuild";
    case EChangeRefresh::kCommandOnly: return "command";
  }
  return "?";
}

// Registers itself once its fields are filled and leaves the listeners when destroyed, so the
// lifetime of the object stands for the time a window is open.
class CRecordingView : public MChangeListener {
 public:
  CRecordingView(std::string id, std::string formName, std::int32_t number = 0, std::string list = {},
                 std::int16_t table = -1)
      : mId(std::move(id)) {
    form = std::move(formName);
    formNumber = number;
    listName = std::move(list);
    listTable = table;
    AddChangeListener(this);
  }
  ~CRecordingView() override { RemoveChangeListener(this); }
  void RefreshForChange(EChangeRefresh how) override { gRefreshes.push_back(mId + ":" + KindName(how)); }

 private:
  std::string mId;
};

// A windowed run with one view of each kind a notice can reach, opened in this order.
class ChangeNoticesTest : public testing::Test {
 protected:
  void SetUp() override {
    // NotifyTablesChanged returns at once in a headless run. The counters and the refresh list are
    // global and would otherwise carry over from the test before.
    HeadlessFlag = false;
    ResetFileChangeCounts();
    gRefreshes.clear();
    for (const auto& [id, form] : std::vector<std::pair<const char*, const char*>>{
             {"navigator", "F_NAVIGATOR"}, {"enquiry", "F_ACCENQ"}, {"history", "F_HISTORY"},
             {"translist", "F_TRANSLIST"}, {"motd", "F_MOTD"}, {"prodform", "F_PRODFORM"}}) {
      views.push_back(std::make_unique<CRecordingView>(id, form));
    }
    views.push_back(std::make_unique<CRecordingView>("accounts", "", 0, "Accounts", 0));
    views.push_back(std::make_unique<CRecordingView>("messages", "", 0, "Messages", 9));
    views.push_back(std::make_unique<CRecordingView>("userform", "", 3005));
    // Two lists of table 3 are open; the one registered second must be the one that a notice for
    // table 3 finds.
    views.push_back(std::make_unique<CRecordingView>("olderlist3", "", 0, "Items", 3));
    views.push_back(std::make_unique<CRecordingView>("list3", "", 0, "Items", 3));
    // The hook is a plain function pointer, so the lambda captures nothing and writes to the
    // global list.
    SetChangeNoticePendingHook([] { gRefreshes.push_back("pending"); });
  }
  void TearDown() override { HeadlessFlag = true; }

  std::vector<std::unique_ptr<CRecordingView>> views;
};

struct NoticeCase {
  const char* what;
  std::vector<std::int32_t> values;
  std::vector<std::string> refreshes;
};

// Notice 0 shows the chain: its own row gives the accounts list, then the continuation as 1 adds
// the enquiry and the navigator. Sending 0 twice gives the same three refreshes, since a view is
// collected once.
TEST_F(ChangeNoticesTest, NoticesReachTheirViewsOnceInCollectionOrder) {
  const NoticeCase cases[] = {
      {"table 0 continues as table 1", {0, -1},
       {"pending", "accounts:normal", "enquiry:normal", "navigator:normal"}},
      {"the same table twice refreshes once", {0, 0, -1},
       {"pending", "accounts:normal", "enquiry:normal", "navigator:normal"}},
      {"light refresh: no command, the navigator rebuilds at idle", {1001, 0, -1},
       {"pending", "accounts:light", "enquiry:light", "navigator:rebuild"}},
      {"transactions, then the enquiry windows of -5", {5, -1},
       {"pending", "translist:normal", "history:normal", "enquiry:normal"}},
      {"a form number collects by number only", {3005, -1}, {"pending", "userform:normal"}},
      {"a table without a row: its most recent list", {3, -1}, {"pending", "list3:normal"}},
      {"values after the end are not read", {8, -1, 0}, {"pending"}},
      {"products", {13, -1}, {"pending", "prodform:normal"}},
  };
  for (const NoticeCase& c : cases) {
    gRefreshes.clear();
    // An initializer list cannot be built from a vector at run time, so each length in use has its
    // own call.
    switch (c.values.size()) {
      case 2: NotifyTablesChanged({c.values[0], c.values[1]}); break;
      case 3: NotifyTablesChanged({c.values[0], c.values[1], c.values[2]}); break;
      default: FAIL() << c.what;
    }
    EXPECT_EQ(gRefreshes, c.refreshes) << c.what;
  }
}

// Table 10 is named twice and counts 2. The value -5 reaches the transaction windows without
// counting as a change of table 5, and the pending hook runs once for the whole notice.
TEST_F(ChangeNoticesTest, CountersMoveOncePerMentionEvenWithoutViews) {
  views.clear();
  NotifyTablesChanged({10, 10, kNoticeTransactionViews, 1000, 3005, kNoticeEnd});
  EXPECT_EQ(GetFileChangeCount(10), 2u);
  EXPECT_EQ(GetFileChangeCount(5), 0u);
  EXPECT_EQ(gRefreshes, std::vector<std::string>{"pending"});
}

TEST_F(ChangeNoticesTest, HeadlessRunsIgnoreNotices) {
  HeadlessFlag = true;
  NotifyTablesChanged({0, 5, kNoticeEnd});
  EXPECT_EQ(GetFileChangeCount(0), 0u);
  EXPECT_TRUE(gRefreshes.empty());
}

TEST_F(ChangeNoticesTest, RemoteChangesRefreshLightlyByTheirOwnRules) {
  // Tables 1, 5, 8 and 9 changed: table 5 continues as 0 and 1 (not -5), table 1 leaves the
  // navigator out, table 8 reaches nothing, the messages list gets its command at once.
  Str255 flags;
  // The ones stand at positions 2, 6, 9 and 10, which are tables 1, 5, 8 and 9.
  StringToPStr("0100010011", flags);
  RefreshChangedTables(flags);
  // The messages list comes first although table 9 is the last one read, because its command goes
  // out during collection and the others wait for the end.
  EXPECT_EQ(gRefreshes, (std::vector<std::string>{"pending", "messages:command", "enquiry:light", "translist:light",
                                                  "accounts:light"}));
  for (std::int16_t table : {1, 5, 8, 9}) EXPECT_EQ(GetFileChangeCount(table), 1u) << table;
  // Table 5 continues as table 0, which brings in the accounts list but leaves the counter of
  // table 0 alone.
  EXPECT_EQ(GetFileChangeCount(0), 0u);
}

TEST_F(ChangeNoticesTest, ClosedViewsAreNotReached) {
  // Erasing the pointer destroys the view, and its destructor takes it off the listeners.
  views.erase(views.begin() + 1);  // the account enquiry closes
  NotifyTablesChanged({1, kNoticeEnd});
  EXPECT_EQ(gRefreshes, (std::vector<std::string>{"pending", "navigator:normal"}));
}

// Uses the service's own implementation with the values of the light-refresh case above, and
// expects the same refreshes.
TEST_F(ChangeNoticesTest, NameServicesAnnounceThroughTheNotices) {
  MNameServices services;
  services.NotifyTablesChanged(1001, 0, kNoticeEnd);
  EXPECT_EQ(gRefreshes, (std::vector<std::string>{"pending", "accounts:light", "enquiry:light", "navigator:rebuild"}));
  EXPECT_EQ(GetFileChangeCount(0), 1u);
}

}  // namespace
