// The report designer's editing of a report document, apart from any window: the selection
// the part bar, the column ruler and the body share (a part range, a column range or one
// cell position, never two at once), and the operations that insert, delete, duplicate and
// move through parts and columns while keeping every cell on the part and column it was
// made for. The designer window (report_designer.h) calls these and redraws. Main thread.
#pragma once

#include <cstdint>

#include "reports/report_document.h"

constexpr std::int32_t kMaxReportParts = 30000;
constexpr std::int32_t kMaxReportColumns = 1000;

// At most one of the three is set; 0 means none. Numbers are 1-based.
struct DesignerSelection {
  std::int32_t firstPart = 0, lastPart = 0;
  std::int32_t firstColumn = 0, lastColumn = 0;
  std::int32_t cellColumn = 0, cellPart = 0;

  bool HasParts() const { return firstPart > 0; }
  bool HasColumns() const { return firstColumn > 0; }
  bool HasCell() const { return cellColumn > 0; }
  bool Empty() const { return !HasParts() && !HasColumns() && !HasCell(); }
  void Clear() { *this = DesignerSelection(); }
  void SelectParts(std::int32_t first, std::int32_t last);
  void SelectColumns(std::int32_t first, std::int32_t last);
  void SelectCell(std::int32_t column, std::int32_t part);
  bool operator==(const DesignerSelection&) const = default;
};

// A new part: a copy of the prototype when there is one, else the defaults with the
// report font size of the preferences.
CRGPart NewDesignerPart(const CRGPart* prototype, std::int16_t fontSize);
// A new column: a copy of the prototype when there is one, else the defaults; either way
// with the report's next free "COL%d" ident.
CRGColumn NewDesignerColumn(const CReportDocument& report, const CRGColumn* prototype);

// Inserts so that the object takes position after + 1 (0 or less: first; past the count:
// last); cells on that position or beyond move on by one. The position taken (1-based).
std::int32_t InsertPart(CReportDocument& report, std::int32_t after, const CRGPart& part);
std::int32_t InsertColumn(CReportDocument& report, std::int32_t after, const CRGColumn& column);
// Removes first..last (clamped to the report) with their cells; the cells beyond move back.
void DeleteParts(CReportDocument& report, std::int32_t first, std::int32_t last);
void DeleteColumns(CReportDocument& report, std::int32_t first, std::int32_t last);
// Removes the cell on (column, part); false when there was none.
bool DeleteCell(CReportDocument& report, std::int32_t column, std::int32_t part);
// Inserts a copy right after the object (a column's copy gets the next free ident); its
// cells are not copied. The copy's position, or 0 when the number is out of range.
std::int32_t DuplicatePart(CReportDocument& report, std::int32_t part);
std::int32_t DuplicateColumn(CReportDocument& report, std::int32_t column);

// The style edit of several parts: what the part settings window changed on the stand-in
// of parts first..last (before is the stand-in as shown, after as the window left it) goes
// to every one of them and to their cells: a font chosen, the size (its low byte; the high
// byte for parts only) and the style bits turned on or off. What was left as it was stays
// each part's own. True when a part or cell changed.
bool ApplyPartStyle(CReportDocument& report, std::int32_t first, std::int32_t last, const CRGPart& before,
                    const CRGPart& after);

// Cell widths. A cell reaches ExtraWidth points past its own column over the columns after
// it, never past the next cell of its part nor past the last column. The most a cell on
// (column, part) may reach past its column (0 when there is no such column).
std::int32_t MaxExtraWidth(const CReportDocument& report, std::int32_t column, std::int32_t part);
// Sets the cell's extra width from a width in points measured from its column's left edge,
// held between its own column's width and the room above; false when nothing changed.
bool SetCellWidth(CReportDocument& report, CRGCell& cell, std::int32_t width);
// Cuts every cell of the part back to its room; true when one was cut.
bool ClampCellWidths(CReportDocument& report, std::int32_t part);

// Moves the selection one step (dx columns, dy parts) as the arrow and Tab keys do: a part
// range becomes the single part below its last (dy +1) or above its first (dy -1); a column
// range likewise with dx; a cell position moves by both. False when nothing moved (the step
// leaves the report, or the selection has no such direction).
bool MoveSelection(DesignerSelection& selection, const CReportDocument& report, std::int32_t dx, std::int32_t dy);
