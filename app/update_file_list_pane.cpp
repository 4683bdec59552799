/*
 * Lists a vector of update files that the caller owns and lets the user flip each file's selected
 * mark. Install keeps a pointer to that vector and takes its size as the row count, so the vector
 * must outlive the pane and keep that size. The mouse and the Space key both end in ClickCheckBox,
 * which changes the file itself, redraws and reports the hit to the form. Drawing and hit testing
 * share BoxOf, so the box seen is the box clicked.
 */
#include "app/update_file_list_pane.h"

#include <cstdio>
#include <cstdlib>

#include "app/software_update.h"
#include "ui/framework/form.h"

namespace {

constexpr std::int16_t kNameWidth = 240, kVersionWidth = 100, kSizeWidth = 100, kRowHeight = 20, kBoxSize = 12;
constexpr std::int32_t kBoxInset = 9, kNameIndent = 24;

}  // namespace

std::string UpdateFileSizeText(std::uint32_t bytes) {
  char text[32];
  // 1536 bytes give "1.5 KiB"; 1,048,576 still gives "1024.0 KiB", and one byte more gives "1.0
  // MiB".
  if (bytes <= 1048576) std::snprintf(text, sizeof text, "%1.1f KiB", bytes / 1024.0);
  else std::snprintf(text, sizeof text, "%1.1f MiB", bytes / 1048576.0);
  return text;
}

void CUpdateFileListPane::Install(CView* enclosure, CForm* form, std::vector<UpdateFile>& files, const Rect& place,
                                  std::int16_t item) {
  mFiles = &files;
  ColumnTable table;
  for (std::int16_t width : {kNameWidth, kVersionWidth, kSizeWidth}) {
    RecordListColumn column;
    column.width = width;
    table.columns.push_back(column);
  }
  Setup(enclosure, form, form, place, std::move(table), static_cast<std::int32_t>(files.size()), item, FIXEDLEFT,
        FIXEDTOP);
  rowHeight = kRowHeight;
}

std::string CUpdateFileListPane::GetText(std::int32_t row, std::int16_t column) {
  if (!InList(row)) return {};
  const UpdateFile& file = (*mFiles)[static_cast<std::size_t>(row)];
  if (column == 0) return file.Attribute("name").substr(0, 255);
  if (column == 1) return file.Attribute("version").substr(0, 255);
  // A size attribute that does not start with a number reads as 0 and shows "0.0 KiB".
  return UpdateFileSizeText(static_cast<std::uint32_t>(std::atol(file.Attribute("size").c_str())));
}

bool CUpdateFileListPane::InList(std::int32_t row) const {
  return mFiles && row >= 0 && row < static_cast<std::int32_t>(mFiles->size());
}

Rect CUpdateFileListPane::BoxOf(std::int32_t row) const {
  const Rect line = RowRect(row);
  // In a 20-pixel row the box starts (20 - 12) / 2 = 4 pixels down and spans 9 to 21 from the
  // left, which clears the name's indent of 24.
  const std::int32_t top = line.top + (line.Height() - kBoxSize) / 2;
  return {line.left + kBoxInset, top, line.left + kBoxInset + kBoxSize, top + kBoxSize};
}

void CUpdateFileListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  if (column != 0 || !InList(row)) return CListPane::DrawCell(row, column, cell);
  const Rect box = BoxOf(row);
  SetForeColour(RGBColour(255, 255, 255), 1.0f);
  FillRect(box);
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
  FrameRect(box);
  if ((*mFiles)[static_cast<std::size_t>(row)].selected) {
    MoveTo(box.left + 2, (box.top + box.bottom) / 2);
    LineTo(box.left + box.Width() / 2 - 1, box.bottom - 3);
    LineTo(box.right - 3, box.top + 2);
  }
  CListPane::DrawCell(row, column, {cell.left + kNameIndent, cell.top, cell.right, cell.bottom});
}

void CUpdateFileListPane::ClickCheckBox(std::int32_t row) {
  if (!InList(row)) return;
  UpdateFile& file = (*mFiles)[static_cast<std::size_t>(row)];
  file.selected = !file.selected;
  Refresh();
  if (ownerForm) ownerForm->ItemHit(itemId);
}

bool CUpdateFileListPane::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t row = RowAt(point.y);
  // Row and box are fixed before the list handles the click, so nothing it changes can move the
  // target.
  const Rect box = BoxOf(row);
  // Two pixels around the box count as well, making a 16 by 16 target.
  const bool inBox = InList(row) && point.x >= box.left - 2 && point.x < box.right + 2 && point.y >= box.top - 2 &&
                     point.y < box.bottom + 2;
  const bool handled = CListPane::DoClick(point, event);
  // ClickCheckBox reports to the form itself; the else keeps it to one report from here per click.
  if (inBox) ClickCheckBox(row);
  else if (ownerForm) ownerForm->ItemHit(itemId);
  return handled || inBox;
}

void CUpdateFileListPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == ' ' && InList(selection.focusRow)) return ClickCheckBox(selection.focusRow);
  CListPane::DoKeyDown(character, event);
}
