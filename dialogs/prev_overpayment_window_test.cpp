// The Prev Overpayment window on the headless host over the sample: EDGE's surplus of 819.75
// from receipt R9200 and a surplus whose receipt is gone are listed with their receipts'
// columns under the total of both; Use Previous Surplus follows the highlight and hands back
// the chosen record locked; the other answers hand back nothing; a surplus another user
// holds keeps the window open after its alert.
#include "dialogs/prev_overpayment_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "dialogs/prev_overpayment_test_util.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/banking_support.h"
#include "dialogs/list_selection.h"
#include "dialogs/rec_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/local_selection.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t { B_USEPREV = 1, B_ENTERNEW = 2, B_CANCEL = 3, T_MESSAGE = 4, L_LIST = 5 };
// The columns of the window's column set.
enum : std::int16_t { kReference, kDate, kDescription, kTotal, kToAllocate };
// Positive, so that the list really looks for a receipt, and matching no transaction, so that it
// finds none. With 0 the lookup would be skipped.
constexpr std::int32_t kGoneReceipt = 0x7FFFFF00;

using Books = banking_test::SampleBooksTest;

// Payments selections whose records another user holds: every write lock is refused.
SelectionFactory gEngine = nullptr;
class HeldPayments : public CFilesystemSelection {
 public:
  explicit HeldPayments(const CFilesystemSelection& made) : CFilesystemSelection(made) {}
  bool LockSelection() override { return false; }
  // The window locks a selection that comes from cloning the one it was given, so a clone of the
  // plain type would lose the refusal.
  CObject* Clone() override { return new HeldPayments(*this); }
};
CSelection* MakeHeldPayments(std::int16_t table) {
  // The replaced factory still makes the selection for each table; only Payments ones are swapped.
  // gEngine must therefore be set before the first selection is asked for.
  CSelection* made = gEngine(table);
  if (table != kPaymentsTable) return made;
  // The copy takes over the state of the selection just made, which is then disposed of. The
  // reference cast throws if the engine made another type, so the test cannot run on with ordinary
  // locks.
  auto* held = new HeldPayments(dynamic_cast<CFilesystemSelection&>(*made));
  made->Dispose();
  return held;
}

class PrevOverpaymentWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the sample is used.
    if (HasFatalFailure()) return;
    // The port is shared between tests; resetting it keeps alerts of earlier ones out of the
    // checks on the last alert.
    TheHeadlessUIPort().Reset();
    ASSERT_NO_FATAL_FAILURE(Books::EdgeOverpays());
    // A surplus of 12.50 whose receipt was purged.
    OwnedRecord edge = FindRecordByText(kNameTable, NameFields::Code, "EDGE");
    ASSERT_TRUE(edge);
    OwnedRecord credit = NewRecordOnSelection(kPaymentsTable);
    credit->Clear();
    // The name's sequence number with the credit bit set stands where an invoice's would, which
    // lets NameOverpayments find this record for EDGE.
    SetField32(*credit, PaymentsFields::InvoiceID, edge->Selection()->CurrentSequenceNumber() | kNameCreditBit);
    SetField32(*credit, PaymentsFields::CashTrans, kGoneReceipt);
    SetField32(*credit, PaymentsFields::Date, MakeDate(3, 1, 2025));
    SetMoneyField(*credit, PaymentsFields::Amount, 12.5);
    ASSERT_EQ(credit->Write(), noErr);
    offered = NameOverpayments("EDGE");
    // One surplus comes from EdgeOverpays and the other is the record written above.
    ASSERT_EQ(offered.size(), 2u);
  }

  // Sends the click as a command, so that it takes the form's own dispatch and does not call
  // ItemHit directly.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  static CRecordList& List(CForm& form) { return *dynamic_cast<CChooseOP&>(form).frameOwner->list; }
  // The row of the surplus from that receipt.
  static std::int32_t RowOf(CForm& form, const std::string& reference) {
    // Rows are found by reference, so the tests do not depend on the order of the list; -1 when no
    // row has it.
    for (std::int32_t row = 0; row < List(form).Rows(); ++row)
      if (List(form).GetText(row, kReference) == reference) return row;
    return -1;
  }

  // Registers the list type for the length of each test. Without it the runner finds no pane and
  // answers kCancel without opening a window.
  banking_test::ScopedPrevOverpaymentsList overpaymentsList;
  std::vector<EarlierOverpayment> offered;
};

TEST_F(PrevOverpaymentWindowTest, ListsTheSurplusesWithTheirReceiptsAndHandsBackTheOneChosen) {
  std::string title, message;
  // The function runs while the modal call further down is still waiting. Title and message are
  // copied out because the window is gone by the time they are compared.
  WhenFormOpens(kPrevOverpaymentForm, 7, [&](CForm& form) {
    title = CWindow::GetTitle(form.window);
    message = form.GetTextString(T_MESSAGE);
    CRecordList& list = List(form);
    ASSERT_EQ(list.Rows(), 2);
    EXPECT_EQ(list.selection.Count(), 1) << "the first row starts highlighted";
    EXPECT_TRUE(form.GetPane(B_USEPREV)->active);
    const std::int32_t kept = RowOf(form, "R9200"), gone = RowOf(form, kPurgedReceiptReference);
    ASSERT_GE(kept, 0);
    ASSERT_GE(gone, 0);
    EXPECT_NE(list.GetText(kept, kDescription), "") << "the receipt's description";
    EXPECT_NE(list.GetText(kept, kTotal).find("5,000.00"), std::string::npos) << list.GetText(kept, kTotal);
    EXPECT_NE(list.GetText(kept, kToAllocate).find("819.75"), std::string::npos) << list.GetText(kept, kToAllocate);
    EXPECT_NE(list.GetText(gone, kToAllocate).find("12.50"), std::string::npos);
    EXPECT_NE(list.GetText(gone, kDate), "") << "the record's own date";
    EXPECT_EQ(list.GetText(gone, kDescription), "");
    // Nothing highlighted: Use Previous Surplus is off.
    list.selection.SelectNone();
    // The button is switched in ItemHit, so after a change of highlight made in code the list's
    // hit is sent by hand.
    Hit(form, L_LIST);
    EXPECT_FALSE(form.GetPane(B_USEPREV)->active);
    list.selection.SelectRow(kept, false, true);
    Hit(form, L_LIST);
    EXPECT_TRUE(form.GetPane(B_USEPREV)->active);
    Hit(form, B_USEPREV);
  });
  PrevOverpaymentChoice choice = RunPrevOverpaymentWindow(offered);
  EXPECT_EQ(title, "Previous Overpayment for Debtor");
  // 819.75 from R9200 and 12.50 from the purged receipt make 832.25.
  EXPECT_NE(message.find("There is a total of " + MoneyText(832.25) + " to be allocated"), std::string::npos)
      << message;
  ASSERT_EQ(choice.answer, PrevOverpaymentAnswer::kUseSurplus);
  EXPECT_EQ(choice.chosen.reference, "R9200");
  EXPECT_NEAR(choice.chosen.amount, 819.75, 0.005);
  ASSERT_TRUE(choice.lock);
  // The window has gone by now, so this shows that Dispose handed the lock over and did not
  // release it.
  EXPECT_TRUE(choice.lock->IsLocked());
  EXPECT_EQ(choice.lock->Count(), 1);
  // The lock is now the caller's to release, and here the test is the caller.
  choice.lock->UnlockSelection();
}

TEST_F(PrevOverpaymentWindowTest, TheOtherAnswersHandBackNoSurplus) {
  // Enter New Receipt sets its answer before closing, while Cancel relies on the initial one;
  // neither reaches the code that takes a lock.
  for (const auto& [item, answer] : std::vector<std::pair<std::int16_t, PrevOverpaymentAnswer>>{
           {B_ENTERNEW, PrevOverpaymentAnswer::kNewReceipt}, {B_CANCEL, PrevOverpaymentAnswer::kCancel}}) {
    WhenFormOpens(kPrevOverpaymentForm, 7, [item = item](CForm& form) { Hit(form, item); });
    const PrevOverpaymentChoice choice = RunPrevOverpaymentWindow(offered);
    EXPECT_EQ(choice.answer, answer) << item;
    EXPECT_FALSE(choice.lock) << item;
  }
}

TEST_F(PrevOverpaymentWindowTest, ASurplusAnotherUserHoldsIsRefusedAndTheWindowStays) {
  // The surpluses were already read in SetUp with the ordinary factory; selections made from here
  // on refuse their locks.
  gEngine = InstallSelectionFactory(&MakeHeldPayments);
  bool stayed = false;
  WhenFormOpens(kPrevOverpaymentForm, 7, [&](CForm& form) {
    Hit(form, B_USEPREV);
    // Only the address is compared, so the check holds even if the form has been disposed of.
    // Cancel is sent only to a window still open, and it is what lets the modal call return.
    stayed = FindOpenFormWindow(kPrevOverpaymentForm) == &form;
    if (stayed) Hit(form, B_CANCEL);
  });
  const PrevOverpaymentChoice choice = RunPrevOverpaymentWindow(offered);
  // Put back before the checks, because a failing ASSERT leaves the test at once and would pass
  // the refusing factory on to later tests.
  InstallSelectionFactory(gEngine);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(choice.answer, PrevOverpaymentAnswer::kCancel);
  EXPECT_FALSE(choice.lock);
  // Fatal, since the lines below take the last alert and there must be one.
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "That payment is locked");
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().detail,
            "Another user has exclusive write access to that payment - try again later");
}

}  // namespace
