// The Bill Job window on the headless host over the sample, opened by its command (2031),
// with two pending items of the job EDGEDOCK (client EDGE) written by the test: the job's
// items listed and highlighted, the amount following them and "Balance by" shown once the
// amount differs (golden picture); Make Invoice… opens the invoice in the transaction window,
// whose OK processes the items and closes this window and whose Cancel deletes the invoice
// and keeps it open. The books stay sound.
#include "trnentry/bill_job_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/allocation_records.h"
#include "app/command_dispatch.h"
#include "books/job_sheet_test_util.h"
#include "controls/edit_text.h"
#include "dialogs/list_pane.h"
#include "records/raw_fields.h"
#include "recwin/job_window.h"
#include "dialogs/recwin_test_books.h"
#include "trnentry/transaction_window.h"
#include "trnentry/transaction_window_types.h"

namespace {

namespace JS = JobSheetFields;
using W = CBillJobForm;
// A status is two characters packed into one 16-bit field. The items start as kPending and are
// kProcessed only once their invoice has been accepted.
constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R');

// Fixture whose books hold two pending EDGEDOCK items worth 300 + 200 = 500. The amounts and row
// counts in the tests below follow from these two, so changing them means changing those figures
// too.
class BillJobWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it is checked here
    // before records are written to books that may not be open.
    if (HasFatalFailure()) return;
    InstallTransactionWindowType();
    for (const auto& [memo, sell] : {std::pair{"Racking installed", 300.0}, std::pair{"Site visit", 200.0}}) {
      OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
      item->Clear();
      item->SetTextFromString(JS::Job, "EDGEDOCK", 9);
      item->SetTextFromString(JS::Resource, "FITTING", 31);
      item->SetTextFromString(JS::Memo, memo, 1023);
      SetField32(*item, JS::Date, DateToday());
      // The quantity is derived so that each unit sells at 100: 300 gives 3 and 200 gives 2.
      // SellPrice takes the whole 300 or 200.
      SetDoubleField(*item, JS::Qty, sell / 100);
      SetMoneyField(*item, JS::SellPrice, sell);
      SetField16(*item, JS::Status, kPending);
      SetField16(*item, JS::Type, TwoCharCode('E', 'X'));
      ASSERT_EQ(item->Write(), noErr);
      // The sequence numbers are kept so that a test can look the items up again after the window
      // has changed them.
      items.push_back(std::uint32_t(item->Selection()->CurrentSequenceNumber()));
    }
  }
  void TearDown() override {
    // Several tests end with the window still open; it has to go before the base class takes down
    // what it stands on.
    if (CBillJobForm* open = BillJobWindow()) open->CancelAndClose();
    RecordWindowTest::TearDown();
  }
  // The window from the menu command, the job typed and left, the income account set.
  CBillJobForm* OpenOnJob(const std::string& job) {
    // EXPECT rather than ASSERT, since a function returning a value cannot use ASSERT. Callers
    // therefore check the returned pointer for null themselves.
    EXPECT_TRUE(DispatchAppCommand(2031).ran);
    CBillJobForm* w = BillJobWindow();
    if (!w) return nullptr;
    ws.RunUntilIdle();
    w->SetTextString(W::E_SLOP, "4300");
    w->SetTextString(W::E_JOB, job);
    // Text set by code is not typing, so the field is marked as changed by hand before
    // ValidateField, which then looks up the job and fills the list as if the user had left the
    // field.
    dynamic_cast<CXEditText*>(w->GetPane(W::E_JOB))->changedSinceEntry = true;
    EXPECT_TRUE(w->ValidateField(W::E_JOB));
    w->AdjustControls();
    ws.RunUntilIdle();
    return w;
  }
  // Make Invoice…, the transaction window answered by its OK or Cancel.
  void MakeInvoice(CBillJobForm& w, bool accept) {
    bool shown = false;
    // The answer is registered before the button is hit, so that it is already waiting when the
    // transaction window opens. It writes to a local by reference, hence the run to idle before
    // this function returns.
    WhenFormOpens(kTransactionForm, 5, [&](CForm& form) {
      shown = true;
      EXPECT_EQ(form.GetTextString(CTrnForm::kName), "EDGE");
      Hit(form, accept ? CTrnForm::kOK : CTrnForm::kCancel);
    });
    Hit(w, W::B_MAKE);
    ws.RunUntilIdle();
    // Without this check, a window that never opened would skip the name check and the test could
    // pass on unchanged counts.
    EXPECT_TRUE(shown) << "the invoice was not shown";
  }
  static std::uint16_t StatusOf(std::uint32_t item) { return job_sheet_test::StatusOf(item); }
  static std::int32_t Count(std::int16_t table) { return job_sheet_test::Count(table); }

  std::vector<std::uint32_t> items;
};

TEST_F(BillJobWindowTest, OpensOnceAndTheAmountFollowsTheHighlightedItemsUntilTyped) {
  CBillJobForm* w = OpenOnJob("EDGEDOCK");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(DispatchAppCommand(2031).ran);
  EXPECT_EQ(BillJobWindow(), w) << "one Bill Job window at a time";
  EXPECT_EQ(w->GetTextString(W::T_JOBNAME), "Edgewater dock fittings (quoted)");
  EXPECT_EQ(w->GetTextString(W::T_CLIENT), "EDGE: Edgewater Marine");
  ASSERT_NE(w->ListPane(), nullptr);
  EXPECT_EQ(w->ListPane()->selection.Rows(), 2);
  // 300 + 200, both items being highlighted as soon as the job is accepted.
  EXPECT_NEAR(w->Selected(), 500, 0.005);
  EXPECT_NEAR(w->GetFloat(W::E_AMOUNT), 500, 0.005);
  EXPECT_FALSE(w->GetPane(W::M_SLOPMETH)->shown);
  EXPECT_FALSE(w->GetPane(W::E_JOB)->active);
  EXPECT_TRUE(w->GetPane(W::B_MAKE)->active);

  // 450 differs from the 500 highlighted, which is what brings up the balance choice. SetFloat
  // only fills the field; the Hit after it makes the window react.
  w->SetFloat(W::E_AMOUNT, 450);
  Hit(*w, W::E_AMOUNT);
  EXPECT_TRUE(w->GetPane(W::M_SLOPMETH)->shown);
  // Pending drawing is finished first, so that the picture compared includes the newly shown
  // choice.
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "bill_job", "trnentry");

  // One item highlighted alone: the typed amount stays.
  w->ListPane()->selection.SelectRow(0, false, true);
  Hit(*w, W::L_LIST);
  EXPECT_NEAR(w->GetFloat(W::E_AMOUNT), 450, 0.005);
  // One item alone is 300 or 200, both under 400, so the check holds whichever item is listed
  // first.
  EXPECT_LT(w->Selected(), 400);

  // The job field was locked once a job had been accepted; this button opens it for another code.
  Hit(*w, W::B_ENABLEJOB);
  EXPECT_TRUE(w->GetPane(W::E_JOB)->active);
  // Another job's code, then none: the list follows, then empties.
  for (const auto& [job, rows] : {std::pair{"ALPFIT", 1}, std::pair{"", 0}}) {
    w->SetTextString(W::E_JOB, job);
    dynamic_cast<CXEditText*>(w->GetPane(W::E_JOB))->changedSinceEntry = true;
    EXPECT_TRUE(w->ValidateField(W::E_JOB)) << job;
    EXPECT_EQ(w->ListPane()->selection.Rows(), rows) << job;
    EXPECT_EQ(w->Job(), job);
  }
  EXPECT_FALSE(w->GetPane(W::B_MAKE)->active);
}

TEST_F(BillJobWindowTest, AnAcceptedInvoiceProcessesTheItemsAndClosesTheWindow) {
  CBillJobForm* w = OpenOnJob("EDGEDOCK");
  ASSERT_NE(w, nullptr);
  const std::int32_t transactions = Count(kTransactionTable);
  MakeInvoice(*w, true);
  EXPECT_EQ(BillJobWindow(), nullptr) << "the window closes";
  EXPECT_EQ(Count(kTransactionTable), transactions + 1);
  for (std::uint32_t item : items) {
    EXPECT_EQ(StatusOf(item), kProcessed);
    OwnedRecord record = FindBySequence(kJobSheetTable, std::int32_t(item));
    // Each item carries the sequence number of the transaction that billed it, which is how the
    // invoice is found here.
    OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(RawField32(*record, JS::DestTransSeq)));
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->GetFieldString(TransactionFields::NameCode), "EDGE");
    // The items' 500 plus 15 per cent: 500 + 75 = 575.
    EXPECT_NEAR(invoice->GetNumber(TransactionFields::Gross), 575, 0.005);
  }
  ExpectHealthy();
}

TEST_F(BillJobWindowTest, ACancelledInvoiceIsDeletedAndTheWindowStays) {
  CBillJobForm* w = OpenOnJob("EDGEDOCK");
  ASSERT_NE(w, nullptr);
  const std::int32_t transactions = Count(kTransactionTable), entries = Count(kJobSheetTable);
  // Billing 450 of 500 with the balance carried forward leaves 50 over. The unchanged job sheet
  // count below shows that cancelling leaves no extra entry behind for it.
  w->SetFloat(W::E_AMOUNT, 450);
  Hit(*w, W::E_AMOUNT);
  w->SetPopupItem(W::M_SLOPMETH, kBalanceCarryForward);
  MakeInvoice(*w, false);
  EXPECT_EQ(BillJobWindow(), w) << "the window stays";
  EXPECT_EQ(Count(kTransactionTable), transactions);
  EXPECT_EQ(Count(kJobSheetTable), entries);
  for (std::uint32_t item : items) EXPECT_EQ(StatusOf(item), kPending);
  ExpectHealthy();
}

TEST_F(BillJobWindowTest, AJobWhoseClientIsNoLongerADebtorIsNotBilled) {
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  job->Clear();
  job->SetTextFromString(JobFields::Code, "SUPPJOB", 9);
  job->SetTextFromString(JobFields::Client, "KIWIMET", 11);
  ASSERT_EQ(job->Write(), noErr);
  CBillJobForm* w = OpenOnJob("SUPPJOB");
  ASSERT_NE(w, nullptr);
  // The fixture's items belong to another job, so the amount is typed here instead of coming from
  // highlighted items.
  w->SetFloat(W::E_AMOUNT, 100);
  const std::int32_t transactions = Count(kTransactionTable);
  // Hit directly, because MakeInvoice would fail when no transaction window opens.
  Hit(*w, W::B_MAKE);
  EXPECT_TRUE(AlertShown("is no longer a debtor"));
  EXPECT_EQ(BillJobWindow(), w);
  EXPECT_EQ(Count(kTransactionTable), transactions);
}

// The itemise choice shows the boxes it uses; the accounts and choices come back next time.
TEST_F(BillJobWindowTest, TheItemiseChoiceShowsItsBoxesAndTheChoicesAreRemembered) {
  CBillJobForm* w = OpenOnJob("EDGEDOCK");
  ASSERT_NE(w, nullptr);
  struct Case {
    EJobItemise itemise;
    bool memos, special;
  } cases[] = {{kItemiseSimple, true, false},
               {kItemiseDateAndResource, false, false},
               {kItemiseResource, true, false},
               {kItemiseCostCentre, true, true}};
  // The order matters: the last case leaves the cost centre choice in force with its account still
  // empty, and the checks after the loop start from there.
  for (const Case& c : cases) {
    w->SetPopupItem(W::M_ITEMISE, c.itemise);
    Hit(*w, W::M_ITEMISE);
    EXPECT_EQ(w->GetPane(W::C_ITEMISE)->shown, c.memos) << c.itemise;
    EXPECT_EQ(w->GetPane(W::C_SPECIAL)->shown, c.special) << c.itemise;
    EXPECT_EQ(w->GetPane(W::E_CCACCT)->shown, c.special) << c.itemise;
  }
  // Cost centres need their base account before an invoice can be made.
  EXPECT_FALSE(w->GetPane(W::B_MAKE)->active);
  w->SetTextString(W::E_CCACCT, "4200");
  w->SetChecked(W::C_SPECIAL, true);
  w->SetChecked(W::C_ITEMISE, true);
  // Setting a text or a box does not notify the window; this Hit makes it look again at whether an
  // invoice can be made.
  Hit(*w, W::C_SPECIAL);
  EXPECT_TRUE(w->GetPane(W::B_MAKE)->active);
  // Closing by cancel still keeps the accounts and choices, as the reopened window shows.
  w->CancelAndClose();
  ASSERT_EQ(BillJobWindow(), nullptr);

  // Opened without OpenOnJob, which would type 4300 itself and hide a forgotten account.
  ASSERT_TRUE(DispatchAppCommand(2031).ran);
  CBillJobForm* again = BillJobWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTextString(W::E_SLOP), "4300");
  EXPECT_EQ(again->GetTextString(W::E_CCACCT), "4200");
  EXPECT_EQ(again->GetPopupItem(W::M_ITEMISE), kItemiseCostCentre);
  EXPECT_TRUE(again->IsSet(W::C_ITEMISE));
  EXPECT_TRUE(again->IsSet(W::C_SPECIAL));
}

TEST_F(BillJobWindowTest, TheJobButtonOpensTheJob) {
  CBillJobForm* w = OpenOnJob("EDGEDOCK");
  ASSERT_NE(w, nullptr);
  std::string shown;
  // The job window is closed inside the callback, and the code it showed is kept. If it never
  // opened, the string stays empty and the comparison fails.
  WhenFormOpens(kJobForm, 6, [&](CForm& form) {
    shown = form.GetTextString(CJobForm::kCode);
    form.CancelAndClose();
  });
  Hit(*w, W::B_JOBDESC);
  ws.RunUntilIdle();
  EXPECT_EQ(shown, "EDGEDOCK");
  EXPECT_EQ(BillJobWindow(), w);
}

}  // namespace
