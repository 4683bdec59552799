/*
 * Lets stock counts be typed straight into the cells of a record list. One entry, mEntry, is open
 * at a time: BeginCountEdit opens it over a freshly read row, and CommitCountEdit checks, closes
 * and stores it. Clicks, scrolls and the row keys go through the commit first and are held back
 * when it fails. The owner sets countsEditable, wholeUnits and itemCode, on which editing and
 * storing depend.
 */
#include "recwin/inventory_list_pane.h"

#include "books/item_stock.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int16_t kEscapeChar = 27;

}  // namespace

COLORREF CountCellShade(COLORREF background) {
  // Works on one colour byte at a time in whole numbers: 255 becomes 255 * 13 / 14 = 236.
  const auto part = [background](int shift) { return int((background >> shift) & 0xFF) * 13 / 14; };
  return RGBColour(part(0), part(8), part(16));
}

CInventoryListPane::CInventoryListPane() : countField(InventoryFields::StockTakeNewQty) {}

std::int16_t CInventoryListPane::CountColumn() const {
  // Searched afresh on each call, so the answer follows a change of the list's column set.
  for (std::size_t c = 0; c < columns.columns.size(); ++c)
    if (!columns.columns[c].IsCalculated() && columns.columns[c].field == countField) return std::int16_t(c);
  return -1;
}

void CInventoryListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  if (countsEditable && column == CountColumn() && !selection.IsSelected(row)) {
    const COLORREF background = row % 2 == 1 ? kListShading : gWindowSystem->GetSysColor(COLOR_WINDOW);
    SetForeColour(CountCellShade(background), 1.0f);
    FillRect({cell.left - 1, cell.top, cell.right, cell.bottom});
  }
  // The inherited drawing comes after the fill, so the cell's text lands on top of the shade.
  CRecordList::DrawCell(row, column, cell);
}

bool CInventoryListPane::DoClick(Point point, const CMachineEvent& event) {
  // A refused count swallows the click, so the entry stays open over its cell.
  if (mEntry.IsOpen() && !CommitCountEdit()) return true;
  if (gClickCount >= 2 && countsEditable) {
    std::int16_t column = -1;
    std::int32_t row = -1;
    ColumnAt(point, column, row);
    // The test for column >= 0 is needed because CountColumn gives -1 when there is no count
    // column, which would equal a click outside the columns.
    if (row >= 0 && row < Rows() && column == CountColumn() && column >= 0) {
      BeginCountEdit(row);
      return true;
    }
  }
  return CRecordList::DoClick(point, event);
}

bool CInventoryListPane::BeginCountEdit(std::int32_t row) {
  const std::int16_t column = CountColumn();
  if (mEntry.IsOpen() || !countsEditable || column < 0 || !Record()) return false;
  ForgetLoadedRow();  // read afresh: another user may have counted it
  if (!LoadRow(row)) return false;
  mEntry.Open(*this, column, row, GetText(row, column));
  return true;
}

bool CInventoryListPane::CommitCountEdit() {
  if (!mEntry.IsOpen()) return true;
  Str255 text;
  StringToPStr(mEntry.Text(), text);
  const double count = CNumFormatter::ParseNumber(11, text);
  // For a serial item 0 and 1 pass while 0.5 and 2 are refused; for other items 2.5 passes and -1
  // is refused.
  if (count < 0 || (wholeUnits && count != 0 && count != 1)) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  // The row is taken before Close, since it is needed afterwards to load the record to store into.
  const std::int32_t row = mEntry.Row();
  mEntry.Close(*this);
  ForgetLoadedRow();
  if (!LoadRow(row) || !CommitStocktakeCount(itemCode, RawField32(*Record(), InventoryFields::SequenceNumber), count)) {
    LogMessage("[ERROR] the count of %s could not be stored", itemCode.c_str());
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  // The loaded row still holds the old count; forgetting it makes the redraw read the stored one.
  ForgetLoadedRow();
  Refresh();
  return true;
}

void CInventoryListPane::CancelCountEdit() { mEntry.Close(*this); }

void CInventoryListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (!mEntry.IsOpen()) return CRecordList::DoKeyDown(character, event);
  if (character == kEscapeChar) return CancelCountEdit();
  // The target row is worked out while the entry is still open, because the commit closes it.
  const std::int32_t next = mEntry.NextRow(*this, character, ShiftDown());
  if (!CommitCountEdit() || next < 0) return;
  // The list moves before the next entry opens; a scroll with an entry open would commit that
  // entry.
  CCountEntry::GoToRow(*this, next);
  BeginCountEdit(next);
}

void CInventoryListPane::BecomeTarget() {
  // The list taking the keys again drops an open entry without storing it.
  if (mEntry.IsOpen() && gGopher != mEntry.Entry()) CancelCountEdit();
  CRecordList::BecomeTarget();
}

void CInventoryListPane::Deactivate() {
  // The result is not used: the list goes inactive even when the count is refused.
  if (mEntry.IsOpen()) CommitCountEdit();
  CRecordList::Deactivate();
}

bool CInventoryListPane::ScrollWheel(bool byLines, std::int32_t amount) {
  if (mEntry.IsOpen() && !CommitCountEdit()) return true;
  return CRecordList::ScrollWheel(byLines, amount);
}

void CInventoryListPane::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw) {
  // The entry lies over one cell, so the list does not scroll away under a count that was refused.
  if (mEntry.IsOpen() && !CommitCountEdit()) return;
  CRecordList::ScrollByUnits(dh, dv, redraw);
}

void CInventoryListPane::ScrollToPosition(std::int32_t h, std::int32_t v, bool redraw) {
  if (mEntry.IsOpen() && !CommitCountEdit()) return;
  CRecordList::ScrollToPosition(h, v, redraw);
}

void CInventoryListPane::Dispose() {
  mEntry.Forget();
  CRecordList::Dispose();
}
