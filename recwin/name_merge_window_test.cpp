// The Delete & Merge window of names, run by the Names list's Delete on the sample and
// answered from a timer inside its modal loop: the eligible names and the texts, Merge
// available only for an eligible code, a merge that carries the name's transactions and
// aging amounts into the target and lets the list delete the name with the books sound,
// Stop, and a debtor holding an overpayment kept with its reason.
#include "recwin/name_merge_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "accounting/allocation_posting.h"
#include "books/name_merge.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/framework_tables.h"

namespace {

// The Show > Names command, used both to open the list window and to find it again once it is
// open.
constexpr std::int32_t kNamesCommand = 12514;

// Drives the Names list's own Delete command, so the tests cover the whole path from highlighting
// through the modal window to the record being gone. The helpers below read the books afresh at
// each call, so values wanted for comparison must be taken before the merge changes them.
class NameMergeWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Highlights the codes in the Names list and deletes them; each merge window that opens
  // gets the action. True when the first code is gone.
  bool Delete(const std::vector<std::string>& codes, std::function<void(CMergeNameForm&)> action) {
    EXPECT_TRUE(OpenListWindow(kNamesCommand));
    ws.RunUntilIdle();
    CTabbedFileList* names = OpenedListWindow(kNamesCommand);
    if (!names) return false;
    names->DoCommand(125206);  // "All"
    for (const std::string& code : codes) {
      bool found = false;
      // The list is searched by loading each row into its record, as the row order is not assumed.
      // A code that is not listed fails the expectation below and the deleting still goes on with
      // the others.
      for (std::int32_t row = 0; row < names->frameOwner->list->Rows(); ++row)
        if (names->Record()->LoadAt(row) && names->Record()->GetFieldString(NameFields::Code) == code) {
          // The rows add up to one selection, so Delete({a, b}) runs a single delete command over
          // both names.
          names->frameOwner->list->selection.SelectRow(row, true, true);
          found = true;
        }
      EXPECT_TRUE(found) << code;
    }
    opened = 0;
    // DoCommand below does not return while a merge window is open, so the action has to run from
    // a timer that the modal loop serves. The timer must be set before the command and killed
    // after it, because the callback refers to locals of this call.
    ws.SetTimer(frame, 7, 10, [&](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
      CMergeNameForm* form = nullptr;
      // The window is found by climbing from the current gopher through its supervisors. Until a
      // merge window is in that chain the tick does nothing and a later one tries again.
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<CMergeNameForm*>(b);
      if (!form || form == last) return;
      // Remembered before the action runs: the timer keeps ticking, and a second tick on the same
      // window must neither repeat the action nor count it as another window.
      last = form;
      ++opened;
      action(*form);
    });
    names->DoCommand(kDeleteRecordsCommand);
    ws.KillTimer(frame, 7);
    // Only the first code decides the result; tests that pass a second one check it themselves.
    return !Exists(kNameTable, NameFields::Code, codes.front());
  }
  static bool MergeEnabled(CMergeNameForm& form) { return CView::IsEnabledInChain(form.GetPane(CMergeNameForm::kMerge)); }
  static std::int32_t TransactionsOf(const std::string& code) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    return posting_records::SelectText(*trans, TransactionFields::NameCode, code);
  }
  static double Amount(const std::string& code, std::int16_t field) {
    // Gives -1 unless exactly one name has the code, so a missing name cannot pass for one with a
    // zero amount.
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, code);
    return name->Selection()->Count() == 1 && name->LoadAt(0) ? name->GetNumber(field) : -1;
  }
  // A name with transactions and an aging balance that has names to merge into.
  static std::string UsedDebtor() {
    for (const std::string& code : Texts(kNameTable, NameFields::Code))
      if (TransactionsOf(code) > 0 && Amount(code, NameFields::DBalance) != 0 && !HasOutstandingOverpayment(code) &&
          !EligibleMergeNames(code).empty())
        return code;
    // Empty when the sample has no such name; each test asserts on that before it goes on.
    return {};
  }
  int opened = 0;
  CMergeNameForm* last = nullptr;
};

TEST_F(NameMergeWindowTest, MergeCarriesTransactionsAndAgingIntoTheTargetThenTheListDeletesTheName) {
  const std::string source = UsedDebtor();
  ASSERT_FALSE(source.empty());
  const std::vector<std::string> eligible = EligibleMergeNames(source);
  EXPECT_EQ(std::count(eligible.begin(), eligible.end(), source), 0);
  const std::int32_t used = TransactionsOf(source);
  const std::int16_t aging[] = {NameFields::DCurrent, NameFields::D30Plus, NameFields::D60Plus, NameFields::D90Plus,
                                NameFields::CCurrent, NameFields::DBalance};
  // Filled inside the action, just before Merge is clicked, since the source's amounts cannot be
  // read once the name is deleted.
  std::map<std::int16_t, double> expected;
  std::string target;
  std::int32_t targetTransactions = 0;
  const bool deleted = Delete({source}, [&](CMergeNameForm& form) {
    EXPECT_NE(form.GetTextString(CMergeNameForm::kInUse, 255).find("The name “" + source + "” has had"),
              std::string::npos);
    EXPECT_EQ(form.GetTextString(CMergeNameForm::kWith), "Name to merge with:");
    std::vector<std::string> listed;
    for (std::int32_t row = 0; row < form.Rows(); ++row) listed.push_back(form.RowCode(row));
    // Only the listed codes are sorted, so the comparison also expects EligibleMergeNames to
    // return its codes in ascending order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, eligible);
    EXPECT_FALSE(MergeEnabled(form)) << "nothing named yet";

    for (const char* typed : {"NOSUCH", source.c_str()}) {  // neither is eligible
      Type(form, CMergeNameForm::kCode, typed);
      EXPECT_FALSE(MergeEnabled(form)) << typed;
      form.ClickItem(CMergeNameForm::kMerge, false);  // unavailable: nothing happens
      EXPECT_EQ(TransactionsOf(source), used);
    }
    form.HighlightRow(form.Rows() - 1);
    // Read before the click, because the window and its rows are gone afterwards.
    target = form.RowCode(form.Rows() - 1);
    EXPECT_EQ(form.GetTextString(CMergeNameForm::kCode), target);
    EXPECT_TRUE(MergeEnabled(form));
    targetTransactions = TransactionsOf(target);
    for (std::int16_t field : aging) expected[field] = Amount(target, field) + Amount(source, field);
    form.ClickItem(CMergeNameForm::kMerge, false);
  });
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(TransactionsOf(source), 0);
  // No transaction may be lost or doubled: with 12 on the source and 30 on the target, the target
  // must end with 42.
  EXPECT_EQ(TransactionsOf(target), targetTransactions + used);
  for (std::int16_t field : aging) EXPECT_NEAR(Amount(target, field), expected[field], 0.005) << field;
  const std::vector<std::string> logged = Texts(kLogTable, LogFields::Info1);
  EXPECT_NE(std::find(logged.begin(), logged.end(), source), logged.end()) << "the merge is logged";
  ExpectHealthy();
}

TEST_F(NameMergeWindowTest, StopKeepsTheNameAndEndsTheDeleting) {
  const std::string source = UsedDebtor();
  ASSERT_FALSE(source.empty());
  std::string other;
  // The second name needs transactions too. Without them its deletion would open no merge window,
  // and a count of one would prove nothing about Stop.
  for (const std::string& code : EligibleMergeNames(source))
    if (code != source && TransactionsOf(code) > 0 && !HasOutstandingOverpayment(code)) other = code;
  ASSERT_FALSE(other.empty());
  const std::int32_t used = TransactionsOf(source);
  EXPECT_FALSE(Delete({source, other}, [](CMergeNameForm& form) { form.ClickItem(CMergeNameForm::kStop, false); }));
  EXPECT_EQ(opened, 1) << "Stop ends the deleting: the second name is not offered";
  EXPECT_EQ(TransactionsOf(source), used);
  EXPECT_TRUE(Exists(kNameTable, NameFields::Code, other));
  ExpectHealthy();
}

TEST_F(NameMergeWindowTest, ADebtorHoldingAnOverpaymentIsKeptWithItsReason) {
  const std::string source = UsedDebtor();
  ASSERT_FALSE(source.empty());
  {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, source);
    ASSERT_TRUE(name->LoadAt(0));
    OwnedRecord payment = NewRecordOnSelection(kPaymentsTable);
    payment->Clear();
    // An overpayment is made up here as a payment whose invoice number is the name's own sequence
    // number with the credit bit set; the assertion after the block confirms that it is
    // recognised.
    SetField32(*payment, PaymentsFields::InvoiceID, RawField32(*name, NameFields::SequenceNumber) | kNameCreditBit);
    ASSERT_EQ(payment->Write(), noErr);
  }
  ASSERT_TRUE(HasOutstandingOverpayment(source));
  const std::string unused = "ZZUNUSED";  // a name that may simply go, highlighted after it
  {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    name->SetTextFromString(NameFields::Code, unused, 12);
    SetField16(*name, NameFields::Kind, 1);
    ASSERT_EQ(name->Write(), noErr);
  }
  // Queued before the delete command, which asks its question while it runs and would otherwise
  // find no answer waiting.
  TheHeadlessUIPort().QueueAnswer(1);  // "Delete"
  // False because the first name stays. The action would click Stop if a merge window did open, so
  // a failure shows up in the count instead of hanging the modal loop.
  EXPECT_FALSE(Delete({source, unused}, [](CMergeNameForm& form) { form.ClickItem(CMergeNameForm::kStop, false); }));
  EXPECT_EQ(opened, 0) << "no merge is offered";
  EXPECT_TRUE(AlertShown("Debtors who have an outstanding overpayment cannot be deleted or merged."));
  EXPECT_FALSE(Exists(kNameTable, NameFields::Code, unused)) << "the next name is still deleted";
}

}  // namespace
