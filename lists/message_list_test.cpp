// The messages of the day over the sample: Show > Today's Messages lists the reminders due
// today under "Messages for " and the long date; the left arrow shows the day before (a
// reminder first due today is not due then) and the right arrow the day after; Find All and
// a refresh keep the day.
#include "lists/message_list.h"

#include <gtest/gtest.h>

#include "accounting/recurring_transactions.h"
#include "lists/rec_list.h"
#include "lists/record_list.h"
#include "lists/sample_window_test_fixture.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/window.h"

namespace {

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
};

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

}  // namespace
