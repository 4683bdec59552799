/*
 * Shows a CPrivilegeChecklist as a one-column list with check boxes and turns box clicks and Space
 * into Toggle calls. Install comes first, since until then there is no checklist and the pane has
 * nothing to show or flip. The ticks live only in the shared checklist, so the pane reads them
 * afresh at each draw, and Reload must follow a change in the number of rows. BoxOf serves both
 * drawing and hit testing, which keeps the clickable area on the drawn box.
 */
#include "adminwin/privileges_pane.h"

#include <cmath>

#include "adminwin/privilege_checklist.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "ui/framework/form.h"

namespace {

constexpr std::int32_t kColumnWidth = 300, kRowHeight = 20, kItemIndent = 10, kBoxSize = 12, kBoxGap = 6;

// Rounds to the nearest pixel, halves away from zero: 10 points at scale 1.25 are 12.5 and give
// 13.
std::int32_t Scaled(std::int32_t points, double scale) { return static_cast<std::int32_t>(std::lround(points * scale)); }

}  // namespace

void CPrivilegesPane::Install(CView* enclosure, CForm* form, CPrivilegeChecklist& checklist, const Rect& place,
                              double scale, std::int16_t item) {
  mChecklist = &checklist;
  mScale = scale;
  ColumnTable table;
  RecordListColumn column;
  column.width = static_cast<std::int16_t>(Scaled(kColumnWidth, scale));
  table.columns.push_back(column);
  Setup(enclosure, form, form, place, std::move(table), static_cast<std::int32_t>(checklist.Rows().size()), item,
        FIXEDLEFT, ELASTIC);
  rowHeight = static_cast<std::int16_t>(Scaled(kRowHeight, scale));
}

void CPrivilegesPane::Reload() {
  RowCountChanged(mChecklist ? static_cast<std::int32_t>(mChecklist->Rows().size()) : 0);
  Refresh();
}

std::string CPrivilegesPane::GetText(std::int32_t row, std::int16_t) {
  if (!mChecklist || row < 0 || row >= static_cast<std::int32_t>(mChecklist->Rows().size())) return {};
  const std::string& name = mChecklist->Rows()[static_cast<std::size_t>(row)].name;
  Str255 text = {0};
  // Leading blanks only mark an item row, and BoxOf does the indenting, so they are dropped. A
  // name of blanks alone takes name.size() as its start, because substr throws for npos.
  StringToPStr(name.substr(name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' ')),
               text);
  LocaliseSpelling(text);
  return PStrToString(text);
}

Rect CPrivilegesPane::BoxOf(std::int32_t row) const {
  const Rect line = RowRect(row);
  // The row is not range-checked here, so callers must do it first. At scale 1 a heading's box
  // starts 4 pixels into the line and an item's 14.
  const bool item = mChecklist && mChecklist->Rows()[static_cast<std::size_t>(row)].IsItem();
  const std::int32_t left = line.left + Scaled(4 + (item ? kItemIndent : 0), mScale);
  const std::int32_t size = Scaled(kBoxSize, mScale);
  const std::int32_t top = line.top + (line.Height() - size) / 2;
  return {left, top, left + size, top + size};
}

void CPrivilegesPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  if (!mChecklist || row >= static_cast<std::int32_t>(mChecklist->Rows().size())) return;
  const Privilege& privilege = mChecklist->Rows()[static_cast<std::size_t>(row)];
  const Rect box = BoxOf(row);
  SetForeColour(RGBColour(255, 255, 255), 1.0f);
  FillRect(box);
  SetForeColour(IsActive() ? RGBColour(0, 0, 0) : kListInactiveText, 1.0f);
  FrameRect(box);
  // Tested before ticked, because a mixed heading can still have ticked set.
  if (privilege.mixed) {
    const std::int32_t middle = (box.top + box.bottom) / 2;
    FillRect({box.left + 3, middle - 1, box.right - 3, middle + 1});
  } else if (privilege.ticked) {
    // A tick: down to the lower third, then up to the top right.
    MoveTo(box.left + 2, (box.top + box.bottom) / 2);
    LineTo(box.left + box.Width() / 2 - 1, box.bottom - 3);
    LineTo(box.right - 3, box.top + 2);
    // The same stroke one pixel lower makes the tick thicker.
    MoveTo(box.left + 2, (box.top + box.bottom) / 2 + 1);
    LineTo(box.left + box.Width() / 2 - 1, box.bottom - 2);
    LineTo(box.right - 3, box.top + 3);
  }
  // The base class gets a cell that begins after the box, so the name cannot run under it.
  const Rect text{box.right + Scaled(kBoxGap, mScale) - 2, cell.top, cell.right, cell.bottom};
  CListPane::DrawCell(row, column, text);
}

bool CPrivilegesPane::IsInCheckBox(Point point, std::int32_t& row) const {
  row = RowAt(point.y);
  if (!mChecklist || row < 0 || row >= static_cast<std::int32_t>(mChecklist->Rows().size())) return false;
  const Rect box = BoxOf(row);
  // The box reacts 2 pixels beyond each edge, so a 12-pixel box takes clicks over 16.
  return point.x >= box.left - 2 && point.x < box.right + 2 && point.y >= box.top - 2 && point.y < box.bottom + 2;
}

void CPrivilegesPane::ClickCheckBox(std::int32_t row) {
  if (!mChecklist || !IsActive()) return;
  mChecklist->Toggle(static_cast<std::size_t>(row));
  // The whole pane is redrawn, since one flip can change a heading and its items too. The form is
  // told last, so it finds the new ticks.
  Refresh();
  if (ownerForm) ownerForm->ItemHit(itemId);
}

bool CPrivilegesPane::DoClick(Point point, const CMachineEvent& event) {
  std::int32_t row = -1;
  if (IsInCheckBox(point, row)) {
    // The list handles the click as well, but the row to flip was fixed beforehand and does not
    // depend on what the list does with it.
    CListPane::DoClick(point, event);
    ClickCheckBox(row);
    return true;
  }
  return CListPane::DoClick(point, event);
}

void CPrivilegesPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // The focus row is checked because ClickCheckBox casts it to an unsigned index. Space on a valid
  // row does not reach the list's own key handling.
  if (character == ' ' && selection.focusRow >= 0 && selection.focusRow < Rows()) return ClickCheckBox(selection.focusRow);
  CListPane::DoKeyDown(character, event);
}
