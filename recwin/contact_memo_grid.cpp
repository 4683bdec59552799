/*
 * Shows contact memos as rows of an edit grid, each row holding one record through a CMemoLine.
 * GetText and SetText move a cell's text between grid and record, with one table mapping columns
 * 0, 1 and 2 to date, text and recall date. A stored date of zero means no date and reads as an
 * empty cell, a rule the recall methods share.
 */
#include "recwin/contact_memo_grid.h"

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int16_t kColumnFields[] = {MemoFields::Date, MemoFields::Text, MemoFields::RecallDate};

bool IsDateColumn(std::int32_t column) { return column == 0 || column == 2; }

}  // namespace

std::string CMemoLine::GetText(std::int32_t column) const {
  if (column < 0 || column > 2 || !record) return {};
  const std::int16_t field = kColumnFields[column];
  if (IsDateColumn(column) && RawField32(*record, field) == 0) return {};
  Str255 text = {0};
  record->GetFieldText(field, text);
  return PStrToString(text);
}

void CMemoLine::SetText(std::int32_t column, const std::string& text) {
  if (column < 0 || column > 2 || !record) {
    LogMessage("[ERROR] CContactEditList::SetText column %d", int(column));
    return;
  }
  Str255 value = {0};
  StringToPStr(text, value);
  // An emptied date cell is stored as a raw zero instead of going through Stash, so GetText reads
  // it back as blank.
  if (IsDateColumn(column) && text.empty()) {
    SetField32(*record, kColumnFields[column], 0);
    return;
  }
  record->Stash(kColumnFields[column], value);
}

Date1904 CMemoLine::RecallDate() const { return record ? RawField32(*record, MemoFields::RecallDate) : 0; }

void CMemoLine::ClearRecallDate() {
  if (record) SetField32(*record, MemoFields::RecallDate, 0);
}

std::unique_ptr<CEditLine> CContactEditList::NewLine() {
  maxLines = kMaxContactMemos;
  CRecord* memo = NewSubRecordForTable(kMemoTable);
  if (memoSelection) memo->AttachSelection(memoSelection);
  memo->Clear();
  SetField32(*memo, MemoFields::Date, DateTimeNow());
  return std::make_unique<CMemoLine>(memo);
}

std::int16_t CContactEditList::Type(CellRef) { return kCellText; }

// 255 is the most a Str255 can hold, the buffer GetText and SetText use.
std::int32_t CContactEditList::Length_(CellRef cell) { return cell.column == 1 ? 255 : 16; }

void CContactEditList::UpdateMenus() {
  CEditCList::UpdateMenus();
  EnableMenuCommand(8);
  EnableMenuCommand(9);
}

void CContactEditList::NextMemoCell() {
  // With 3 rows the last cell is row 2, column 2. An empty grid counts as being there too, so Tab
  // can add the first row.
  const bool last = rowCount == 0 || (currentCell.row == rowCount - 1 && currentCell.column == 2);
  if (!last || tabAddsNoLines) {
    NextCell();
    return;
  }
  DoCommand(kAddLineCommand);
}

CMemoLine* CContactEditList::Memo(std::int32_t row) const {
  return row >= 0 && row < std::int32_t(lines.size()) ? static_cast<CMemoLine*>(lines[std::size_t(row)].get()) : nullptr;
}

std::int32_t CContactEditList::ClearDueRecallDates(Date1904 today) {
  std::int32_t cleared = 0;
  for (std::int32_t row = 0; row < std::int32_t(lines.size()); ++row) {
    CMemoLine* memo = Memo(row);
    const Date1904 recall = memo->RecallDate();
    // Zero has to be skipped explicitly, since it would otherwise count as earlier than today. A
    // date equal to today is due.
    if (recall == 0 || recall > today) continue;
    memo->ClearRecallDate();
    InvalidateCell({2, row});
    ++cleared;
  }
  return cleared;
}
