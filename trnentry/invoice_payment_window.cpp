// The transaction window's paying-invoices mode: the invoice grid in place of the lines.
#include <cmath>

#include "accounting/allocation_posting.h"
#include "dialogs/payment_accounts_window.h"
#include "books/clearing_transfer.h"
#include "accounting/currency.h"
#include "accounting/overpayment_notes.h"
#include "controls/tab_control.h"
#include "dialogs/record_fields.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "trnentry/entry_tables.h"
#include "trnentry/overpayment_windows.h"
#include "trnentry/transaction_invoice_grid.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int16_t kInvoiceTab = 3;
// An excess up to this size counts as rounding of the double sums, not as an overpayment.
constexpr double kExcessTolerance = 0.001;

}  // namespace

// The grid asks for the date through the callback, so it gets the form's date at that moment
// rather than the one at installation. The pane starts hidden, and SetPayingInvoices shows it in
// place of the lines. Without a grid this returns null, and the methods that switch or load the
// mode test for that.
CPane* CTrnForm::InstallInvoiceGrid(const FormItemSpec& spec, std::int16_t item) {
  invoiceGrid = MakeInvoicePaymentGrid();
  if (!invoiceGrid) return nullptr;
  CPane* pane = invoiceGrid->Install(*this, window, spec.bounds, item, [this] { return GridDate(); });
  pane->shown = false;
  return pane;
}

std::int16_t CTrnForm::TabShown() {
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  // A form without a tab control counts as standing on the first tab.
  return tabs ? tabs->GetValue() : 1;
}

// Chooses what the invoice grid holds: the name's outstanding invoices, the allocations of a saved
// payment, or nothing, in which case the mode is left and the plain account and item tabs return.
// Only then does it decide whether the invoice tab comes to the front.
void CTrnForm::LoadInvoicesToPay(std::int16_t customerType, std::int16_t supplierType) {
  if (!invoiceGrid) return;
  const bool receipt = typeCode == kTransCR;
  CTransaction& trans = Transaction();
  // A posted record being browsed is never loaded as outstanding; it goes on to the saved
  // allocations if its type allows.
  const bool outstanding = ((receipt && customerType == 2) || (typeCode == kTransCP && supplierType == 2)) &&
                           !(mode == kBrowse && trans.IsPosted());
  const std::string type = TextOf(trans, TransactionFields::Type);
  // Filled only on the outstanding path. CanDistribute reads an empty code as a grid that cannot
  // be distributed over, so a code from an earlier load must not linger.
  invoicesNameCode.clear();
  if (outstanding) {
    invoicesNameCode = GetTextString(kName).substr(0, 11);
    invoiceGrid->LoadOutstanding(invoicesNameCode, receipt);
  } else if ((mode == kBrowse && type == "CRD") || type == "CPC") {
    invoiceGrid->LoadSaved(std::int32_t(selection->CurrentSequenceNumber()));
  } else {
    if (payingInvoices) SetPayingInvoices(false);
    SetTabTitles(kAccountItemTitles);
    return;
  }
  // With the payment tabs already up and another tab in front, the user's choice of tab stands.
  if (TitlesAre(tabTitles, kPaymentTitles) && TabShown() != kInvoiceTab) return;
  const std::int16_t tabBefore = TabShown();
  // While browsing, the invoices come forward only if the line grid has fewer than two rows, the
  // invoice grid has some, and the second tab is not in front. In the other modes they always do.
  const bool showInvoices = ((grid->rowCount < 2 && invoiceGrid->Count() > 0) || mode != kBrowse) &&
                            (tabBefore != 2 || mode != kBrowse);
  SetTabTitles(kPaymentTitles);
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  if (showInvoices) {
    if (tabs) tabs->SetValue(kInvoiceTab);
    if (!payingInvoices) SetPayingInvoices(true);
  } else if (tabs) {
    tabs->SetValue(tabBefore == 2 ? 2 : 1);
  }
  invoiceGrid->ShowTotals(*this, kInvoiceWriteOffLabel, kInvoiceWriteOffAmount);
  RecalcTotals();
}

// Swaps the line grid and the invoice grid together with the buttons that belong to each. Calling
// it with the state already in force does nothing, so callers may repeat it. Both directions end
// by refreshing the buttons, the bank accounts offered and the totals, since these depend on the
// new state.
void CTrnForm::SetPayingInvoices(bool on) {
  // For a payment without the privilege, a request to switch on becomes a request to switch off:
  // it does nothing when the lines are showing and leaves the mode when the invoices are.
  if (on && typeCode == kTransCP && !CheckPrivilege(kPayInvoicesPrivilege, false)) on = false;
  if (on == payingInvoices || !invoiceGrid) return;
  if (on) {
    // The cell being typed into is stored before its grid is hidden; if it is refused, the lines
    // stay in front and nothing has changed yet.
    if (!grid->CommitCell()) return;
    payingInvoices = true;
    ShowItem(kEntry);
    EnableItem(kEntry);
    HideItem(kList);
    DisableItem(kHold);
    // The allocations are posted with the payment.
    SetChecked(kPost, true);
    DisableItem(kPost);
    SetChecked(kRecurring, false);
    for (std::int16_t item : {kRecurring, kRecurSet, kAdd, kDelete, kSplit, kExTax}) HideItem(item);
  } else {
    payingInvoices = false;
    for (std::int16_t item : {kEntry, kInvoiceWriteOffLabel, kInvoiceWriteOffAmount}) HideItem(item);
    ShowItem(kList);
    // Entering the mode forced this box on and locked it, so leaving clears it before deciding
    // below whether it may be used.
    SetChecked(kPost, false);
    posted || typeCode == kTransJN ? DisableItem(kHold) : EnableItem(kHold);
    if ((RawField32(Transaction(), TransactionFields::Flags) & 0xDF) == 0 && !isOrder) {
      ShowItem(kRecurring);
      ShowItem(kRecurSet);
    }
    posted || readOnly || DocumentReadOnly() || IsSet(kHold) ? DisableItem(kPost) : EnableItem(kPost);
    ShowItem(kAdd);
    ShowItem(kDelete);
    if (!itemLines) ShowItem(kSplit);
    ShowItem(kExTax);
  }
  ItemHit(kRefreshAcceptButtons);
  // Paying invoices, every bank account is offered again; no longer, those of the currency.
  if (const std::string currency = TextOf(Transaction(), TransactionFields::Currency); !currency.empty())
    ShowTransactionCurrency(currency, true, payingInvoices);
  RecalcTotals();
  ItemHit(kRefreshLineButtons);
}

// Returns true when the invoice tab is the one in front, and false when the tab is left for the
// caller to handle as an ordinary one.
bool CTrnForm::TabChosenForInvoices() {
  if (!TitlesAre(tabTitles, kPaymentTitles)) return false;
  if (TabShown() == kInvoiceTab) {
    SetPayingInvoices(true);
    return true;
  }
  if (payingInvoices) SetPayingInvoices(false);
  return false;
}

// The name code is empty for saved allocations, which are read-only, so only freshly loaded
// outstanding invoices of a new record qualify.
bool CTrnForm::CanDistribute() const {
  return payingInvoices && invoiceGrid && mode == kNewRecord && !readOnly && !invoicesNameCode.empty();
}

void CTrnForm::DistributeInvoicePayment(int method) {
  if (!CanDistribute()) return;
  // The amount spread is the gross as it stands on the form now; the footer and the form's totals
  // are redrawn from the result.
  invoiceGrid->Distribute(method, ItemNumber(kGross));
  invoiceGrid->ShowTotals(*this, kInvoiceWriteOffLabel, kInvoiceWriteOffAmount);
  RecalcTotals();
  modified = true;
}

// Runs the checks before saving and leaves their answers in members that PostInvoicePayment and
// TransferThroughClearing read later. The order matters: CheckPaymentCurrency sets viaClearing,
// which AskWriteOffAccounts needs to know what to ask. False means that the payment is refused or
// the user went back. The invoice grid must exist.
bool CTrnForm::CheckInvoicePayment() {
  const bool receipt = typeCode == kTransCR;
  const std::vector<SAllocationEntry> entries = invoiceGrid->Entries();
  const std::string refusal = InvoicePaymentRefusal(ItemNumber(kGross), entries, receipt);
  if (!refusal.empty()) {
    DoAlert(refusal.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    SelectItem(kGross);
    return false;
  }
  if (!CheckPaymentCurrency()) return false;
  // More than the invoices take: the user says how the excess is recorded.
  excessNoteAmount = 0;
  double allocated = 0;
  for (const SAllocationEntry& entry : entries) allocated += entry.amount;
  // With 500 paid and entries of 300 and 150, the excess is 50, and the user is asked about it.
  const double excess = ItemNumber(kGross) - allocated;
  if (excess > kExcessTolerance) {
    Str255 shown = {0};
    StartNumFormatter().FormatNumber(1, excess, shown);
    ParamText(shown, nullptr, nullptr, nullptr);
    const bool foreign = !TextOf(Transaction(), TransactionFields::Currency).empty();
    const ExcessRecording answer = RunOverpaymentWindow(receipt, foreign);
    if (answer == ExcessRecording::kGoBack) {
      SelectItem(kGross);
      return false;
    }
    // Any other answer that goes on leaves the amount at 0, and posting then makes no notes.
    if (answer == ExcessRecording::kNotePair) excessNoteAmount = excess;
  }
  if (!AskWriteOffAccounts(entries, receipt)) return false;
  // A description the user typed is kept; only an empty one is filled with the references paid.
  if (GetTextString(kDesc).empty()) SetTextString(kDesc, invoiceGrid->PaidReferences(receipt));
  return true;
}

// Gathers everything to be asked into one request, so that the user sees at most one window. No
// window opens when no entry has a write-off or discount and the money does not pass through
// clearing.
bool CTrnForm::AskWriteOffAccounts(const std::vector<SAllocationEntry>& entries, bool receipt) {
  paymentWriteOffAccount.clear();
  paymentDiscountAccount.clear();
  PaymentAccountsRequest request;
  for (const SAllocationEntry& entry : entries) {
    if (entry.writeOff) request.asks |= PaymentAccountsRequest::kWriteOffs;
    if (entry.discount) request.asks |= PaymentAccountsRequest::kDiscounts;
  }
  if (request.asks == 0 && !viaClearing) return true;
  // A payment's request carries this extra bit, but only along with write-offs or discounts, not
  // for clearing alone.
  if (!receipt && request.asks != 0) request.asks |= PaymentAccountsRequest::kPayment;
  if (viaClearing) {
    request.asks |= PaymentAccountsRequest::kClearing;
    request.currency = clearingCurrency;
    request.amount = clearingAmount;
    request.amountCurrency = clearingBankCurrency;
  }
  if (!AskPaymentAccountsInWindow(request)) return false;
  paymentWriteOffAccount = request.writeOffAccount;
  paymentDiscountAccount = request.discountAccount;
  if (viaClearing) {
    clearingAccount = request.clearingAccount;
    // The proposed amount is replaced by the one the window hands back, and a clearing transfer
    // cannot go on without an account.
    clearingAmount = request.amount;
    if (clearingAccount.empty()) return false;
  }
  return true;
}

// Compares the currency of the bank account with that of the name's receivable or payable account.
// When they differ it proposes a clearing transfer instead of refusing.
bool CTrnForm::CheckPaymentCurrency() {
  viaClearing = false;
  CTransaction& trans = Transaction();
  const bool receipt = typeCode == kTransCR;
  const auto currencyOf = [](const std::string& account) {
    Str255 code = {0}, currency = {0};
    StringToPStr(account, code);
    AccountCurrency(code, currency);
    return PStrToString(currency);
  };
  const std::string bankCurrency = currencyOf(TextOf(trans, TransactionFields::Contra));
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, GetTextString(kName).substr(0, 11));
  // A name that is not found takes the bank's currency, so no clearing is proposed for it.
  const std::string nameCurrency =
      name ? currencyOf(TextOf(*name, receipt ? NameFields::RecAccount : NameFields::PayAccount)) : bankCurrency;
  if (bankCurrency == nameCurrency) return true;
  // The bank's money goes to (comes from) a clearing account of the name's currency; the
  // amount it takes is proposed at the period's rates.
  const std::int16_t period = std::int16_t(RawField16(trans, TransactionFields::Period));
  const auto rateOf = [period](const std::string& currency) {
    Str255 code = {0};
    StringToPStr(currency, code);
    const double rate = GetCurrencyRateForPeriod(code, period);
    // A missing rate counts as 1, which also keeps the division below from dividing by zero.
    return rate > 0 ? rate : 1.0;
  };
  viaClearing = true;
  clearingCurrency = nameCurrency;
  clearingBankCurrency = bankCurrency;
  // A gross of 100 with a bank rate of 1 and a name rate of 0.8 proposes 100 * 1 / 0.8 = 125.00,
  // rounded to two decimals.
  clearingAmount = std::round(ItemNumber(kGross) * rateOf(bankCurrency) / rateOf(nameCurrency) * 100) / 100;
  return true;
}

// Passes on the account and amount settled in AskWriteOffAccounts. It does not test viaClearing
// itself.
void CTrnForm::TransferThroughClearing(std::int32_t sequence) {
  ClearingTransfer clearing;
  clearing.receipt = typeCode == kTransCR;
  clearing.bank = clearingBank;
  clearing.clearingAccount = clearingAccount;
  clearing.bankAmount = clearingAmount;
  TransferPaymentThroughClearing(Transaction(), std::uint32_t(sequence), clearing);
}

// Builds the allocation request from the transaction record and the grid, with the accounts and
// excess that CheckInvoicePayment left behind, so that check must have passed first. Entries are
// read from the grid again, which must still hold the rows that were checked.
void CTrnForm::PostInvoicePayment(std::int32_t sequence) {
  CTransaction& trans = Transaction();
  SAllocationRequest request;
  request.amount = trans.GetNumber(TransactionFields::Gross);
  request.entries = invoiceGrid->Entries();
  request.nameCode = TextOf(trans, TransactionFields::NameCode);
  request.date = RawField32(trans, TransactionFields::TransDate);
  request.currency = TextOf(trans, TransactionFields::Currency);
  request.exchangeRate = trans.GetNumber(TransactionFields::ExchangeRate);
  SAllocationOptions options;
  options.bankAccount = TextOf(trans, TransactionFields::Contra);
  options.period = std::int16_t(RawField16(trans, TransactionFields::Period));
  options.analysis = TextOf(trans, TransactionFields::Analysis).substr(0, 9);
  options.exchangeRate = request.exchangeRate;
  options.writeOffAccount = paymentWriteOffAccount;
  options.discountAccount = paymentDiscountAccount;
  const bool receipt = typeCode == kTransCR;
  if (excessNoteAmount > 0) {
    // The excess becomes a note pair of the name, the payment allocated to its first note.
    const std::string description =
        CutUTF8("Overpayment " + TextOf(trans, TransactionFields::OurRef) + "; " +
                    TextOf(trans, TransactionFields::Description),
                255);
    SAllocationEntry note;
    note.invoice = CreateDebitCreditPair(receipt ? "DI" : "CI", request.nameCode, excessNoteAmount, description,
                                         options.period, request.date, request.currency);
    note.amount = excessNoteAmount;
    // The note joins the invoices as one more entry: 450 allocated and an excess of 50 make
    // entries of 500, the whole payment.
    request.entries.push_back(note);
  }
  const std::string failed = request.currency.empty()
                                 ? CreateInvoicePaymentDetails(sequence, request, options, receipt)
                                 : CreateInvoicePaymentDetailsMultiCurrency(sequence, request, options, receipt);
  // A failure leaves by exception, so the post box below is cleared only after a successful
  // posting.
  if (!failed.empty()) throw Exception(0, failed.c_str());
  // The allocation posting posted it.
  SetChecked(kPost, false);
}
