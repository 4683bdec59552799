/*
 * Shows and edits the detail lines of a transaction, each row owning its CDetail while the host
 * supplies the transaction, its type, date and typed gross. Column positions become field numbers
 * through the column set, and the text, type, format and editability of a cell follow from that
 * number. Leaving a cell runs ValidateCell, which checks the text, stores it with SetText, lets a
 * leave step recompute the line and then sets mSkipStore so that the grid's own store does
 * nothing. Stock figures are cached until SetDetails, and long descriptions in the transaction's
 * string space are moved together with the rows.
 */
#include "trnentry/detail_grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/detail_item_checks.h"
#include "accounting/detail_lines.h"
#include "accounting/order_settings.h"
#include "accounting/order_transactions.h"
#include "accounting/tax_table.h"
#include "books/item_stock.h"
#include "books/line_amounts.h"
#include "books/line_operations.h"
#include "books/order_receipt.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/serial_chooser.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/string_space.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "dialogs/field_validation_window.h"
#include "trnentry/description_window.h"
#include "trnentry/detail_grid_text.h"
#include "trnentry/transaction_kinds.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/form.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window_factory.h"

using namespace detail_grid_text;

namespace {

// Number formats shared by GetText, SetText and Format. A cell has to be shown and parsed with the
// same one, so a change in one of the three methods belongs in the others too.
constexpr std::int32_t kQuantityFormat = 11, kPriceFormat = 12, kMoneyFormat = 1;
// Bits of a line's Flags. The first closes the line's own columns to editing in IsCellEditable;
// the second is worked out again from the account whenever an account code is typed.
constexpr std::uint16_t kLineFromTaxOverride = 0x10, kLineDiscountable = 0x40;
constexpr std::size_t kLongestAccountCode = 13;
constexpr std::int32_t kViewRelatedRecordCommand = 3052;
constexpr std::size_t kLongDescriptionBytes = 1020;  // a line's long description

// The fields of each declared set by position; "net" columns hold 12 and are read by type.
const std::vector<std::int16_t>& PositionFields(std::int16_t set) {
  // The index in each list is the column position, so the order must match the columns of the
  // window's layout. In kItems, for example, column 1 holds field 15, the quantity. Inserting a
  // field shifts the meaning of the columns after it, and SortByColumn also relies on position 2
  // of kSales.
  static const std::vector<std::int16_t> kAccount = {6, kAccountNameField, 14, 12, 9, 11, 10, 20};
  static const std::vector<std::int16_t> kGeneral = {6, kAccountNameField, 14, 12, 13};
  static const std::vector<std::int16_t> kItems = {16, 15, 14, 18, 21, 22, 12, 9, 20};
  static const std::vector<std::int16_t> kSales = {16, 24, kAvailableField, 15, 25, 26, 14, 18, 21, 22, 12, 9, 20};
  static const std::vector<std::int16_t> kPurchase = {16, 24, kAvailableField, 15, 25, 26, 14, 17, 21, 22, 12, 9, 20};
  static const std::vector<std::int16_t> kStock = {16, 15, 14, 17, 12};
  static const std::vector<std::int16_t> kRevalue = {16, 15, 14, 18, 17, 12};
  static const std::vector<std::int16_t> kNone;
  switch (set) {
    case 200: case 208: return kAccount;
    case 199: return kGeneral;
    case 198: case 209: return kItems;
    case 211: case 212: return kSales;
    case 213: return kPurchase;
    case 195: case 196: return kStock;
    case 194: return kRevalue;
    default: return kNone;
  }
}

std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }

std::string Number(std::int32_t format, double value) {
  Str255 out = {0};
  StartNumFormatter().FormatNumber(format, value, out);
  return PStrToString(out);
}

// Goes through a Pascal string because the formatter takes one; the format must be the one the
// text was shown with.
double Parse(std::int32_t format, const std::string& text) {
  Str255 p = {0};
  StringToPStr(text, p);
  return CNumFormatter::ParseNumber(format, p);
}



// Tested in the line's Flags: ApplyDepartment leaves a line without this bit on the account it
// has.
constexpr std::uint16_t kLineTakesDepartment = 0x1;
constexpr std::uint32_t kProductDepartmentFromLine = 0x20;
constexpr int kDepartmentNotValidAlert = 120, kCostDepartmentNotValidAlert = 126;

bool LedgerExists(const std::string& code) { return FindRecordByText(kLedgerTable, LedgerFields::Concat, code) != nullptr; }

// Fills the alert's three text slots in the order department, item, account. The caller decides
// which account is named: the line's own, or the item's cost account.
void ShowDepartmentAlert(int message, const std::string& department, const std::string& item, const std::string& account) {
  Str255 p0 = {0}, p1 = {0}, p2 = {0};
  StringToPStr(department, p0);
  StringToPStr(item, p1);
  StringToPStr(account, p2);
  ParamText(p0, p1, p2, nullptr);
  ErrorAlert(2, std::int16_t(message));
}

}  // namespace

CDetailRow::~CDetailRow() {
  // The pointer is null after ReleaseLines has handed the record over, and then nothing is
  // disposed here.
  if (detail) detail->Dispose();
}

// Gives null for a row outside the grid, -1 included, and for a row whose record was released, so
// callers can pass an unchecked row and test the result.
CDetail* CEditTrnDetails::Line(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return nullptr;
  return static_cast<CDetailRow&>(*lines[static_cast<std::size_t>(row)]).detail;
}

std::vector<CDetail*> CEditTrnDetails::Lines() const {
  std::vector<CDetail*> all;
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(lines.size()); ++row) all.push_back(Line(row));
  return all;
}

// Picks a tax code for each line again and returns how many lines changed. The start is the
// account's default; the name's code replaces it unless that default is "*", and otherwise an
// item's own code may replace it. A line whose code already matches is skipped, so its tax,
// perhaps typed by hand, stays as it is.
std::int32_t CEditTrnDetails::ReassignTaxCodes(CRecord* name, bool fromGross) {
  if (!host) return 0;
  const std::uint16_t type = host->GridTypeCode();
  const std::string nameCode = name ? Text(*name, NameFields::TaxCode) : std::string();
  std::int32_t changed = 0;
  for (CDetail* line : Lines()) {
    Str255 account = {0}, accountTax = {0};
    // The account is looked up without its department and by at most seven characters: "4000-ABC"
    // is looked up as "4000".
    StringToPStr(AccountPart(Text(*line, DetailFields::Account)).substr(0, 7), account);
    std::string candidate = account[0] ? PStrToString(DefaultTaxCodeForAccount(account, accountTax)) : std::string();
    if (!nameCode.empty() && !SameCaseless(candidate, "*")) {
      candidate = nameCode;
    } else if (type != kTransJN && !Text(*line, DetailFields::StockCode).empty()) {
      if (OwnedRecord item = FindRecordByText(kProductTable, ProductFields::Code, Text(*line, DetailFields::StockCode)))
        candidate = ProductTaxCode(*item, IsPurchaseType(type), candidate);
    }
    // Cut to the five characters a tax code holds before comparing; otherwise a longer code would
    // differ from the stored one on every run and the line would count as changed each time.
    candidate = candidate.substr(0, 5);
    if (SameCaseless(Text(*line, DetailFields::TaxCode), candidate)) continue;
    SetTextField(*line, DetailFields::TaxCode, candidate);
    RecalcLineTax(*line, fromGross);
    ++changed;
  }
  if (changed) Refresh();
  return changed;
}

// Works out the stock figure of the sales and purchase columns. HUGE_VAL stands for "no figure"
// and is shown by GetText as "-"; it is returned for an unknown item and for one that is neither
// stocked nor counted. On sales orders and quotes the quantities held by other orders are taken
// off, unless showOnHand asks for the plain figure: 10 on hand with 4 held gives 6.
double CEditTrnDetails::AvailableStock(const std::string& itemCode, const std::optional<std::string>& location) {
  OwnedRecord found = FindRecordByText(kProductTable, ProductFields::Code, itemCode);
  auto* item = dynamic_cast<CProduct*>(found.get());
  if (!item) return HUGE_VAL;
  const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
  const bool stocked = (flags & kProductStocked) != 0;
  const double base = stocked ? StockOnHand(*item, location) : item->GetNumber(ProductFields::Count);
  if ((flags & kProductCountedStock) || (showOnHand && stocked)) return base;
  if (!stocked) return HUGE_VAL;
  const std::uint16_t type = host ? host->GridTypeCode() : 0;
  if (type != kTransSO && type != kTransQU) return base;
  // What the other open sales orders hold (at the location when locations are tracked).
  if (!mCommittedRead) ReadCommitted();
  std::string key = UpperCase(itemCode);
  // The key has to be built just as ReadCommitted builds it: the code in capitals, then a tab and
  // the location as stored. Without a location the total over the locations is read.
  if (ProductServices().StockLocationsInUse() && location && !location->empty()) key += "\t" + *location;
  const auto held = mCommitted.find(key);
  return held == mCommitted.end() ? base : base - held->second;
}

// Answers from the item itself when locations are not in use or none was given, and otherwise from
// a cache, since GetText asks for this whenever an availability cell is drawn.
double CEditTrnDetails::StockOnHand(CProduct& item, const std::optional<std::string>& location) {
  if (!ProductServices().StockLocationsInUse() || !location) return item.GetNumber(ProductFields::StockOnHand);
  Str255 at = {0};
  StringToPStr(*location, at);
  // The longest code and location that SetText stores, 31 and 15 bytes, make 47 with the tab, so
  // the cut at 48 does not merge two of them.
  const std::string key = Cut(Text(item, ProductFields::Code) + "\t" + *location, 48);
  const auto known = mOnHand.find(key);
  if (known != mOnHand.end()) return known->second;
  return mOnHand[key] = item.StockForLocation(at);
}

// Walks the whole transaction table once and adds up what open sales orders hold, per item and per
// item and location. AvailableStock calls it on first need; the sums then stay until SetDetails
// clears mCommittedRead, so orders saved meanwhile are not noticed.
void CEditTrnDetails::ReadCommitted() {
  mCommitted.clear();
  mCommittedRead = true;
  CTransaction* own = host ? &host->GridTransaction() : nullptr;
  // A new transaction has no stored record to leave out, hence 0. For a saved one the sequence
  // number keeps its own lines out of the sums; counted in, they would lower the availability
  // shown for the very order being edited.
  const std::uint32_t ownSequence = own && !own->isNew ? own->Selection()->CurrentSequenceNumber() : 0;
  OwnedRecord orders = NewRecordOnSelection(kTransactionTable);
  orders->Selection()->SelectAll();
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  for (std::int32_t i = 0; i < orders->Selection()->Count(); ++i) {
    if (!orders->LoadAt(i)) continue;
    auto& order = static_cast<CTransaction&>(*orders);
    if (order.TypeCode() != kTransSO || IsCompleteType(Text(order, TransactionFields::Type))) continue;
    const std::uint32_t sequence = orders->Selection()->CurrentSequenceNumber();
    if (sequence == ownSequence) continue;
    detail->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    for (std::int32_t k = 0; k < detail->Selection()->Count(); ++k) {
      if (!detail->LoadAt(k)) continue;
      const std::string key = UpperCase(Text(static_cast<CDetail&>(*detail), DetailFields::StockCode));
      if (key.empty()) continue;
      // Back-ordered goods count as held too: a line with 3 to ship and 2 on back order holds 5.
      const double held = detail->GetNumber(DetailFields::StockQty) + detail->GetNumber(DetailFields::BackorderQty);
      mCommitted[key] += held;
      mCommitted[key + "\t" + Text(static_cast<CDetail&>(*detail), DetailFields::StockLocation)] += held;
    }
  }
}

// Puts the department on the lines that take one, or changes none and returns false after an
// alert. The string is passed by reference because a pattern with "@" goes through
// CheckDepartmentCode, which may settle it to another code; the code after that call is the one
// checked and stored.
bool CEditTrnDetails::ApplyDepartment(std::string& department) {
  if (department.find('@') != std::string::npos && !CheckDepartmentCode("", department, 0)) return false;
  const std::uint16_t type = host ? host->GridTypeCode() : 0;
  const bool sale = type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO;
  const std::vector<CDetail*> all = Lines();
  // Every line is checked before any is changed.
  for (CDetail* line : all) {
    if (!(RawField16(*line, DetailFields::Flags) & kLineTakesDepartment)) continue;
    const std::string account = AccountPart(Text(*line, DetailFields::Account));
    // The combined code must exist as a ledger, so account "4000" with department "ABC" needs
    // "4000-ABC". With an empty department the code looked for is "4000-".
    if (!LedgerExists(account + "-" + department)) {
      ShowDepartmentAlert(kDepartmentNotValidAlert, department, Text(*line, DetailFields::StockCode), account);
      return false;
    }
  }
  if (sale)
    for (CDetail* line : all) {
      const std::string code = Text(*line, DetailFields::StockCode);
      if (code.empty()) continue;
      OwnedRecord item = FindRecordByText(kProductTable, ProductFields::Code, code);
      const std::uint32_t flags = item ? RawField32(*item, ProductFields::Flags) : 0;
      // On a sale the goods' cost is posted as well. For a stocked item whose cost account takes
      // its department from the line, that second ledger must exist too, or the line would name a
      // department its cost cannot be posted to.
      if (!(flags & kProductStocked) || !(flags & kProductDepartmentFromLine)) continue;
      const std::string cost = AccountPart(Text(*item, ProductFields::COGAcct));
      if (!LedgerExists(cost + "-" + department)) {
        ShowDepartmentAlert(kCostDepartmentNotValidAlert, department, code, cost);
        return false;
      }
    }
  bool changed = false;
  for (CDetail* line : all) {
    if (!(RawField16(*line, DetailFields::Flags) & kLineTakesDepartment)) continue;
    Str255 code = {0};
    StringToPStr(AccountPart(Text(*line, DetailFields::Account)) + "-" + department, code);
    line->SetAccountCode(code);
    changed = true;
  }
  if (changed) Refresh();
  return true;
}

// Exchanges the string-space texts of two lines, given by grid row from 0. The rows have been
// exchanged by the grid; without this step each long text would stay with the old position and
// appear on the wrong line.
void CEditTrnDetails::SwapLineDescriptions(CRecord& record, std::int32_t a, std::int32_t b) {
  if (!record.stringSpace || a == b) return;
  // The space numbers the lines from 1.
  const auto lineA = std::int16_t(a + 1), lineB = std::int16_t(b + 1);
  // Both texts are read into buffers of 65536 bytes before either is written, since the first
  // write replaces what the second one needs.
  std::vector<char> textA(0x10000), textB(0x10000);
  std::int32_t lengthA = 0, lengthB = 0;
  CStringSpace& space = *record.stringSpace;
  space.GetString(kDetailLinesTable, DetailFields::Description, lineA, textA.data(), &lengthA, std::int32_t(textA.size()));
  space.GetString(kDetailLinesTable, DetailFields::Description, lineB, textB.data(), &lengthB, std::int32_t(textB.size()));
  // Skipped only when both are empty. With one empty text both writes are still needed, or the
  // other text would stand on two lines.
  if (lengthA == 0 && lengthB == 0) return;
  space.PutString(kDetailLinesTable, DetailFields::Description, lineA, textB.data(), lengthB);
  space.PutString(kDetailLinesTable, DetailFields::Description, lineB, textA.data(), lengthA);
}

void CEditTrnDetails::LinesExchanged(std::int32_t a, std::int32_t b) {
  if (host) SwapLineDescriptions(host->GridTransaction(), a, b);
}

// Takes the removed line's text out of the string space, so that the numbering there keeps step
// with the rows that remain.
void CEditTrnDetails::LineRemoved(std::int32_t row) {
  if (!host) return;
  CTransaction& trans = host->GridTransaction();
  if (trans.stringSpace) trans.stringSpace->RemoveDetailString(std::int16_t(row + 1));
}

// Opens a place in the string space for the new row and fills it with the text of the line it was
// copied from. Both row numbers count from 0.
void CEditTrnDetails::LineCopied(std::int32_t row, std::int32_t copyOf) {
  if (!host || !host->GridTransaction().stringSpace) return;
  CStringSpace& space = *host->GridTransaction().stringSpace;
  space.InsertDetailString(std::int16_t(row + 1));
  // copyOf is the row number from before the insertion, and lines at or after the new row have
  // moved down by one. With row 2 copied from row 2, the source is now row 3: string 4 is read and
  // string 3 written.
  if (copyOf >= row) ++copyOf;
  std::vector<char> text(0x10000);
  std::int32_t length = 0;
  space.GetString(kDetailLinesTable, DetailFields::Description, std::int16_t(copyOf + 1), text.data(), &length,
                  std::int32_t(text.size()));
  if (length > 0) space.PutString(kDetailLinesTable, DetailFields::Description, std::int16_t(row + 1), text.data(), length);
}

// Replaces the rows and takes ownership of the records given. Both stock caches are dropped first,
// because the new lines may belong to another transaction, whose own order must be left out of the
// sums instead.
void CEditTrnDetails::SetDetails(std::vector<CDetail*> details) {
  mCommittedRead = false;
  mOnHand.clear();
  std::vector<std::unique_ptr<CEditLine>> rows;
  for (CDetail* line : details) rows.push_back(std::make_unique<CDetailRow>(line));
  SetLines(std::move(rows));
}

// Hands the records to the caller, who must dispose of them. The rows remain in the grid with null
// records, so Line gives null for them and Lines returns null entries; methods that walk Lines
// must not run until SetDetails has put in new rows.
std::vector<CDetail*> CEditTrnDetails::ReleaseLines() {
  std::vector<CDetail*> released;
  for (auto& row : lines) {
    auto& line = static_cast<CDetailRow&>(*row);
    released.push_back(line.detail);
    line.detail = nullptr;
  }
  return released;
}

// Opens the description window on the cell's text. True means the command was dealt with, even
// when the window was cancelled, so that DoCommand does not go on to look for a record; false
// means that no description cell is open.
bool CEditTrnDetails::EditDescriptionCell() {
  if (currentCell.None() || !editor || ColumnToField(currentCell.column) != DetailFields::Description) return false;
  std::string text = editor->GetText();
  // The read-only grid of a posted transaction shows the text and takes nothing back.
  if (!EditDescription(text, kLongDescriptionBytes) || (editFlags & kGridReadOnly)) return true;
  editor->SetText(text);
  editor->TextChanged();
  return true;
}

void CEditTrnDetails::WarnOfChangedTax(CDetail& line) {
  const std::uint16_t type = host ? host->GridTypeCode() : 0;
  const double rate = LineTaxRate(Text(line, DetailFields::TaxCode), host ? host->GridDate() : 0);
  // An infinite rate means there is no rate to compare with. The half-cent tolerance absorbs the
  // rounding error of doubles.
  if (std::isinf(rate) || std::fabs(line.GetNumber(DetailFields::Tax) - RoundToCents(line.RNet(type) * rate)) < 0.005)
    return;
  // Set by the first button of the last alert below and kept in the grid, so the choice holds for
  // the lines that follow.
  if (mJustBeep) {
    SysBeep();
    return;
  }
  constexpr int kCountryWithTaxWarning = 9;
  // In this case the alert has a single button and leaves mJustBeep alone, so it comes up again at
  // the next changed amount.
  if (TaxDocumentSettings().CountryType() == kCountryWithTaxWarning) {
    DoAlert("Tax amount changed", "Changing this tax amount by more than a few cents may invalidate your GST reporting",
            0, nullptr, "OK", nullptr, nullptr, 0);
    return;
  }
  if (DoAlert("You have just changed the GST amount for this allocation. Click \"Just Beep\" if you don't want this "
              "alert to come up every time you do this",
              "", 0, nullptr, "Just Beep", "OK", nullptr, 0) == 1)
    mJustBeep = true;
}

// Takes the line's net as its new gross and works out net and tax again from there. Returns false,
// upon which DoCommand beeps, for a journal, a read-only grid, a missing line or an open cell that
// cannot be committed.
bool CEditTrnDetails::MakeLineTaxExclusive(std::int32_t row) {
  CDetail* line = Line(row);
  if (!line || !host || (editFlags & kGridReadOnly) || host->GridTypeCode() == kTransJN) return false;
  // The cell is committed first, so that a half-typed amount counts and is not stored over the new
  // figures later. Committing may close the cell, so its place is kept in order to open it again.
  const CellRef was = currentCell;
  if (!CommitCell()) return false;
  SetMoneyField(*line, DetailFields::Gross, line->RNet(host->GridTypeCode()));
  RecalcLineTax(*line, true);
  Refresh();
  if (!was.None()) ActivateCell(was);
  // Reports the change to the owner as an edited cell would, since the amounts were altered here
  // without the grid's normal store.
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
  return true;
}

void CEditTrnDetails::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The description is tried first, then the record a code names. When neither applies, the
  // command falls through to the base grid.
  if (command == kViewRelatedRecordCommand && (EditDescriptionCell() || OpenRecordOfCell())) return;
  // While a read-only cell is open, New Record goes on to the next cell.
  if (command == kAddLineCommand && editor && editor->readOnly) {
    NextCell();
    return;
  }
  // Works on the line of the open cell; with no cell open the command goes to the base grid.
  if (command == kTaxExclusiveLineCommand && !currentCell.None()) {
    if (!MakeLineTaxExclusive(currentCell.row)) SysBeep();
    return;
  }
  CEditCList::DoCommand(command, a, b);
}

void CEditTrnDetails::UpdateMenus() {
  CEditCList::UpdateMenus();
  // Keyed to DrillKindOf, so a column added there gets its menu command as well.
  if (!currentCell.None() && editor && DrillKindOf(currentCell.column) != nullptr) EnableMenuCommand(kViewRelatedRecordCommand);
}

const CEditTrnDetails::DrillKind* CEditTrnDetails::DrillKindOf(std::int32_t column) const {
  // The records a code cell names: the window kind, its FORM, the table and its code field,
  // and the privilege to view them.
  static const DrillKind kAccounts = {kAccountWindowType, kAccountWindowForm, kAccountTable, AccountFields::Code,
                                      kViewAccountsPrivilege};
  static const DrillKind kItems = {kItemWindowType, kItemWindowForm, kProductTable, ProductFields::Code, kViewProductsPrivilege};
  static const DrillKind kJobs = {kJobWindowType, kJobWindowForm, kJobTable, JobFields::Code, kViewJobsPrivilege};
  // The window kind -1 marks a cell that has something to open but names no record: UpdateMenus
  // enables the command for it, while OpenRecordOfCell declines it.
  static const DrillKind kDescription = {-1, 0, 0, 0, 0};
  switch (ColumnToField(column)) {
    case DetailFields::Description: return &kDescription;
    case DetailFields::Account: return AccountLines() ? &kAccounts : nullptr;
    case DetailFields::StockCode: return itemMode ? &kItems : nullptr;
    case DetailFields::JobCode: return &kJobs;
    default: return nullptr;
  }
}

// Opens the record window for the code in the open cell, using the text in the editor, which may
// not be stored yet. True means handled, which includes a refused privilege and a beep for a code
// that does not match exactly one record.
bool CEditTrnDetails::OpenRecordOfCell() {
  if (currentCell.None() || !editor) return false;
  const DrillKind* kind = DrillKindOf(currentCell.column);
  if (!kind || kind->windowKind < 0) return false;
  if (!CheckPrivilege(kind->privilege, false)) return true;
  std::string code = editor->GetText();
  // An account cell names the account before its department.
  if (kind->table == kAccountTable) code = AccountPart(code).substr(0, 7);
  // An empty code is not searched for; found then stays null, no window is made and the beep
  // follows.
  CSelection* found = code.empty() ? nullptr : NewSelection(kind->table);
  if (found) {
    Str255 key = {0};
    StringToPStr(code, key);
    found->Search(kSearchNew, kind->codeField, kRelationEqual, std::intptr_t(key));
  }
  auto* window = found && found->Count() == 1 ? dynamic_cast<CForm*>(new_by_enum(kind->windowKind)) : nullptr;
  if (!window) {
    if (found) found->Dispose();
    SysBeep();
    return true;
  }
  found->GoToFirst();
  RecordWindowRequest request;
  // Ownership passes by way of the request: a selection still in it after InitForm was not taken
  // over by the window and is disposed here. Hence the request is read again and not the local
  // pointer.
  request.selection = found;
  window->InitForm(kind->form, &request, nullptr);
  if (request.selection) request.selection->Dispose();
  InvalidateCell(currentCell);
  return true;
}

// Builds the menu for the line of the open cell, not the one under the pointer; with no cell open
// or in a read-only grid nothing is shown. The row is read before the menu runs, and the host gets
// that row with the command.
void CEditTrnDetails::ShowContextMenu(Point point, const CMachineEvent&) {
  const std::int32_t row = currentCell.None() ? -1 : currentCell.row;
  if (!host || !Line(row) || (editFlags & kGridReadOnly)) return;
  auto* menu = new CContextMenu;
  menu->AddRecordCommand(kSplitLineCommand);
  // Merging needs a line below, so the last row does not offer it.
  if (row + 1 < rowCount) menu->AddRecordCommand(kMergeLinesCommand);
  const std::int16_t key = ValidationKey(currentCell.column);
  // Stock locations have a key of their own, which keeps them out of the custom rules here and in
  // the other validation methods.
  if (key != 0 && key != kStockLocationValidation) {
    menu->RequestSeparator();
    menu->AddRecordCommand(kCustomValidationCommand);
    if (HasValidationList(currentCell)) menu->AddRecordCommand(kNoValidationCommand);
  }
  const std::int32_t command = menu->Show(LocalToScreen(point));
  menu->Dispose();
  if (command == kCustomValidationCommand || command == kNoValidationCommand)
    EditValidationList(command == kNoValidationCommand);
  else if (command)
    host->GridLineCommand(command, row);
}

// Gives the key under which a validation rule is stored, 0 where the column has none. The
// transaction type is part of it, so the same column can carry different rules on an invoice and
// on an order.
std::int16_t CEditTrnDetails::ValidationKey(std::int32_t column) const {
  const std::int16_t index = host ? TypeIndex(host->GridTypeCode()) : -1;
  if (index < 0) return 0;
  // Packs two characters: the column's letter in the high byte and the type's digit in the low
  // one. 'A' with index 2 gives 0x41 and 0x32, that is 0x4132.
  const auto key = [index](char kind) { return std::int16_t((kind << 8) | ('0' + index)); };
  switch (ColumnToField(column)) {
    case DetailFields::Account: return AccountLines() ? key('A') : 0;
    case DetailFields::StockCode: return itemMode ? key('I') : 0;
    case DetailFields::JobCode: return key('J');
    case DetailFields::StockLocation: return itemMode ? kStockLocationValidation : 0;
    default: return 0;
  }
}

bool CEditTrnDetails::HasValidationList(CellRef cell) const {
  const std::int16_t key = ValidationKey(cell.column);
  return key != kStockLocationValidation && HasFieldValidation(key);
}

// Clears or edits the rule of the open cell's column and returns true when one was stored or
// cleared. It needs the privilege to customise the lists, and clearing needs a rule to be there.
bool CEditTrnDetails::EditValidationList(bool clear) {
  if (currentCell.None()) return false;
  const std::int16_t key = ValidationKey(currentCell.column);
  if (key == 0 || key == kStockLocationValidation || !CheckPrivilege(kCustomiseValidationListsPrivilege, false)) return false;
  // Remembered because the chooser is a window of its own, and the grid may have closed or moved
  // the cell when it returns.
  const CellRef cell = currentCell;
  if (clear) {
    if (!HasFieldValidation(key)) return false;
    StoreFieldValidation(key, "", false);
    return true;
  }
  FieldValidationChoice choice{FieldValidationString(key), false, false};
  if (!ChooseFieldValidation(choice)) return false;
  StoreFieldValidation(key, choice.rule, false);
  // The cell is open again, its code held to the new rule as the user leaves it.
  if (currentCell != cell || !editor) ActivateCell(cell);
  // Makes ValidateCell treat the text as typed although it has not changed; otherwise an old code
  // would slip past the new rule.
  mRecheckCell = cell;
  return true;
}

// The text is passed by reference because the check may replace it, for instance by a code the
// user picks; ValidateCell compares the two afterwards. A column without a rule passes.
bool CEditTrnDetails::PassesValidation(CellRef cell, std::string& text) {
  const std::int16_t key = ValidationKey(cell.column);
  if (key == 0 || key == kStockLocationValidation || !HasFieldValidation(key)) return true;
  return ValidateTextWithString(text, editor ? static_cast<CView*>(editor) : this, false, FieldValidationString(key));
}

const GridColumn* CEditTrnDetails::AppendedColumn(std::int32_t column) const {
  if (column < 0 || column >= static_cast<std::int32_t>(columns.size())) return nullptr;
  const GridColumn& entry = columns[static_cast<std::size_t>(column)];
  return (entry.flag & kAppendedColumn) ? &entry : nullptr;
}

// Searches the field lists as well as the base class, because the declared and optional columns
// get their fields from those lists and not from the column entries.
bool CEditTrnDetails::ShowsField(const std::vector<GridColumn>& newColumns, std::int16_t field) const {
  if (CEditCList::ShowsField(newColumns, field)) return true;
  const auto& fields = PositionFields(columnSet);
  return std::find(fields.begin(), fields.end(), field) != fields.end() ||
         std::find(optionalFields.begin(), optionalFields.end(), field) != optionalFields.end();
}

// Maps a column to its field from three sources: a script's appended column, the optional fields
// after the declared ones, or the position list. 0 means no field, and such a cell is empty and
// cannot be edited.
std::int16_t CEditTrnDetails::ColumnToField(std::int32_t column) const {
  if (const GridColumn* appended = AppendedColumn(column)) return appended->field;
  const auto& fields = PositionFields(columnSet);
  if (!optionalFields.empty() && column >= declaredColumns) {
    // Optional fields are counted from the end of the declared columns. With 9 declared columns
    // and optional fields 28 and 33, column 10 gives index 1, field 33.
    const std::int32_t optional = column - declaredColumns;
    return optional < static_cast<std::int32_t>(optionalFields.size()) ? optionalFields[static_cast<std::size_t>(optional)]
                                                                      : std::int16_t(0);
  }
  if (column < 0 || column >= static_cast<std::int32_t>(fields.size())) return 0;
  const std::int16_t field = fields[static_cast<std::size_t>(column)];
  // A journal's second amount column is Credit.
  return field;
}

// The reverse of ColumnToField, or -1 when the field has no column. Both must consult the same
// sources, or a value would be looked for in a column that shows something else.
std::int32_t CEditTrnDetails::FieldToColumn(std::int16_t field) const {
  const auto& fields = PositionFields(columnSet);
  // Bounds the position list to the declared columns, since with optional fields present the
  // columns after them belong to the other list.
  const std::size_t declared = optionalFields.empty() ? columns.size() : std::size_t(declaredColumns);
  for (std::size_t c = 0; c < fields.size() && c < declared; ++c)
    if (fields[c] == field) return static_cast<std::int32_t>(c);
  for (std::size_t c = 0; c < optionalFields.size(); ++c)
    if (optionalFields[c] == field && declared + c < columns.size()) return static_cast<std::int32_t>(declared + c);
  for (std::size_t c = 0; c < columns.size(); ++c)
    if ((columns[c].flag & kAppendedColumn) && columns[c].field == field) return static_cast<std::int32_t>(c);
  return -1;
}

// Makes the record for a new row, with period, type, quantity and job filled in; the row returned
// owns it. The order reported before is given up first, because a line added at the end need not
// fit the sort.
std::unique_ptr<CEditLine> CEditTrnDetails::NewLine() {
  LinesUnsorted();
  auto* line = static_cast<CDetail*>(NewRecordForTable(kDetailTable));
  line->AttachSelection(detailSelection);
  line->Clear();
  if (host) {
    CTransaction& trans = host->GridTransaction();
    const std::uint16_t type = host->GridTypeCode();
    SetField16(*line, DetailFields::Period, RawField16(trans, TransactionFields::Period));
    SetField16(*line, DetailFields::TransactionType, type);
    SetTextField(*line, DetailFields::TaxCode, "*");
    // An account line starts with the part of the typed total that no line takes yet.
    if (type != kTransJN && !itemMode && std::fabs(host->GridEnteredGross()) >= 0.005) {
      double allocated = 0;
      for (CDetail* other : Lines()) allocated += other->GetNumber(DetailFields::Gross);
      SetMoneyField(*line, DetailFields::Gross, host->GridEnteredGross() - allocated);
    }
    // The quantity: out of stock for Make and WriteOff journals, none for General and
    // Revalue journals, else one.
    const double quantity = type == kTransJN ? (journalKind == 0 || journalKind == 7   ? 0
                                                : journalKind == 1 || journalKind == 4 ? -1
                                                                                       : 1)
                                             : journalKind == 7 ? 0 : 1;
    SetDoubleField(*line, DetailFields::StockQty, quantity);
    SetDoubleField(*line, DetailFields::OrderQty, quantity);
    if (type == kTransPO) SetDoubleField(*line, DetailFields::BackorderQty, quantity);
    // The job of the line above.
    if (rowCount > 0)
      if (CDetail* last = Line(rowCount - 1))
        SetTextField(*line, DetailFields::JobCode, Cut(Text(*last, DetailFields::JobCode), 9));
  }
  return std::make_unique<CDetailRow>(line);
}

// Gives a cell's text for display and as the "before" value ValidateCell compares with. What is
// stripped or reversed in sign here must therefore be matched by SetText.
std::string CEditTrnDetails::GetText(std::int32_t row, std::int32_t column) {
  CDetail* line = Line(row);
  if (!line || !host) return {};
  if (const GridColumn* appended = AppendedColumn(column)) return AppendedCellText(*line, *appended);
  const std::uint16_t type = host->GridTypeCode();
  const std::int16_t field = ColumnToField(column);
  const bool purchase = IsPurchaseType(type);
  switch (field) {
    case 6: {
      std::string code = Text(*line, DetailFields::Account);
      // An account without a department is stored with its dash: "4000-" is shown as "4000".
      if (!code.empty() && code.back() == '-') code.pop_back();
      return code;
    }
    case kAccountNameField: {
      Str255 code = {0}, name = {0};
      StringToPStr(Text(*line, DetailFields::Account), code);
      if (code[0] <= 1) return {};
      LookupAccountDeptName(code, name, true);
      return PStrToString(name);
    }
    case 9: case 16: case 20: case 21: case 28: case 33:
      return Text(*line, field);
    case 14: return Cut(Text(*line, DetailFields::Description), 255);
    case 12:
      // A journal shows its debit as stored; for other types this column is the line's net, read
      // by RNet according to the type and written by WNet in SetText.
      if (type == kTransJN) return Number(kMoneyFormat, line->GetNumber(DetailFields::Debit));
      return Number(kMoneyFormat, line->RNet(type));
    case 10: case 11: case 13: return Number(kMoneyFormat, line->GetNumber(field));
    case 15:
      if (type == kTransJN && (journalKind == 1 || journalKind == 4))
        return Number(kQuantityFormat, -line->GetNumber(DetailFields::StockQty));
      // The order's present mode takes in no goods, so there is no quantity to show;
      // IsCellEditable closes the cell under the same condition.
      if (type == kTransPO && !ReceivesGoods()) return "-";
      return Number(kQuantityFormat, line->GetNumber(DetailFields::StockQty));
    case 17: case 18:
      if (type == kTransJN) return Number(kPriceFormat, line->GetNumber(field));
      // Fields 17 and 18 share one price column outside journals: cost price on purchases, unit
      // price on sales. Which of the two the column set lists makes no difference here.
      return Number(kPriceFormat, line->GetNumber(purchase ? DetailFields::CostPrice : DetailFields::UnitPrice));
    case 22: case 24: case 25: case 26: return Number(kQuantityFormat, line->GetNumber(field));
    case kAvailableField: {
      const double available =
          AvailableStock(Text(*line, DetailFields::StockCode), Text(*line, DetailFields::StockLocation));
      return std::isinf(available) ? "-" : Number(kQuantityFormat, available);
    }
    default: return {};
  }
}

void CEditTrnDetails::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  // Works once: ValidateCell has stored the text already and the leave step may have changed the
  // line since, so the grid's following store of the old text is swallowed and the flag cleared.
  if (mSkipStore) {
    mSkipStore = false;
    return;
  }
  CDetail* line = Line(row);
  if (!line || !host) return;
  if (const GridColumn* appended = AppendedColumn(column)) {
    StoreAppendedCellText(*line, *appended, text);
    return;
  }
  const std::uint16_t type = host->GridTypeCode();
  const std::int16_t field = ColumnToField(column);
  const bool purchase = IsPurchaseType(type);
  switch (field) {
    case 6: {
      // A code has at most one dash, between account and department. With two or more the cell
      // beeps and the line keeps its former account.
      if (std::count(text.begin(), text.end(), '-') >= 2) {
        SysBeep();
        return;
      }
      Str255 code = {0};
      StringToPStr(text, code);
      line->SetAccountCode(code);
      return;
    }
    case 9: SetTextField(*line, field, Cut(text, 5)); return;
    case 16: SetTextField(*line, field, Cut(text, 31)); return;
    case 20: SetTextField(*line, field, Cut(text, 9)); return;
    case 21: SetTextField(*line, field, Cut(text, 5)); return;
    case 28: SetTextField(*line, field, Cut(text, 31)); return;
    case 33: SetTextField(*line, field, Cut(text, 15)); return;
    case 14: SetTextField(*line, field, Cut(text, 255)); return;
    case 12:
      if (type == kTransJN) SetMoneyField(*line, DetailFields::Debit, Parse(kMoneyFormat, text));
      else if (!TypedPercentage(text)) line->WNet(Parse(kMoneyFormat, text), type);
      return;
    case 10: case 11: case 13:
      if (!TypedPercentage(text)) SetMoneyField(*line, field, Parse(kMoneyFormat, text));
      return;
    case 15: {
      double quantity = Parse(kQuantityFormat, text);
      if (type == kTransJN && (journalKind == 1 || journalKind == 4)) quantity = -quantity;
      SetDoubleField(*line, DetailFields::StockQty, quantity);
      // A quote has no separate shipping step, so both quantities are kept equal.
      if (type == kTransQU) SetDoubleField(*line, DetailFields::OrderQty, quantity);
      return;
    }
    case 17: case 18: {
      const double price = Parse(kPriceFormat, text);
      if (type == kTransJN) {
        SetDoubleField(*line, field, price);
      } else {
        SetDoubleField(*line, DetailFields::UnitPrice, price);
        // On a purchase both prices are set, since GetText shows the cost price there and the unit
        // price would otherwise keep its old value.
        if (purchase) SetDoubleField(*line, DetailFields::CostPrice, price);
      }
      return;
    }
    case 22: case 24: case 26: SetDoubleField(*line, field, Parse(kQuantityFormat, text)); return;
    default: return;
  }
}

// Tells the grid how to treat the cell's text. The number fields here are the same ones that have
// a format in Format; a new field must be added to both.
std::int16_t CEditTrnDetails::Type(CellRef cell) {
  if (const GridColumn* appended = AppendedColumn(cell.column)) return AppendedCellKind(kDetailTable, *appended);
  switch (ColumnToField(cell.column)) {
    case 10: case 11: case 12: case 13: case 15: case 17: case 18: case 22: case 24: case 25: case 26:
    case kAvailableField:
      return kCellNumber;
    default: return kCellText;
  }
}

std::int16_t CEditTrnDetails::Format(CellRef cell) {
  if (const GridColumn* appended = AppendedColumn(cell.column)) return AppendedCellFormat(kDetailTable, *appended);
  switch (ColumnToField(cell.column)) {
    case 10: case 11: case 12: case 13: return kMoneyFormat;
    case 15: case 22: case 24: case 25: case 26: case kAvailableField: return kQuantityFormat;
    case 17: case 18: return kPriceFormat;
    default: return -1;
  }
}

// The longest text the editor accepts, in general matched to the cuts in SetText; appended columns
// take theirs from the field's definition.
std::int32_t CEditTrnDetails::Length_(CellRef cell) {
  if (const GridColumn* appended = AppendedColumn(cell.column)) return AppendedCellLength(kDetailTable, *appended);
  const bool orders = host && IsOrderType(host->GridTypeCode());
  switch (ColumnToField(cell.column)) {
    case 6: return 13;
    case kAccountNameField: return 63;
    case 14: return 1020;
    case 9: return 5;
    case 20: return 9;
    case 21: return orders ? 3 : 5;
    case 28: return 31;
    case 33: return 15;
    case 16: return itemMode && !orders && host && host->GridTypeCode() != kTransJN ? 39 : 31;
    default: return 64;
  }
}

// Says whether a cell may be opened, going from the plainest refusals to those that need the line,
// the order's mode or a privilege. The order matters: script columns are answered before the
// line's flags, and read-only cells before the column's own editable bit.
bool CEditTrnDetails::IsCellEditable(CellRef cell) {
  if (cell.column < 0 || cell.column >= static_cast<std::int32_t>(columns.size())) return false;
  const std::int16_t field = ColumnToField(cell.column);
  if (field == 0 || field == kAccountNameField || field == kAvailableField) return false;
  if (editFlags & kGridReadOnly) return false;
  // A script's column: as its definition says, on any line.
  if (const GridColumn* appended = AppendedColumn(cell.column))
    return appended->width > 0 && (appended->flag & kEditableColumn) != 0;
  CDetail* line = Line(cell.row);
  if (line && (RawField16(*line, DetailFields::Flags) & kLineFromTaxOverride)) return false;
  const GridColumn& column = columns[static_cast<std::size_t>(cell.column)];
  if (column.width == 0) return false;
  // A cell that opens read-only still counts as editable here, since it must be opened for its
  // text to be read or its record viewed.
  if (OpensReadOnly(cell)) return true;
  const std::uint16_t type = host ? host->GridTypeCode() : 0;
  // On account lines the tax amount stays closed while there is no tax code to give one, and the
  // tax code stays closed until an account of one to seven characters stands on the line.
  if (line && AccountLines() && type != kTransJN) {
    const std::string taxCode = Text(*line, DetailFields::TaxCode);
    if (field == 11 && (taxCode.empty() || taxCode == "*")) return false;
    if (field == 9) {
      const std::string account = AccountPart(Text(*line, DetailFields::Account));
      if (account.empty() || account.size() > 7) return false;
    }
  }
  if (line && itemMode && field == 11 && Text(*line, DetailFields::TaxCode) == "*") return false;
  if (type == kTransPO && field == DetailFields::StockQty && !ReceivesGoods()) return false;
  if (PricingLocked(field)) return false;
  return (column.flag & kEditableColumn) != 0;
}

// Picks out item cells that may be opened but not changed. Once part of an order has shipped, the
// item code is fixed, as another item would contradict the goods already moved.
bool CEditTrnDetails::OpensReadOnly(CellRef cell) {
  if (!itemMode || !host) return false;
  const std::uint16_t type = host->GridTypeCode();
  CDetail* line = Line(cell.row);
  const double before = line ? line->GetNumber(DetailFields::PrevShipQty) : 0;
  switch (ColumnToField(cell.column)) {
    case DetailFields::SerialNumber: return type == kTransPO && (!line || before != 0);
    case DetailFields::StockCode:
      return (type == kTransPO || type == kTransQU || type == kTransSO) && line && std::fabs(before) >= 0.0001;
    case DetailFields::OrderQty: return type == kTransPO && host->GridProcessMode() == kOrderInvoiceAfterGoods;
    default: return false;
  }
}

// True for the process modes in which a purchase order takes goods in; without a host the mode
// counts as 0 and the answer is false.
bool CEditTrnDetails::ReceivesGoods() const {
  switch (host ? host->GridProcessMode() : 0) {
    case kOrderWithInvoice: case kOrderPayNow: case kOrderInvoiceAfterGoods: case kOrderGoodsBeforeInvoice:
    case kOrderGoodsAfterInvoice:
      return true;
    default: return false;
  }
}

// Without the privilege to override terms, the price-bearing cells of a sale are closed: net, unit
// price and discount on item lines, and gross, tax and net on account lines. The privilege is
// looked up only for those fields, and purchases and journals are not held to it.
bool CEditTrnDetails::PricingLocked(std::int16_t field) const {
  const std::uint16_t type = host ? host->GridTypeCode() : 0;
  const bool priced = itemMode ? (type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO) &&
                                     (field == DetailFields::Debit || field == DetailFields::UnitPrice ||
                                      field == DetailFields::Discount)
                               : (type == kTransCR || type == kTransDI) &&
                                     (field == DetailFields::Gross || field == DetailFields::Tax ||
                                      field == DetailFields::Debit);
  return priced && !CheckPrivilege(kOverrideTermsPrivilege, true);
}

// Supplies the document's type, date and rate. fromGross tells which amount is kept: at 15%, a
// gross of 115.00 gives net 100.00 and tax 15.00, while a net of 100.00 leads to the same gross.
// Journals are refused, as their lines carry debits and credits instead.
bool CEditTrnDetails::RecalcLineTax(CDetail& line, bool fromGross) {
  if (!host) return false;
  const std::uint16_t type = host->GridTypeCode();
  if (type == kTransJN) return false;
  const double rate = LineTaxRate(Text(line, DetailFields::TaxCode), host->GridDate());
  // The leading :: reaches the free function, which this method's own name would otherwise hide.
  return ::RecalcLineTax(line, type, fromGross, rate);
}

// Draws a red reminder in an empty serial number cell when goods move, the item is tracked and the
// quantity is not zero. False leaves the drawing to the grid.
bool CEditTrnDetails::DrawEmptyCell(CellRef cell, const Rect& rect) {
  CDetail* line = Line(cell.row);
  if (!line || !host || ColumnToField(cell.column) != DetailFields::SerialNumber || !host->GridMovesGoods()) return false;
  const std::uint16_t tracking = RawField16(*line, DetailFields::MoreFlags) & 0x3;
  if (!tracking || std::fabs(line->GetNumber(DetailFields::StockQty)) < 0.00005) return false;
  const std::string text = (tracking & 0x1) ? "...serial # req'd..." : "...batch # req'd...";
  SetForeColour(RGBColour(208, 0, 0), 1.0f);
  DrawText(text.data(), static_cast<std::int16_t>(text.size()), {rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom},
           'C');
  return true;
}

void CEditTrnDetails::LinesUnsorted() {
  // Held back while SortByColumn runs, or the sort would report its own result as unsorted.
  if (!mSorting && owner) owner->DoCommand(kLinesUnsortedCommand);
}

bool CEditTrnDetails::SortByColumn(std::int32_t column, std::uint32_t direction) {
  CEdList* frame = nullptr;
  for (CView* view = enclosure; view && !frame; view = view->enclosure) frame = dynamic_cast<CEdList*>(view);
  // Position 2 of the sales columns is the availability figure. A click on its title switches
  // between stock on hand and available stock instead of sorting, and false tells the grid that no
  // order has changed.
  if (host && host->GridTypeCode() == kTransSO && column == 2) {
    showOnHand = !showOnHand;
    if (frame) frame->SetColumnTitle(column, std::string(showOnHand ? "SOH" : "Avail"));
    Refresh();
    return false;
  }
  if (lines.size() < 2) return false;
  if (reorderSuppressed) {
    LogMessage("[ERROR] SortByColumn suppressed by script");
    return false;
  }
  // The question is asked only when no sort is in force, because then the order the lines were
  // entered in would be lost; sorting again by another column loses nothing more.
  const bool sorted = frame && frame->sortColumn >= 0;
  if (!sorted && DoAlert("Really sort the detail lines?", "You will lose the current sort order", 0, nullptr, "Sort",
                         "Cancel", nullptr, 0) != 1)
    return false;
  mSorting = true;
  const bool done = CEditCList::SortByColumn(column, direction);
  mSorting = false;
  if (done && host) host->GridLinesSorted();
  return done;
}

// Runs when a cell is left: true lets the user go on, false keeps the cell open. An accepted cell
// of the line's own fields has already been stored on return, while script columns are left to the
// grid's store.
bool CEditTrnDetails::ValidateCell(CellRef cell, const std::string& text) {
  LinesUnsorted();
  CDetail* line = Line(cell.row);
  if (!line || !host) {
    if (!line) LogMessage("[ERROR] exit non-existent line");
    return true;
  }
  // A script's column changes nothing else of the line: the grid stores it.
  if (AppendedColumn(cell.column)) return true;
  const std::int16_t field = ColumnToField(cell.column);
  const std::string before = GetText(cell.row, cell.column);
  // Unchanged text is not checked again, so an old line with a code no longer allowed can still be
  // passed through. mRecheckCell makes the exception.
  const bool typedInto = before != text || cell == mRecheckCell;
  if (field == DetailFields::JobCode) {
    std::string code = text;
    const bool accepted = LeaveJobCell(cell, code, typedInto);
    if (editor && code != text) editor->SetText(code);
    if (!accepted) {
      // Left again, the code is checked as typed.
      mRecheckCell = cell;
      return false;
    }
    mRecheckCell = {};
    // The job step deals with the code itself, so the grid must not store the text again.
    mSkipStore = true;
    Refresh();
    return true;
  }
  std::string checked = text;
  if (typedInto && !checked.empty()) {
    if (!PassesValidation(cell, checked)) return false;
    // A replaced text goes through the whole check once more in place of the typed one; the
    // recursion ends when the rule returns the text as it was given.
    if (checked != text) return ValidateCell(cell, checked);
  }
  // Stored before the leave step, because that step reads the new tax code or amount from the line
  // and not from its argument.
  SetText(cell.row, cell.column, text);
  // "\x01" stands for "nothing typed". It cannot be confused with an emptied cell, which passes an
  // empty string.
  const bool accepted = itemMode ? LeaveItemCell(cell.row, field, typedInto ? text : std::string("\x01"))
                                 : LeaveAccountCell(cell.row, field, typedInto ? text : std::string("\x01"));
  // The cell is stored (and the line recomputed) already: the grid's own store is skipped;
  // the line's other cells show what the leave step changed.
  if (accepted) {
    mRecheckCell = {};
    mSkipStore = true;
    Refresh();
  }
  return accepted;
}

// Checks a typed account, tax code or amount and brings the line's other amounts into step.
// ValidateCell has stored the text and made sure that the line and host exist; this method relies
// on both without testing them again.
bool CEditTrnDetails::LeaveAccountCell(std::int32_t row, std::int16_t field, const std::string& text) {
  CDetail& line = *Line(row);
  const std::uint16_t type = host->GridTypeCode();
  const bool typed = text != "\x01";
  if (!typed) return true;
  if (field == 6) {
    const std::string code = Text(line, DetailFields::Account);
    if (text.empty()) return true;
    if (text.size() > kLongestAccountCode) {
      ErrorAlert(2, 79);
      return false;
    }
    // The account is looked up without its department, so "4000-ABC" is checked here as "4000".
    OwnedRecord account = FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(text));
    if (!account) {
      SysBeep();
      return false;
    }
    if (type == kTransCI || type == kTransDI) {
      // Accounts with these system codes are refused on the two invoice types; for the other types
      // they pass.
      const std::uint16_t system = RawField16(*account, AccountFields::System);
      for (const char* t : {"AP", "AR", "GR", "GP", "PL"})
        if (system == TwoCharCode(t[0], t[1])) {
          ErrorAlert(2, 53);
          return false;
        }
    }
    // The bit is cleared first and then set again from the account, so that nothing remains of the
    // account that stood there before.
    std::uint16_t flags = RawField16(line, DetailFields::Flags) & std::uint16_t(~kLineDiscountable);
    if (!(RawField16(*account, AccountFields::Flags) & 0x20)) flags |= kLineDiscountable;
    SetField16(line, DetailFields::Flags, flags);
    SetField16(line, DetailFields::SecurityLevel, RawField16(*account, AccountFields::SecurityLevel));
    Str255 accountCode = {0}, accountTax = {0};
    StringToPStr(AccountPart(text), accountCode);
    std::string taxCode = PStrToString(DefaultTaxCodeForAccount(accountCode, accountTax));
    if (taxCode.empty()) taxCode = "*";
    const std::string old = Text(line, DetailFields::TaxCode);
    // With the same code the amounts stay as they are. The exception is "*" on a line whose net is
    // still zero: a new line may have a gross from NewLine, and it needs the recalculation to get
    // its net.
    if (SameCode(taxCode, old) && !(taxCode == "*" && IsZeroAmount(line.RNet(type)))) return true;
    SetTextField(line, DetailFields::TaxCode, type == kTransJN ? "*" : taxCode);
    if (type == kTransJN) return true;
    // While there is no tax yet the gross is kept, so that a prefilled 115.00 at 15% becomes
    // 100.00 plus 15.00 and not 115.00 plus 17.25.
    const bool taxZero = IsZeroAmount(line.GetNumber(DetailFields::Tax));
    RecalcLineTax(line, taxZero || host->GridEnteredByGross());
    return true;
  }
  if (type == kTransJN) return true;
  switch (field) {
    case 9: {
      const std::string code = Text(line, DetailFields::TaxCode);
      Str255 p = {0};
      StringToPStr(code, p);
      // "*" and an empty code are accepted without an entry in the tax table.
      if (code != "*" && !code.empty() && !DocumentTaxTable().HasCode(p)) {
        SysBeep();
        return false;
      }
      RecalcLineTax(line, host->GridEnteredByGross());
      return true;
    }
    case 12: {
      if (const auto percent = TypedPercentage(text)) {
        const double rate = LineTaxRate(Text(line, DetailFields::TaxCode), host->GridDate());
        // The percentage is of the typed total, which includes tax, so the rate is divided out:
        // 50% of 230.00 at 15% is 115.00 gross, 100.00 net. An infinite rate counts as no tax
        // here, as dividing by it would give zero.
        line.WNet(host->GridEnteredGross() * *percent / 100 / (1 + (std::isinf(rate) ? 0 : rate)), type);
      }
      RecalcLineTax(line, false);
      return true;
    }
    case 10:
      if (const auto percent = TypedPercentage(text))
        SetMoneyField(line, DetailFields::Gross, host->GridEnteredGross() * *percent / 100);
      RecalcLineTax(line, true);
      return true;
    case 11:
      // Here the percentage is of the line's net, not of the typed total: 10% on a net of 100.00
      // sets 10.00. An amount typed outright is compared with the computed tax instead.
      if (const auto percent = TypedPercentage(text))
        SetMoneyField(line, DetailFields::Tax, line.RNet(type) * *percent / 100);
      else
        WarnOfChangedTax(line);
      // The net stays and the gross follows: net 100.00 with tax 14.98 gives 114.98. RecalcLineTax
      // is not called, as it would replace the typed tax with the computed one.
      SetMoneyField(line, DetailFields::Gross, line.GetNumber(DetailFields::Tax) + line.RNet(type));
      return true;
    default: return true;
  }
}
