// The Receive Deposit window opened by the transaction window on the headless host over the
// sample: a sales invoice saved with its Deposit box checked is posted and the deposit taken
// as a receipt allocated to it (the window cut off above the order part); "No Deposit"
// leaves the posted invoice alone and gives the receipt number back; a sales order saved to
// "Receive deposit for order" takes a deposit on the deposits product, stores the order's
// OrderDeposit and links the deposit to the order. The books stay sound throughout.
#include "trnentry/deposit_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "dialogs/sample_books_test_util.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/deposit_form.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/window.h"

namespace {

using Item = CTrnForm::Item;
enum : std::int16_t { B_OK = 1, T_PROMPT = 3, E_AMOUNT = 4, E_USERREF = 6, T_REF = 12, E_ACCT = 18, T_DESC = 19 };
constexpr std::int16_t kDepositForOrder = 3;  // "Receive deposit for order", "Pay deposit for order"

class DepositWindowTest : public TransactionWindowTest {
 protected:
  // Saves the window by OK; the deposit window, when it opens, is handed to act.
  void SaveWithDeposit(CTrnForm& w, std::function<void(CForm&)> act) {
    WhenFormOpens(kDepositForm, 9, [&](CForm& form) {
      opened = true;
      act(form);
    });
    Hit(w, Item::kOK);
    ws.RunUntilIdle();
  }
  static void Accept(CForm& form) {
    form.AdjustControls();
    Hit(form, B_OK);
  }
  static Owned<CRecord> ByRef(const std::string& ref) {
    return posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ref);
  }
  static Owned<CRecord> ByDescription(const std::string& text) {
    return posting_books::FindByText(kTransactionTable, TransactionFields::Description, text);
  }
  static std::string NextReceiptNumber() {
    std::string next;
    ReadReferenceSequence(RefCode("CR"), next, "");
    return next;
  }
  bool opened = false;
};

TEST_F(DepositWindowTest, AnInvoiceSavedWithItsDepositBoxIsPostedAndTheDepositAllocatedToIt) {
  CTrnForm* w = NewItemInvoice({{"W100", "2"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Invoice with a deposit");
  ASSERT_TRUE(Shown(*w, Item::kDepositBox));
  w->SetChecked(Item::kHold, true);
  Hit(*w, Item::kHold);
  EXPECT_FALSE(w->GetPane(Item::kDepositBox)->active) << "an invoice on hold takes no deposit";
  w->SetChecked(Item::kHold, false);
  Hit(*w, Item::kHold);
  w->SetChecked(Item::kDepositBox, true);
  Hit(*w, Item::kDepositBox);
  EXPECT_TRUE(w->IsSet(Item::kPost)) << "the deposit needs the invoice posted";
  EXPECT_FALSE(w->GetPane(Item::kPost)->active);
  EXPECT_FALSE(w->GetPane(Item::kHold)->active);
  std::string reference;
  double offered = 0;
  SaveWithDeposit(*w, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(T_PROMPT),
              "The invoice has been posted to allow lodging of the deposit. Please specify deposit amount:");
    EXPECT_FALSE(form.GetPane(E_ACCT)->shown) << "an invoice's window has no order part";
    EXPECT_LT(form.window->contentPane->frame.Height(), 250) << "cut off above the order part";
    offered = form.GetFloat(E_AMOUNT);
    reference = form.GetTextString(E_USERREF);
    form.SetFloat(E_AMOUNT, 20);
    Accept(form);
  });
  ASSERT_TRUE(opened);
  Owned<CRecord> invoice = ByDescription("Invoice with a deposit");
  ASSERT_EQ(invoice->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(static_cast<CTransaction&>(*invoice).IsPosted());
  EXPECT_NEAR(offered, invoice->GetNumber(TransactionFields::Gross), 0.005) << "the whole invoice is offered";
  EXPECT_NEAR(invoice->GetNumber(TransactionFields::AmtPaid), 20, 0.005);
  Owned<CRecord> receipt = ByRef(reference);
  ASSERT_EQ(receipt->Selection()->Count(), 1) << reference;
  EXPECT_EQ(posting_records::ShortText(*receipt, TransactionFields::Type), "CRD");
  EXPECT_TRUE(static_cast<CTransaction&>(*receipt).IsPosted());
  ExpectHealthy();
}

TEST_F(DepositWindowTest, NoDepositLeavesThePostedInvoiceAndGivesTheReceiptNumberBack) {
  StoreReferenceSequence(RefCode("CR"), "R00100");
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Invoice without its deposit");
  w->SetChecked(Item::kDepositBox, true);
  Hit(*w, Item::kDepositBox);
  SaveWithDeposit(*w, [this](CForm& form) {
    EXPECT_EQ(form.GetTextString(E_USERREF), "R00100");
    host.Key(VK_ESCAPE, VK_ESCAPE, 0);
  });
  ASSERT_TRUE(opened);
  Owned<CRecord> invoice = ByDescription("Invoice without its deposit");
  ASSERT_EQ(invoice->Selection()->Count(), 1);
  EXPECT_TRUE(static_cast<CTransaction&>(*invoice).IsPosted());
  EXPECT_NEAR(invoice->GetNumber(TransactionFields::AmtPaid), 0, 0.005);
  EXPECT_EQ(NextReceiptNumber(), "R00100");
  EXPECT_EQ(ByRef("R00100")->Selection()->Count(), 0);
  ExpectHealthy();
}

// A sales order's deposit is received into the item's sales account, a purchase order's
// paid from its purchases account.
TEST_F(DepositWindowTest, AnOrderSavedToTakeADepositStoresItsDepositLinkedToTheOrder) {
  struct Case {
    std::uint16_t type;
    const char *name, *title, *referenceLabel, *depositType, *ledger;
    double net;  // what the ledger moves by: 115.00 less 15% GST
  };
  const Case cases[] = {{kTransSO, "DELTA", "Receive Deposit", "Receipt Number:", "CR", "4000-", -100},
                        {kTransPO, "KIWIMET", "Pay Deposit", "Payment Ref:", "CP", "5000-", 100}};
  ASSERT_NO_FATAL_FAILURE(banking_test::AddDepositsProduct(0x4 | 0x2));  // sold and bought, not inventoried
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    opened = false;
    const std::string description = std::string("Deposit on ") + c.name;
    const std::int16_t period = CPeriods::Installed()->Current();
    const double before = posting_books::LedgerBalance(c.ledger, period);
    CTrnForm* w = NewOrder(c.type, c.name, description, {{"W100", "2"}});
    ASSERT_NE(w, nullptr);
    const std::int16_t process = c.type == kTransSO ? Item::kProcessSO : Item::kProcessPO;
    w->SetPopupItem(process, kDepositForOrder);
    Hit(*w, process);
    SaveWithDeposit(*w, [&](CForm& form) {
      EXPECT_EQ(form.GetTextString(T_PROMPT), "Please specify deposit amount:");
      EXPECT_EQ(CWindow::GetTitle(form.window), c.title);
      EXPECT_EQ(form.GetTextString(T_REF), c.referenceLabel);
      // The sample has no receipt counter: the first deposit takes the name's code.
      EXPECT_FALSE(form.GetTextString(E_USERREF).empty()) << "no deposit without a reference";
      ASSERT_TRUE(form.GetPane(E_ACCT)->shown);
      form.AdjustControls();
      EXPECT_FALSE(form.GetPane(B_OK)->active) << "no deposits item yet";
      Type(form, E_ACCT, "DEPOSIT");
      EXPECT_TRUE(form.ValidateField(E_ACCT));
      EXPECT_EQ(form.GetTextString(T_DESC), "Deposits received");
      form.SetFloat(E_AMOUNT, 115);
      Accept(form);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(DepositDbTransaction, 0) << "the deposit's database transaction ended";
    Owned<CRecord> order = ByDescription(description);
    ASSERT_EQ(order->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
    EXPECT_NEAR(order->GetNumber(TransactionFields::OrderDeposit), 115, 0.005) << "stored with the order";
    OwnedRecord deposit = NewRecordOnSelection(kTransactionTable);
    deposit->Selection()->Search(kSearchNew, TransactionFields::OriginatingOrderSeq, kRelationEqual,
                                 std::intptr_t(order->Selection()->CurrentSequenceNumber()));
    ASSERT_EQ(deposit->Selection()->Count(), 1) << "the deposit names its order";
    ASSERT_TRUE(deposit->LoadAt(0));
    EXPECT_EQ(posting_records::ShortText(*deposit, TransactionFields::Type), c.depositType);
    EXPECT_TRUE(static_cast<CTransaction&>(*deposit).IsPosted());
    EXPECT_NEAR(posting_books::LedgerBalance(c.ledger, period) - before, c.net, 0.005);
  }
  ExpectHealthy();
}

}  // namespace
