// The transaction window's checks before a save, and what follows a save: posting the
// transaction and printing it on the standard invoice form; and the question before a new
// transaction with much typed into it is discarded.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/order_processing.h"
#include "accounting/order_settings.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "books/transaction_save.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/transaction_attachments.h"
#include "forms/invc_form_printer.h"
#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/invoice_printing.h"
#include "dialogs/list_print.h"
#include "output/printers.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "trnentry/deposit_window.h"
#include "trnentry/order_process_window.h"
#include "trnentry/payment_cheque.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

// A journal whose journalKind equals this needs the stock transfer privilege before PostingStep
// will post it.
constexpr std::int16_t kTransferJournal = 6;
constexpr std::int16_t kGoodsBeforeInvoice = 6;  // the order process mode
// Set in a posted transaction's Flags when its description, To text or due date is edited; changes
// to hold, colour, flag or analysis alone leave it as it was.
constexpr std::uint32_t kPostedEditedFlag = 0x4000;
// The line limit is reached at five rows, while the two text limits must be exceeded: a
// description of 50 characters discards without a question, one of 51 asks.
constexpr std::size_t kDiscardLines = 5, kDiscardDescription = 50, kDiscardLineDescriptions = 150;

std::uint16_t Letters(const char* two) { return std::uint16_t((two[0] << 8) | two[1]); }

// A negative index or an absent gGlobal reads as false, so an option that cannot be looked up
// counts as switched off.
bool DocumentBoolean(int index) { return index >= 0 && gGlobal && gGlobal->Boolean(index); }


std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }

// The records of a table whose text field equals text.
OwnedRecord RecordsWithText(std::int16_t table, std::int16_t field, const std::string& text) {
  // The caller gets a selection that may be empty or hold several records, with none loaded yet;
  // it must check Count and call LoadAt before reading fields.
  OwnedRecord records = NewRecordOnSelection(table);
  Str255 key = {0};
  StringToPStr(text, key);
  // The search value is passed as an integer holding the address of the Pascal string, so key has
  // to stay alive until the search has run.
  records->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key));
  return records;
}

}  // namespace

// Handed to the line checks as a plain function pointer, so it cannot depend on a window. An
// unknown code is no error here: the facts come back without found being set, and the caller
// decides what that means.
AccountFacts CTrnForm::FactsOfAccount(const std::string& code) {
  AccountFacts facts;
  Owned<CRecord> account = FindRecordByText(kAccountTable, AccountFields::Code, code);
  if (!account) return facts;
  facts.found = true;
  facts.system = RawField16(*account, AccountFields::System);
  facts.flags = RawField16(*account, AccountFields::Flags);
  facts.currency = TextOf(*account, AccountFields::Currency);
  return facts;
}

// A fault comes in one of two forms: a message number, whose text takes the parameter as ^0, or
// ready-made text and detail. After the alert the offending cell is activated so the user can
// correct it directly.
void CTrnForm::ShowLineFault(const LineFault& fault) {
  if (fault.message) {
    Str255 param = {0};
    StringToPStr(fault.param, param);
    ParamText(param, nullptr, nullptr, nullptr);
    ErrorAlert(2, fault.message);
  } else {
    DoAlert(fault.text.c_str(), fault.detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  // A negative row marks a fault that belongs to no particular line, so the active cell is left
  // where it is.
  if (fault.row < 0 || !grid) return;
  const std::int32_t column = grid->FieldToColumn(fault.field);
  // The faulty field may have no column in the grid's present layout; then the alert alone has to
  // do.
  if (column >= 0) grid->ActivateCell({column, fault.row});
}

// Gives the period to store with the transaction, or 0 when the user does not accept the date.
// Without installed periods it falls back on the period the transaction already has.
std::int16_t CTrnForm::PeriodForDate(Date1904 date) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return std::int16_t(RawField16(Transaction(), TransactionFields::Period));
  // The open period of the date (the nearest one for a date outside them, which the user
  // must accept, unless accepted already as the date field was left).
  const std::int16_t period = periods->DateToPeriod(date, true);
  if (date == acceptedDate) return period;
  return periods->CheckDateInOpenPeriods(date, period, false) ? period : 0;
}

// Returns true when the reference may be used, either because nothing else has it or because the
// user insists. Otherwise the reference field is selected and the save stops.
bool CTrnForm::CheckDuplicateReference() {
  if (!ChecksDuplicateReference(typeCode)) return true;
  const std::string reference = StoredReference(GetTextString(kUserRef));
  // Of this type (its two letters, whatever its third); a creditor invoice of the same supplier.
  const std::vector<std::uint32_t> ofType = TransactionsWithReference(typeCode, reference, GetTextString(kName));
  if (ofType.empty()) return true;
  // A stored transaction finds itself in the search, which is no clash. That holds only for a
  // single match with the same sequence number; a new record or a duplicate gets no such
  // exemption, and a second match always leads on to the question.
  if (ofType.size() == 1 && mode != kDuplicate && !record->isNew && ofType.front() == selection->CurrentSequenceNumber())
    return true;
  // Transactions without a reference may share that emptiness, so they are not asked about.
  if (reference.empty()) return true;
  Str255 param = {0};
  StringToPStr(reference, param);
  ParamText(param, nullptr, nullptr, nullptr);
  const std::string use = "Use \"" + reference + "\"";
  if (DoAlert("There is already a transaction of this type with the same reference number. What do you want to do?",
              "Ref num is \"^0\"", 1, nullptr, use.c_str(), "Go back and enter a new one", nullptr, 0) == 1)
    return true;
  SelectItem(kUserRef);
  return false;
}

// Counts the invoices of this name code that are past due by more than graceDays. It loads each
// matching transaction in turn, so its cost grows with the name's history.
int CTrnForm::OverdueInvoices(const std::string& code, std::int16_t graceDays) {
  constexpr std::int64_t kSecondsPerDay = 86400;
  // Dates count seconds, and the subtraction is done in signed 64 bits so that it cannot wrap.
  // With 7 grace days the limit lies 604800 seconds before today; an invoice due exactly then is
  // not yet overdue, because the comparison below is strict.
  const std::int64_t before = std::int64_t(DateToday()) - std::int64_t(graceDays) * kSecondsPerDay;
  OwnedRecord invoices = RecordsWithText(kTransactionTable, TransactionFields::NameCode, code);
  int overdue = 0;
  for (std::int32_t i = 0; i < invoices->Selection()->Count(); ++i) {
    if (!invoices->LoadAt(i) || Text(*invoices, TransactionFields::Type) != "DII" ||
        Text(*invoices, TransactionFields::Status).substr(0, 1) != "P")
      continue;
    const double gross = invoices->GetNumber(TransactionFields::Gross);
    // A shortfall within the money tolerance counts as paid, so rounding residue does not put a
    // debtor on hold.
    const bool unpaid = invoices->GetNumber(TransactionFields::AmtPaid) < gross - kMoneyTolerance;
    // An invoice without a due date is due from its date.
    std::uint32_t due = RawField32(*invoices, TransactionFields::DueDate);
    if (due == 0) due = RawField32(*invoices, TransactionFields::TransDate);
    // Requiring a positive gross keeps credits and zero invoices out of the count.
    if (gross > 0 && unpaid && std::int64_t(due) < before) ++overdue;
  }
  return overdue;
}

// Checks the name, then for sales invoices and sales orders its credit. The credit part does not
// refuse by itself: the user may hold the transaction, save it unheld, or cancel, and only
// cancelling stops the save.
bool CTrnForm::CheckNameForSave() {
  const std::string code = GetTextString(kName);
  OwnedRecord name = RecordsWithText(kNameTable, NameFields::Code, code);
  // The code must lead to exactly one name; an empty, unknown or ambiguous code is refused with a
  // beep and the name field selected.
  if (code.empty() || name->Selection()->Count() != 1 || !name->LoadAt(0)) {
    SysBeep();
    SelectItem(kName);
    return false;
  }
  const bool di = typeCode == kTransDI, ci = typeCode == kTransCI;
  // Only the two invoice types test the name's kind here; orders and quotes accept any name that
  // exists.
  if ((di && RawField16(*name, NameFields::CustomerType) < 2) || (ci && RawField16(*name, NameFields::SupplierType) < 2)) {
    Str255 p0 = {0}, p1 = {0};
    StringToPStr(code, p0);
    StringToPStr(di ? "debtor" : "creditor", p1);
    ParamText(p0, p1, nullptr, nullptr);
    ErrorAlert(2, 156);
    SelectItem(kName);
    return false;
  }
  // A transaction already on hold skips the credit question, so choosing Hold once is enough and a
  // later save attempt does not ask again.
  if (IsSet(kHold) || (typeCode != kTransDI && typeCode != kTransSO)) return true;
  double balance = name->GetNumber(NameFields::DBalance);
  // Outside browse mode this transaction is added to the stored balance. The window's gross field
  // is used if it is not zero, else the computed total. With a balance of 900, a gross of 200 and
  // a limit of 1000, the result of 1100 is over the limit.
  if (mode != kBrowse) balance += ItemNumber(kGross) != 0 ? ItemNumber(kGross) : totals.gross;
  // The limit is read as a signed whole number; zero or a negative value means that no limit
  // applies.
  const double limit = double(std::int32_t(RawField32(*name, NameFields::CreditLimit)));
  const bool overLimit = limit > 0.001 && balance > limit;
  // With Auto Credit Hold, the debtor's posted invoices overdue by more than its days.
  const int overdue = mode != kBrowse && gGlobal->Boolean(kBooleanAutoCreditHold)
                          ? OverdueInvoices(code, gGlobal->Short(kShortCreditHoldGraceDays))
                          : 0;
  if (!overLimit && overdue == 0) return true;
  Str255 p0 = {0}, p1 = {0}, p2 = {0};
  StringToPStr(std::to_string(overdue), p0);
  StringToPStr(AmountText(limit), p1);
  StringToPStr(AmountText(balance), p2);
  ParamText(p0, p1, p2, nullptr);
  // The wording depends on which conditions hold: limit alone, both, or overdue invoices alone.
  // The placeholders match the ParamText call above: ^0 is the overdue count, ^1 the limit and ^2
  // the balance.
  const char* detail = overdue == 0 ? "This invoice will put the debtor over its credit limit. Credit limit is ^1, "
                                      "balance will be ^2."
                       : overLimit  ? "This debtor has ^0 overdue invoice(s) and will exceed its credit limit. Credit "
                                      "limit is ^1, balance will be ^2."
                                    : "This debtor has ^0 overdue invoice(s).";
  const int answer = DoAlert("Put invoice on hold?", detail, 1, nullptr, "Hold", "Don't Hold", "Cancel", 0);
  if (answer == 3) return false;
  if (answer == 1) {
    // Ticking the box does not run its handling, so the hit is passed on explicitly, as if the
    // user had clicked it.
    SetChecked(kHold, true);
    ItemHit(kHold);
  }
  return true;
}

// Returns true if the transaction may be saved. The checks are not pure tests: some change lines,
// the period or the hold box, and those changes remain even when a later check refuses.
bool CTrnForm::ValidateForSave() {
  // The checks in the order the user meets them; the first to refuse ends the save.
  using SaveCheck = bool (CTrnForm::*)(const std::vector<CDetail*>& lines);
  // The shared signature lets the checks stand in a table, though some ignore the lines. Position
  // matters: CheckLineKinds may strip item data, and CheckLinesOfType must then see the lines
  // without it.
  static constexpr SaveCheck kSaveChecks[] = {
      &CTrnForm::ConfirmLittleInformation, &CTrnForm::CheckAttachmentForSave,
      &CTrnForm::ReceiveOnlyPositiveQuantities,
      &CTrnForm::CheckHeaderForSave,       &CTrnForm::CheckDateForSave,
      &CTrnForm::CheckLineAccounts,        &CTrnForm::CheckLineKinds,
      &CTrnForm::CheckLinesOfType,
  };
  const std::vector<CDetail*> lines = Details();
  return std::all_of(std::begin(kSaveChecks), std::end(kSaveChecks),
                     [&](SaveCheck check) { return (this->*check)(lines); });
}

// Asks only about a transaction with exactly one line whose gross is practically zero. With no
// lines or with several it passes without a question.
bool CTrnForm::ConfirmLittleInformation(const std::vector<CDetail*>& lines) {
  if (mode == kBrowse || lines.size() != 1 || !(std::fabs(lines.front()->GetNumber(DetailFields::Gross)) < kMoneyTolerance))
    return true;
  SysBeep();
  return DoAlert("This transaction has very little information. Are you sure you want to record it as is?", "", 0,
                 nullptr, "Record", "Go back", nullptr, 0) == 1;
}

// Once a negative receipt is found this returns false whatever the answer. After OK the quantities
// have been corrected, so the next attempt finds no negative line and goes through; after Cancel
// the lines are unchanged and the same question returns.
bool CTrnForm::ReceiveOnlyPositiveQuantities(const std::vector<CDetail*>& lines) {
  if (typeCode != kTransPO || OrderProcessMode(typeCode, GetPopupItem(processItem)) != kGoodsBeforeInvoice ||
      std::none_of(lines.begin(), lines.end(), [](CDetail* line) { return line->GetNumber(DetailFields::StockQty) < 0; }))
    return true;
  if (DoAlert("Only positive stock receipts before invoice",
              "Some items on this order have negative receipt amounts. Only the positive items will be receipted.", 0,
              nullptr, "OK", "Cancel", nullptr, 0) == 1) {
    for (CDetail* line : lines)
      if (line->GetNumber(DetailFields::StockQty) < 0) {
        SetDoubleField(*line, DetailFields::StockQty, 0);
        // The whole outstanding quantity goes to back order. A line ordered as -1 with nothing
        // shipped before gets a stock quantity of 0 and a back order of -1 - 0 = -1.
        SetDoubleField(*line, DetailFields::BackorderQty,
                       line->GetNumber(DetailFields::OrderQty) - line->GetNumber(DetailFields::PrevShipQty));
        // The line's amounts must follow its new quantities before RecalcTotals runs, or the
        // totals would still include the return.
        grid->RecomputeItemAmounts(*line);
      }
    grid->Refresh();
    RecalcTotals();
  }
  return false;
}

bool CTrnForm::CheckHeaderForSave(const std::vector<CDetail*>&) {
  // The customer's demand for an order number applies when a sale is first entered or duplicated;
  // a stored one can be saved again without it.
  if ((mode == kNewRecord || mode == kDuplicate) && orderNumberRequired &&
      (typeCode == kTransDI || typeCode == kTransSO) && GetTextString(kOrderNum).empty()) {
    ShowCoachTip("Order number is required by this customer", 0);
    SelectItem(kOrderNum);
    return false;
  }
  if (!ValidateCustomFields()) return false;
  // Receipts and payments keep their bank account in Contra, so without one the money would have
  // no account to go to.
  if ((typeCode == kTransCR || typeCode == kTransCP) && Text(Transaction(), TransactionFields::Contra).empty()) {
    ShowCoachTip("No bank accounts available", 0);
    return false;
  }
  // The duplicate question comes last, so the user is not asked to decide about a reference while
  // the header still has another fault.
  return CheckDuplicateReference();
}

// Besides checking the date, this writes the resulting period into the transaction, so it must run
// before the record is stored.
bool CTrnForm::CheckDateForSave(const std::vector<CDetail*>&) {
  Str255 dateText = {0};
  StringToPStr(GetTextString(kDate), dateText);
  const Date1904 date = dateText[0] ? StartNumFormatter().ParseDate(dateText) : 0;
  if (date == 0) {
    ErrorAlert(2, 92);
    SelectItem(kDate);
    return false;
  }
  // Orders and quotes need a valid date but no accounting period, so they leave before the period
  // question is put.
  if (isOrder) return true;
  const std::int16_t period = PeriodForDate(date);
  if (period <= 0) {
    SelectItem(kDate);
    return false;
  }
  // Reached only with a positive period; a declined date has returned above and leaves the stored
  // period untouched.
  SetField16(Transaction(), TransactionFields::Period, std::uint16_t(period));
  return true;
}

// Turns a fault into the yes or no the save checks work with, showing it on the way. An empty
// fault means the check passed.
bool CTrnForm::ShowsNoLineFault(const LineFault& fault) {
  if (!fault) return true;
  ShowLineFault(fault);
  return false;
}

bool CTrnForm::CheckLineAccounts(const std::vector<CDetail*>& lines) {
  const AccountLookup accounts = &FactsOfAccount;
  // Journals and quotes are exempt from the job code check; the serial number and currency checks
  // below still run for them.
  if (typeCode != kTransJN && typeCode != kTransQU && !ShowsNoLineFault(CheckJobCodes(lines, accounts))) return false;
  if (!CheckSerialNumbersWhenPosting()) return false;
  return ShowsNoLineFault(
      CheckLineCurrencies(lines, accounts, !Text(Transaction(), TransactionFields::Currency).empty(), false));
}

// Makes sure that a transaction is either an item or an account transaction, not a mixture. In the
// item layout the lines must pass the item check; in the account layout stray item codes are
// removed or made the rule.
bool CTrnForm::CheckLineKinds(const std::vector<CDetail*>& lines) {
  if (itemLines) return ShowsNoLineFault(CheckItemLines(lines));
  if (!HasItemLines(lines)) return true;
  if (typeCode == kTransJN) {
    if (journalKind != 0) return false;
    // A general journal has no item form to choose, so its item codes are dropped without a
    // question.
    RemoveItemData(lines);
    return true;
  }
  const int answer = DoAlert("What kind of transaction do you want this to be?",
                             "This service (account) transaction has item codes in one or more detail lines. Click "
                             "Account to remove item codes or click Item to keep item codes (all lines must have "
                             "item codes).",
                             1, nullptr, "Item", "Account", "Cancel", 0);
  // Choosing Item changes nothing in the lines; they must now pass the same check as an item
  // transaction, so a line without an item code can still stop the save.
  if (answer == 1) return ShowsNoLineFault(CheckItemLines(lines));
  if (answer != 2) return false;
  RemoveItemData(lines);
  grid->Refresh();
  return true;
}

// The last check of the save, chosen by type. Types not listed have nothing further to check.
bool CTrnForm::CheckLinesOfType(const std::vector<CDetail*>& lines) {
  switch (typeCode) {
    case kTransCI: case kTransDI: case kTransPO: case kTransQU: case kTransSO:
      return CheckNameForSave();
    case kTransCR: case kTransCP:
      return CheckCashLinesForSave(lines);
    case kTransJN:
      return CheckJournalForSave(lines);
    default:
      return true;
  }
}

bool CTrnForm::CheckCashLinesForSave(const std::vector<CDetail*>& lines) {
  const std::string bank = Text(Transaction(), TransactionFields::Contra);
  const AccountFacts bankFacts = FactsOfAccount(bank);
  int specialUses = 0;
  if (!ShowsNoLineFault(
          CheckCashLines(lines, &FactsOfAccount, bank, bankFacts.found && (bankFacts.flags & 0x2), {}, &specialUses)))
    return false;
  // A lone question mark in the flag field is cleared once the lines show no special use; any
  // other flag text is kept.
  if (specialUses == 0 && GetTextString(kFlag) == "?") SetTextString(kFlag, "");
  return true;
}

// What is checked depends on journalKind: a general journal (0) must balance, kind 3 passes as it
// is, and the others need item lines and a complete header.
bool CTrnForm::CheckJournalForSave(const std::vector<CDetail*>& lines) {
  if (journalKind == 0) {
    if (!ShowsNoLineFault(CheckGeneralJournalLines(lines, &FactsOfAccount, false))) return false;
    // The totals are refreshed first so that the balance test compares the lines as they now
    // stand.
    RecalcTotals();
    if (std::fabs(totals.debits - totals.credits) >= kMoneyTolerance) {
      ErrorAlert(2, 73);
      return false;
    }
    return true;
  }
  if (journalKind == 3) return true;
  // For this kind the quantities are set to zero before the item check, so the lines stay that way
  // even if the save is then refused.
  if (journalKind == 7)
    for (CDetail* line : lines) {
      SetDoubleField(*line, DetailFields::PostedQty, 0);
      SetDoubleField(*line, DetailFields::StockQty, 0);
    }
  if (!HasItemLines(lines)) {
    ErrorAlert(2, 155);
    return false;
  }
  // The balancing line needs the item made or broken down, or the contra account.
  return CheckStockJournalHeader();
}

// Kinds 1 and 2 need an existing product and a quantity other than zero; the remaining kinds that
// get here need a contra account that exists.
bool CTrnForm::CheckStockJournalHeader() {
  const JournalHeader header = StockJournalHeader();
  const bool product = journalKind == 1 || journalKind == 2;
  const bool named = product ? FindRecordByText(kProductTable, ProductFields::Code, header.productCode) != nullptr &&
                                   std::fabs(header.quantity) >= kMoneyTolerance
                             : FactsOfAccount(LineAccountPart(header.contraAccount + "-")).found;
  if (named) return true;
  SysBeep();
  SelectItem(product ? (header.productCode.empty() ? kProdCode : kQty) : kWriteOffAccount);
  return false;
}

// Serial numbers matter once stock moves, so a transaction saved without posting may still lack
// them, and one already posted is not checked again.
bool CTrnForm::CheckSerialNumbersWhenPosting() {
  if (isOrder) return true;  // orders move no stock until they are processed
  if (!IsSet(kPost) || Transaction().IsPosted()) return true;
  return CheckSerialNumbers();
}

bool CTrnForm::CheckSerialNumbers() {
  if (!DocumentBoolean(kBooleanSerialTrackingEnabled) || typeCode == kTransQU) return true;
  // The leading colons pick the free function; inside this class the bare name would mean this
  // method, which takes no lines.
  const LineFault fault = ::CheckSerialNumbers(Details());
  if (!fault) return true;
  ShowLineFault(fault);
  return false;
}

// Returns false if a line with an amount was removed, since the totals have then changed and the
// user must look again. Orders lose their lines without an item; other types lose lines that have
// an amount but no account.
bool CTrnForm::DropLinesWithoutAccount() {
  int dropped = 0;
  // Rows are visited from the last upwards, because deleting one shifts those below it and a
  // forward walk would skip a line.
  for (std::int32_t row = grid->rowCount - 1; row >= 0; --row) {
    CDetail& line = *grid->Line(row);
    const bool noAccount = LineAccountPart(Text(line, DetailFields::Account)).empty();
    const bool amount = std::fabs(line.GetNumber(DetailFields::Gross)) >= kMoneyTolerance;
    const bool noItem = Text(line, DetailFields::StockCode).empty();
    if (isOrder ? noItem : noAccount && amount) {
      // An order line with neither item nor amount is deleted without counting, so it disappears
      // without an alert or a refused save.
      if (amount) ++dropped;
      grid->DeleteLine(row);
    }
  }
  if (dropped == 0) return true;
  RecalcTotals();
  ErrorAlert(2, 73);
  return false;
}

// Saves the few header fields that may change after posting. True also covers nothing changed, no
// privilege and "Don't save", where nothing is written; false means a custom field was refused,
// and a failed write throws.
bool CTrnForm::SavePostedEdit() {
  CTransaction& trans = Transaction();
  Str255 to = {0};
  const bool descriptionEdited = GetTextString(kDesc) != Text(trans, TransactionFields::Description);
  const bool toEdited = GetTextString(kTo) != PStrToString(trans.GetToFrom(to));
  const Date1904 due = GetDate(kDueDate);
  const bool dueChanged = typeCode != kTransCP && typeCode != kTransCR &&
                          due != Date1904(RawField32(trans, TransactionFields::DueDate));
  const std::int16_t colourItem = GetPopupItem(kColour);
  // The first two popup items both mean no colour, so item 3 is stored as 1 and item 5 as 3.
  const std::uint16_t colour = colourItem > 2 ? std::uint16_t(colourItem - 2) : 0;
  // Flag and analysis are cut to 5 and 9 characters for the comparison just as they are for
  // storing; otherwise a longer entry would look changed every time.
  const bool headerChanged = IsSet(kHold) != trans.IsOnHold() ||
                             IsSet(kRecurring) != (RawField16(trans, TransactionFields::Recurring) != 0) ||
                             colour != RawField16(trans, TransactionFields::Colour) ||
                             GetTextString(kFlag).substr(0, 5) != Text(trans, TransactionFields::Flag) ||
                             GetTextString(kAnalysis).substr(0, 9) != Text(trans, TransactionFields::Analysis) ||
                             UserFieldsChanged() || infoEdited || attachmentChanged;
  if (!descriptionEdited && !toEdited && !dueChanged && !headerChanged) return true;
  if (!CheckPrivilege(kChangePostedTransactionsPrivilege, false)) return true;
  // The question is asked only for the description, To text and due date; the other header changes
  // are saved without it.
  if ((descriptionEdited || toEdited || dueChanged) &&
      DoAlert("Are you sure you want to save the changes made to this posted transaction?", "", 1, nullptr,
              "Save changes", "Don't save", nullptr, 0) != 1)
    return true;
  if (!ValidateCustomFields()) return false;
  {
    StSessionTransaction transaction(kTransModifyTransaction);
    // The stored transaction again, with only the header's changeable fields from the window.
    // Get Info's "Don't Show on Statement" and whether it has an attachment are the flags the
    // window changes.
    const std::uint32_t shown = RawField32(trans, TransactionFields::Flags);
    trans.ReadWithLock();
    trans.ReloadStringSpace();
    const std::uint32_t kept = kTransactionHasScan | (infoEdited ? kTransNotOnStatement : 0);
    // Bits in kept come from the window, the others from the stored record. If kept were 0x3,
    // stored flags 0x4001 and shown flags 0x0002 would give 0x4002.
    SetField32(trans, TransactionFields::Flags, (RawField32(trans, TransactionFields::Flags) & ~kept) | (shown & kept));
    SetField16(trans, TransactionFields::Hold, IsSet(kHold));
    SetField16(trans, TransactionFields::Recurring, IsSet(kRecurring));
    SetField16(trans, TransactionFields::Colour, colour);
    SetTextField(trans, TransactionFields::Flag, GetTextString(kFlag).substr(0, 5));
    SetTextField(trans, TransactionFields::Analysis, GetTextString(kAnalysis).substr(0, 9));
    SetField32(trans, TransactionFields::DueDate, due);
    StoreUserFields();
    if (descriptionEdited) SetTextField(trans, TransactionFields::Description, GetTextString(kDesc));
    if (toEdited) {
      StringToPStr(GetTextString(kTo), to);
      trans.SetToFrom(to);
    }
    if (descriptionEdited || toEdited || dueChanged)
      SetField32(trans, TransactionFields::Flags, RawField32(trans, TransactionFields::Flags) | kPostedEditedFlag);
    if (const auto failed = trans.Write(); failed != noErr)
      throw Exception(failed, "the transaction could not be written");
  }
  // Reached only after the write succeeded, since a failure throws out of the block; notes, the
  // attachment and the change notice therefore never follow a failed write.
  recordWritten = true;
  StoreNewStickyNotes();  // the notes added before the save go with it
  SaveAttachmentImage();
  NotifyTablesChanged({kTransactionTable});
  return true;
}

// Works on the transaction already saved. It settles whether to post and print, takes an order's
// deposit, then posts or processes, and prints last. If posting was wanted but did not happen,
// nothing is printed.
void CTrnForm::PostingStep() {
  CTransaction& trans = Transaction();
  const bool postedBefore = trans.IsPosted();
  bool post = !isOrder && IsSet(kPost) && !postedBefore;
  if (post && !CheckPrivilege(kElectivePostingPrivilege, false)) {
    post = false;
    // The deposit box has to be cleared too, because a ticked one would switch posting back on
    // below despite the missing privilege.
    SetChecked(kDepositBox, false);
  }
  // An order is processed as its popup says (not to take a deposit: the deposit window does
  // that); a purchase order only with its privilege.
  const std::int16_t processMode = isOrder ? OrderProcessMode(typeCode, GetPopupItem(processItem)) : 0;
  // For orders this replaces the decision made above. Popup item 1 leaves the order merely
  // entered, and the purchase order privilege stands last so that it is consulted only when there
  // is something to process.
  if (isOrder)
    post = GetPopupItem(processItem) > 1 && !IsCompleteType(Text(trans, TransactionFields::Type)) &&
           processMode != kOrderPayDeposit && (typeCode != kTransPO || CheckPrivilege(kProcessPurchaseOrdersPrivilege, false));
  bool print = IsSet(kPrint);
  // A deposit on an invoice needs the invoice posted first.
  const bool deposit = !isOrder && !postedBefore && IsSet(kDepositBox);
  if (deposit) post = true;
  printedFile.clear();
  // This must come before the early return below, since taking a deposit leaves post false and the
  // method may end there.
  if (isOrder && !readOnly && !DocumentReadOnly() && processMode == kOrderPayDeposit) TakeOrderDeposit();
  if (!post && !print) return;
  // Slot 0 means there is no current stored record, so there is nothing to post or print.
  const std::uint32_t slot = selection->CurrentSlot();
  if (slot == 0) return;
  // A separate selection of just this transaction, so that posting and printing do not touch the
  // window's own. This method must dispose of it unless it is handed on.
  CSelection* one = NewSelection(kTransactionTable);
  one->Search(kSearchNew, 0, kRelationEqual, std::intptr_t(slot));
  bool posted = false;
  if (post && !readOnly && !DocumentReadOnly()) {
    // A stock transfer needs its own privilege. The document script's AllowPostTransactions
    // handler may refuse the posting (and says why) while the Post toggle is offered; the
    // posting's refusals are reported, without the question the Post command asks.
    if (isOrder) {
      posted = ProcessOrderFromWindow(*one, processMode, print);
    } else if (typeCode == kTransJN && journalKind == kTransferJournal && !CheckPrivilege(kStockTransferPrivilege, false)) {
      posted = false;
    } else {
      CPane* toggle = GetPane(kPost);
      const bool screened = gHelperScript && gHelperScript->HasHandler("AllowPostTransactions") && toggle && toggle->active;
      posted = PostSelectedTransactions(*one, screened ? kPostScreened : kPostSilently, -1);
    }
  }
  if (post && !posted) LogMessage("[INFO] transaction %s was not posted", Text(trans, TransactionFields::OurRef).c_str());
  if (deposit && posted)
    RunDepositWindow(trans, "The invoice has been posted to allow lodging of the deposit.\r\rPlease specify deposit amount:",
                nullptr);
  // Printing alone is allowed, but with posting requested the form appears only if the posting
  // succeeded.
  if (print && (!post || posted)) {
    std::string text;
    std::string reference = Text(trans, TransactionFields::OurRef);
    if (reference.empty()) reference = std::to_string(slot);
    // Named by its type: "Invoice 1001", "Receipt R0001" ...
    std::string title = CINVCFormPrinter::TitleForType(Text(trans, TransactionFields::Type), reference);
    if (title.empty()) title = "Invoice " + reference;
    // A payment prints its cheque; everything else its form.
    const bool printed = typeCode == kTransCP ? PrintPaymentCheque(*one, reference, text)
                                              : PrintOnInvoiceForm(std::exchange(one, nullptr), title, text);
    if (printed) {
      printedFile = text;
      ShowPdfWritten(text);
    } else if (!text.empty()) {
      DoAlert("The transaction could not be printed", text.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    }
  }
  if (one) one->Dispose();
}

// Returns true only if the run succeeded and created something. print goes in as the window's wish
// and comes back as the choice made in the processing window, cleared if nothing was processed.
bool CTrnForm::ProcessOrderFromWindow(CSelection& order, std::int16_t processMode, bool& print) {
  // The order processing window collects how (date, period, invoice or cash sale, deposits,
  // the unbilled account ...); cancelled, the order stays saved and unprocessed.
  SOrderProcessSettings settings;
  settings.orderType = TypeLetters(typeCode);
  settings.purchaseAction = processMode;
  OrderProcessOptions options;
  options.processMode = processMode;
  options.canPrint = true;
  options.printAfterProcessing = print;
  for (CDetail* line : Details()) options.hasJobLines = options.hasJobLines || !Text(*line, DetailFields::JobCode).empty();
  if (!RunOrderProcessWindow(order, settings, options)) {
    print = false;
    return false;
  }
  const SOrderRun run = ProcessOrders(order, settings);
  if (!run.ok) LogMessage("[INFO] order processing from the window stopped: %s", run.issues.c_str());
  // Sent even when the run stopped with issues, so other windows are refreshed in either case.
  NotifyTablesChanged({kTransactionTable, kDetailTable});
  const bool processed = run.ok && !run.created.empty();
  print = options.printAfterProcessing && processed;
  return processed;
}

// Failures end here: they are logged and shown, and PostingStep carries on, so a deposit that
// could not be stored does not undo the save before it.
void CTrnForm::TakeOrderDeposit() {
  CTransaction& order = Transaction();
  // The deposit grows the order's OrderDeposit; the order is stored again inside the
  // deposit's database transaction, over what the save wrote.
  try {
    RunDepositWindow(order, "\rPlease specify deposit amount:", [&order] {
      // The new deposit exists only in memory at this point and the locked read below overwrites
      // it, so it is set aside first and put back before the write.
      const double deposited = order.GetNumber(TransactionFields::OrderDeposit);
      order.ReadWithLock();
      SetMoneyField(order, TransactionFields::OrderDeposit, deposited);
      if (const auto failed = order.Write(); failed != noErr) throw Exception(failed, "the order could not be written");
    });
  } catch (const Exception& failure) {
    LogMessage("[ERROR] order deposit: %s", failure.what());
    DoAlert("The order could not be saved with its deposit", failure.what(), 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
  }
  NotifyTablesChanged({kTransactionTable, kDetailTable});
}

// Asks before discarding only for a new transaction with enough typed into it; "Don't Discard"
// returns early and leaves the window open with its contents.
void CTrnForm::CancelAndClose() {
  if (record && record->isNew && grid) {
    std::size_t described = 0;
    // Description lengths are added up over the lines, each counted up to 1000. Three lines of 60
    // characters make 180, above the limit of 150, so the question comes although there are fewer
    // than five lines.
    for (CDetail* line : Details()) described += std::min<std::size_t>(Text(*line, DetailFields::Description).size(), 1000);
    if (std::size_t(grid->rowCount) >= kDiscardLines || GetTextString(kDesc).size() > kDiscardDescription ||
        described > kDiscardLineDescriptions) {
      if (DoAlert("Are you sure you want to discard this transaction?", "", 1, nullptr, "Discard", "Don't Discard",
                  nullptr, 0) != 1)
        return;
    }
  }
  // A schedule made in this edit goes with it.
  if (record && IsSet(kRecurring) && !recurredBefore && !posted && !readOnly)
    DeleteSchedule(record->isNew ? selection->NextSequenceNumber() : selection->CurrentSequenceNumber());
  modified = false;
  CRForm::CancelAndClose();
}
