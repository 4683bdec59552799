// Duplicate Multiple in the Transactions window over the sample: offered for one highlighted
// sales invoice; the window lists the debtors and makes Duplicate available once some are
// highlighted; each chosen debtor gets an unposted copy with its own number, name and
// receivables account, shown highlighted; Cancel makes nothing. The copies
// post through the engine, and the books balance and diagnose clean afterwards. Copies go on
// hold by the Auto Credit Hold rule, and a recurring invoice's schedule moves to its copy.
#include "lists/duplicate_multiple_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "accounting/invoice_duplicates.h"
#include "foundation/dates.h"
#include "lists/sales_invoices_test_util.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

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

namespace T = TransactionFields;
using posting_books::Find;
using posting_books::FindByText;

// A sales invoice of the sample, by its sequence number.
std::int32_t FirstSalesInvoice() {
  OwnedRecord all = NewRecordOnSelection(kTransactionTable);
  all->Selection()->SelectAll();
  for (std::int32_t k = 0; k < all->Selection()->Count(); ++k)
    if (all->LoadAt(k) && all->GetFieldString(T::Type).rfind("DI", 0) == 0)
      return std::int32_t(all->Selection()->CurrentSequenceNumber());
  return 0;
}

// A new debtor with nothing owed, made from a debtor of the sample.
std::string NewDebtor(const std::string& code) {
  OwnedRecord names = NewRecordOnSelection(kNameTable);
  names->Selection()->SelectAll();
  for (std::int32_t k = 0; k < names->Selection()->Count(); ++k) {
    if (!names->LoadAt(k) || RawField16(*names, NameFields::CustomerType) != 2) continue;
    names->PrepareDuplicate();
    SetTextField(*names, NameFields::Code, code);
    SetTextField(*names, NameFields::Name, code);
    SetField32(*names, NameFields::CreditLimit, 0);
    SetMoneyField(*names, NameFields::DBalance, 0);
    SetField16(*names, NameFields::Hold, 0);
    EXPECT_EQ(names->Write(), noErr);
    return code;
  }
  ADD_FAILURE() << "no debtor in the sample";
  return code;
}

void Change(std::int16_t table, std::int32_t sequence, const std::function<void(CRecord&)>& change) {
  Owned<CRecord> record = Find(table, 1, sequence);  // field 1: the SequenceNumber
  ASSERT_EQ(record->Selection()->Count(), 1);
  record->ReadWithLock();
  change(*record);
  EXPECT_EQ(record->Write(), noErr);
  record->Selection()->UnlockCurrentRecord();
}

TEST_F(DuplicateMultipleTest, CopiesGoOnHoldByTheAutoCreditHoldRule) {
  const std::int32_t invoice = FirstSalesInvoice();
  ASSERT_NE(invoice, 0);
  const std::string debtor = NewDebtor("HOLDTEST");
  SCreditHoldRule rule{true, 30};
  // The debtor's first copy: nothing owed, no limit, so not held; it then stands as the
  // debtor's unposted invoice whose due date the cases move.
  const std::vector<std::int32_t> first = DuplicateInvoiceForDebtors(invoice, {debtor}, rule);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(RawField16(*Find(kTransactionTable, T::SequenceNumber, first[0]), T::Hold), 0);
  const Date1904 today = DateToday();
  struct Case {
    const char* what;
    bool ruleOn;
    std::int32_t dueDaysAgo;
    std::int32_t creditLimit;
    bool held;
  } cases[] = {
      {"overdue beyond the grace days", true, 31, 0, true},
      {"overdue within the grace days", true, 29, 0, false},
      {"within the grace days but over the limit", true, 29, 1, true},
      {"a limit above what is owed", true, 29, 1000000, false},
      {"the preference off", false, 31, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rule.on = c.ruleOn;
    Change(kTransactionTable, first[0], [&](CRecord& r) {
      SetField32(r, T::DueDate, std::uint32_t(today - Date1904(c.dueDaysAgo) * 86400));
    });
    OwnedRecord name = FindByText(kNameTable, NameFields::Code, debtor);
    Change(kNameTable, std::int32_t(name->Selection()->CurrentSequenceNumber()),
           [&](CRecord& r) { SetField32(r, NameFields::CreditLimit, std::uint32_t(c.creditLimit)); });
    const std::vector<std::int32_t> copy = DuplicateInvoiceForDebtors(invoice, {debtor}, rule);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(RawField16(*Find(kTransactionTable, T::SequenceNumber, copy[0]), T::Hold) != 0, c.held);
    // This copy is due well ahead, so that only the first copy's due date counts.
    Change(kTransactionTable, copy[0], [&](CRecord& r) { SetField32(r, T::DueDate, std::uint32_t(today + 365 * 86400)); });
  }
  ExpectHealthy();
}

TEST_F(DuplicateMultipleTest, TheScheduleOfARecurringInvoiceMovesToItsCopy) {
  const std::int32_t invoice = FirstSalesInvoice();
  ASSERT_NE(invoice, 0);
  const std::string a = NewDebtor("RECURA"), b = NewDebtor("RECURB");
  // Marked recurring with no schedule: the copy does not recur.
  Change(kTransactionTable, invoice, [](CRecord& r) { SetField16(r, T::Recurring, 1); });
  std::vector<std::int32_t> copies = DuplicateInvoiceForDebtors(invoice, {a}, {});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(RawField16(*Find(kTransactionTable, T::SequenceNumber, copies[0]), T::Recurring), 0);

  OwnedRecord schedule = NewRecordOnSelection(kMessageTable);
  schedule->Clear();
  SetField32(*schedule, MessageFields::Ref, std::uint32_t(invoice));
  ASSERT_EQ(schedule->Write(), noErr);
  const auto scheduleSequence = std::int32_t(schedule->Selection()->CurrentSequenceNumber());
  copies = DuplicateInvoiceForDebtors(invoice, {a, b}, {});
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(RawField16(*Find(kTransactionTable, T::SequenceNumber, copies[0]), T::Recurring), 1);
  EXPECT_EQ(RawField32(*Find(kMessageTable, MessageFields::SequenceNumber, scheduleSequence), MessageFields::Ref),
            std::uint32_t(copies[0]))
      << "the schedule now makes the first copy recur";
  EXPECT_EQ(RawField16(*Find(kTransactionTable, T::SequenceNumber, copies[1]), T::Recurring), 0)
      << "the schedule went with the first copy";
  ExpectHealthy();
}

}  // namespace
