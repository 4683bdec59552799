// The Log window over the sample: newest entry first, a Close button and no Cancel; a
// permanent memo needs its first text, keeps 15 characters of each and becomes the top
// row; with the document's log off no memo can be added.
#include "lists/log_list.h"

#include <gtest/gtest.h>

#include "app/sample_app_test_fixture.h"
#include "documents/global.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/log_record.h"

namespace {

// Pane numbers in the memo form: E_MEMO fills texts[0] and E_MEMO1 fills texts[1]; the third text
// is left untouched and must come back empty.
enum : std::int16_t { E_MEMO = 2, B_OK = 4, E_MEMO1 = 5 };

class LogListTest : public SampleAppTest {
 protected:
  // The hit bit is joined to the item number in unsigned arithmetic, then cast to the signed
  // command that DoCommand takes.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
};

TEST_F(LogListTest, AMemoNeedsItsFirstTextAndKeepsFifteenCharacters) {
  std::array<std::string, 3> texts;
  ASSERT_TRUE(RunAnswering<CGetMemo>(
      [&](CGetMemo& memo) {
        EXPECT_FALSE(memo.GetPane(B_OK)->active);
        memo.SetTextString(E_MEMO1, "second");
        Hit(memo, E_MEMO1);
        EXPECT_FALSE(memo.GetPane(B_OK)->active) << "the first text is needed";
        memo.SetTextString(E_MEMO, "Audit done by the auditors");
        Hit(memo, E_MEMO);
        EXPECT_TRUE(memo.GetPane(B_OK)->active);
        memo.HitDefaultButton();
      },
      VK_ESCAPE, [&] { return RunGetMemo(texts); }));
  // The text typed has 26 characters; the first 15 end just after the "t" of "the".
  EXPECT_EQ(texts[0], "Audit done by t");
  EXPECT_EQ(texts[1], "second");
  EXPECT_EQ(texts[2], "");
}

TEST_F(LogListTest, TheNewestEntryComesFirstAndAMemoJoinsTheTop) {
  gGlobal->SetBoolean(kBooleanActivityLog, true);
  // This entry gives the memo something to overtake: it must be in row 1 once the memo is added.
  ASSERT_EQ(gLog->AddEntry(MakeFourCharCode("Memo"), PStrConstant("older")), noErr);
  RunAnswering<CLogList>(
      [&](CLogList& log) {
        EXPECT_FALSE(log.GetPane(kChoiceCancel)->IsVisible());
        EXPECT_FALSE(log.GetPane(kChoiceNew)->IsVisible()) << "only while Ctrl is held";
        ASSERT_GT(log.RowCount(), 0);
        const std::int32_t rows = log.RowCount();
        EXPECT_TRUE(CLogList::MayAddMemo());
        log.AddMemo({"newest", "b", "c"});
        EXPECT_EQ(log.RowCount(), rows + 1);
        EXPECT_EQ(log.RowText(0, 2), "Memo: newest b c") << "the memo is the top row, read as a sentence";
        // The older entry has one text, yet the blanks before the two empty ones remain, hence the
        // two blanks at the end.
        EXPECT_EQ(log.RowText(1, 2), "Memo: older  ");
        // Compared as numbers, because as text "9" would sort after "10".
        EXPECT_GT(std::atoi(log.RowText(0, 0).c_str()), std::atoi(log.RowText(1, 0).c_str())) << "newest first";
      },
      VK_RETURN, [] { return RunLogList(); });
}

TEST_F(LogListTest, WithTheLogOffNoMemoCanBeAdded) {
  gGlobal->SetBoolean(kBooleanActivityLog, false);
  EXPECT_FALSE(CLogList::MayAddMemo());
  // Turned on again so that gGlobal does not keep the log off after this test.
  gGlobal->SetBoolean(kBooleanActivityLog, true);
}

}  // namespace
