// The order processing windows on the headless host over the sample, opened as the
// transaction window opens them when an order is saved to be processed: a sales order to a
// debtor processed through the Process Order window becomes a posted invoice and the order
// complete, while Cancel leaves it saved and unprocessed; an order dated before a tax rate
// changed is flagged, and Shift turns Process into Update; a foreign order's prepayment
// invoice takes the exchange rate chosen in the window; with several orders the window
// shows the invoice numbers the run will use without taking them; a purchase order received
// before its invoice asks for the unbilled inventory account, refuses a system account and
// one that is no current liability, and makes the stock journal against a current
// liability; a partial shipment is warned of in red. The books stay sound.
#include "trnentry/order_process_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "accounting/order_settings.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "dialogs/sample_books_test_util.h"
#include "controls/edit_text.h"
#include "controls/static_text.h"
#include "documents/periods_and_tax.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "dialogs/transaction_rate_window.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/window.h"

namespace {

using Item = CTrnForm::Item;
// Items of the sales window and of the purchase window.
enum : std::int16_t {
  B_CANCEL = 2, B_OK = 3, T_L_END = 6, T_COUNT = 10, T_START = 11, T_END = 12, T_TOTAL = 25, R_DI = 15, R_CR = 16,
  M_BANK = 17, E_ACCT = 33, T_WARNPARTIAL = 36, M_PAYMETH = 37, C_POST = 30
};
enum : std::int16_t {
  PO_B_CANCEL = 1, PO_B_OK = 2, PO_E_UNBILLEDACCT = 5, PO_E_THEIRREF = 6, PO_E_TOTAL = 11, PO_C_POST = 12,
  PO_E_DEPOSITPROD = 15, PO_B_CURRENCYRATE = 18
};
constexpr std::int16_t kShipWithInvoice = 5;       // M_PROCESSSO "Ship goods with invoice"
constexpr std::int16_t kGoodsBeforeInvoice = 7;    // M_PROCESSPO "Receive goods before invoice"
constexpr std::int16_t kPrepaymentInvoice = 4;     // M_PROCESSPO "Receive prepayment invoice for goods"
constexpr std::int32_t kShipColumn = 3;

class OrderProcessWindowTest : public TransactionWindowTest {
 protected:
  // Saves the order window by OK with its process popup on item; the processing window, when
  // it opens, is handed to act.
  void SaveToProcess(CTrnForm& w, std::int16_t popup, std::int16_t item, std::int16_t form,
                     std::function<void(CForm&)> act) {
    w.SetPopupItem(popup, item);
    Hit(w, popup);
    WhenFormOpens(form, 9, [&](CForm& opened) {
      shown = true;
      act(opened);
    });
    Hit(w, Item::kOK);
    ws.RunUntilIdle();
  }
  static void Press(CForm& form, std::int16_t button) {
    form.AdjustControls();
    Hit(form, button);
  }
  static Owned<CRecord> ByDescription(const std::string& text) {
    return posting_books::FindByText(kTransactionTable, TransactionFields::Description, text);
  }
  // The types of the transactions with the description, by type.
  static std::map<std::string, Owned<CRecord>> Made(const std::string& description) {
    std::map<std::string, Owned<CRecord>> made;
    Owned<CRecord> all = ByDescription(description);
    for (std::int32_t i = 0; i < all->Selection()->Count(); ++i) {
      Owned<CRecord> one = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
      EXPECT_TRUE(one->LoadAt(i));
      made[posting_records::ShortText(*one, TransactionFields::Type)] = std::move(one);
    }
    return made;
  }
  bool shown = false;
};

TEST_F(OrderProcessWindowTest, ASalesOrderShippedThroughTheProcessOrderWindowBecomesAPostedInvoice) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Shipped through the window", {{"FITTING", "2"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "2"));
  SaveToProcess(*w, Item::kProcessSO, kShipWithInvoice, kSalesOrderProcessForm, [&](CForm& form) {
    EXPECT_EQ(CWindow::GetTitle(form.window), "Process Order");
    EXPECT_EQ(form.GetTextString(T_COUNT), "1");
    EXPECT_EQ(form.GetTextString(T_START), "allocated when processed");
    EXPECT_FALSE(form.GetPane(T_END)->shown);
    EXPECT_FALSE(form.GetPane(E_ACCT)->shown) << "no deposit on the order";
    EXPECT_TRUE(form.IsSet(R_DI)) << "DELTA is a debtor";
    EXPECT_FALSE(form.GetPane(M_PAYMETH)->shown) << "an invoice sale takes no payment";
    Hit(form, R_CR);
    EXPECT_TRUE(form.GetPane(M_PAYMETH)->shown);
    form.SelectRadio(R_DI);
    Hit(form, R_DI);
    form.AdjustControls();
    EXPECT_TRUE(form.GetPane(B_OK)->active);
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "process_order", "trnentry");
    Press(form, B_OK);
  });
  ASSERT_TRUE(shown);
  auto made = Made("Shipped through the window");
  ASSERT_EQ(made.count("SOC"), 1u) << "shipped in full; " << testing::PrintToString(AlertTexts());
  ASSERT_EQ(made.count("DII") + made.count("DIC"), 1u);
  CRecord& invoice = *(made.count("DII") ? made["DII"] : made["DIC"]);
  EXPECT_TRUE(static_cast<CTransaction&>(invoice).IsPosted());
  EXPECT_EQ(RawField32(invoice, TransactionFields::OriginatingOrderSeq),
            std::uint32_t(made["SOC"]->Selection()->CurrentSequenceNumber()));
  ExpectHealthy();
}

TEST_F(OrderProcessWindowTest, CancelLeavesTheOrderSavedAndUnprocessed) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Not processed after all", {{"FITTING", "2"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "2"));
  SaveToProcess(*w, Item::kProcessSO, kShipWithInvoice, kSalesOrderProcessForm,
                [&](CForm& form) { Hit(form, B_CANCEL); });
  ASSERT_TRUE(shown);
  auto made = Made("Not processed after all");
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(made.count("SOI"), 1u);
  ExpectHealthy();
}

// An order shipped in part warns in red that the rest goes to backorder.
TEST_F(OrderProcessWindowTest, APartialShipmentIsWarnedOfInRed) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Shipped in part", {{"FITTING", "2"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "1"));
  SaveToProcess(*w, Item::kProcessSO, kShipWithInvoice, kSalesOrderProcessForm, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(T_WARNPARTIAL), "This sales order is a partial shipment - includes backorders");
    auto* warning = dynamic_cast<CXStaticText*>(form.GetPane(T_WARNPARTIAL));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->colour, 0x0000D5u);
    Hit(form, B_CANCEL);
  });
  ASSERT_TRUE(shown);
  ExpectHealthy();
}

// An order dated before the latest change of a tax rate is flagged once the window shows;
// Shift held over the window turns Process into Update.
TEST_F(OrderProcessWindowTest, AnOrderTaxedBeforeARateChangeIsFlaggedAndShiftOffersUpdate) {
  Str255 code = {0};
  CToPStr("G", code);
  CTaxRate* rate = gTaxTab->FindRate(code);
  ASSERT_NE(rate, nullptr);
  const Date1904 change = MakeDate(20, 1, 2025);
  rate->SetField(TaxRateFields::Date, &change);
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Ordered before the change", {{"FITTING", "2"}});
  ASSERT_NE(w, nullptr);
  auto* date = dynamic_cast<CXEditText*>(w->GetPane(Item::kDate));
  ASSERT_NE(date, nullptr);
  date->SetDate(MakeDate(10, 1, 2025));
  date->changedSinceEntry = true;
  ASSERT_TRUE(w->ValidateField(Item::kDate));
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "2"));
  SaveToProcess(*w, Item::kProcessSO, kShipWithInvoice, kSalesOrderProcessForm, [&](CForm& form) {
    std::uint32_t wanted = kIdleWantsNothing;
    form.Dawdle(wanted);
    EXPECT_EQ(form.GetTextString(B_OK), "Process");
    TheHeadlessUIPort().SetKeyDown(kKeyShift, true);
    form.Dawdle(wanted);
    EXPECT_EQ(form.GetTextString(B_OK), "Update");
    TheHeadlessUIPort().SetKeyDown(kKeyShift, false);
    form.Dawdle(wanted);
    EXPECT_EQ(form.GetTextString(B_OK), "Process");
    Hit(form, B_CANCEL);
  });
  ASSERT_TRUE(shown);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertShown("Check tax on orders")) << testing::PrintToString(AlertTexts());
}

// Several orders: the invoice numbers from the next one of the sequence, stepped once an
// order, shown without moving the sequence; invoice or cash sale is not chosen here.
TEST_F(OrderProcessWindowTest, SeveralOrdersShowTheInvoiceNumbersTheRunWillUseWithoutTakingThem) {
  for (int i = 0; i < 3; ++i) {
    CTrnForm* w = NewOrder(kTransSO, "DELTA", "One of three", {{"FITTING", "1"}});
    ASSERT_NE(w, nullptr);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
  }
  Owned<CRecord> three = ByDescription("One of three");
  ASSERT_EQ(three->Selection()->Count(), 3);
  std::string before, after;
  ReadReferenceSequence(RefCode("DI"), before);
  SOrderProcessSettings settings;
  settings.orderType = "SO";
  OrderProcessOptions options;
  WhenFormOpens(kSalesOrderProcessForm, 9, [&](CForm& form) {
    shown = true;
    EXPECT_EQ(form.GetTextString(T_COUNT), "3");
    std::string last = form.GetTextString(T_START);
    ASSERT_FALSE(last.empty());
    IncrementCodeSuffix(last, ReferenceServices().Globals().salesInvoiceDigits, false, 2);
    EXPECT_EQ(form.GetTextString(T_END), last);
    EXPECT_TRUE(form.GetPane(T_L_END)->shown);
    EXPECT_FALSE(form.GetPane(T_TOTAL)->shown);
    for (std::int16_t item : {R_DI, R_CR, M_BANK}) EXPECT_FALSE(form.GetPane(item)->active) << item;
    Hit(form, B_CANCEL);
  });
  EXPECT_FALSE(RunOrderProcessWindow(*three->Selection(), settings, options));
  ASSERT_TRUE(shown);
  ReadReferenceSequence(RefCode("DI"), after);
  EXPECT_EQ(after, before) << "showing the numbers takes none";
}

// A foreign purchase order's prepayment invoice offers its exchange rate: the button names
// the currency and the period's rate; a rate chosen in the Currency Rate window retitles it
// and the invoice takes it.
TEST_F(OrderProcessWindowTest, APrepaymentInvoiceOfAForeignOrderTakesTheRateChosenInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(banking_test::AddDepositsProduct(0x6));  // bought and sold
  {
    OwnedRecord supplier = NewRecordOnSelection(kNameTable);
    supplier->Clear();
    supplier->SetTextFromString(NameFields::Code, "USSUPP", 11);
    supplier->SetTextFromString(NameFields::Name, "US Supplier", 255);
    supplier->SetTextFromString(NameFields::PayAccount, "2150", 7);
    supplier->SetTextFromString(NameFields::Currency, "USD", 3);
    SetField16(*supplier, NameFields::SupplierType, 2);
    ASSERT_EQ(supplier->Write(), noErr);
  }
  CTrnForm* w = NewOrder(kTransPO, "USSUPP", "Prepaid in dollars", {{"W100", "3"}});
  ASSERT_NE(w, nullptr);
  w->ShowTransactionCurrency("USD", false, true);
  SaveToProcess(*w, Item::kProcessPO, kPrepaymentInvoice, kPurchaseOrderProcessForm, [&](CForm& form) {
    ASSERT_TRUE(form.GetPane(PO_B_CURRENCYRATE)->shown);
    const std::string offered = form.GetTextString(PO_B_CURRENCYRATE);
    EXPECT_EQ(offered.rfind("USD @ ", 0), 0u) << offered;
    WhenFormOpens(kTransactionRateForm, 9, [&](CForm& rate) {
      rate.SetChecked(CTransRateForm::C_SYS, false);
      Hit(rate, CTransRateForm::C_SYS);
      rate.SetTextString(CTransRateForm::E_NEWRATE, "0.5");
      Hit(rate, CTransRateForm::E_NEWRATE);
      Press(rate, CTransRateForm::B_OK);
    });
    Hit(form, PO_B_CURRENCYRATE);
    EXPECT_EQ(form.GetTextString(PO_B_CURRENCYRATE), "USD @ 0.5");
    form.SetTextString(PO_E_THEIRREF, "WU-PRE1");
    form.SetTextString(PO_E_DEPOSITPROD, "DEPOSIT");
    form.SetFloat(PO_E_TOTAL, 50);
    Press(form, PO_B_OK);
  });
  ASSERT_TRUE(shown);
  Owned<CRecord> invoice = ByDescription("Invoice for order");
  ASSERT_EQ(invoice->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_DOUBLE_EQ(invoice->GetNumber(TransactionFields::ExchangeRate), 0.5);
  ExpectHealthy();
}

// Goods received before their invoice: no invoice number or amount, posting forced, and an
// unbilled inventory account that must be an ordinary current-liability account.
TEST_F(OrderProcessWindowTest, GoodsReceivedBeforeTheInvoiceNeedACurrentLiabilityForTheUnbilledAccount) {
  {
    Owned<CRecord> account = posting_books::NewRecord(kAccountTable);
    SetTextField(*account, AccountFields::Code, "2300");
    SetTextField(*account, AccountFields::Description, "Goods Received Not Billed");
    posting_books::SetCodeField(*account, AccountFields::Type, "CL");
    ASSERT_EQ(account->Write(), noErr);
    posting_books::AddLedger("2300", "CL");
  }
  CTrnForm* w = NewOrder(kTransPO, "KIWIMET", "Received before billing", {{"W100", "3"}});
  ASSERT_NE(w, nullptr);
  // The Receive column opens once the processing receives goods.
  w->SetPopupItem(Item::kProcessPO, kGoodsBeforeInvoice);
  Hit(*w, Item::kProcessPO);
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "3"));
  SaveToProcess(*w, Item::kProcessPO, kGoodsBeforeInvoice, kPurchaseOrderProcessForm, [&](CForm& form) {
    EXPECT_EQ(CWindow::GetTitle(form.window), "Order Processing");
    EXPECT_FALSE(form.GetPane(PO_E_THEIRREF)->shown);
    EXPECT_FALSE(form.GetPane(PO_E_TOTAL)->shown);
    EXPECT_FALSE(form.GetPane(PO_C_POST)->shown);
    EXPECT_TRUE(form.IsSet(PO_C_POST)) << "the stock journal is always posted";
    ASSERT_TRUE(form.GetPane(PO_E_UNBILLEDACCT)->shown);
    form.SetTextString(PO_E_UNBILLEDACCT, "");
    form.AdjustControls();
    EXPECT_FALSE(form.GetPane(PO_B_OK)->active) << "the unbilled account is needed";
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "order_processing_goods_before_invoice", "trnentry");
    form.SetTextString(PO_E_UNBILLEDACCT, "1020");  // a bank account
    Press(form, PO_B_OK);
    EXPECT_TRUE(AlertShown("Unbilled account can't be a system account"));
    EXPECT_FALSE(form.afterDone) << "the window stays open";
    form.SetTextString(PO_E_UNBILLEDACCT, "2200");  // the shareholder's loan, a term liability
    Press(form, PO_B_OK);
    EXPECT_TRUE(AlertShown("Unbilled account must be a current liability account"));
    EXPECT_FALSE(form.afterDone);
    form.SetTextString(PO_E_UNBILLEDACCT, "2300");
    Press(form, PO_B_OK);
  });
  ASSERT_TRUE(shown);
  Owned<CRecord> order = ByDescription("Received before billing");
  ASSERT_EQ(order->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  OwnedRecord journal = NewRecordOnSelection(kTransactionTable);
  journal->Selection()->Search(kSearchNew, TransactionFields::OriginatingOrderSeq, kRelationEqual,
                               std::intptr_t(order->Selection()->CurrentSequenceNumber()));
  ASSERT_EQ(journal->Selection()->Count(), 1) << "the stock journal names its order";
  ASSERT_TRUE(journal->LoadAt(0));
  EXPECT_EQ(posting_records::ShortText(*journal, TransactionFields::Type).substr(0, 2), "JN");
  EXPECT_TRUE(static_cast<CTransaction&>(*journal).IsPosted());
  ExpectHealthy();
}

}  // namespace
