// Duplicate Multiple in the Transactions window over the sample: offered for one highlighted
// sales invoice; the window lists the debtors and makes Duplicate available once some are
// highlighted; each chosen debtor gets an unposted copy with its own number, name and
// receivables account, shown highlighted; Cancel makes nothing. The copies
// post through the engine, and the books balance and diagnose clean afterwards.
#include "lists/duplicate_multiple_window.h"

#include <gtest/gtest.h>

#include <set>

#include "lists/sales_invoices_test_util.h"
#include "recwin/recwin_test_books.h"

namespace {

enum : std::int16_t { B_OK = 1, B_FINDALL = 9 };

class DuplicateMultipleTest : public recwin_test::RecordWindowTest {
 protected:
  static std::int32_t Count() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    return all->Count();
  }
  // Runs Duplicate Multiple, highlighting the first debtors rows; Duplicate clicked, or
  // Cancel. The debtors' codes.
  std::vector<std::string> Duplicate(CTransList& window, std::int32_t debtors, bool duplicate) {
    std::vector<std::string> codes;
    RunAnswering<CDuplicate>(
        [&](CDuplicate& form) {
          CRecordList& list = *form.Debtors()->list;
          EXPECT_FALSE(form.GetPane(B_OK)->active) << "no debtor highlighted yet";
          ASSERT_GE(list.Rows(), debtors);
          for (std::int32_t row = 0; row < debtors; ++row) {
            list.selection.Set().Select(row);
            ASSERT_TRUE(list.LoadRow(row));
            codes.push_back(list.Record()->GetFieldString(NameFields::Code));
          }
          form.AdjustControls();
          EXPECT_TRUE(form.GetPane(B_OK)->active);
          if (duplicate) form.DoCommand(std::int32_t(B_OK | kItemHitBit));
        },
        VK_ESCAPE, [&] {
          window.DoCommand(kDuplicateMultipleCommand);
          return true;
        });
    ws.RunUntilIdle();
    return codes;
  }
};

TEST_F(DuplicateMultipleTest, EachChosenDebtorGetsAnUnpostedCopyThatPosts) {
  CTransList* window = sales_invoices_test::OpenOnSalesInvoices(ws);
  ASSERT_NE(window, nullptr);
  CRecordList& list = *window->frameOwner->list;
  sales_invoices_test::ExpectOfferedForOneRowOnly(*bartender, list, kDuplicateMultipleCommand);
  ASSERT_TRUE(list.LoadRow(0));
  const std::string ref = list.Record()->GetFieldString(TransactionFields::OurRef);
  const double gross = list.Record()->GetNumber(TransactionFields::Gross);
  const std::int32_t before = Count();

  Duplicate(*window, 2, false);
  EXPECT_EQ(Count(), before) << "Cancel makes nothing";

  list.selection.SelectNone();
  list.selection.Set().Select(0);
  const std::vector<std::string> debtors = Duplicate(*window, 2, true);
  ASSERT_EQ(Count(), before + 2);
  ASSERT_EQ(list.selection.Count(), 2) << "the copies highlighted";
  std::set<std::string> refs, names;
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    if (!list.selection.IsSelected(row)) continue;
    ASSERT_TRUE(list.LoadRow(row));
    CRecord& copy = *list.Record();
    EXPECT_EQ(copy.GetFieldString(TransactionFields::Type), "DII");
    EXPECT_EQ(copy.GetFieldString(TransactionFields::Status).rfind('P', 0), std::string::npos) << "unposted";
    EXPECT_NEAR(copy.GetNumber(TransactionFields::Gross), gross, 0.005);
    refs.insert(copy.GetFieldString(TransactionFields::OurRef));
    names.insert(copy.GetFieldString(TransactionFields::NameCode));
  }
  EXPECT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs.count(ref), 0u) << "new numbers";
  EXPECT_EQ(names, std::set<std::string>(debtors.begin(), debtors.end()));

  // The copies post.
  TheHeadlessUIPort().QueueAnswer(1);
  window->DoCommand(kPostTransactionsCommand);
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    if (names.count(list.Record()->GetFieldString(TransactionFields::NameCode)) &&
        refs.count(list.Record()->GetFieldString(TransactionFields::OurRef)))
      EXPECT_EQ(list.Record()->GetFieldString(TransactionFields::Status).rfind('P', 0), 0u);
  }
  ExpectHealthy();
}

}  // namespace
