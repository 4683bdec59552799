/*
 * Holds a loaded bank statement as one flat run of rows, where a transaction is a first line
 * followed by its split lines, and lets each transaction be coded, split, skipped or set against
 * invoices. ValidateCell settles names and accounts, SetText stores typed text, and clicks,
 * commands and rules change the same rows directly. Line amounts carry no sign: they share out the
 * absolute amount of the transaction, and the helpers that split or merge lines work towards that
 * total. Inserting or erasing a line shifts the row numbers below it, so operations that remove
 * lines first close an editor that could be left on the wrong row.
 */
#include "banking/statement_lines_list.h"

#include <cmath>

#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "dialogs/apply_overpayment_window.h"
#include "dialogs/banking_support.h"
#include "dialogs/invoice_allocation.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "import/statement_invoice_matcher.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"

namespace {

// Amounts within this distance of zero show in neither the received nor the paid column.
constexpr double kShownAmount = 0.001;

// Compares with both defaults whatever the line's direction, so a payment coded to the default
// income account still counts as default.
bool IsDefaultAccount(const CQIFLine& line, const StatementDefaults& defaults) {
  return line.account == defaults.incomeAccount || line.account == defaults.expenseAccount;
}

std::string TextOfRecord(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

// Drops the sign, because the direction of the money is held by the statement amount: "-150" gives
// 150. Input that parses to infinity or NaN gives 0.
double ParseAmount(const std::string& text) {
  Str255 typed;
  StringToPStr(text, typed);
  const double value = CNumFormatter::ParseNumber(1, typed);
  return std::isfinite(value) ? std::fabs(value) : 0;
}

}  // namespace

std::string PaidInvoicesText(const SAllocationRequest& payment) {
  std::string text;
  for (const SAllocationEntry& entry : payment.entries) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, entry.invoice);
    // An invoice that can't be found still shows, by its sequence number, for example "#812".
    const std::string reference =
        invoice ? TextOfRecord(*invoice, TransactionFields::OurRef) : "#" + std::to_string(entry.invoice);
    text += (text.empty() ? "" : ", ") + reference;
  }
  return text;
}

// Puts the selection and the scrolling back to the start, since old positions mean nothing in the
// new rows. The owner's callback is not called here.
void CQIFList::TakeLines(StatementLines newLines) {
  mRows = std::move(newLines);
  currentCell = {};
  rowCount = std::int32_t(mRows.size());
  firstVisibleRow = 0;
  Redraw();
}

// Null for a row outside the list. Don't keep the pointer across an insertion or removal of lines.
CQIFLine* CQIFList::Line(std::int32_t row) {
  return row >= 0 && row < std::int32_t(mRows.size()) ? &mRows[std::size_t(row)] : nullptr;
}
const CQIFLine* CQIFList::Line(std::int32_t row) const {
  return row >= 0 && row < std::int32_t(mRows.size()) ? &mRows[std::size_t(row)] : nullptr;
}

// Walks up to the nearest first line, stopping at row 0 at the latest. The row must be inside the
// list, as it is not checked here.
std::int32_t CQIFList::FirstLineOf(std::int32_t row) const {
  while (row > 0 && !mRows[std::size_t(row)].IsFirst()) --row;
  return row;
}

// Brings the row count in step before the owner is told, so the callback sees a count that matches
// the rows.
void CQIFList::Changed() {
  rowCount = std::int32_t(mRows.size());
  if (changed) changed();
}

// Without an enclosure there is no window to repaint, which lets the operations run on a bare
// list.
void CQIFList::Redraw() {
  if (enclosure) InvalidateRect(frame);
}

// The tests run in order of precedence: a skipped line is "Skip" even if a rule coded it, and
// "Auto" wins over "Default".
std::string CQIFList::ModeText(std::int32_t row) const {
  const CQIFLine* line = Line(row);
  if (!line || !line->IsFirst()) return {};
  if (line->skip) return "Skip";
  if (line->coded) return "Auto";
  // "Default" needs the whole amount on one line. A 230 payment split into 150 and 80 is "Manual"
  // even if both parts go to a default account.
  const bool wholeAmount = std::fabs(line->lineAmount - line->AbsoluteAmount()) < kMoneyTolerance;
  const bool alone = row + 1 >= std::int32_t(mRows.size()) || mRows[std::size_t(row) + 1].IsFirst();
  if (!line->payment && wholeAmount && alone && IsDefaultAccount(*line, defaults)) return "Default";
  return "Manual";
}

// Looks at split lines too, each by its own account. A payment counts even on a skipped line,
// while a rule's coding without a payment does not.
bool CQIFList::HasUserCoding() const {
  for (const CQIFLine& line : mRows)
    if (line.payment || (!line.coded && !line.skip && !IsDefaultAccount(line, defaults))) return true;
  return false;
}

std::string CQIFList::GetText(std::int32_t row, std::int32_t column) {
  const CQIFLine* line = Line(row);
  if (!line) {
    LogMessage("[ERROR] no qif line");
    return {};
  }
  if (!line->IsFirst() && column < kColAccount) return {};
  switch (column) {
    case kColMode: return ModeText(row);
    case kColReconcile: return autoReconcile && line->reconcile ? "✓" : "";
    case kColReference: return line->reference;
    case kColDate: return ShortDateText(line->date);
    case kColToFrom: return line->toFrom;
    case kColDescription: return line->description;
    // The sign picks the column: 1150 shows under received, -230 shows as 230 under paid.
    case kColReceived: return line->amount > kShownAmount ? MoneyText(line->amount) : "";
    case kColPaid: return line->amount < -kShownAmount ? MoneyText(-line->amount) : "";
    case kColName: return line->skip ? "" : line->nameCode;
    case kColAccount: return line->payment ? PaidInvoicesText(*line->payment) : line->account;
    case kColAccountName: return line->skip || line->payment ? "" : AccountFieldName(line->account);
    case kColLineAmount: return line->skip ? "" : MoneyText(line->lineAmount);
    default: return {};
  }
}

void CQIFList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  CQIFLine* line = Line(row);
  if (!line) return;
  switch (column) {
    case kColReference: line->reference = CutUTF8(text, kStatementReferenceBytes); break;
    case kColDate: {
      Str255 typed;
      StringToPStr(text, typed);
      // Text that gives no date leaves the old date in place.
      if (const Date1904 date = StartNumFormatter().ParseDate(typed)) line->date = date;
      break;
    }
    case kColToFrom: line->toFrom = CutUTF8(text, kStatementTextBytes); break;
    case kColDescription: line->description = CutUTF8(text, kStatementTextBytes); break;
    case kColName: line->nameCode = CutUTF8(text, kStatementNameBytes); break;
    case kColAccount:
      // On a paying line this cell shows invoice references, which must not be stored as an
      // account.
      if (!line->payment) line->account = CutUTF8(text, kStatementAccountBytes);
      break;
    case kColLineAmount: {
      const double amount = ParseAmount(text);
      // Leaving the cell with the amount unchanged must stop here, because Rebalance would take
      // away the "Auto" mode.
      if (std::fabs(amount - line->lineAmount) < kMoneyTolerance) return;
      line->lineAmount = amount;
      Rebalance(row);
      break;
    }
    default: return;
  }
  Changed();
}

// Adds a split line for what is left over after an amount was edited. With a 230 payment on one
// line lowered to 150, the sum is 150 and a new line of 80 follows it. Raising it to 250 gives a
// line of -20.
void CQIFList::Rebalance(std::int32_t row) {
  const std::int32_t first = FirstLineOf(row);
  const std::size_t end = TransactionEnd(mRows, std::size_t(first));
  double sum = 0;
  for (std::size_t i = std::size_t(first); i < end; ++i) sum += mRows[i].lineAmount;
  CQIFLine& head = mRows[std::size_t(first)];
  // Cleared on the first line, even when the sum still fits, because ModeText reads the mode of
  // the whole transaction there.
  head.coded = false;
  const double difference = head.AbsoluteAmount() - sum;
  // Only an edit of the transaction's last line adds a line; a change further up leaves the lines
  // below as they are.
  if (std::fabs(difference) < kMoneyTolerance || std::size_t(row) + 1 != end) return;
  // The copy keeps the date, type and texts of the edited line; its coding and flags are cleared
  // so the new part starts uncoded.
  CQIFLine split = mRows[std::size_t(row)];
  split.splitIndex = std::int16_t(split.splitIndex + 1);
  split.account.clear();
  split.nameCode.clear();
  split.payment.reset();
  split.reconcile = false;
  split.error = false;
  split.lineAmount = difference;
  mRows.insert(mRows.begin() + std::ptrdiff_t(end), std::move(split));
  Redraw();
}

std::int16_t CQIFList::Type(CellRef cell) {
  if (cell.column == kColDate) return kCellDate;
  if (cell.column == kColReceived || cell.column == kColPaid || cell.column == kColLineAmount) return kCellNumber;
  return kCellText;
}

std::int16_t CQIFList::Format(CellRef cell) { return Type(cell) == kCellNumber ? 1 : -1; }

std::int32_t CQIFList::Length_(CellRef cell) {
  switch (cell.column) {
    case kColReference:
    case kColName: return 11;
    case kColToFrom:
    case kColDescription:
    case kColAccountName: return 255;
    case kColAccount: return 13;
    default: return 16;
  }
}

bool CQIFList::IsCellEditable(CellRef cell) {
  const CQIFLine* line = Line(cell.row);
  if (!line || line->skip) return false;
  if (cell.column == kColReconcile || cell.column == kColReference || cell.column == kColDate ||
      cell.column == kColAccountName) {
    return false;
  }
  // A payment takes the whole amount, so the account and amount columns are closed. The test
  // relies on these columns following the name in the enum.
  if (line->payment && cell.column > kColName) return false;
  if (!line->IsFirst() && cell.column != kColAccount && cell.column != kColLineAmount) return false;
  return CEditList::IsCellEditable(cell);
}

bool CQIFList::ValidateCell(CellRef cell, const std::string& text) {
  CQIFLine* line = Line(cell.row);
  if (!line) return true;
  if (cell.column == kColName) {
    // An unchanged code returns before the reset below, which would otherwise throw away invoices
    // already chosen.
    if (text == line->nameCode) return true;
    // The old payment goes before the new code is checked, so a refused code leaves the line with
    // no name and no payment.
    line->payment.reset();
    line->nameCode.clear();
    if (text.empty()) return true;
    OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, text);
    // Money received needs a customer and money paid a supplier; a name record whose matching type
    // is 0 is refused.
    const bool receipt = line->type == "CR";
    if (!name || RawField16(*name, receipt ? NameFields::CustomerType : NameFields::SupplierType) == 0) {
      TellAlert("\"" + text + "\" is not a " + (receipt ? "customer" : "supplier") + " code", "");
      return false;
    }
    if (UsesSeveralCurrencies() && !SameCurrency(TextOfRecord(*name, NameFields::Currency), currency)) {
      TellAlert("Can't use that Name",
                "Bank statement import can only pay invoices in same currency as the bank account");
      return false;
    }
    const std::string code = TextOfRecord(*name, NameFields::Code);
    line->coded = false;
    line->payment = AllocateAmountToInvoices(code, line->AbsoluteAmount(), line->date, line->type, 0, mRows);
    if (!line->payment) {
      TellAlert("No outstanding invoices of " + code + " are paid by " + MoneyText(line->AbsoluteAmount()), "");
      return false;
    }
    line->nameCode = code;
    // The payment covers the full transaction, so the first line takes the whole amount back and
    // the split lines go.
    line->lineAmount = line->AbsoluteAmount();
    RemoveSplitLines(cell.row);
    Redraw();
    // Shows the code as the name record spells it in place of what was typed.
    if (editor) editor->SetText(code);
    return true;
  }
  if (cell.column == kColAccount) {
    if (text == line->account) return true;
    line->error = false;
    // An account without a name is taken as not existing. Empty text passes, which lets the coding
    // be cleared.
    if (!text.empty() && AccountFieldName(text).empty()) {
      SysBeep();
      return false;
    }
    line->coded = false;
    // A split line's edit must also clear the first line's flag, or the transaction would go on
    // showing "Auto".
    mRows[std::size_t(FirstLineOf(cell.row))].coded = false;
    line->nameCode.clear();
    line->payment.reset();
    Redraw();
  }
  return true;
}

// Expects the row of a first line. With no split lines the range is empty and nothing is erased.
void CQIFList::RemoveSplitLines(std::int32_t first) {
  const std::size_t end = TransactionEnd(mRows, std::size_t(first));
  mRows.erase(mRows.begin() + first + 1, mRows.begin() + std::ptrdiff_t(end));
  rowCount = std::int32_t(mRows.size());
}

void CQIFList::ToggleSkip(std::int32_t row) {
  CQIFLine* line = Line(row);
  if (!line || !line->IsFirst()) return;
  // Rows from this one down may move or vanish, so an editor there is closed; one above keeps its
  // place.
  if (!currentCell.None() && currentCell.row >= row) {
    CloseEditor();
    currentCell = {};
  }
  line->skip = !line->skip;
  if (line->skip) {
    line->coded = false;
    // A line matched to a detail in the books can still be reconciled while skipped; any other
    // loses its tick.
    if (line->matchedDetail == 0) line->reconcile = false;
    RemoveSplitLines(row);
  } else {
    // Skipping removed the split lines, so their amounts return here: 150 and 80 become 230 again.
    // A payment was kept during the skip and applies once more.
    line->lineAmount = line->AbsoluteAmount();
    if (line->account.empty() && !line->payment) line->account = defaults.DefaultAccount(line->type);
  }
  Changed();
  Redraw();
  if (!line->skip && enclosure) ActivateCell({kColLineAmount, row});
}

bool CQIFList::ToggleReconcile(std::int32_t row) {
  CQIFLine* line = Line(row);
  if (!line || !line->IsFirst()) return false;
  // Only ticking is refused; a tick already set can be taken off.
  if (line->skip && line->matchedDetail == 0 && !line->reconcile) {
    SysBeep();
    return false;
  }
  line->reconcile = !line->reconcile;
  Changed();
  Redraw();
  return true;
}

bool CQIFList::DeleteSplitLine(std::int32_t row) {
  const CQIFLine* line = Line(row);
  if (!line || line->IsFirst()) {
    SysBeep();
    return false;
  }
  if (!currentCell.None()) {
    CloseEditor();
    currentCell = {};
  }
  // Moves the amount up before the line is erased, which keeps the total: deleting the middle of
  // 100, 80 and 50 leaves 180 and 50.
  mRows[std::size_t(row) - 1].lineAmount += line->lineAmount;
  mRows.erase(mRows.begin() + row);
  // The lines after it keep their places in the transaction.
  for (std::size_t i = std::size_t(row); i < mRows.size() && !mRows[i].IsFirst(); ++i) --mRows[i].splitIndex;
  Changed();
  Redraw();
  if (enclosure) ActivateCell({kColLineAmount, row - 1});
  return true;
}

void CQIFList::ApplyRule(std::int32_t row, const SAutoAllocationRule& rule) {
  if (!Line(row)) return;
  const std::int32_t first = FirstLineOf(row);
  if (!currentCell.None()) {
    CloseEditor();
    currentCell = {};
  }
  // Earlier splits go first, so the rule starts from a single line whatever row of the transaction
  // was chosen.
  RemoveSplitLines(first);
  CQIFLine& line = mRows[std::size_t(first)];
  // Discarding wins over any other mode bits in the rule.
  if (rule.mode & kSplitDiscard) {
    line.skip = true;
    Changed();
    Redraw();
    return;
  }
  line.skip = false;
  line.nameCode.clear();
  line.payment.reset();
  if (rule.mode & (kSplitPayName | kSplitAutoMatch)) {
    const bool byName = (rule.mode & kSplitPayName) != 0;
    line.lineAmount = line.AbsoluteAmount();
    line.nameCode = CutUTF8(byName ? rule.matchName : InvoiceNameCode(rule.matchedInvoice), kStatementNameBytes);
    // A rule by name passes 0 for the invoice; a rule matched to an invoice passes that invoice.
    // If both bits are set, the name wins.
    line.payment = AllocateAmountToInvoices(line.nameCode, line.lineAmount, line.date, line.type,
                                            byName ? 0 : rule.matchedInvoice, mRows);
    // An invoice rule ends here even when nothing could be paid, leaving the account as it was. A
    // name rule that pays nothing goes on to the account splits below.
    if (line.payment || !byName) {
      if (!line.payment) line.nameCode.clear();
      Changed();
      Redraw();
      return;
    }
    line.nameCode.clear();
  }
  // With no splits the line keeps its account and takes the whole amount, yet it is still marked
  // as coded by a rule.
  const std::vector<CSplitLine> splits = BuildSplitLines(rule, line.AbsoluteAmount());
  line.account = splits.empty() ? line.account : splits[0].account;
  line.lineAmount = splits.empty() ? line.AbsoluteAmount() : splits[0].amount;
  line.coded = true;
  for (std::size_t k = 1; k < splits.size(); ++k) {
    CQIFLine split = line;
    split.splitIndex = std::int16_t(k);
    split.account = splits[k].account;
    split.lineAmount = splits[k].amount;
    split.reconcile = false;
    mRows.insert(mRows.begin() + first + std::ptrdiff_t(k), std::move(split));
  }
  Changed();
  Redraw();
}

bool CQIFList::ChooseInvoices(std::int32_t row) {
  CQIFLine* line = Line(row);
  if (!line || !line->payment || line->nameCode.empty()) return false;
  line->error = false;
  AllocationRequest request;
  request.date = line->date;
  request.amount = line->AbsoluteAmount();
  request.reference = line->reference;
  request.nameCode = line->nameCode;
  request.type = line->type;
  request.allocateOnly = true;
  request.alwaysAllowOK = true;
  request.rows = OutstandingInvoiceRows(line->nameCode, line->type);
  for (AllocationRow& invoice : request.rows) {
    invoice.money.other = SumOtherAllocations(mRows, std::int32_t(invoice.invoiceSeq), &*line->payment);
    // Fills in what this line pays at present, so the window opens on the current allocation.
    for (const SAllocationEntry& entry : line->payment->entries)
      if (entry.invoice == std::int32_t(invoice.invoiceSeq)) invoice.money.payAmount = entry.amount;
  }
  if (!RunApplyOverpaymentWindow(request)) return false;
  // Starts from a copy so the payment's other fields survive. The line keeps its old payment until
  // the new entries are known not to be empty.
  SAllocationRequest chosen = *line->payment;
  chosen.entries.clear();
  bool flagged = false;
  for (const AllocationRow& invoice : request.rows) {
    flagged = flagged || invoice.writeOff || invoice.money.discountTaken;
    if (std::fabs(invoice.money.payAmount) >= kMoneyTolerance)
      chosen.entries.push_back({std::int32_t(invoice.invoiceSeq), invoice.money.payAmount, false, false});
  }
  if (flagged)
    TellAlert("Discounts and write-offs are not taken from a bank statement",
              "The invoices are paid what the line pays them; write off the rest from the transaction list.");
  // Confirming with nothing paid has the same result as cancelling: the old payment stays.
  if (chosen.entries.empty()) return false;
  line->payment = std::move(chosen);
  Changed();
  Redraw();
  return true;
}

void CQIFList::SwapTexts() {
  // SetText cuts both texts to the same byte limit, so neither needs cutting again after the
  // exchange.
  for (CQIFLine& line : mRows) std::swap(line.description, line.toFrom);
  Changed();
  Redraw();
}

bool CQIFList::DoClick(Point point, const CMachineEvent& event) {
  const CellRef cell = CellAt(point);
  const CQIFLine* line = Line(cell.row);
  if (line && line->IsFirst() && cell.column == kColMode) {
    // The open cell is committed first. If its text is refused, the click is used up and the
    // action does not happen.
    if (!CommitCell()) return true;
    ToggleSkip(cell.row);
    return true;
  }
  // IsCellEditable closes this cell on a paying line, so a click opens the invoice chooser
  // instead.
  if (line && line->payment && cell.column == kColAccount) {
    if (!CommitCell()) return true;
    ChooseInvoices(cell.row);
    return true;
  }
  if (line && line->IsFirst() && cell.column == kColReconcile && autoReconcile) {
    if (!CommitCell()) return true;
    ToggleReconcile(cell.row);
    return true;
  }
  return CEditCList::DoClick(point, event);
}

void CQIFList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kDeleteLineCommand) {
    DeleteSplitLine(currentCell.row);
    return;
  }
  if (command == kAddLineCommand || command == kInsertLineCommand) return;  // lines come from the statement
  CEditCList::DoCommand(command, a, b);
}

void CQIFList::UpdateMenus() {
  const CQIFLine* line = Line(currentCell.row);
  // Matches DeleteSplitLine, which beeps on a first line.
  if (line && !line->IsFirst()) EnableMenuCommand(kDeleteLineCommand);
  // DoCommand does not handle these two itself but passes them to the base class.
  if (line) {
    EnableMenuCommand(kApplyNamedAllocationCommand);
    EnableMenuCommand(kMakeAllocationRuleCommand);
  }
}
