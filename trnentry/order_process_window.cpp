/*
 * Runs two modal windows that gather the choices for processing orders and copies them into the
 * caller's settings and options. RunOrderProcessWindow picks the form and hands it a Request on
 * its own stack. Before loads the orders and fills the items, ItemHit and AdjustControls keep the
 * items and the OK button in step, and After checks the codes, remembers the choices and writes
 * the results. Both forms share a base class and gRemembered, which seeds the next run. The
 * accepted flag is set at the end of After, so closing a window any other way returns false.
 */
#include "trnentry/order_process_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "accounting/account_codes.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/order_processing.h"
#include "accounting/order_settings.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "books/payment_methods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/static_text.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/enumeration_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/colour_table.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/transaction_rate_window.h"
#include "trnentry/receipt_details_window.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

// Items of F_PROCESS_SO.
enum : std::int16_t {
  // The two forms number their items independently, so a number has meaning only together with its
  // own form.
  B_CANCEL = 2, B_OK = 3, T_L_END = 6, C_INCL_BO = 7, C_INCL_ONLY1ST = 8, C_CLRFREIGHT = 9, T_COUNT = 10, T_START = 11,
  T_END = 12, T_L_FREIGHT = 13, T_FREIGHT = 14, R_DI = 15, R_CR = 16, M_BANK = 17, E_DATE = 21, M_PERIOD = 22,
  T_L_TOTAL = 24, T_TOTAL = 25, C_PRINT = 28, B_PRINT = 29, C_POST = 30, T_ACCT = 32, E_ACCT = 33, T_DESC = 34,
  C_INCL_PREV = 35, T_WARNPARTIAL = 36, M_PAYMETH = 37, T_BANK = 38, B_PAYMETH = 39
};

// Items of F_PROCESS_PO.
namespace po {
// The purchase items need the po:: prefix in CPurchaseOrderProcessForm. Without it B_OK still
// compiles but finds the sales value 3, which is T_L_START in this form instead of the button.
enum : std::int16_t {
  B_OK = 2, T_L_START = 3, M_BANK = 4, E_UNBILLEDACCT = 5, E_THEIRREF = 6, E_DATE = 7, M_PERIOD = 8, T_L_TOTAL = 10,
  E_TOTAL = 11, C_POST = 12, B_POST = 13, T_DEPOSITPROD = 14, E_DEPOSITPROD = 15, T_UNBILLED = 16, T_DESC = 17,
  B_CURRENCYRATE = 18, T_UNBILLEDDESC = 19, T_JOBWARN = 20, B_WA = 21
};
}  // namespace po

// Limits for the payer's texts in the settings. ShowPaymentDetails cuts to them when it reads the
// customer's record and After cuts again, which covers texts that came from the receipt details
// window.
constexpr std::size_t kBankMax = 7, kBranchMax = 21, kAccountNameMax = 31;
constexpr std::int16_t kProductBought = 0x2, kProductSold = 0x4, kProductStocked = 0x8;
constexpr std::int32_t kBandMargin = 5;
constexpr std::size_t kWarningColourIndex = 2;  // red in the text colour table
// The System field packs two characters into 16 bits, the first in the high byte. "AA" is 0x4141,
// the lowest pair of capitals and one above this bound, while 0 lies below it.
constexpr std::uint16_t kOrdinaryAccountSystem = 0x4140;
constexpr char kUnbilledAccountType[] = "CL";
// The same slot names are read in Before and written in After, so an accepted code becomes the
// next run's default.
constexpr char kSalesDepositSlot[] = "SODepositProduct", kPurchaseDepositSlot[] = "PODepositProduct",
               kUnbilledSlot[] = "unbilledInventory";

// What the windows remember for the next run of the program's session (the deposits
// products and the unbilled account live in the document globals).
struct Remembered {
  // Each flag is worded so that false is the first-run default: an invoice, no backorder options,
  // and posting on. That is why posting is stored negated, and why a plain value-initialised
  // object is a complete reset.
  bool cashSale = false, includeBackordered = false, onlyOnFirstShipment = false, noFreightOnBackorders = false,
       includePreviouslyShipped = false, dontPost = false;
  std::string salesBank, purchaseBank;
};
Remembered gRemembered;
// Replaces the remembered choices with a fresh object when the process state is reset, so one
// session's choices do not start the next one's windows.
const ProcessStateReset kResetRemembered([] { gRemembered = {}; });

// The pointers are borrowed from RunOrderProcessWindow's caller and stay valid only while the
// modal run lasts. The form writes through them, and accepted is read after the run returns.
struct Request {
  CSelection* orders = nullptr;
  SOrderProcessSettings* settings = nullptr;
  OrderProcessOptions* options = nullptr;
  bool accepted = false;
};

std::string GlobalText(const char* slot) { return gGlobal ? gGlobal->Text(slot) : std::string(); }
void SetGlobalText(const char* slot, const std::string& text) {
  // An unchanged text is not written again, so accepting a window with the stored code leaves the
  // document global untouched. Without a gGlobal the text is dropped, just as GlobalText then
  // reads as empty.
  if (gGlobal && gGlobal->Text(slot) != text) gGlobal->SetText(slot, text);
}

std::string DepositOutstanding(double deposit) { return "(" + MoneyText(deposit) + " deposit outstanding)"; }

// The two windows' shared parts: the orders, the bank popup, the period pair, the posting
// choice and the cutting of unused rows.
class COrderProcessForm : public CForm {
 public:
  // Has to run before Before, because LoadOrders and both Before methods dereference mRequest
  // without a check.
  void Setup(void* parameter) override { mRequest = static_cast<Request*>(parameter); }

  // The orders counted, whether any carries a deposit, the record on the first.
  void LoadOrders() {
    CSelection& orders = *mRequest->orders;
    mOrderCount = orders.Count();
    mOrder.reset(NewRecordForTable(kTransactionTable));
    mOrder->AttachSelection(&orders);
    mHasDeposits = false;
    // An order dated before a tax rate changed (before today) was taxed at the old rate.
    const Date1904 latestChange = gTaxTab ? gTaxTab->LatestRateChangeBefore(DateToday()) : 0;
    bool taxedBeforeAChange = false;
    for (std::int32_t i = 0; i < mOrderCount; ++i) {
      // An order that cannot be loaded is skipped for the deposit and tax tests but still counts
      // in mOrderCount, and so in the invoice number range.
      if (!mOrder->LoadAt(i)) continue;
      mHasDeposits = mHasDeposits || mOrder->GetNumber(TransactionFields::OrderDeposit) != 0;
      // The comparison is strict: with a change on 20 January an order dated 10 January is
      // flagged, and one dated 20 January is not.
      taxedBeforeAChange = taxedBeforeAChange || RawField32(*mOrder, TransactionFields::TransDate) < latestChange;
    }
    // The loop leaves the record on the last order it loaded. OrderText and OrderNumber read
    // whatever mOrder holds, so the first order is loaded again for them.
    if (mOrderCount >= 1) mOrder->LoadAt(0);
    // Said once the window shows; the processing goes on.
    if (taxedBeforeAChange)
      DocumentHooks().PostAlertChore("Check tax on orders",
                                     "At least one tax rate has changed between the order date(s) and today's date. "
                                     "Please revisit the order(s) and update the order date to get correct tax rates.");
  }

  void Dispose() override {
    mOrder.reset();
    CForm::Dispose();
  }

  bool ValidateField(std::int16_t item) override {
    // The date and period items have different numbers in the two forms, so the subclasses name
    // them through DateItem and PeriodItem and the date handling can stay here.
    if (item == DateItem()) return LeaveEntryDate(*this, DateItem(), PeriodItem());
    return CForm::ValidateField(item);
  }

  void Cancel() override { CForm::Cancel(); }

 protected:
  virtual std::int16_t DateItem() const = 0;
  virtual std::int16_t PeriodItem() const = 0;

  bool SingleOrder() const { return mOrderCount == 1; }
  std::string OrderText(std::int16_t field) const { return TextOf(*mOrder, field); }
  double OrderNumber(std::int16_t field) const { return mOrder->GetNumber(field); }

  // The bank accounts of the currency (all for several orders) in the popup, the remembered
  // one chosen (the first when it is not there).
  void FillBanks(std::int16_t item, const std::string* currency, const std::string& remembered) {
    // Popup item n stands for mBanks[n - 1], and ChosenBank depends on that. The list and the
    // popup must therefore be refilled together and in the same order.
    mBanks = BankAccountList(BankFilter::kAll, currency);
    auto* popup = dynamic_cast<CPopup*>(GetPane(item));
    if (!popup) return;
    popup->DeleteAllItems();
    std::int16_t chosen = 1;
    for (std::size_t i = 0; i < mBanks.size(); ++i) {
      popup->AppendLiteralItem(mBanks[i].popupText);
      if (mBanks[i].code == remembered) chosen = std::int16_t(i + 1);
    }
    SetPopupItem(item, chosen);
  }
  std::string ChosenBank(std::int16_t item) {
    const std::int16_t at = GetPopupItem(item);
    // Popup items count from 1, so item 3 gives mBanks[2]. Item 0, or item 1 over an empty list,
    // gives an empty code instead of reading outside the vector.
    return at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at) - 1].code : std::string();
  }

  // Posting needs "Elective Posting": without it the box is off and disabled.
  void ShowPostChoice(std::int16_t item) {
    if (!CheckPrivilege(kElectivePostingPrivilege, true)) {
      // After reads the box and not the privilege, so it has to be cleared as well as disabled for
      // the settings to say that nothing is posted.
      SetChecked(item, false);
      DisableItem(item);
      return;
    }
    SetChecked(item, !gRemembered.dontPost);
  }

  // Cuts the row of the item (5 pixels above and below it) out of the window: what lies
  // below moves up and the window shrinks by the row's height. The row's items are hidden
  // by the caller.
  void CollapseItem(std::int16_t item) {
    const CPane* row = GetPane(item);
    if (!row || !window) return;
    const std::int32_t margin = std::int32_t(kBandMargin * scale);
    // At scale 1 a row at 100 with height 16 gives below = 116 and cut = 26: items starting at 116
    // or lower move up by 26, and the window loses 26. Items that start above 116 stay where they
    // are, including the rest of the cut row. Positions are read live, so several rows can be cut
    // one after another.
    const std::int32_t below = row->vEncl + row->height, cut = row->height + 2 * margin;
    for (const Item& other : items)
      if (other.pane && other.pane->vEncl >= below)
        other.pane->PlaceInEnclosure(other.pane->hEncl, other.pane->vEncl - cut, false);
    Rect interior;
    window->GetInterior(interior);
    window->SetBounds(interior.right - interior.left, interior.bottom - interior.top - cut);
  }

  // The product field passes the product check (an edited or emptied code offers the list).
  bool CheckedProduct(std::int16_t item) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(item));
    // The field is read after the check has run, and an empty code fails even if the check itself
    // passed.
    return field && CheckProductCode(*field, false, false, 0) && !GetTextString(item, ProductTextMax::Code).empty();
  }

  void Accepted() {
    // Called last in a subclass's After, once settings and options are filled, because the caller
    // trusts both as soon as accepted is true.
    mRequest->accepted = true;
    CForm::After();
  }

  Request* mRequest = nullptr;
  Owned<CRecord> mOrder;
  std::vector<BankAccountEntry> mBanks;
  std::int32_t mOrderCount = 0;
  bool mHasDeposits = false;
};

// The Process Order window over sales orders.
class CSalesOrderProcessForm : public COrderProcessForm {
 public:
  bool Before(void* parameter) override {
    // Comes first because it sets mOrderCount and mHasDeposits and leaves the first order loaded.
    // The ItemHit calls further down reach AdjustControls, which also needs mPartialCount, so the
    // partial orders are counted before those calls too.
    LoadOrders();
    OrderProcessOptions& options = *mRequest->options;
    mReceipt = PaymentDetails{};
    SetTextString(T_COUNT, std::to_string(mOrderCount));
    mPartialCount = CountPartialOrders(*mRequest->orders);
    if (mPartialCount > 0) {
      SetTextString(T_WARNPARTIAL, SingleOrder() ? "This sales order is a partial shipment - includes backorders"
                                                 : std::to_string(mPartialCount) +
                                                       " of the selected orders are partial shipments (backordered items)");
      if (auto* warning = dynamic_cast<CXStaticText*>(GetPane(T_WARNPARTIAL)))
        warning->colour = ColourWordOf(kRowColourTable[kWarningColourIndex]);
    }
    if (!mHasDeposits) {
      for (std::int16_t item : {T_ACCT, E_ACCT, T_DESC}) HideItem(item);
      CollapseItem(E_ACCT);
    }
    if (!options.canPrint) {
      HideItem(C_PRINT);
      HideItem(B_PRINT);
    }
    // The box is set even when it is hidden, since After reads it regardless. A caller that cannot
    // print thus gets its own choice back unless the orders are re-planned.
    SetChecked(C_PRINT, options.printAfterProcessing);
    const bool synchronised = ReferenceServices().Globals().ordersSynchronised;
    std::string currency;
    if (SingleOrder()) {
      HideItem(T_END);
      HideItem(T_L_END);
      SetTextString(T_FREIGHT, MoneyText(OrderNumber(TransactionFields::FreightAmount)));
      SetTextString(T_TOTAL, MoneyText(OrderNumber(TransactionFields::Gross)));
      SetTextString(T_DESC, DepositOutstanding(OrderNumber(TransactionFields::OrderDeposit)));
      SetTextString(T_START, synchronised ? "<Order No>" : "allocated when processed");
      currency = OrderText(TransactionFields::Currency);
      ChooseCustomerDefaults();
    } else {
      for (std::int16_t item : {T_FREIGHT, T_L_FREIGHT, T_TOTAL, T_L_TOTAL}) HideItem(item);
      SelectRadio(gRemembered.cashSale ? R_CR : R_DI);
      // SelectRadio is paired with ItemHit throughout this form, because ItemHit is what shows or
      // hides the payment items and enables or disables the bank popup.
      ItemHit(gRemembered.cashSale ? R_CR : R_DI);
      // Must follow the ItemHit above, which enables M_BANK for a cash sale. The remembered choice
      // still applies to all the orders; it just cannot be changed here.
      for (std::int16_t item : {R_DI, R_CR, M_BANK}) DisableItem(item);
      ShowInvoiceNumbers(synchronised);
    }
    // A single order limits the popup to accounts in its currency. Several orders may differ in
    // currency, so a null pointer asks for all accounts.
    FillBanks(M_BANK, SingleOrder() ? &currency : nullptr, gRemembered.salesBank);
    LimitField(*this, E_ACCT, ProductTextMax::Code, 0);
    SetTextString(E_ACCT, GlobalText(kSalesDepositSlot));
    SetChecked(C_INCL_BO, gRemembered.includeBackordered);
    SetChecked(C_INCL_PREV, gRemembered.includePreviouslyShipped);
    SetChecked(C_INCL_ONLY1ST, gRemembered.onlyOnFirstShipment);
    SetChecked(C_CLRFREIGHT, gRemembered.noFreightOnBackorders);
    ShowPostChoice(C_POST);
    // Brings C_INCL_ONLY1ST in line with the box just restored. It also runs AdjustControls again
    // now that E_ACCT is filled; the earlier ItemHit calls judged the OK button before the
    // deposits product was in place.
    ItemHit(C_INCL_BO);
    SetUpEntryPeriod(*this, E_DATE, M_PERIOD);
    return CForm::Before(parameter);
  }

  void ItemHit(std::int16_t item) override {
    CForm::ItemHit(item);
    switch (item) {
      case C_INCL_BO:
        // The dependent box is disabled but not unticked here, and After records its tick either
        // way.
        IsSet(C_INCL_BO) ? EnableItem(C_INCL_ONLY1ST) : DisableItem(C_INCL_ONLY1ST);
        break;
      case R_DI:
        DisableItem(M_BANK);
        for (std::int16_t shown : {M_PAYMETH, T_BANK, B_PAYMETH}) HideItem(shown);
        break;
      case R_CR:
        EnableItem(M_BANK);
        for (std::int16_t shown : {M_PAYMETH, T_BANK, B_PAYMETH}) ShowItem(shown);
        break;
      case M_PAYMETH:
        ShowPaymentDetails();
        break;
      case B_PAYMETH:
        // The details window starts from the method now shown in the popup. The summary changes
        // only if that window is accepted.
        mReceipt.kind = MenuItemToEnumeration(GetPopupItem(M_PAYMETH));
        if (RunReceiptDetailsWindow(mReceipt)) {
          SetTextString(T_BANK, DetailsSummary(mReceipt.bank, mReceipt.branch, mReceipt.accountName));
          modified = true;
        }
        break;
      default:
        break;
    }
    AdjustControls();
  }

  bool ValidateField(std::int16_t item) override {
    if (item != E_ACCT || !mHasDeposits) return COrderProcessForm::ValidateField(item);
    // Leaving the field with the stored code unchanged skips the product check, so tabbing past
    // the default raises no question. After checks the product again, so a stored code that no
    // longer passes cannot be accepted this way.
    if (GetTextString(E_ACCT, ProductTextMax::Code) == GlobalText(kSalesDepositSlot)) return true;
    return CheckedProduct(E_ACCT);
  }

  void AdjustControls() override {
    // With deposits a product code must be present, and with partial orders the user needs the
    // partial-orders privilege. One partial order among ten is enough to keep the button disabled
    // for a user without it.
    const bool ready = (!mHasDeposits || !GetTextString(E_ACCT, ProductTextMax::Code).empty()) &&
                       (mPartialCount == 0 || CheckPrivilege(kProcessPartialOrdersPrivilege, true));
    ready ? EnableItem(B_OK) : DisableItem(B_OK);
    valid = ready;
  }

  // Shift held over the window turns Process into Update (re-planning the shipments), as
  // accepting it then does; a run without a user has no Shift.
  void Dawdle(std::uint32_t& wantedTicks) override {
    ForceButtonName(B_OK, !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift) ? "Update" : "Process");
    COrderProcessForm::Dawdle(wantedTicks);
  }

  void After() override {
    if (mHasDeposits && !CheckedProduct(E_ACCT)) {
      // Returning without Accepted keeps the window open, and nothing has been remembered or
      // written to the settings yet.
      valid = false;
      return;
    }
    SOrderProcessSettings& settings = *mRequest->settings;
    gRemembered.salesBank = ChosenBank(M_BANK);
    gRemembered.includeBackordered = IsSet(C_INCL_BO);
    gRemembered.includePreviouslyShipped = IsSet(C_INCL_PREV);
    gRemembered.onlyOnFirstShipment = IsSet(C_INCL_ONLY1ST);
    gRemembered.noFreightOnBackorders = IsSet(C_CLRFREIGHT);
    gRemembered.dontPost = !IsSet(C_POST);
    gRemembered.cashSale = IsSet(R_CR);
    // Stored only when the row was offered, so a hidden field cannot change the document's default
    // product.
    if (mHasDeposits) SetGlobalText(kSalesDepositSlot, GetTextString(E_ACCT, ProductTextMax::Code));
    // The popup decides the method, whatever kind mReceipt was last given.
    mReceipt.kind = MenuItemToEnumeration(GetPopupItem(M_PAYMETH));

    settings.date = GetDate(E_DATE);
    settings.period = ChosenEntryPeriod(*this, M_PERIOD);
    settings.post = IsSet(C_POST);
    settings.cashSale = gRemembered.cashSale;
    settings.bankAccount = gRemembered.salesBank;
    settings.paymentMethod = std::int16_t(mReceipt.kind);
    settings.bankName = CutCharacters(mReceipt.bank, kBankMax);
    settings.bankBranch = CutCharacters(mReceipt.branch, kBranchMax);
    settings.bankAccountName = CutCharacters(mReceipt.accountName, kAccountNameMax);
    settings.includeBackordered = gRemembered.includeBackordered;
    settings.onlyOnFirstShipment = gRemembered.onlyOnFirstShipment;
    settings.noFreightOnBackorders = gRemembered.noFreightOnBackorders;
    settings.includePreviouslyShipped = gRemembered.includePreviouslyShipped;
    settings.salesDepositProduct = GetTextString(E_ACCT, ProductTextMax::Code);
    settings.orderNumbers = ReferenceServices().Globals().ordersSynchronised;
    // Shift held as the window is confirmed re-plans the orders' shipments instead.
    settings.replan = CurrentUIPort().KeyIsDown(kKeyShift);
    // Re-planning suppresses printing even when the box is ticked. This line depends on replan
    // having been set just before it.
    mRequest->options->printAfterProcessing = IsSet(C_PRINT) && !settings.replan;
    Accepted();
  }

 protected:
  std::int16_t DateItem() const override { return E_DATE; }
  std::int16_t PeriodItem() const override { return M_PERIOD; }

 private:
  // One order: the customer's receipt method and whether it is a debtor choose the payment
  // method and invoice or cash sale; a customer that is not a debtor cannot be invoiced.
  void ChooseCustomerDefaults() {
    if (auto* methods = dynamic_cast<CPopup*>(GetPane(M_PAYMETH))) FillPaymentMethodPopup(*methods);
    std::int16_t customerType = 0;
    if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, OrderText(TransactionFields::NameCode))) {
      // RawField16 is read through a signed 16-bit cast so that a negative value survives the
      // widening: 0xFFFF becomes -1, not 65535.
      const std::int32_t method = std::int16_t(RawField16(*name, NameFields::ReceiptMethod));
      SetPopupItem(M_PAYMETH, EnumerationToMenuItem(method));
      mReceipt.kind = method;
      customerType = std::int16_t(RawField16(*name, NameFields::CustomerType));
    }
    // Type 2 is the debtor. A debtor gets an invoice unless cash sale is remembered, and can still
    // switch. For any other type, and for a customer that is not found (type 0), cash sale is
    // selected and the invoice button disabled.
    const bool invoice = customerType == 2 && !gRemembered.cashSale;
    SelectRadio(invoice ? R_DI : R_CR);
    ItemHit(invoice ? R_DI : R_CR);
    if (customerType != 2) DisableItem(R_DI);
  }

  // Several orders: the invoice numbers the run will use, from the next one of the sales
  // invoice sequence (taken and handed straight back) stepped once an order.
  void ShowInvoiceNumbers(bool synchronised) {
    // Synchronised numbering takes nothing from the invoice sequence, so both number fields are
    // left as they are.
    if (synchronised) return;
    std::string first;
    // A released number is tried before a new one is allocated, so the number handed back below
    // can serve a later call instead of leaving a gap. The release must stay paired with this
    // line, or merely opening the window would use up a number.
    if (!TakeReleasedReferenceNumber(RefCode("DI"), first)) AllocateReferenceNumber(RefCode("DI"), first);
    ReleaseReferenceNumber(RefCode("DI"), first);
    std::string last = first;
    const std::int32_t digits = ReferenceServices().Globals().salesInvoiceDigits;
    // Starts at 1 because the first order takes the first number: three orders from 1001 step
    // twice and show 1001 to 1003.
    for (std::int32_t i = 1; i < mOrderCount; ++i) IncrementCodeSuffix(last, digits, false, 1);
    SetTextString(T_START, first);
    SetTextString(T_END, last);
  }

  // The payer's details of the chosen method as the customer's record gives them.
  void ShowPaymentDetails() {
    // Several orders can belong to different customers, so there is no single payer whose details
    // could be shown.
    if (!SingleOrder()) return;
    const std::int32_t method = MenuItemToEnumeration(GetPopupItem(M_PAYMETH));
    Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, OrderText(TransactionFields::NameCode));
    if (!name) {
      // Without a customer record the method is kept and the payer's texts are cleared, so details
      // from an earlier choice cannot reach the settings.
      mReceipt = PaymentDetails{method, "", "", "", ""};
      SetTextString(T_BANK, "");
      return;
    }
    mReceipt = NameDefaultDetails(*name, method);
    mReceipt.bank = CutCharacters(mReceipt.bank, kBankMax);
    mReceipt.branch = CutCharacters(mReceipt.branch, kBranchMax);
    mReceipt.accountName = CutCharacters(mReceipt.accountName, kAccountNameMax);
    SetTextString(T_BANK, DetailsSummary(mReceipt.bank, mReceipt.branch, mReceipt.accountName));
  }

  PaymentDetails mReceipt;
  std::int32_t mPartialCount = 0;
};

// The Order Processing window over one purchase order; its rows follow the process mode.
class CPurchaseOrderProcessForm : public COrderProcessForm {
 public:
  bool Before(void* parameter) override {
    LoadOrders();
    const OrderProcessOptions& options = *mRequest->options;
    const std::int16_t mode = options.processMode;
    mHasDeposits = OrderNumber(TransactionFields::OrderDeposit) != 0;
    const std::string currency = OrderText(TransactionFields::Currency);
    LimitField(*this, po::E_UNBILLEDACCT, LedgerTextMax::Concat, 0);
    SetTextString(po::E_UNBILLEDACCT, GlobalText(kUnbilledSlot));
    FillBanks(po::M_BANK, &currency, gRemembered.purchaseBank);
    mCurrency = currency;
    mRate = OrderNumber(TransactionFields::ExchangeRate);
    mRateChosen = false;
    LimitField(*this, po::E_THEIRREF, TransactionTextMax::TheirRef, 0);
    SetTextString(po::E_THEIRREF, OrderText(TransactionFields::TheirRef));
    const double deposit = OrderNumber(TransactionFields::OrderDeposit);
    SetTextString(po::T_DESC, DepositOutstanding(deposit));
    const double gross = OrderNumber(TransactionFields::Gross);
    // The amount plus the deposit already on the order stays between 0 and the gross. With a gross
    // of 500 and a deposit of 200 the field offers 300 and accepts -200 to 300.
    LimitFieldRange(*this, po::E_TOTAL, -deposit, gross - deposit);
    SetFloat(po::E_TOTAL, gross - deposit);
    LimitField(*this, po::E_DEPOSITPROD, ProductTextMax::Code, 0);
    SetTextString(po::E_DEPOSITPROD, GlobalText(kPurchaseDepositSlot));
    ShowPostChoice(po::C_POST);
    if (mode == kOrderPrepaymentInvoice || mode == kOrderPayDeposit || mode == kOrderGoodsBeforeInvoice) {
      // Must follow ShowPostChoice, which sets the box from the privilege and the remembered
      // choice. In these modes the box is hidden but ticked, and After reads that tick as the
      // instruction to post.
      SetChecked(po::C_POST, true);
      HideItem(po::C_POST);
      HideItem(po::B_POST);
    }
    SetUpEntryPeriod(*this, po::E_DATE, po::M_PERIOD);
    // A foreign order's prepayment invoice offers its exchange rate.
    mRateOffered = mode == kOrderPrepaymentInvoice && IsForeignCurrency(currency);
    if (mRateOffered) {
      ShowItem(po::B_CURRENCYRATE);
      ItemHit(po::M_PERIOD);
    } else {
      HideItem(po::B_CURRENCYRATE);
    }

    // A prepayment invoice needs the product even when the order has no deposit yet. The other
    // modes need it only for an order with a deposit, and receiving goods before the invoice does
    // not need it at all.
    mDepositProductNeeded = mode == kOrderPrepaymentInvoice || (mHasDeposits && mode != kOrderGoodsBeforeInvoice);
    mUnbilledAccountNeeded = mode == kOrderInvoiceAfterGoods || mode == kOrderGoodsBeforeInvoice;
    CutRow(!mDepositProductNeeded, po::E_DEPOSITPROD, {po::T_DEPOSITPROD, po::E_DEPOSITPROD, po::T_DESC});
    CutRow(mode != kOrderPrepaymentInvoice, po::E_TOTAL, {po::E_TOTAL, po::T_L_TOTAL});
    CutRow(mode == kOrderGoodsBeforeInvoice, po::E_THEIRREF, {po::E_THEIRREF, po::T_L_START});
    // The bank row is cut in every mode, but its popup was filled above and After still reads it.
    // The bank account in the settings is thus the remembered one, or else the first in the
    // order's currency.
    CutRow(true, po::M_BANK, {po::M_BANK});
    CutRow(!options.hasJobLines, po::T_JOBWARN, {po::T_JOBWARN, po::B_WA});
    CutRow(!mUnbilledAccountNeeded, po::E_UNBILLEDACCT, {po::T_UNBILLED, po::E_UNBILLEDACCT, po::T_UNBILLEDDESC});
    return CForm::Before(parameter);
  }

  void ItemHit(std::int16_t item) override {
    CForm::ItemHit(item);
    if (item == po::M_PERIOD && mRateOffered) {
      ForceButtonName(po::B_CURRENCYRATE,
                      CurrencyRateButtonText(mCurrency, mRate, ChosenEntryPeriod(*this, po::M_PERIOD)));
    } else if (item == po::B_CURRENCYRATE && mRateOffered) {
      TransactionRateRecord record{mCurrency, mRate, ChosenEntryPeriod(*this, po::M_PERIOD)};
      if (RunTransactionRate(record)) {
        mRate = record.rate;
        mRateChosen = true;
        // Retitles the button with the new rate. The nested call takes the M_PERIOD branch and
        // goes no further. If the rate window is cancelled, the rate and the title stay as they
        // were.
        ItemHit(po::M_PERIOD);
      }
    }
    AdjustControls();
  }

  bool ValidateField(std::int16_t item) override {
    if (item == po::E_DEPOSITPROD && mDepositProductNeeded) {
      if (GetTextString(item, ProductTextMax::Code) == GlobalText(kPurchaseDepositSlot)) return true;
      return CheckedProduct(item);
    }
    if (item == po::E_UNBILLEDACCT) {
      // The account that holds goods received before their invoice is a current liability.
      auto* field = dynamic_cast<CXEditText*>(GetPane(item));
      AccountTypeCheck liability;
      liability.type = kUnbilledAccountType;
      std::string description;
      // An empty account may be left, so the user can move around the window before filling it in.
      // When the account is needed, AdjustControls keeps the OK button disabled until something is
      // typed.
      if (!GetTextString(item, LedgerTextMax::Concat).empty() && field &&
          !CheckAccountCodeForCurrency(*field, liability, &description, 0))
        return false;
      SetTextString(po::T_UNBILLEDDESC, UnbilledDescription());
      return true;
    }
    return COrderProcessForm::ValidateField(item);
  }

  void AdjustControls() override {
    const bool ready = (!mDepositProductNeeded || !GetTextString(po::E_DEPOSITPROD, ProductTextMax::Code).empty()) &&
                       (!mUnbilledAccountNeeded || !GetTextString(po::E_UNBILLEDACCT, LedgerTextMax::Concat).empty());
    ready ? EnableItem(po::B_OK) : DisableItem(po::B_OK);
    valid = ready;
  }

  void After() override {
    // Leaving a field can let an unchanged default or an empty account through, so both codes get
    // their full check here. Each failure leaves the window open with the settings and globals
    // untouched.
    if (mDepositProductNeeded && !DepositProductFits()) {
      valid = false;
      return;
    }
    if (mUnbilledAccountNeeded && !UnbilledAccountFits()) {
      valid = false;
      return;
    }
    SOrderProcessSettings& settings = *mRequest->settings;
    gRemembered.purchaseBank = ChosenBank(po::M_BANK);
    gRemembered.dontPost = !IsSet(po::C_POST);
    const std::string product = GetTextString(po::E_DEPOSITPROD, ProductTextMax::Code);
    if (mDepositProductNeeded) SetGlobalText(kPurchaseDepositSlot, product);
    const std::string unbilled = GetTextString(po::E_UNBILLEDACCT, LedgerTextMax::Concat);
    if (mUnbilledAccountNeeded) SetGlobalText(kUnbilledSlot, unbilled);

    settings.purchaseAction = mRequest->options->processMode;
    settings.reference = GetTextString(po::E_THEIRREF, TransactionTextMax::TheirRef);
    settings.date = GetDate(po::E_DATE);
    settings.period = ChosenEntryPeriod(*this, po::M_PERIOD);
    settings.post = IsSet(po::C_POST);
    settings.bankAccount = gRemembered.purchaseBank;
    // Hidden fields are read like visible ones. Outside the prepayment mode this is the prefilled
    // gross less deposit, and the reference, product and account are likewise whatever their
    // fields hold, so purchaseAction tells which of them matter.
    settings.depositAmount = GetFloat(po::E_TOTAL);
    settings.purchaseDepositProduct = product;
    settings.unbilledAccount = unbilled;
    // The rate is passed on even when nobody chose one. This flag tells a rate accepted in the
    // rate window from the one the order already had.
    settings.exchangeRateChosen = mRateChosen;
    settings.exchangeRate = mRate;
    Accepted();
  }

 protected:
  std::int16_t DateItem() const override { return po::E_DATE; }
  std::int16_t PeriodItem() const override { return po::M_PERIOD; }

 private:
  void CutRow(bool cut, std::int16_t row, std::initializer_list<std::int16_t> shown) {
    // Rows that stay are shown explicitly, and the items are hidden before CollapseItem runs
    // because it moves only what lies below the row. The row argument is the item whose position
    // and height set the size of the cut.
    for (std::int16_t item : shown) cut ? HideItem(item) : ShowItem(item);
    if (cut) CollapseItem(row);
  }

  std::string UnbilledDescription() {
    Str255 code = {0}, name = {0};
    StringToPStr(GetTextString(po::E_UNBILLEDACCT, LedgerTextMax::Concat), code);
    // An empty result means the code could not be resolved to a name, and UnbilledAccountFits
    // relies on that to reject it.
    return AccountDeptDisplayName(code, 0, name) ? PStrToString(name) : std::string();
  }

  // The deposit product is a product bought and sold, not inventoried.
  bool DepositProductFits() {
    if (!CheckedProduct(po::E_DEPOSITPROD)) return false;
    Owned<CRecord> product =
        FindRecordByText(kProductTable, ProductFields::Code, GetTextString(po::E_DEPOSITPROD, ProductTextMax::Code));
    const std::int16_t flags = product ? std::int16_t(RawField16(*product, ProductFields::Flags)) : 0;
    // Flags of 0x6 pass because both the bought and sold bits are set and the stocked bit is
    // clear. 0xE fails as stocked and 0x2 as not sold. A product that is not found counts as 0 and
    // fails too.
    if ((flags & kProductBought) && (flags & kProductSold) && !(flags & kProductStocked)) return true;
    DoAlert("Deposit product is not set up correctly", "The product must be set up to buy and sell", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }

  // The unbilled account exists and is an ordinary current-liability account (no System code).
  bool UnbilledAccountFits() {
    const std::string typed = GetTextString(po::E_UNBILLEDACCT, LedgerTextMax::Concat);
    // Only the part before the dash is looked up: "2300-10" finds account 2300. Without a dash
    // find returns npos, and std::min falls back to the maximum code length. The full typed code
    // is still tested through UnbilledDescription.
    Owned<CRecord> account = FindRecordByText(kAccountTable, AccountFields::Code,
                                              typed.substr(0, std::min(typed.find('-'), AccountTextMax::Code)));
    if (!account || UnbilledDescription().empty()) {
      DoAlert("Unbilled account is not valid", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return false;
    }
    // Every two-letter System type is above 0x4140; an ordinary account has 0.
    if (RawField16(*account, AccountFields::System) > kOrdinaryAccountSystem) {
      DoAlert("Unbilled account can't be a system account", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return false;
    }
    const std::uint16_t type = RawField16(*account, AccountFields::Type);
    // The type is unpacked high byte first: 0x434C gives 'C' and 'L', which matches.
    if (std::string{char(type >> 8), char(type & 0xFF)} != kUnbilledAccountType) {
      DoAlert("Unbilled account must be a current liability account",
              "Goods received before their invoice are owed to the supplier until the invoice comes.", 0, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      return false;
    }
    return true;
  }

  bool mDepositProductNeeded = false, mUnbilledAccountNeeded = false;
  // The order's currency and the rate its prepayment invoice takes (0: the period's).
  std::string mCurrency;
  // Starts as the order's own rate and changes only when the rate window is accepted.
  double mRate = 0;
  bool mRateOffered = false, mRateChosen = false;
};

}  // namespace

bool RunOrderProcessWindow(CSelection& orders, SOrderProcessSettings& settings, OrderProcessOptions& options) {
  // Both forms read the first order's fields in Before, so an empty selection is turned away
  // before a window is opened.
  if (orders.Count() == 0) return false;
  Request request;
  request.orders = &orders;
  request.settings = &settings;
  request.options = &options;
  if (settings.IsPurchase())
    RunModalForm(new CPurchaseOrderProcessForm, kPurchaseOrderProcessForm, &request, nullptr);
  else
    RunModalForm(new CSalesOrderProcessForm, kSalesOrderProcessForm, &request, nullptr);
  return request.accepted;
}
