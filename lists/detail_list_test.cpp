// The Detail Line Items window on the headless host over the sample: Modify Records opens
// the transaction of the first highlighted line (not one above the user's security level),
// Sum Selection totals debits and credits, a change notice keeps the rows shown and adds
// only the new lines of the tab, and Replace is never offered.
#include "lists/detail_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "accounting/posting_test_util.h"
#include "accounting/periods.h"
#include "dialogs/sample_books_test_util.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int32_t kShowDetailLines = 12517, kAllLines = 87701, kItemLines = 87700;
constexpr std::int32_t kSumCommand = 3023, kSelectAllCommand = 3006, kReplace = 3034, kAdvancedReplace = 3035;
constexpr std::int16_t kParentSeq = 4, kStockCode = 16, kDebit = 12, kCredit = 13, kPeriod = 29;
constexpr std::int16_t kTransactionSecurity = 36;

// The transactions the registered transaction window was asked to show.
std::vector<std::uint32_t> gShownTransactions;

// Takes the place of the transaction window so that a test can see which transactions were
// requested without a user having to answer a modal form.
class TestTransactionWindow : public CForm {
 public:
  bool InitForm(std::int16_t, void* parameter, CBureaucrat* formOwner) override {
    // The numbers are noted before the form is built, because Setup then abandons the opening. The
    // request's record is attached to its selection, so loading row i also makes that row the
    // selection's current one.
    auto& request = *static_cast<RecordWindowRequest*>(parameter);
    for (std::int32_t i = 0; i < request.selection->Count(); ++i)
      if (request.record->LoadAt(i)) gShownTransactions.push_back(request.selection->CurrentSequenceNumber());
    // Builds a small window of the program's and gives up at Setup, as a window does that
    // cannot open.
    return CForm::InitForm(3002, parameter, formOwner);
  }
  void Setup(void*) override { abortOpening = true; }
};

// Opens the list over the sample books with the substitute transaction window registered, and
// supplies helpers to highlight rows and to add and remove lines.
class DetailListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    gShownTransactions.clear();
    RegisterWindowType(3, [] { return static_cast<CBureaucrat*>(new TestTransactionWindow); });
  }
  void TearDown() override {
    // Registration and security level outlive a single test, and a failed ASSERT leaves a test
    // body early, so both are reset here and not only in the test that changed them.
    RegisterWindowType(3, nullptr);
    SetCurrentSecurityLevel(kNoLoginSecurityLevel);
    SampleWindowTest::TearDown();
  }
  // Runs pending work before handing the window over. The result is null if the window is missing
  // or of another class, which is why the tests assert on it.
  CDetailList* Open() {
    EXPECT_TRUE(OpenListWindow(kShowDetailLines));
    ws.RunUntilIdle();
    return dynamic_cast<CDetailList*>(OpenedListWindow(kShowDetailLines));
  }
  // Replaces the current highlighting instead of adding to it; rows count from 0.
  static void Highlight(CFileList& list, std::initializer_list<std::int32_t> rows) {
    CListSelection& selection = list.frameOwner->list->selection;
    selection.SelectNone();
    for (std::int32_t row : rows) selection.Set().Select(row);
  }
  // A line of no transaction, written; its slot.
  static std::int32_t AddLine(const std::string& stockCode) {
    // The record owns its selection, so both are released together on return. The slot is read
    // after the write, when the selection stands on the new line, and lets the test find that line
    // again for removal.
    OwnedRecord line(NewRecordForTable(kDetailTable));
    line->AttachSelection(NewSelection(kDetailTable));
    line->ownsSelection = 1;
    if (!stockCode.empty()) line->SetTextFromString(kStockCode, stockCode, 255);
    SetField16(*line, kPeriod, 0);
    EXPECT_EQ(line->Write(), noErr);
    return static_cast<std::int32_t>(line->Selection()->CurrentSlot());
  }
  static void DeleteLines(const std::vector<std::int32_t>& slots) {
    Owned<CSelection> lines(NewSelection(kDetailTable));
    for (std::int32_t slot : slots) lines->AddRecordBySlot(slot);
    EXPECT_TRUE(lines->TryDeleteSelection());
  }
};

TEST_F(DetailListTest, ModifyRecordsOpensTheTransactionOfTheFirstHighlightedLine) {
  CDetailList* details = Open();
  ASSERT_NE(details, nullptr);
  CRecordList& rows = *details->frameOwner->list;
  ASSERT_GT(rows.Rows(), 2);
  ASSERT_TRUE(rows.LoadRow(1));
  // The expected number is read from the same row that is highlighted next, so the test does not
  // depend on particular sample data.
  const std::uint32_t parent = RawField32(*rows.Record(), kParentSeq);
  Highlight(*details, {1});
  // Menu states are computed on request, so they must be updated after each change of highlighting
  // before they are checked.
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kModifyRecordsCommand));
  details->DoCommand(kModifyRecordsCommand);
  EXPECT_EQ(gShownTransactions, std::vector<std::uint32_t>{parent});

  // A transaction above the user's security level: nothing opens.
  gShownTransactions.clear();
  OwnedRecord transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(NewSelection(kTransactionTable));
  transaction->ownsSelection = 1;
  transaction->Selection()->Search(kSearchNew, 1, kRelationEqual, static_cast<std::intptr_t>(parent));
  ASSERT_EQ(transaction->Selection()->Count(), 1);
  ASSERT_TRUE(transaction->LoadWithLock());
  // Keeps the transaction's own level, so that the sample can be put back as it was once the check
  // is done.
  const std::uint16_t level = RawField16(*transaction, kTransactionSecurity);
  // Level 4 against a user level of 3: the search by number still finds the transaction, but the
  // narrowing to at most 3 leaves none.
  SetField16(*transaction, kTransactionSecurity, 4);
  ASSERT_EQ(transaction->Write(), noErr);
  SetCurrentSecurityLevel(3);
  details->DoCommand(kModifyRecordsCommand);
  EXPECT_TRUE(gShownTransactions.empty());
  // The user's level goes back first, then the transaction is loaded with its lock again and its
  // old level written.
  SetCurrentSecurityLevel(kNoLoginSecurityLevel);
  ASSERT_TRUE(transaction->LoadWithLock());
  SetField16(*transaction, kTransactionSecurity, level);
  ASSERT_EQ(transaction->Write(), noErr);

  // Two lines highlighted: Modify is not offered; Replace never is.
  Highlight(*details, {0, 1});
  gBartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(kModifyRecordsCommand));
  EXPECT_FALSE(IsMenuCommandEnabled(kReplace));
  EXPECT_FALSE(IsMenuCommandEnabled(kAdvancedReplace));
  EXPECT_FALSE(IsMenuCommandEnabled(kNewRecordCommand));
  EXPECT_FALSE(IsMenuCommandEnabled(kDeleteRecordsCommand));
  // Summing needs at least one highlighted line, so two lines still allow it although they rule
  // out Modify Records.
  EXPECT_TRUE(IsMenuCommandEnabled(kSumCommand));
  details->Close(false);
}

TEST_F(DetailListTest, SumSelectionTotalsTheDebitsAndCreditsOfTheHighlightedLines) {
  CDetailList* details = Open();
  ASSERT_NE(details, nullptr);
  CRecordList& rows = *details->frameOwner->list;
  // The expected totals are added up row by row from the list itself, independently of the summing
  // code.
  double debits = 0, credits = 0;
  for (std::int32_t row = 0; row < rows.Rows(); ++row) {
    ASSERT_TRUE(rows.LoadRow(row));
    debits += rows.Record()->GetNumber(kDebit);
    credits += rows.Record()->GetNumber(kCredit);
  }
  // Guards against a sample whose debits are all zero, where a sum that read nothing would pass
  // unnoticed.
  ASSERT_GT(debits, 0);
  rows.DoCommand(kSelectAllCommand);
  std::string shown;
  // The answer must be arranged before the command is sent, because the sum window is shown while
  // the command runs. It copies the text first and then presses Return to close the window.
  WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
    shown = SelectionSumText(form);
    host.Key(VK_RETURN, '\r', 0);
  });
  details->DoCommand(kSumCommand);
  EXPECT_EQ(shown, "Number of selected lines: " + std::to_string(rows.Rows()) + "|Sum of Debits: " +
                       SelectionSumValueText(debits) + "|Sum of Credits: " + SelectionSumValueText(credits) +
                       "|Net: " + SelectionSumValueText(debits - credits) + "|");
  details->Close(false);
}

TEST_F(DetailListTest, AChangeNoticeKeepsTheRowsShownAndAddsTheNewLinesOfTheTab) {
  CDetailList* details = Open();
  ASSERT_NE(details, nullptr);
  CRecordList& rows = *details->frameOwner->list;
  std::vector<std::int32_t> added;
  const struct {
    std::int32_t tab;
    const char* stockCode;  // of the line added
    // A line without a stock code belongs on the tab of all lines but not on the item tab, so the
    // same addition gives 1 row there and 0 here; with a stock code the item tab gains it too.
    std::int32_t more;      // rows the notice adds to the three found
  } cases[] = {{kAllLines, "", 1}, {kItemLines, "", 0}, {kItemLines, "W100", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + " " + c.stockCode);
    details->SelectTab(c.tab);
    // More than three rows are needed, or cutting the list to three would hide nothing and a
    // refresh that brought back the whole tab could go unseen.
    ASSERT_GT(rows.Rows(), 3);
    // A search result of three lines.
    Owned<CSelection> found(static_cast<CSelection*>(details->Selection()->Clone()));
    CSet firstThree;
    for (std::int32_t row : {0, 1, 2}) firstThree.Select(row);
    found->KeepPositions(firstThree);
    details->ShowFoundRecords(*found, 0, true);
    ASSERT_EQ(rows.Rows(), 3);
    details->DoCommand(kSelectAllCommand);  // a command: the window notes the next line number
    // Written after the command above, so its number is at or past the noted baseline and the
    // refresh counts it as new. The slot is collected because the line stays in the table until
    // the end of the test.
    added.push_back(AddLine(c.stockCode));
    details->DoCommand(kRefreshCommand);
    // The three cases expect 4, 3 and 4 rows. A refresh that reselected the whole tab would show
    // more.
    EXPECT_EQ(rows.Rows(), 3 + c.more);
    // The count alone would not notice a found line being swapped for another, so the slots are
    // compared as well.
    std::set<std::int32_t> shownSlots;
    for (std::int32_t i = 0; i < details->Selection()->Count(); ++i)
      if (rows.LoadRow(i)) shownSlots.insert(static_cast<std::int32_t>(details->Selection()->CurrentSlot()));
    // SlotAtIndex counts from 1 while this loop and LoadRow count from 0, hence the i + 1.
    for (std::int32_t i = 0; i < found->Count(); ++i)
      EXPECT_TRUE(shownSlots.count(found->SlotAtIndex(i + 1))) << "a found line left the list";
  }
  details->Close(false);
  // The added lines belong to no transaction, so they are removed before the books are checked.
  DeleteLines(added);
  // Debits and credits are compared as doubles, so a difference below half a cent counts as
  // balanced.
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  banking_test::SampleBooksTest::ExpectDiagnosticsClean();
}

}  // namespace
