// The transaction window's checks as the focus leaves a header field: the name is resolved
// and its defaults taken, a new date chooses its period (offering to open periods up to it)
// and re-taxes lines whose rate differs on it, and a reference is padded to the document's
// digits; and what happens as the focus enters a field.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <cmath>
#include <string>

#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "accounting/smart_distribute.h"
#include "dialogs/apply_overpayment_window.h"
#include "books/line_amounts.h"
#include "books/name_window_rules.h"
#include "books/save_checks.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/enumeration_popup.h"
#include "documents/document_services.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/card_number.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "storage/field_codec.h"
#include "trnentry/data/validation_bases_table.h"
#include "trnentry/data/validation_offsets_table.h"
#include "trnentry/discount_terms_window.h"
#include "trnentry/receipt_details_window.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "trnentry/typing_history.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/item_help.h"

using trnentry_data::kValidationBasesTable;
using trnentry_data::kValidationOffsetsTable;

namespace {

// Largest month gap for which CheckPeriodOpen makes its offer. With the current period ending in
// March, a date in September (6 months on) is offered, while one in October (7) opens nothing and
// gets no prompt.
constexpr int kMostPeriodsOffered = 6;
// Two different scales: this one is a position in the kPayMethod popup, as ShowPayerBankDetails
// reads it, while kCardPayment is the stored enumeration value that EditPayerDetails gets through
// MenuItemToEnumeration. They must not be compared with each other.
constexpr std::int16_t kCardPaymentItem = 6;
constexpr std::int32_t kCardPayment = 4;
// Cut-off lengths for the payer's details on display. An account taken from the name may run to 63
// bytes, one stored on the transaction to 31; the latter limit also bounds the cheque number read
// in EditPayerDetails.
constexpr std::size_t kBankBytes = 7, kBranchBytes = 21, kAccountBytes = 31, kNameAccountBytes = 63;

std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }

// Puts months on one running scale so that differences cross a year end: November 2023 is 24287
// and February 2024 is 24290, 3 months apart.
int MonthIndex(Date1904 date) { return DateYear(date) * 12 + DateMonth(date); }

// The digits the document keeps in the references of receipts, sales invoices and quotes
// (0: any), as its preferences store them (1-7 for 3-9 digits).
int ReferenceDigits(std::uint16_t type) {
  // The index is the slot of the document's character preferences that belongs to the type; -1
  // marks a type without such a preference.
  const int index = type == kTransCR ? 4 : type == kTransDI ? 2 : type == kTransQU ? 5 : -1;
  if (index < 0 || !gGlobal) return 0;
  // The byte is read as signed, so a value above 127 turns negative and fails the range test along
  // with 0 and 8 upwards. A stored 4 means 6 digits.
  const auto stored = std::int8_t(gGlobal->Char(index));
  return stored >= 1 && stored <= 7 ? stored + 2 : 0;
}

// The sales side only. A type that fails this test is not necessarily a purchase, since journals
// fail it too, so callers rule those out separately.
bool SalesType(std::uint16_t type) {
  return type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO;
}

// True when the item has a row in the offsets table. Column 0 holds the item number as text, the
// same key ValidationIdOf looks up.
bool IsValidatedItem(std::int16_t item) {
  for (std::size_t row = 0; row < kValidationOffsetsTable.rows; ++row)
    if (std::atoi(kValidationOffsetsTable.Cell(row, 0)) == item) return true;
  return false;
}

// "bank, branch, account", each part only when present.
std::string BankDetailsText(const std::string& bank, const std::string& branch, const std::string& account) {
  // A separator goes in only when something already stands before the next part: an empty bank
  // with branch "North" and account "123" gives "North, 123", and an account alone gets no leading
  // comma.
  std::string text = bank;
  if (!bank.empty() && !branch.empty()) text += ", ";
  text += branch;
  if ((!bank.empty() || !branch.empty()) && !account.empty()) text += ", ";
  return text + account;
}

}  // namespace

// Returns the period that is current afterwards, whether or not any was opened, or 0 when no
// periods are installed. CheckDateOnExit ignores the result and looks the date up again, so a
// declined offer is settled there.
std::int16_t CTrnForm::CheckPeriodOpen(Date1904 date) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  // Opening a period needs the database to itself. Once this succeeds, each way out must pass
  // EndSingleUserOperation below, which is why the loop breaks on failure instead of returning.
  if (!BeginSingleUserOperation(false, false)) {
    DoAlert("The date is in a new period, but the new period can't be opened right now",
            "Opening a new period requires exclusive access to the database. There are currently other users logged "
            "on.",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return periods->Current();
  }
  const std::int16_t before = periods->Current();
  // A current period ending in March and a date in May give 2. The difference is 0 when the date
  // is later than the period's end but in the same calendar month; one period is still needed
  // then. The caller has already checked that the date lies past the current period.
  int months = MonthIndex(date) - MonthIndex(periods->EndDate(before));
  if (months == 0) months = 1;
  // The tests run in this order so that the privilege is asked for, with its own message, only
  // after the user has chosen Open Periods (answer 1).
  if (months <= kMostPeriodsOffered &&
      DoAlert("Open period(s) now?",
              "The period/month for which this transaction is dated is not open yet.Click Open Periods to open the "
              "period(s) now",
              1, nullptr, "Open Periods", "Don't Open Periods", nullptr, 0) == 1 &&
      CheckPrivilege(kAutoOpenPeriodPrivilege, false)) {
    // Two limits apply: the count of months offered, and the current period's end reaching the
    // date, whichever comes first. Periods opened before a failure stay open, and the change
    // notice below still goes out for them.
    for (int opened = 0; opened < months && periods->EndDate(periods->Current()) < date; ++opened) {
      if (!CanOpenAnotherPeriod()) {
        ErrorAlert(2, 102);
        break;
      }
      // The recurring transactions and reminders the new period makes due follow it.
      if (!OpenNextPeriodOfDocument(*periods, kNewPeriodSilent)) break;
    }
  }
  EndSingleUserOperation();
  // The lists show the transactions and balances the opening made.
  if (periods->Current() != before) NotifyTablesChanged({kTransactionTable, kAccountTable, kLedgerTable});
  return periods->Current();
}

// Runs the field's own check first; a refusal returns before the controls are touched. The fields
// listed here are the ones whose contents bear on saving.
bool CTrnForm::ValidateField(std::int16_t item) {
  if (!CheckFieldOnExit(item)) return false;
  // What a code field holds once completed decides whether the transaction may be saved.
  if (item == kName || item == kWriteOffAccount || item == kProdCode || item == kQty) {
    currentItem = item;
    AdjustControls();
  }
  return true;
}

// The date left: lines taxed again at a changed rate, the period it falls in opened or refused.
bool CTrnForm::CheckDateOnExit(CXEditText* field, bool typed) {
  // A typed flag implies a field, because CheckFieldOnExit sets it only when the pane was found;
  // that is why the field is used unchecked after the first test. A typed date is judged entirely
  // here, without the base class's check.
  CTransaction& trans = Transaction();
  if (!typed) return CRForm::ValidateField(kDate);
  const Date1904 date = field->GetDate();
  // Zero stands for no date, which a transaction cannot have, so the focus stays in the field.
  if (date == 0) {
    SysBeep();
    return false;
  }
  // Lines whose tax rate differs on the new date are taxed again at it.
  if (typeCode != kTransJN && grid) {
    bool changed = false;
    for (CDetail* line : Details()) {
      const std::string code = Text(*line, DetailFields::TaxCode);
      // Compares the code's rate on the new date with its rate on transactionDate, the date used
      // until now. transactionDate must therefore not move before this loop has finished, or no
      // line would ever differ. Lines without a tax code are skipped.
      if (code.empty() || LineTaxRate(code, date) == LineTaxRate(code, transactionDate)) continue;
      grid->RecalcLineTax(*line, false);
      changed = true;
    }
    if (changed) {
      grid->Refresh();
      RecalcTotals();
    }
  }
  CPeriods* periods = CPeriods::Installed();
  // Orders and posted transactions keep the period they have; for them only the dates below are
  // updated.
  if (!trans.IsPosted() && !isOrder && periods) {
    // A date past the current period first offers to open the periods up to it.
    if (date > periods->EndDate(periods->Current())) CheckPeriodOpen(date);
    // Looked up after the offer to open periods, since an opening can change which period the date
    // belongs to.
    const std::int16_t period = periods->DateToPeriod(date, true);
    if (!periods->CheckDateInOpenPeriods(date, period, false)) {
      // Even on refusal the lines above have already been taxed for this date, so it becomes the
      // date the next exit compares against. acceptedDate stays at the last date that passed.
      transactionDate = date;
      return false;
    }
    SetField16(trans, TransactionFields::Period, std::uint16_t(period));
    // The popup is given a single choice, the name of the chosen period, which is why item 1 is
    // selected whatever the period's number.
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(kPeriod))) {
      Str255 name = {0};
      TransactionServices().GetPeriodName(period, name);
      popup->SetChoices(PStrToString(name));
      popup->SetValue(1);
    }
    // Another period may convert at another rate.
    if (!Text(trans, TransactionFields::Currency).empty()) ShowTransactionCurrency();
  }
  transactionDate = acceptedDate = date;
  // An order cannot fall due before its own date: dated 10 June with a due date of 3 June, it
  // becomes due on 10 June. An empty due date stays empty.
  if (isOrder) {
    const Date1904 due = GetDate(kDueDate);
    if (due != 0 && due < date) SetDate(kDueDate, date);
  }
  return true;
}

// The name left: its name, hold, pricing, tax codes, terms, addresses and the invoices it may pay.
bool CTrnForm::CheckNameOnExit(CXEditText* field, bool typed) {
  // The steps below build on one another: the code is checked, then its record is found, and only
  // then are defaults copied from that record. Leaving early at any of the first tests leaves the
  // transaction's earlier defaults in place.
  CTransaction& trans = Transaction();
  if (typeCode == kTransJN || !typed || !field) return CRForm::ValidateField(kName);
  const bool sales = SalesType(typeCode);
  // One side is asked for and the other is 0. On the side asked for, kTransDI, kTransCI and
  // kTransPO pass 2 and the remaining types 1.
  const int customer = !sales ? 0 : typeCode == kTransDI ? 2 : 1;
  const int supplier = sales ? 0 : typeCode == kTransCI || typeCode == kTransPO ? 2 : 1;
  NameCheckResult found;
  const bool known = CheckNameCode(*field, &found, customer, supplier, true, false, sales ? 30 : 31);
  SetTextString(kTo, known ? found.name : std::string());
  const std::string code = GetTextString(kName);
  // An empty name may be left, with kTo cleared; a code that was typed but is not known holds the
  // focus.
  if (!known) return code.empty();
  // Such a name is accepted as it stands, without pulling in any defaults. For a posted
  // transaction this keeps terms, prices and tax codes as they were posted.
  if (code.find('@') != std::string::npos || trans.IsPosted()) return true;
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
  if (!name) return true;
  DetermineCurrency();
  orderNumberRequired = RawField16(*name, NameFields::CustomerType) != 0 && (RawField16(*name, NameFields::Flags) & 0x1);
  nameDiscount = name->GetNumber(NameFields::Discount);
  // A hold only informs: the box is set and a tip shown, but the name is accepted and its defaults
  // are still taken.
  const bool hold = RawField16(*name, NameFields::Hold) != 0;
  SetChecked(kHold, hold);
  if (hold) ShowCoachTip(sales ? "Customer is on hold" : "Supplier is on hold", 0);
  const std::string pricing = Text(*name, NameFields::ProductPricing);
  // Only the first character counts, and anything outside A to F falls back to A. "C" gives level
  // C and popup item 3; an empty or unknown level gives A and item 1.
  const char level = pricing.empty() || pricing[0] < 'A' || pricing[0] > 'F' ? 'A' : pricing[0];
  // Read before the new level is stored, because repricing depends on the difference. No level
  // counts as A, so a first name at level A does not reprice the lines.
  std::string before = Text(trans, TransactionFields::ProdPriceCode);
  if (before.empty()) before = "A";
  SetTextField(trans, TransactionFields::ProdPriceCode, std::string(1, level));
  SetPopupItem(kPriceCode, std::int16_t(level - 'A' + 1));
  // Item lines are priced again at the name's level.
  if (itemLines && before[0] != level) RepriceLines(false);
  // The lines take the name's tax codes.
  if (grid && grid->ReassignTaxCodes(name.get(), false) > 0) RecalcTotals();
  // Copied only when the name has one, so a name without a salesperson leaves the department
  // already entered alone.
  const std::string salesperson = Text(*name, NameFields::Salesperson);
  if (!salesperson.empty() && salesperson != GetTextString(kDept)) SetTextString(kDept, salesperson);
  if (typeCode == kTransDI || typeCode == kTransCI) {
    // The control account comes from the receivable side for kTransDI and the payable side for
    // kTransCI, cut to 7 characters. A name without one leaves the transaction's contra unchanged.
    const std::string contra = Text(*name, typeCode == kTransDI ? NameFields::RecAccount : NameFields::PayAccount);
    if (!contra.empty()) SetTextField(trans, TransactionFields::Contra, contra.substr(0, 7));
  }
  // An invoice falls due, and offers its prompt-payment discount, on the name's terms.
  UpdatePromptPayment(true, true);
  // The addresses the user has not taken over follow the name.
  FillAddressesFromName(!IsSet(kMailBox), !IsSet(kDelivBox));
  ShowPayerBankDetails();
  // A debtor who has overpaid before may have that money applied to invoices first.
  if (typeCode == kTransCR && RawField16(*name, NameFields::CustomerType) == 2) ApplyOverpaymentFromTransaction(code);
  // The same name left again keeps what was allocated.
  if ((typeCode == kTransCR || typeCode == kTransCP) && code != invoicesNameCode)
    LoadInvoicesToPay(std::int16_t(RawField16(*name, NameFields::CustomerType)),
                      std::int16_t(RawField16(*name, NameFields::SupplierType)));
  return true;
}

// Decides whether the focus may leave the item: true lets it go, false keeps it. Each case does
// its own work when the text was changed and otherwise leaves the answer to the base class.
bool CTrnForm::CheckFieldOnExit(std::int16_t item) {
  auto* field = dynamic_cast<CXEditText*>(GetPane(item));
  // For the name, contra account and product fields NotifyEnterField sets changedSinceEntry on
  // entry, so these count as typed even when the user only passes through.
  const bool typed = field && field->changedSinceEntry;
  CTransaction& trans = Transaction();
  switch (item) {
    case kDate:
      return CheckDateOnExit(field, typed);
    case kName:
      return CheckNameOnExit(field, typed);
    case kDept: {
      if (!typed) return CRForm::ValidateField(item);
      // The document's rule is applied to the text as typed, before any line has been changed, so
      // a refusal here leaves the lines untouched.
      if (!ValidateFieldValue(field, ValidationIdOf(item), false, HeadlessFlag)) return false;
      std::string department = GetTextString(kDept);
      // The cast matters: toupper is undefined for a negative char, which accented letters can be.
      for (char& c : department) c = char(std::toupper(static_cast<unsigned char>(c)));
      // The lines that take the department from the header take the new one, or none does.
      if (grid && !grid->ApplyDepartment(department)) return false;
      // The lines get the whole text, the header keeps only what stands before an "@": "SALES@X"
      // becomes "SALES". Without an "@" the whole text is kept.
      department = department.substr(0, department.find('@'));
      SetTextString(kDept, department);
      RecalcTotals();
      modified = true;
      return CRForm::ValidateField(item);
    }
    case kUserRef: {
      if (!typed) return CRForm::ValidateField(item);
      // Receipts, invoices and quotes keep the document's count of digits.
      if (const int digits = ReferenceDigits(typeCode)) {
        // Works on a copy and writes back only when padding changed it, so a reference that
        // already has its digits is not set again.
        std::string padded = GetTextString(item);
        SetReferenceNumberDigits(padded, digits);
        if (padded != GetTextString(item)) SetTextString(item, padded);
      }
      return CRForm::ValidateField(item);
    }
    case kWriteOffAccount:
      if (!typed || !field) return CRForm::ValidateField(item);
      return CheckContraAccount(*field);
    case kProdCode:
      if (!typed || !field) return CRForm::ValidateField(item);
      return CheckJournalProduct(*field);
    case kQty:
      if (typed) ShowTransferValue();
      return CRForm::ValidateField(item);
    case kGross: {
      // The amount must pass the base check before it is spread over the invoices. Distribution
      // then needs a typed amount, so tabbing through the field does not repeat it, and
      // payingInvoices is tested before the invoice grid is used.
      if (!CRForm::ValidateField(item)) return false;
      // A new receipt's amount fills the invoices it pays, credits left aside, until the user
      // enters amounts of his own.
      if (typed && typeCode == kTransCR && mode == kNewRecord && payingInvoices && !invoiceGrid->AnyEntered())
        DistributeInvoicePayment(kDistributeIgnoreCredits);
      return true;
    }
    case kTo:
    case kDesc:
      // A typed text joins the typing history of the type's kind.
      if (typed && CRForm::ValidateField(item)) {
        // Reached only after the base check has passed, so refused text does not enter the
        // history.
        RememberTyped(item == kDesc ? TypingHistory::kDescription : TypingHistory::kToFrom, field->GetText(), typeCode);
        return true;
      }
      return CRForm::ValidateField(item);
    case kFlag:
      // The rule comes before the store, so the transaction does not take a refused flag. Only the
      // first 5 characters are stored.
      if (typed && !ValidateFieldValue(field, ValidationIdOf(item), false, HeadlessFlag)) return false;
      if (typed) SetTextField(trans, TransactionFields::Flag, GetTextString(kFlag).substr(0, 5));
      return CRForm::ValidateField(item);
    default:
      // The analysis and user fields pass their document rules.
      if (typed && IsValidatedItem(item) && item != kName &&
          !ValidateFieldValue(field, ValidationIdOf(item), false, HeadlessFlag))
        return false;
      return CRForm::ValidateField(item);
  }
}

// False keeps the focus in the field. The account type only brings up advice: an unusual type is
// accepted after its tip.
bool CTrnForm::CheckContraAccount(CXEditText& field) {
  const bool found = CheckAccountCode(field, false, true, 0);
  // The ledger as typed (a departmental one), else its account part.
  const std::string code = GetTextString(kWriteOffAccount);
  Owned<CRecord> account;
  if (found) account = FindRecordByText(kAccountTable, AccountFields::Code, code);
  // The appended dash means the text handed to LineAccountPart has one even when the ledger was
  // typed without a department.
  if (found && !account) account = FindRecordByText(kAccountTable, AccountFields::Code, LineAccountPart(code + "-"));
  SetTextString(kWriteOffAccountName, account ? Text(*account, AccountFields::Description) : std::string());
  // With no record to inspect, the answer is that of the code check: a code it accepted may be
  // left, with the account name blank, and a code it refused may not.
  if (!account) return found;
  // A stock journal's contra is normally an income or expense account.
  const std::uint16_t type = RawField16(*account, AccountFields::Type);
  // A regular asset account gets the stronger warning, since it may be the stock account itself.
  // The four types in the next test pass silently, and everything else gets the milder one.
  if (type == TwoCharCode('C', 'A'))
    ShowCoachTip("An Income or Expense account should normally be used here. Using your regular stock account as the "
                 "journal contra is probably the wrong thing to do. Be sure you know what you are doing.", 0);
  else if (type != TwoCharCode('C', 'S') && type != TwoCharCode('E', 'X') && type != TwoCharCode('I', 'N') &&
           type != TwoCharCode('S', 'A'))
    ShowCoachTip("An Income or Expense account should normally be used here. Be sure you know what your are doing if "
                 "using a different account type.", 0);
  return true;
}

// Lets an empty code pass with the description cleared. A product that exists but is not stocked
// is refused, and its description and value are blanked so that nothing from an earlier item stays
// beside it.
bool CTrnForm::CheckJournalProduct(CXEditText& field) {
  if (!CheckProductCode(field, false, false, 0)) return false;
  const std::string code = GetTextString(kProdCode);
  Owned<CRecord> product;
  if (!code.empty()) product = FindRecordByText(kProductTable, ProductFields::Code, code);
  // Only a stocked item is made or broken down.
  if (product && !(RawField32(*product, ProductFields::Flags) & kProductStocked)) {
    // ParamText supplies the word the alert inserts in its message, so it has to come before
    // ErrorAlert; it takes a Pascal string, hence the conversion.
    Str255 verb = {0};
    StringToPStr("stock", verb);
    ParamText(verb, nullptr, nullptr, nullptr);
    ErrorAlert(2, 124);
    SetTextString(kProductName, "");
    SetTextString(kTransferValue, "");
    return false;
  }
  SetTextString(kProductName, product ? Text(*product, ProductFields::Description) : std::string());
  ShowTransferValue();
  return true;
}

// Called when either the item or the quantity is left, because the value depends on both: 3 at a
// unit cost of 2.50 are worth 7.50.
void CTrnForm::ShowTransferValue() {
  const std::string code = GetTextString(kProdCode);
  if (code.empty()) return;
  // The cast to CProduct below is unchecked and relies on this lookup being in the product table.
  Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, code);
  if (!product) return;
  // What the quantity made or broken down is worth at the item's unit cost.
  SetTextString(kTransferValue, AmountText(ItemNumber(kQty) * static_cast<CProduct&>(*product).GetUnitCost()));
}

// The id of a field's rule is the type's base plus the item's offset: a base of 100 and an offset
// of 7 would give 107. The result is 0, meaning no rule, when the type has no base or the item no
// row.
std::int16_t CTrnForm::ValidationIdOf(std::int16_t item) const {
  const std::string letters = TypeLetters(typeCode);
  int base = 0;
  for (std::size_t row = 0; row < kValidationBasesTable.rows; ++row)
    if (letters == kValidationBasesTable.Cell(row, 0)) base = std::atoi(kValidationBasesTable.Cell(row, 1));
  if (base == 0) return 0;
  for (std::size_t row = 0; row < kValidationOffsetsTable.rows; ++row)
    if (std::atoi(kValidationOffsetsTable.Cell(row, 0)) == item)
      return std::int16_t(base + std::atoi(kValidationOffsetsTable.Cell(row, 1)));
  return 0;
}

// Checks the fields again as a set, in table order, and stops at the first that fails with the
// focus moved to it. True means that none failed.
bool CTrnForm::ValidateCustomFields() {
  for (std::size_t row = 0; row < kValidationOffsetsTable.rows; ++row) {
    // Column 2 says whether the row takes part in this pass; rows with 0 there are checked only as
    // their field is left.
    if (std::atoi(kValidationOffsetsTable.Cell(row, 2)) == 0) continue;
    const auto item = std::int16_t(std::atoi(kValidationOffsetsTable.Cell(row, 0)));
    const std::int16_t id = ValidationIdOf(item);
    CPane* pane = GetPane(item);
    // A type without a rule base, or an item this window does not have, cannot fail.
    if (id == 0 || !pane) continue;
    // A stored transaction passes a field without a rule, or with the built-in list.
    if (mode == kBrowse && (!HasFieldValidation(id) || id == kStockLocationValidation)) continue;
    if (ValidateFieldValue(pane, id, true, HeadlessFlag)) continue;
    // The field that holds the focus must be seen.
    if (!pane->shown) SetLayout(2, true);
    // Comes after the layout change, since a field in a closed row has to be shown before it can
    // be selected.
    SelectItem(item);
    return false;
  }
  return true;
}

// The two members record what was asked for, with rows held to 0 to 2. For a stock journal the
// analysis row stays hidden although analysisRowShown may be true, so the wish survives in the
// member.
void CTrnForm::SetLayout(std::int16_t userRows, bool analysisRow) {
  userRowsShown = std::int16_t(std::clamp<int>(userRows, 0, 2));
  analysisRowShown = analysisRow;
  // A stock journal's item or contra account stands where the analysis row would.
  const bool analysis = analysisRowShown && !(typeCode == kTransJN && journalKind != 0);
  for (std::int16_t item : {kAnalysis, kDept, kFlag, kAnalysisLabel, kFlagLabel, kDeptLabel})
    analysis ? ShowItem(item) : HideItem(item);
  // Row 1 holds user fields 1-3, row 2 user fields 4-8, each with its label.
  for (std::int16_t i = 0; i < 8; ++i) {
    // Index 2 (field 3) appears from one row up, index 3 (field 4) only with two. The arithmetic
    // relies on consecutive item numbers: the eight fields run from kUser1, the labels in two runs
    // from kUserLabel1 and kUserLabel4.
    const bool shown = userRowsShown >= (i < 3 ? 1 : 2);
    const auto label = std::int16_t(i < 3 ? kUserLabel1 + i : kUserLabel4 + i - 3);
    shown ? ShowItem(std::int16_t(kUser1 + i)) : HideItem(std::int16_t(kUser1 + i));
    shown ? ShowItem(label) : HideItem(label);
  }
}

void CTrnForm::ShowAddressArea(bool expanded) {
  // A journal has no addresses, so a request to expand is dropped for it.
  addressExpanded = expanded && typeCode != kTransJN;
  for (std::int16_t item : {kMail, kDeliv, kMailBox, kDelivBox, kDropShip})
    addressExpanded ? ShowItem(item) : HideItem(item);
  // The one-line name stands in for the addresses: it shows only while they are folded away, and
  // not at all for a journal.
  for (std::int16_t item : {kTo, kToLabel}) addressExpanded || typeCode == kTransJN ? HideItem(item) : ShowItem(item);
  if (typeCode != kTransJN) SetTextString(kDisclosure, addressExpanded ? "v" : ">");
}

// Works in two ways. With fromName it derives the discount afresh from the terms; without it, it
// only redates and redisplays an offer that already exists. A PromptPaymentDate of 0 is what marks
// "no offer" between calls.
void CTrnForm::UpdatePromptPayment(bool setDueDate, bool fromName) {
  if (typeCode != kTransCI && typeCode != kTransDI) return;
  // When set in the transaction's flags, days and percentage come from the transaction instead of
  // the name.
  constexpr std::uint32_t kOwnTermsFlag = 0x400000;
  const bool ci = typeCode == kTransCI;
  CTransaction& trans = Transaction();
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, GetTextString(kName).substr(0, 255));
  const Date1904 date = GetDate(kDate);
  const double gross = ItemNumber(kGross);
  if (name && setDueDate)
    SetDate(kDueDate, DueDateForTerms(date, std::int16_t(RawField16(*name, ci ? NameFields::CreditorTerms
                                                                              : NameFields::DebtorTerms))));
  // Dereferences the name without a check, so it may be called only where a name is known to have
  // been found.
  const auto nameDays = [&] {
    return std::int16_t(RawField16(*name, ci ? NameFields::SuppPromptPaymentTerms : NameFields::CustPromptPaymentTerms));
  };
  const auto show = [this](const std::string& text, bool shown) {
    SetTextString(kPromptPay, text);
    shown ? ShowItem(kPromptPay) : HideItem(kPromptPay);
  };
  const auto describe = [](double percent, std::int16_t format, Date1904 by) {
    Str255 number = {0}, day = {0};
    StartNumFormatter().FormatNumber(format, percent, number);
    StartNumFormatter().FormatDate(0, by, day);
    return PStrToString(number) + "% disc by " + PStrToString(day);
  };
  if (!fromName) {
    // No offer was recorded, so the text is cleared and nothing is recalculated; only a call with
    // fromName can create an offer.
    if (RawField32(trans, TransactionFields::PromptPaymentDate) == 0) {
      SetTextString(kPromptPay, "");
      return;
    }
    // Moves the offer along with the transaction's date. A posted transaction keeps its stored
    // date, and the percentage shown is the one left by the last call with fromName.
    if (!posted && name) SetField32(trans, TransactionFields::PromptPaymentDate, DueDateForTerms(date, nameDays()));
    show(describe(promptDiscountPercent, 10, Date1904(RawField32(trans, TransactionFields::PromptPaymentDate))),
         gross > 0);
    return;
  }
  // Cleared first, so that each path below that grants no discount (no name, no days, an amount of
  // 0 or less) leaves the offer marked as absent.
  if (!posted) SetField32(trans, TransactionFields::PromptPaymentDate, 0);
  promptDiscountPercent = 0;
  if (!name) {
    show("", gross >= 0);
    return;
  }
  const bool own = RawField32(trans, TransactionFields::Flags) & kOwnTermsFlag;
  const std::int16_t days = own ? std::int16_t(RawField16(trans, TransactionFields::PromptPaymentTerms)) : nameDays();
  SetField16(trans, TransactionFields::PromptPaymentTerms, std::uint16_t(days));
  std::string text;
  // A credit note (a negative amount) offers no discount for paying early.
  if (days != 0 && gross > 0) {
    const float percent = float(own ? trans.GetNumber(TransactionFields::PromptPaymentDisc)
                                    : name->GetNumber(ci ? NameFields::SuppPromptPaymentDiscount
                                                         : NameFields::CustPromptPaymentDiscount));
    trans.SetField(TransactionFields::PromptPaymentDisc, &percent);
    const Date1904 by = DueDateForTerms(date, days);
    // For a posted transaction the computed date goes into the text only; the stored one stays.
    if (!posted) SetField32(trans, TransactionFields::PromptPaymentDate, by);
    promptDiscountPercent = percent;
    text = describe(percent, 9, by);
  }
  // At a gross of 0 the item is shown but empty, ready for an amount; a negative gross hides it.
  show(text, gross >= 0);
}

// The first update puts the terms in force into the transaction, so the dialog starts from them;
// the second works out the offer from what the dialog left. Both pass false for the due date,
// which stays as it is. Cancelling returns before the transaction is marked as modified.
void CTrnForm::EditDiscountTerms() {
  if (posted || readOnly || !CheckPrivilege(kOverrideTermsPrivilege, false)) return;
  UpdatePromptPayment(false, true);
  if (!RunDiscountTerms(Transaction())) return;
  UpdatePromptPayment(false, true);
  modified = true;
}

void CTrnForm::ShowFreightRow(bool shown) {
  // The test for an unchanged state keeps the list from being resized twice for the same request.
  if (shown == freightRowShown || !detailList || !grid) return;
  // The list gives up two rows at its bottom edge and gets them back when the row is hidden: with
  // a row height of 16 its bottom moves up 32 and later down 32.
  const std::int32_t strip = 2 * grid->rowHeight;
  detailList->ChangeSize({0, 0, 0, shown ? -strip : strip}, true);
  freightRowShown = shown;
  static constexpr std::int16_t kRow[] = {kFreightLabel, kFreight, kSeeFreight, kFreightDetails, kFreightAmount};
  for (std::int16_t item : kRow) shown ? ShowItem(item) : HideItem(item);
  if (!shown) return;
  // The row is centred in the strip; the amount stands under the column that totals it.
  // In the window's coordinates: bands opened or closed above may have moved the panes.
  const std::int32_t bottom = detailList->frame.bottom - detailList->originV;
  for (std::int16_t item : kRow) {
    CPane* pane = GetPane(item);
    if (!pane) continue;
    // The distance from the pane's present top to its target is added to its place in the
    // enclosure. With the list ending at 400, a strip of 32 and a pane 16 high, the target is 408;
    // a pane now at 390 moves down by 18.
    const std::int32_t top = pane->vEncl + bottom + (strip - pane->frame.Height()) / 2 - (pane->frame.top - pane->originV);
    std::int32_t left = pane->hEncl;
    if (item == kFreightAmount) {
      // Used for its horizontal position only, to line up the right edges. If the column has no
      // width, the amount keeps the place it had.
      const Rect cell = grid->CellRect({grid->FieldToColumn(DetailFields::Debit), 0});
      if (cell.right > cell.left) left = detailList->hEncl + (cell.right + 1 - detailList->frame.left) - pane->frame.Width();
    }
    pane->PlaceInEnclosure(left, top, true);
  }
}

// Each flag covers one address, so CheckNameOnExit can refresh one while leaving the other as the
// user wrote it. Journals return at once, being neither purchase nor sale.
void CTrnForm::FillAddressesFromName(bool fillMailing, bool fillDelivery) {
  const bool purchase = typeCode == kTransCI || typeCode == kTransCP || typeCode == kTransPO;
  if (!purchase && !SalesType(typeCode)) return;
  // Invoices and orders go to a branch's head office.
  const bool headOfficeRule = typeCode != kTransCP && typeCode != kTransCR;
  const std::string code = GetTextString(kName).substr(0, 11);
  Owned<CRecord> found = code.empty() ? Owned<CRecord>() : FindRecordByText(kNameTable, NameFields::Code, code);
  // The cast gives null both when no record was found and when it is not a CName, so one test
  // covers both.
  auto* name = dynamic_cast<CName*>(found.get());
  if (!name) {
    for (const auto& [fill, item] : {std::pair{fillMailing, kMail}, std::pair{fillDelivery, kDeliv}})
      if (fill) {
        SetTextString(item, "");
        DisableItem(item);
      }
    return;
  }
  const auto requiresOrderNumber = [](CRecord& record) {
    return RawField16(record, NameFields::CustomerType) != 0 && (RawField16(record, NameFields::Flags) & 0x1);
  };
  orderNumberRequired = requiresOrderNumber(*name);
  Str255 text = {0};
  if (fillDelivery) {
    // Goods bought are delivered to the company itself, goods sold to the customer.
    if (purchase) CompanyDeliveryAddress(text);
    else name->GetDeliveryAddress(text);
    SetTextString(kDeliv, PStrToString(text));
    DisableItem(kDeliv);
  }
  if (fillMailing) {
    CName* mailTo = name;
    // Declared outside the inner block because mailTo may point into this record until the mailing
    // address has been read.
    Owned<CRecord> office;
    // Empty for payments and receipts, which therefore go to the name itself.
    const std::string officeCode = headOfficeRule ? HeadOfficeCode(code) : std::string();
    if (!officeCode.empty() && officeCode != code) {
      office = FindRecordByText(kNameTable, NameFields::Code, officeCode);
      const std::int16_t kind = purchase ? NameFields::SupplierType : NameFields::CustomerType;
      // The head office is used only if it exists and its type on the same side, supplier or
      // customer, is 2; otherwise the branch gets the mail.
      if (auto* head = dynamic_cast<CName*>(office.get()); head && RawField16(*head, kind) == 2) {
        // An order number is required if either the branch or its head office asks for one.
        orderNumberRequired = orderNumberRequired || requiresOrderNumber(*head);
        mailTo = head;
      }
    }
    mailTo->GetMailingAddress(text);
    SetTextString(kMail, PStrToString(text));
    DisableItem(kMail);
  }
}

void CTrnForm::ShowPayerBankDetails() {
  if (typeCode != kTransCR) {
    SetTextString(kBankDetails, "");
    return;
  }
  CTransaction& trans = Transaction();
  std::string bank = Text(trans, TransactionFields::SpecialBank).substr(0, kBankBytes);
  std::string branch = Text(trans, TransactionFields::SpecialBranch).substr(0, kBranchBytes);
  std::string account = Text(trans, TransactionFields::SpecialAccount).substr(0, kAccountBytes);
  const bool card = GetPopupItem(kPayMethod) == kCardPaymentItem;
  // The name's details are used only when the transaction has none of the three. A single part of
  // its own is enough to keep the name out, so details from the two sources are not mixed.
  if (bank.empty() && branch.empty() && account.empty()) {
    const std::string code = GetTextString(kName);
    if (Owned<CRecord> name = code.empty() ? Owned<CRecord>() : FindRecordByText(kNameTable, NameFields::Code, code)) {
      // For a card the same three places hold the card's expiry, name and number, so the text is
      // built in one way for both methods.
      bank = Text(*name, card ? NameFields::CreditCardExpiry : NameFields::Bank).substr(0, kBankBytes);
      branch = Text(*name, card ? NameFields::CreditCardName : NameFields::BankBranch).substr(0, kBranchBytes);
      account = Text(*name, card ? NameFields::CreditCardNum : NameFields::AccountName).substr(0, kNameAccountBytes);
    }
  }
  // A card shows only its last four digits, whatever an older transaction or the name holds.
  SetTextString(kBankDetails, BankDetailsText(bank, branch, card ? MaskedCardNumber(account) : account));
}

// The window starts from the receipt's own details or, failing those, the name's. Cancelling
// leaves the transaction untouched.
void CTrnForm::EditPayerDetails() {
  if (readOnly || posted) return;
  CTransaction& trans = Transaction();
  PayerDetails details;
  details.method = MenuItemToEnumeration(kTransactionTable, TransactionFields::PaymentMethod, GetPopupItem(kPayMethod));
  details.bank = Text(trans, TransactionFields::SpecialBank);
  details.branch = Text(trans, TransactionFields::SpecialBranch);
  details.accountName = Text(trans, TransactionFields::SpecialAccount);
  details.chequeNumber = GetTextString(kOrderNum, kAccountBytes);
  const std::string code = GetTextString(kName);
  const bool own = !details.bank.empty() || !details.branch.empty() || !details.accountName.empty();
  if (!own && !code.empty())
    if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code)) {
      const bool card = details.method == kCardPayment;
      details.bank = Text(*name, card ? NameFields::CreditCardExpiry : NameFields::Bank);
      details.branch = Text(*name, card ? NameFields::CreditCardName : NameFields::BankBranch);
      details.accountName = Text(*name, card ? NameFields::CreditCardNum : NameFields::AccountName);
    }
  // A copy of what the user was shown, kept for the comparison that tells edited details from ones
  // merely borrowed from the name.
  const PayerDetails shown = details;
  if (!RunPayerDetailsWindow(details)) return;
  // The name's details stay the name's: only details the user changed become the receipt's.
  if (own || details.bank != shown.bank || details.branch != shown.branch || details.accountName != shown.accountName) {
    // Details the receipt already owned are written back even if emptied; with all three empty,
    // ShowPayerBankDetails falls back to the name's again.
    SetTextField(trans, TransactionFields::SpecialBank, details.bank);
    SetTextField(trans, TransactionFields::SpecialBranch, details.branch);
    SetTextField(trans, TransactionFields::SpecialAccount, details.accountName);
  }
  // Unlike the bank details, the cheque number belongs to the receipt in any case, so it is stored
  // without a comparison.
  SetTextField(trans, TransactionFields::TheirRef, details.chequeNumber);
  SetTextString(kOrderNum, details.chequeNumber);
  modified = true;
  ShowPayerBankDetails();
}

void CTrnForm::NotifyEnterField(std::int16_t item) {
  CRForm::NotifyEnterField(item);
  // The line buttons are set again on each entry, because the number of lines may have changed
  // since the last one: adding and splitting stop at 10000 lines, deleting needs at least one, and
  // a locked transaction allows none of them.
  const bool locked = Transaction().IsPosted() || readOnly;
  (grid && grid->rowCount >= 10000) || locked ? DisableItem(kAdd) : EnableItem(kAdd);
  (grid && grid->rowCount >= 10000) || locked ? DisableItem(kSplit) : EnableItem(kSplit);
  (grid && grid->rowCount == 0) || locked ? DisableItem(kDelete) : EnableItem(kDelete);
  // A code field left always checks its code.
  if (item == kName || item == kWriteOffAccount || item == kProdCode)
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->changedSinceEntry = true;
}
