/*
 * Shows a table of history rows in a record list whose selection holds just the one transaction
 * being read. LoadRow swaps the row's transaction into that selection and notes the row in
 * mLoaded; the cell, colour and owing texts then read the record it left. mLoaded is dropped when
 * the rows change and before a draw, so an old transaction is not reused. Commands start from the
 * first highlighted row, whose slot goes to two free functions that work on a selection of their
 * own.
 */
#include "enquiry/windows/payments_history_list.h"

#include "accounting/currency.h"
#include "dialogs/transaction_info_window.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/record_window_request.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int32_t kModifyCommand = 3009, kGetInfoCommand = 3053;
constexpr std::int16_t kOwingColumn = -1;

// A selection of the one transaction.
Owned<CSelection> OneTransaction(std::int32_t slot) {
  Owned<CSelection> one(NewSelection(kTransactionTable));
  one->AddRecordBySlot(slot);
  one->GoToFirst();
  return one;
}

// The amount with the currency of the record (none: the home currency).
std::string Money(double amount, CRecord& transaction) {
  Str255 code = {0};
  transaction.ShortFieldText(TransactionFields::Currency, code);
  return FormatAmountInCurrency(amount, code);
}

// Date 0 stands for no date and gives an empty text.
std::string DateText(Date1904 date) {
  if (date == 0) return {};
  Str255 text = {0};
  return PStrToString(FormatDateDefault(date, text));
}

// The Amount of the Payments record in the slot (0 when it cannot be read).
double AllocationAmount(std::int32_t slot) {
  Owned<CSelection> one(NewSelection(kPaymentsTable));
  one->AddRecordBySlot(slot);
  OwnedRecord allocation(NewRecordForTable(kPaymentsTable));
  allocation->AttachSelection(one.get());
  return one->Count() == 1 && allocation->LoadAt(0) ? allocation->GetNumber(PaymentsFields::Amount) : 0;
}

// Tests the start of the type only, so longer types beginning with these two letters count as
// well.
bool IsCash(const std::string& type) { return type.rfind("CP", 0) == 0 || type.rfind("CR", 0) == 0; }

}  // namespace

void OpenHistoryTransaction(std::int32_t slot) {
  if (slot < 0) return;
  auto* form = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
  if (!form) return;
  RecordWindowRequest request;
  // The request holds plain pointers, so the selection is released from its owner here and
  // disposed of by hand after the modal form returns.
  request.selection = OneTransaction(slot).release();
  request.record = NewRecordForTable(kTransactionTable);
  request.record->AttachSelection(request.selection);
  // LoadAt comes first because IsOpenInWindow asks about the transaction the record holds.
  request.readOnly = request.record->LoadAt(0) && request.record->IsOpenInWindow();
  RunModalForm(form, kTransactionForm, &request, nullptr);
  // The record goes before the selection it is attached to.
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
}

void ShowHistoryTransactionInfo(std::int32_t slot) {
  if (slot < 0) return;
  Owned<CSelection> one = OneTransaction(slot);
  OwnedRecord transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(one.get());
  // The info window gets the sequence number by value, so the selection and record made here can
  // go on return.
  if (transaction->LoadAt(0)) OpenTransactionInfo(RawField32(*transaction, TransactionFields::SequenceNumber));
}

void CHistoryList::RowCountChanged(std::int32_t) {
  // The row numbers may now mean other transactions, so the loaded row is forgotten before the
  // base list takes the new count.
  mLoaded = -1;
  CRecordList::RowCountChanged(rows ? std::int32_t(rows->Rows().size()) : 0);
}

// False means that the row has nothing to show, and GetText then gives an empty cell. The cells of
// one row ask in turn, and only the first of them reads the transaction.
bool CHistoryList::LoadRow(std::int32_t row) {
  if (!rows || row < 0 || std::size_t(row) >= rows->Rows().size() || !Record()) return false;
  const std::int32_t slot = rows->Rows()[std::size_t(row)].transactionSlot;
  if (slot < 0 || row == mLoaded) return true;  // a row without a transaction draws its own texts
  CSelection* shown = Record()->Selection();
  // Changes the record's own selection, which is why the list must not take its row count from
  // there.
  shown->Clear();
  shown->AddRecordBySlot(slot);
  // A failed read leaves -1, so the next cell tries again.
  mLoaded = Record()->LoadAt(0) ? row : -1;
  return mLoaded == row;
}

std::string CHistoryList::GetText(std::int32_t row, std::int16_t column) {
  if (column < 0 || std::size_t(column) >= columns.columns.size() || !LoadRow(row)) return {};
  const HistoryRow& line = rows->Rows()[std::size_t(row)];
  const std::int16_t field = columns.columns[std::size_t(column)].field;
  if (line.transactionSlot < 0) {
    const HistoryRowTexts texts = TextsOfRowWithoutTransaction(line);
    switch (field) {
      case TransactionFields::TransDate:
        return DateText(texts.date);
      case TransactionFields::Type:
        return texts.type;
      case TransactionFields::Description:
        return texts.description;
      case TransactionFields::Gross:
        return texts.hasAmount ? Money(texts.amount, *Record()) : std::string();
      default:
        return {};
    }
  }
  if (field == TransactionFields::Gross) {
    // A minor row shows what was allocated, not the partner's gross: when 500 of a payment of 800
    // went to an invoice, the payment's row under that invoice shows 500.
    const double gross = line.Major() ? Record()->GetNumber(TransactionFields::Gross) : AllocationAmount(line.allocationSlot);
    return Money(gross, *Record());
  }
  if (field == TransactionFields::Type) return Record()->GetFieldString(TransactionFields::Type).substr(0, 2);
  return CRecordList::GetText(row, column);
}

// Reads the record as it stands, so LoadRow must have run for the row, as GetText does before it
// calls the base list. An invoice of 120 with 50 paid gives 70.
std::string CHistoryList::VirtualColumnText(std::int16_t field) {
  if (field != kOwingColumn || !Record()) return {};
  if (IsCash(Record()->GetFieldString(TransactionFields::Type))) return {};
  return Money(Record()->GetNumber(TransactionFields::Gross) - Record()->GetNumber(TransactionFields::AmtPaid), *Record());
}

// Money reads the currency of the transaction for its amounts, so the column is asked for even
// when it is not shown.
std::string CHistoryList::GetColumnExpressions() { return CRecordList::GetColumnExpressions() + "\tCurrency"; }

std::int16_t CHistoryList::RowColour(std::int32_t row) {
  // Such a row has no record of its own to take a colour from.
  if (!rows || row < 0 || std::size_t(row) >= rows->Rows().size() || rows->Rows()[std::size_t(row)].transactionSlot < 0)
    return 0;
  return CRecordList::RowColour(row);
}

void CHistoryList::Draw(const Rect& r) {
  mLoaded = -1;  // another window may have changed the transactions
  CRecordList::Draw(r);
  if (!rows) return;
  // A rule across the list above every major row but the first.
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
  for (std::int32_t row = std::max(topRow, 1); row < Rows(); ++row) {
    const Rect place = RowRect(row);
    // Rows run downwards, so the first one below the frame or the area to draw ends the loop.
    if (place.top >= frame.bottom || place.top >= r.bottom) break;
    if (rows->Rows()[std::size_t(row)].Major()) FillRect({frame.left, place.top, frame.right, place.top + 1});
  }
}

void CHistoryList::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  // A reference, not a copy: the base list must see the changed kind while it draws this cell.
  RecordListColumn& c = columns.columns[std::size_t(column)];
  const bool majorType = c.field == TransactionFields::Type && rows && rows->Rows()[std::size_t(row)].Major();
  const char kind = c.kind;
  if (majorType) c.kind = 'L';
  CRecordList::DrawCell(row, column, cell);
  // All rows share the column, so without this the minor rows drawn next would be left-aligned
  // too.
  c.kind = kind;
}

std::int32_t CHistoryList::FirstHighlightedTransaction() const {
  if (!rows || selection.Count() == 0) return -1;
  for (std::int32_t row = 0; row < std::int32_t(rows->Rows().size()); ++row)
    if (selection.IsSelected(row)) return rows->Rows()[std::size_t(row)].transactionSlot;
  return -1;
}

void CHistoryList::DoubleClick(std::int32_t row) {
  CRecordList::DoubleClick(row);
  DoCommand(kModifyCommand);
}

void CHistoryList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kModifyCommand || command == kGetInfoCommand) {
    const std::int32_t slot = FirstHighlightedTransaction();
    if (slot < 0) {
      // Modify stays silent here, so the command sent by a double-click on a row without a
      // transaction does not beep.
      if (command == kGetInfoCommand) SysBeep();
      return;
    }
    if (command == kModifyCommand) {
      OpenHistoryTransaction(slot);
      // The transaction may have been changed in the modal window. The redraw forgets the loaded
      // row and so reads it again.
      Refresh();
      return;
    }
    ShowHistoryTransactionInfo(slot);
    return;
  }
  CRecordList::DoCommand(command, a, b);
}

void CHistoryList::UpdateMenus() {
  CRecordList::UpdateMenus();
  if (selection.Count() == 1) {
    EnableMenuCommand(kModifyCommand);
    EnableMenuCommand(kGetInfoCommand);
  }
}

void CHistoryList::AddContextCommands(CContextMenu& menu) {
  CRecordList::AddContextCommands(menu);
  menu.AddMenuCommand(kGetInfoCommand);
}
