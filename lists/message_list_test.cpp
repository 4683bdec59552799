// The messages of the day over the sample: Show > Today's Messages lists the reminders due
// today under "Messages for " and the long date; the left arrow shows the day before (a
// reminder first due today is not due then) and the right arrow the day after; Find All and
// a refresh keep the day. Its pane: the Keep box turns a reminder's flag over in a locked
// write (not when the release is outside the box, nor when another holds the record), the
// "Next" column shows the rule's next day on or after today, and Find Related runs the link
// command of a notice's kind.
#include "lists/message_list.h"

#include <gtest/gtest.h>

#include "accounting/recurrence_rules.h"
#include "accounting/recurring_transactions.h"
#include "lists/message_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/local_selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/window.h"

namespace {

// A selection whose records another user holds locked.
class LockHeldElsewhere : public CFilesystemSelection {
 public:
  explicit LockHeldElsewhere(const CFilesystemSelection& other) : CFilesystemSelection(other) {}
  bool LoadRecordWithLock(void*) override { return false; }
};

class MessageListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    SetListWindowMaker(kMessageTable, MakeMessageListWindow);
  }
  void TearDown() override {
    SetListWindowMaker(kMessageTable, nullptr);
    SampleWindowTest::TearDown();
  }
  CMessageList* Open() {
    EXPECT_TRUE(OpenListWindow(kTodaysMessagesCommand));
    ws.RunUntilIdle();
    return dynamic_cast<CMessageList*>(OpenedListWindow(kTodaysMessagesCommand));
  }
  // Whether the window lists a message of that text.
  static bool Lists(CMessageList& window, const std::string& text) {
    CRecord* record = window.Record();
    for (std::int32_t i = 0; i < window.Selection()->Count(); ++i)
      if (record->LoadAt(i) && record->GetFieldString(MessageFields::Message) == text) return true;
    return false;
  }
  std::string Title(CMessageList& window) { return ws.GetWindowText(window.window->hwnd); }
  static CMessageListPane* Pane(CMessageList& window) {
    return dynamic_cast<CMessageListPane*>(window.frameOwner->list);
  }
  // The row of the message of that text; -1 none.
  static std::int32_t RowOf(CMessageList& window, const std::string& text) {
    CRecord* record = window.Record();
    for (std::int32_t i = 0; i < window.Selection()->Count(); ++i)
      if (record->LoadAt(i) && record->GetFieldString(MessageFields::Message) == text) return i;
    return -1;
  }
  // The stored Keep of the message of that text, read afresh.
  static bool StoredKeep(const std::string& text) {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    CSelection& all = *message->Selection();
    all.SelectAll();
    for (std::int32_t i = 0; i < all.Count(); ++i)
      if (message->LoadAt(i) && message->GetFieldString(MessageFields::Message) == text)
        return RawField16(*message, MessageFields::Keep) != 0;
    ADD_FAILURE() << "no message " << text;
    return false;
  }
  // A press in the row's Keep box and a release inside it or beside the box.
  static void ClickKeep(CMessageListPane& pane, std::int32_t row, bool releaseInside) {
    const Rect box = pane.KeepBoxRect(row);
    const Point middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    gClickCount = 1;
    pane.DoClick(middle, CMachineEvent{});
    std::int32_t h = 0, v = 0;
    pane.GetOrigin(h, v);
    const Point release = releaseInside ? middle : Point{box.right + 30, middle.y};
    gLatestMouse = {release.x - h, release.y - v};
    pane.DoMouseUp(CMachineEvent{});
  }
};

TEST(MessageListPaneRules, TheKindsOfNoticeAndTheirLinks) {
  const struct {
    std::int16_t type;
    const char* link;
  } cases[] = {{0, ""}, {1, ""}, {2, "call"}, {3, "odud"}, {4, "oduc"}, {5, ""}, {6, "xdis"}, {7, ""}};
  for (const auto& c : cases) EXPECT_EQ(RelatedLinkOfMessageType(c.type), c.link) << c.type;
}

TEST(MessageListPaneRules, ALongTextWrapsAtABlankOntoTheSecondLine) {
  const auto measure = [](const std::string& text) { return static_cast<std::int32_t>(text.size()) * 6; };
  const struct {
    std::string text;
    std::int32_t width;
    std::string first, second;
  } cases[] = {
      {"Ring the bank", 200, "Ring the bank", ""},
      {"Ring the bank about the overdraft", 100, "Ring the bank", "about the overdraft"},
      {"Overdraftoverdraft", 60, "Overdrafto", "verdraft"},  // no blank: cut at the width
      {"Café au lait", 24, "Caf", "é au lait"},               // never inside a character
  };
  for (const auto& c : cases) {
    auto [first, second] = SplitTwoLines(c.text, c.width, measure);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

TEST_F(MessageListTest, TheKeepBoxTurnsTheFlagOverOnlyWhenReleasedInsideAndUnlocked) {
  PostReminderMessage("Pay the rent", false, kReminderOrdinary);
  PostReminderMessage("Overdue debtors to chase", false, kReminderNeedsPrivilege27);
  CMessageList* motd = Open();
  ASSERT_NE(motd, nullptr);
  CMessageListPane* pane = Pane(*motd);
  ASSERT_NE(pane, nullptr);
  const std::int32_t rent = RowOf(*motd, "Pay the rent");
  ASSERT_GE(rent, 0);
  EXPECT_GT(pane->rowHeight, 17) << "two lines a row";

  ClickKeep(*pane, rent, true);
  EXPECT_TRUE(StoredKeep("Pay the rent"));
  ClickKeep(*pane, rent, false);
  EXPECT_TRUE(StoredKeep("Pay the rent")) << "released outside the box";
  ClickKeep(*pane, rent, true);
  EXPECT_FALSE(StoredKeep("Pay the rent"));

  // A program notice has no box and keeps its flag.
  const std::int32_t notice = RowOf(*motd, "Overdue debtors to chase");
  ASSERT_GE(notice, 0);
  EXPECT_FALSE(pane->ToggleKeep(notice));
  EXPECT_FALSE(StoredKeep("Overdue debtors to chase"));

  // Another user holds the record's lock: the flag stays.
  OwnedRecord all = NewRecordOnSelection(kMessageTable);
  all->Selection()->SelectAll();
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i) && all->GetFieldString(MessageFields::Message) == "Pay the rent") break;
  auto* held = new LockHeldElsewhere(static_cast<CFilesystemSelection&>(*all->Selection()));
  OwnedRecord other(NewRecordForTable(kMessageTable));
  other->AttachSelection(held);
  EXPECT_FALSE(ToggleMessageKeep(*other));
  other.reset();
  held->Dispose();
  EXPECT_FALSE(StoredKeep("Pay the rent"));
}

TEST_F(MessageListTest, TheNextColumnShowsTheRulesNextDayOrDashesWhenItHasEnded) {
  PostReminderMessage("Monthly stock count", false, kReminderOrdinary);
  PostReminderMessage("Finished rule", false, kReminderOrdinary);
  const Date1904 today = DateToday();
  {
    // Monthly from a month ago until a week ago: no day left; monthly forever: a month on.
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    CSelection& all = *message->Selection();
    all.SelectAll();
    StSessionTransaction transaction(kTransModifyRecord);
    for (std::int32_t i = 0; i < all.Count(); ++i) {
      all.SetCursor(i);
      if (!message->LoadWithLock()) continue;
      const std::string text = message->GetFieldString(MessageFields::Message);
      if (text != "Monthly stock count" && text != "Finished rule") continue;
      RecurrenceRule rule = ReadRecurrenceRule(*message);
      rule.Once = rule.XTimes = 0;
      rule.NDaily = rule.NMonthly = 1;
      rule.N = 1;
      rule.StartDate = today - 31 * 86400u;
      rule.Day = static_cast<std::uint8_t>(DateDay(rule.StartDate));
      rule.Forever = text == "Monthly stock count";
      rule.EndDate = today - 7 * 86400u;
      WriteRecurrenceRule(rule, *message);
      SetField16(*message, MessageFields::Keep, 1);  // still shown after its day
      message->Write();
    }
  }
  CMessageList* motd = Open();
  ASSERT_NE(motd, nullptr);
  CMessageListPane* pane = Pane(*motd);
  ASSERT_NE(pane, nullptr);
  std::int16_t next = -1;
  for (std::size_t c = 0; c < pane->columns.columns.size(); ++c)
    if (pane->columns.columns[c].field == MessageFields::NextDate) next = static_cast<std::int16_t>(c);
  ASSERT_GE(next, 0);
  const std::int32_t ended = RowOf(*motd, "Finished rule");
  const std::int32_t monthly = RowOf(*motd, "Monthly stock count");
  ASSERT_GE(ended, 0);
  ASSERT_GE(monthly, 0);
  pane->ForgetLoadedRow();  // RowOf moved the window's record
  EXPECT_EQ(pane->GetText(ended, next), "-------");
  pane->ForgetLoadedRow();
  const std::string shown = pane->GetText(monthly, next);
  EXPECT_NE(shown, "-------");
  pane->Record()->LoadAt(monthly);
  const Date1904 due = NextDueOnOrAfter(*pane->Record(), today);
  EXPECT_GE(due, today);
  EXPECT_LT(due, today + 32 * 86400u);
}

TEST_F(MessageListTest, FindRelatedRunsTheLinkOfANoticeAndBeepsForAReminder) {
  std::vector<std::string> links;
  SetMessageLinkRunner([&links](const std::string& link) { links.push_back(link); });
  PostReminderMessage("Names to call today", false, 2);
  PostReminderMessage("Water the plants", false, kReminderOrdinary);
  CMessageList* motd = Open();
  ASSERT_NE(motd, nullptr);
  CMessageListPane* pane = Pane(*motd);
  ASSERT_NE(pane, nullptr);
  pane->selection.SelectRow(RowOf(*motd, "Names to call today"), false, true);
  pane->DoCommand(kFindRelatedCommand);
  pane->selection.SelectRow(RowOf(*motd, "Water the plants"), false, true);
  EXPECT_FALSE(pane->FindRelated());
  pane->selection.SelectRow(RowOf(*motd, "Names to call today"), false, true);
  pane->DoubleClick(RowOf(*motd, "Names to call today"));  // opening a row finds related
  SetMessageLinkRunner(nullptr);
  EXPECT_EQ(links, (std::vector<std::string>{"call", "call"}));
}

TEST_F(MessageListTest, TheArrowKeysMoveTheDayAndItsMessages) {
  PostReminderMessage("Ring the bank about the overdraft", false, 0);
  CMessageList* motd = Open();
  ASSERT_NE(motd, nullptr);
  const Date1904 today = DateToday();
  EXPECT_EQ(motd->Day(), today);
  EXPECT_EQ(Title(*motd), MessagesForTitle(today));
  EXPECT_EQ(MessagesForTitle(today).rfind("Messages for ", 0), 0u);
  EXPECT_TRUE(Lists(*motd, "Ring the bank about the overdraft"));
  EXPECT_EQ(motd->frameOwner->list->Rows(), motd->Selection()->Count());

  CMachineEvent key;
  motd->DoKeyDown(28, key);
  motd->DoKeyDown(28, key);
  EXPECT_EQ(motd->Day(), today - 2 * 86400);
  EXPECT_EQ(Title(*motd), MessagesForTitle(today - 2 * 86400));
  EXPECT_FALSE(Lists(*motd, "Ring the bank about the overdraft")) << "not due two days before";
  motd->DoCommand(kFindAllCommand);
  motd->DoCommand(kRefreshCommand);
  EXPECT_EQ(motd->Day(), today - 2 * 86400) << "Find All and a refresh keep the day";
  motd->DoKeyDown(29, key);
  motd->DoKeyDown(29, key);
  EXPECT_TRUE(Lists(*motd, "Ring the bank about the overdraft"));
}

TEST_F(MessageListTest, TheReminderListShowsOnlyReminders) {
  PostReminderMessage("Call the accountant", false, kReminderOrdinary);
  {
    // A saved e-mail text (Ref -1) is a Message record too, never a reminder.
    OwnedRecord saved = NewRecordOnSelection(kMessageTable);
    StSessionTransaction transaction(kTransAddRecord);
    saved->Clear();
    SetField32(*saved, MessageFields::Ref, 0xFFFFFFFFu);
    saved->SetTextFromString(MessageFields::Message, "Please find attached", 256);
    saved->Write();
  }
  ASSERT_TRUE(OpenListWindow(2001));
  ws.RunUntilIdle();
  CTabbedFileList* reminders = OpenedListWindow(2001);
  ASSERT_NE(reminders, nullptr);
  EXPECT_EQ(ws.GetWindowText(reminders->window->hwnd), "Reminder Messages");
  CRecord* record = reminders->Record();
  bool call = false, attached = false;
  for (std::int32_t i = 0; i < reminders->Selection()->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    call |= record->GetFieldString(MessageFields::Message) == "Call the accountant";
    attached |= record->GetFieldString(MessageFields::Message) == "Please find attached";
  }
  EXPECT_TRUE(call);
  EXPECT_FALSE(attached);
}

}  // namespace
