/*
 * Works out what each cell of the item list shows and carries a typed count from the entry to the
 * item's record. A double click or a key that moves the entry leads to BeginStocktakeEdit, which
 * opens mEntry over a cell; CommitStocktakeEdit takes its text and row, closes it and writes the
 * count. The entry keeps a row number, not a record, so both ends load the record again.
 * countLocation serves both showing and storing, so change it through SetCountLocation while an
 * entry may be open.
 */
#include "lists/item_list_pane.h"

#include <cstdio>

#include "books/item_reorder.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/selection.h"
#include "script/text_literal.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/item_help.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/view.h"
#include "ui/framework/window_factory.h"
#include "export/record_exports.h"

namespace {

constexpr std::uint32_t kItemWeCount = 0x800000, kItemBatchTracked = 0x2000000;
constexpr std::int16_t kEscapeChar = 27;

// Ten significant digits without trailing zeros: 12.0 gives "12" and 0.5 gives "0.5", while
// 12345678901 turns into "1.23456789e+10".
std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

std::int16_t CProdListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kItemListPaneType); }

bool CProdListPane::CountsMayBeEntered() {
  return gGlobal->Boolean(kBooleanStocktakeModeActive) && CheckPrivilege(kStocktakePrivilege, true);
}

std::string CProdListPane::GetColumnExpressions() { return CRecordList::GetColumnExpressions() + "\tFlags"; }

// The location goes in as a text literal because the result is an expression, not a plain field
// name. Other fields get an empty string.
std::string CProdListPane::ColumnName(std::int16_t field) {
  if (field == ProductFields::StockTakeStartQty)
    return "StocktakeStartQtyForLocation(" + TextLiteral(countLocation) + ")";
  if (field == ProductFields::StockTakeNewQty) return "StocktakeNewQtyForLocation(" + TextLiteral(countLocation) + ")";
  return {};
}

void CProdListPane::SetCountLocation(const std::string& location) {
  // Must come before the assignment: the commit stores under countLocation, so the other order
  // would book the open count at the new location.
  CommitStocktakeEdit();
  countLocation = location;
  Calculator().SetStocktakeLocation(location);
  // Cached rows may hold quantities worked out for the previous location, so the whole range is
  // dropped before redrawing.
  InvalidateCachedRows(0, INT32_MAX);
  Refresh();
}

std::string CProdListPane::GetText(std::int32_t row, std::int16_t column) {
  if (std::string cached; CachedCell(row, column, cached)) return cached;
  if (column >= 0 && column < static_cast<std::int16_t>(columns.columns.size()) && LoadRow(row)) {
    const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
    const std::uint32_t flags = RawField32(*Record(), ProductFields::Flags);
    // A calculated column is exempt, since its value does not come straight from the stock field.
    if (!c.IsCalculated() && ((c.field == ProductFields::StockOnHand && !(flags & kItemWeStock)) ||
                              (c.field == ProductFields::Count && !(flags & kItemWeCount))))
      return {};
    // The second test keeps a column whose field is -1 from matching a countField of -1, which
    // means none.
    if (c.field == countField && countField >= 0) {
      Str255 location;
      StringToPStr(countLocation, location);
      return NumberText(static_cast<CProduct*>(Record())->StocktakeNewQtyForLocation(location, PStrConstant("@")));
    }
  }
  return CRecordList::GetText(row, column);
}

bool CProdListPane::DoClick(Point point, const CMachineEvent& event) {
  if (mEntry.IsOpen()) CommitStocktakeEdit();
  // The cheap tests come first, so the privilege is looked up just for a double click in a list
  // with a count column.
  if (gClickCount >= 2 && countField >= 0 && CountsMayBeEntered()) {
    std::int16_t column = -1;
    std::int32_t row = -1;
    ColumnAt(point, column, row);
    if (row >= 0 && row < Rows() && column >= 0 && column < static_cast<std::int16_t>(columns.columns.size()) &&
        columns.columns[static_cast<std::size_t>(column)].field == countField) {
      // The click counts as handled even when no entry opens, as for a tracked item, so the base
      // list does not act on it too.
      BeginStocktakeEdit(column, row);
      return true;
    }
  }
  return CRecordList::DoClick(point, event);
}

bool CProdListPane::BeginStocktakeEdit(std::int16_t column, std::int32_t row) {
  if (mEntry.IsOpen() || !Record() || !Record()->LoadAt(row)) return false;  // read afresh: it may have changed
  const std::uint32_t flags = RawField32(*Record(), ProductFields::Flags);
  if (flags & (kItemSerialTracked | kItemBatchTracked)) {
    // Tracked items are counted by serial or batch number in the item window.
    if (!HeadlessFlag)
      ShowCoachTip("For serial- and batch-tracked inventory, set stocktake values in the Inventory tab of the item", 0);
    // The command carries no row, so the row is selected first to tell it which item is meant.
    selection.SelectRow(row, false, true);
    if (supervisor) supervisor->DoCommand(kModifyRecordsCommand);
    return false;
  }
  mEntry.Open(*this, column, row, GetText(row, column));
  return true;
}

bool CProdListPane::CommitStocktakeEdit() {
  if (!mEntry.IsOpen()) return false;
  // Text and row are taken out before Close. Closing ahead of the load means that a failed read
  // leaves no entry behind.
  const std::string typed = mEntry.Text();
  const std::int32_t row = mEntry.Row();
  mEntry.Close(*this);
  // GetText moves the same record from row to row while drawing, so it may stand on another item
  // by now.
  if (!Record() || !Record()->LoadAt(row)) {
    LogMessage("[ERROR] invalid stock edit line");
    SysBeep();
    return false;
  }
  Str255 text;
  StringToPStr(typed, text);
  const double count = CNumFormatter::ParseNumber(11, text);
  auto& item = static_cast<CProduct&>(*Record());
  {
    StLockedRecord locked(item);
    // Reading again under the lock sets the count on the item's current contents, not on those
    // loaded before the lock.
    item.ReadLocked();
    Str255 location;
    StringToPStr(countLocation, location);
    if (item.SetStocktakeQuantity(count, location, PStrConstant(""))) item.Unlock();
  }
  Refresh();
  return true;
}

void CProdListPane::CancelStocktakeEdit() { mEntry.Close(*this); }

void CProdListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (!mEntry.IsOpen()) return CRecordList::DoKeyDown(character, event);
  if (character == kEscapeChar) return CancelStocktakeEdit();
  // Column and next row are asked for while the entry is open, because the commit closes it.
  const std::int16_t column = mEntry.Column();
  const std::int32_t next = mEntry.NextRow(*this, character, ShiftDown());
  CommitStocktakeEdit();
  // No row follows: Return on the last row stores the count and ends the editing.
  if (next < 0) return;
  CCountEntry::GoToRow(*this, next);
  // If the next item is serial- or batch-tracked, this opens no entry and sends the modify command
  // instead.
  BeginStocktakeEdit(column, next);
}

void CProdListPane::BecomeTarget() {
  // The pane taking the keys again closes an open entry without storing it.
  if (mEntry.IsOpen() && gGopher != mEntry.Entry()) CancelStocktakeEdit();
  CRecordList::BecomeTarget();
}

void CProdListPane::Dispose() {
  // Nothing is committed here, so a number still being typed when the pane goes away is not
  // stored.
  mEntry.Forget();
  CRecordList::Dispose();
}

OSErr CProdListPane::WriteTextExport(CSelection& records, CTextFile& file) {
  return ShiftDown() ? ExportRecipes(records, &file) : ExportProducts(records, &file);
}
