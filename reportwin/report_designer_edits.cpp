/*
 * Keeps a report's flat cell list in step with its part and column vectors: cells name their part
 * and column by 1-based number, so an insert or delete has to renumber them. Both go through
 * shared templates that take a vector and the matching accessor, change the vector, then shift and
 * re-sort the cells. The width functions measure free room from cells and column widths;
 * MoveSelection changes only the selection.
 */
#include "reportwin/report_designer_edits.h"

#include <algorithm>
#include <tuple>

void DesignerSelection::SelectParts(std::int32_t first, std::int32_t last) {
  Clear();
  firstPart = first;
  lastPart = last;
}

void DesignerSelection::SelectColumns(std::int32_t first, std::int32_t last) {
  Clear();
  firstColumn = first;
  lastColumn = last;
}

void DesignerSelection::SelectCell(std::int32_t column, std::int32_t part) {
  Clear();
  cellColumn = column;
  cellPart = part;
}

namespace {

std::int32_t Count(std::size_t size) { return std::int32_t(size); }

// Restores Key() order, which the bisection in ReportWalk::From needs. Cells change places, so a
// reference to one held across an insert or delete may then name another cell.
void SortCells(CReportDocument& report) {
  std::stable_sort(report.cells.begin(), report.cells.end(),
                   [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); });
}

// The cell's part or column number.
std::int32_t& PartOf(CRGCell& cell) { return cell.partNumber; }
std::int32_t& ColumnOf(CRGCell& cell) { return cell.columnNumber; }

// Shifts by delta every cell whose number (by field) is above from.
template <typename Field>
void ShiftCells(CReportDocument& report, Field field, std::int32_t from, std::int32_t delta) {
  for (CRGCell& cell : report.cells)
    if (field(cell) > from) field(cell) += delta;
  SortCells(report);
}

// Removes first..last of the objects and their cells; the cells beyond move back.
template <typename Object, typename Field>
void DeleteRange(CReportDocument& report, std::vector<Object>& objects, Field field, std::int32_t first,
                 std::int32_t last) {
  // Clamping makes 3..99 of three objects 3..3; a range such as 5..4 stays empty and returns
  // before erase gets a reversed iterator pair.
  first = std::max(first, 1);
  last = std::min(last, Count(objects.size()));
  if (first > last) return;
  objects.erase(objects.begin() + (first - 1), objects.begin() + last);
  // Drop the range's cells while the old numbers still hold: shifted first, cells from beyond
  // would land in first..last and be erased too.
  std::erase_if(report.cells, [&](CRGCell& cell) { return field(cell) >= first && field(cell) <= last; });
  ShiftCells(report, field, last, -(last - first + 1));
}

template <typename Object, typename Field>
std::int32_t InsertAt(CReportDocument& report, std::vector<Object>& objects, Field field, std::int32_t after,
                      const Object& object) {
  // Keeps the insert iterator within the vector: with five objects, -3 becomes 0 and 99 becomes 5,
  // giving positions 1 and 6.
  after = std::clamp(after, 0, Count(objects.size()));
  objects.insert(objects.begin() + after, object);
  ShiftCells(report, field, after, 1);
  return after + 1;
}

}  // namespace

CRGPart NewDesignerPart(const CRGPart* prototype, std::int16_t fontSize) {
  if (prototype) return *prototype;
  CRGPart part;
  part.fontSize = fontSize;
  return part;
}

CRGColumn NewDesignerColumn(const CReportDocument& report, const CRGColumn* prototype) {
  CRGColumn column = prototype ? *prototype : CRGColumn();
  // A prototype's ident is replaced too, or the copy could share it with a column of the report.
  // The new ident is not reserved until InsertColumn adds the column.
  column.ident = report.NextFreeColumnIdent();
  return column;
}

std::int32_t InsertPart(CReportDocument& report, std::int32_t after, const CRGPart& part) {
  const std::int32_t at = InsertAt(report, report.parts, PartOf, after, part);
  ComputeNestLevels(report.parts);
  return at;
}

std::int32_t InsertColumn(CReportDocument& report, std::int32_t after, const CRGColumn& column) {
  return InsertAt(report, report.columns, ColumnOf, after, column);
}

bool ApplyPartStyle(CReportDocument& report, std::int32_t first, std::int32_t last, const CRGPart& before,
                    const CRGPart& after) {
  first = std::max<std::int32_t>(first, 1);
  last = std::min<std::int32_t>(last, std::int32_t(report.parts.size()));
  const bool font = after.fontNumber != before.fontNumber;
  // The two bytes of fontSize are compared and copied apart: from 0x010A to 0x010E only low is
  // set, and a part at 0x020C becomes 0x020E.
  const bool low = (after.fontSize & 0xFF) != (before.fontSize & 0xFF);
  const bool high = (after.fontSize & 0xFF00) != (before.fontSize & 0xFF00);
  // Bits alike in before and after land in neither mask, so each target keeps its own. With before
  // 3 and after 1, setBits is 0 and clearBits 2: a style of 6 becomes 4.
  const std::int16_t setBits = std::int16_t(after.fontStyle & ~before.fontStyle);
  const std::int16_t clearBits = std::int16_t(before.fontStyle & ~after.fontStyle);
  const auto sized = [](std::int16_t size, std::int16_t from, std::int16_t mask) {
    return std::int16_t((size & ~mask) | (from & mask));
  };
  bool changed = false;
  const auto restyle = [&](auto& target, bool withHigh) {
    // Compared with the result below, so a target that already had the chosen values does not
    // count as a change.
    const auto was = std::make_tuple(target.fontNumber, target.fontSize, target.fontStyle);
    if (font) target.fontNumber = decltype(target.fontNumber)(after.fontNumber);
    if (low) target.fontSize = sized(target.fontSize, after.fontSize, 0x00FF);
    if (high && withHigh) target.fontSize = sized(target.fontSize, after.fontSize, std::int16_t(0xFF00));
    target.fontStyle = std::int16_t((target.fontStyle & ~clearBits) | setBits);
    changed = changed || was != std::make_tuple(target.fontNumber, target.fontSize, target.fontStyle);
  };
  for (std::int32_t n = first; n <= last; ++n) restyle(report.parts[std::size_t(n - 1)], true);
  for (CRGCell& cell : report.cells)
    if (cell.partNumber >= first && cell.partNumber <= last) restyle(cell, false);
  return changed;
}

void DeleteParts(CReportDocument& report, std::int32_t first, std::int32_t last) {
  DeleteRange(report, report.parts, PartOf, first, last);
  ComputeNestLevels(report.parts);
}

void DeleteColumns(CReportDocument& report, std::int32_t first, std::int32_t last) {
  DeleteRange(report, report.columns, ColumnOf, first, last);
}

bool DeleteCell(CReportDocument& report, std::int32_t column, std::int32_t part) {
  return std::erase_if(report.cells, [&](const CRGCell& cell) {
           return cell.columnNumber == column && cell.partNumber == part;
         }) > 0;
}

std::int32_t DuplicatePart(CReportDocument& report, std::int32_t part) {
  if (part < 1 || part > Count(report.parts.size())) return 0;
  // Copied out first, as the insert may reallocate the vector. Passing part as after puts the copy
  // on part + 1, and the original keeps its cells.
  const CRGPart copy = report.parts[std::size_t(part - 1)];
  return InsertPart(report, part, copy);
}

std::int32_t DuplicateColumn(CReportDocument& report, std::int32_t column) {
  if (column < 1 || column > Count(report.columns.size())) return 0;
  CRGColumn copy = report.columns[std::size_t(column - 1)];
  copy.ident = report.NextFreeColumnIdent();
  return InsertColumn(report, column, copy);
}

namespace {

// The single object a range moves to, or 0 when the step leaves 1..count.
std::int32_t StepRange(std::int32_t first, std::int32_t last, std::int32_t step, std::int32_t count) {
  if (step == 0) return 0;
  const std::int32_t target = step > 0 ? last + 1 : first - 1;
  return target >= 1 && target <= count ? target : 0;
}

}  // namespace

// Needs no cell on the position itself. With four columns of 90 and cells of the part in 1 and 4,
// column 1 has stop 4 and room 90 + 90 = 180.
std::int32_t MaxExtraWidth(const CReportDocument& report, std::int32_t column, std::int32_t part) {
  const std::int32_t columns = Count(report.columns.size());
  if (column < 1 || column > columns) return 0;
  // The first cell of the part right of the column stops the reach.
  std::int32_t stop = columns + 1;
  for (const CRGCell& cell : report.cells)
    if (cell.partNumber == part && cell.columnNumber > column) stop = std::min(stop, cell.columnNumber);
  std::int32_t room = 0;
  for (std::int32_t next = column + 1; next < stop; ++next) room += report.columns[std::size_t(next - 1)].width;
  return room;
}

bool SetCellWidth(CReportDocument& report, CRGCell& cell, std::int32_t width) {
  const std::int32_t column = cell.columnNumber;
  if (column < 1 || column > Count(report.columns.size())) return false;
  const std::int32_t own = report.columns[std::size_t(column - 1)].width;
  // With an own width of 90 and 180 of room, 150 gives 60, 40 gives 0 and 400 gives 180. The 32767
  // cap keeps the result within the int16_t field.
  const std::int32_t extra = std::clamp(width - own, 0, std::min(MaxExtraWidth(report, column, cell.partNumber), 32767));
  if (extra == cell.extraWidth) return false;
  cell.extraWidth = std::int16_t(extra);
  return true;
}

// Inserts and deletes above leave extraWidth alone, so room may shrink under a cell: a new cell in
// column 3 cuts the one in column 1 from 180 to 90.
bool ClampCellWidths(CReportDocument& report, std::int32_t part) {
  bool cut = false;
  for (CRGCell& cell : report.cells) {
    if (cell.partNumber != part) continue;
    const std::int32_t room = MaxExtraWidth(report, cell.columnNumber, part);
    if (cell.extraWidth > room) {
      cell.extraWidth = std::int16_t(std::max(room, 0));
      cut = true;
    }
  }
  return cut;
}

// The selection changes only on success. A cell step must stay in the report on both axes or
// nothing moves, and the position reached need not hold a cell.
bool MoveSelection(DesignerSelection& selection, const CReportDocument& report, std::int32_t dx, std::int32_t dy) {
  const std::int32_t parts = Count(report.parts.size()), columns = Count(report.columns.size());
  if (selection.HasParts()) {
    const std::int32_t target = StepRange(selection.firstPart, selection.lastPart, dy, parts);
    if (target == 0) return false;
    selection.SelectParts(target, target);
    return true;
  }
  if (selection.HasColumns()) {
    const std::int32_t target = StepRange(selection.firstColumn, selection.lastColumn, dx, columns);
    if (target == 0) return false;
    selection.SelectColumns(target, target);
    return true;
  }
  if (!selection.HasCell() || (dx == 0 && dy == 0)) return false;
  const std::int32_t column = selection.cellColumn + dx, part = selection.cellPart + dy;
  if (column < 1 || column > columns || part < 1 || part > parts) return false;
  selection.SelectCell(column, part);
  return true;
}
