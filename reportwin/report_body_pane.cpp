/*
 * Lays out, paints and edits the grid of report rows and column slots. Origin and CellRect turn
 * part and column numbers, both counted from 1, into pane pixels, and drawing, hit testing and
 * width drags share them so that they agree. The report and the selection are reached through the
 * form; of its own the pane keeps only the cell being resized, in mResizing, which DoClick sets,
 * MouseMoved follows and DoMouseUp clears. InitBody has to run first, since CellRect, CellAt and
 * EditCell use mForm without a null test.
 */
#include "reportwin/report_body_pane.h"

#include <algorithm>

#include "foundation/dialog_utils.h"
#include "foundation/app_flags.h"
#include "platform/window/device_context.h"
#include "reportwin/report_column_ruler.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_part_bar.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"

namespace {

constexpr COLORREF kSilver = RGBColour(192, 192, 192), kGrey = RGBColour(127, 127, 127), kNavy = RGBColour(0, 0, 128),
                   kLight = RGBColour(232, 232, 232), kNearWhite = RGBColour(248, 248, 248),
                   kWhite = RGBColour(255, 255, 255), kFace = RGBColour(240, 240, 240), kBlack = RGBColour(0, 0, 0);
// A bit of the adornment field, in parts and cells alike: it turns a printing row or a framed cell
// from white to light grey.
constexpr std::uint16_t kShaded = 0x40;
// A bit of partFlags, not of adornment.
constexpr std::uint32_t kInvisible = 0x100;

// The ledger column types: the figure's source, its period and its year.
enum Period : char { kThis = 'T', kLast = 'L', kToDate = 'D', kAnnual = 'A', kChosen = 'X', kOffset = 'N' };
// PlaceholderText joins source, period and year with slashes, so type 3 reads Act/TP/TY.
struct LedgerColumn {
  std::int32_t type;
  const char* source;  // "Act", "Bud" or "Bal"
  Period period;
  const char* year;  // "TY", "LY" or "NY"
};
// Types 17 and 18 have no row because PlaceholderText answers them before it searches here. A type
// without a row gets an empty placeholder. The search stops at the first match, so a second row
// for the same type would have no effect.
constexpr LedgerColumn kLedgerColumns[] = {
    {3, "Act", kThis, "TY"},    {4, "Act", kLast, "TY"},    {5, "Act", kToDate, "TY"},  {6, "Act", kThis, "LY"},
    {7, "Act", kLast, "LY"},    {8, "Act", kToDate, "LY"},  {9, "Bud", kThis, "TY"},    {10, "Bud", kLast, "TY"},
    {11, "Bud", kToDate, "TY"}, {12, "Bud", kThis, "LY"},   {13, "Bud", kLast, "LY"},   {14, "Bud", kToDate, "LY"},
    {15, "Bud", kAnnual, "TY"}, {16, "Bud", kAnnual, "LY"}, {19, "Bal", kThis, "TY"},   {20, "Act", kAnnual, "TY"},
    {21, "Act", kAnnual, "LY"}, {22, "Bal", kThis, "LY"},   {23, "Act", kChosen, "TY"}, {24, "Act", kOffset, "TY"},
    {25, "Act", kChosen, "LY"}, {26, "Act", kOffset, "LY"}, {27, "Bal", kChosen, "TY"}, {28, "Bal", kChosen, "LY"},
    {29, "Bud", kChosen, "TY"}, {30, "Bud", kOffset, "TY"}, {31, "Bud", kChosen, "LY"}, {32, "Bud", kOffset, "LY"},
    {33, "Bud", kChosen, "NY"}, {34, "Bud", kOffset, "NY"}, {35, "Bud", kThis, "NY"},   {36, "Bud", kLast, "NY"},
    {37, "Bud", kToDate, "NY"}, {38, "Bud", kAnnual, "NY"},
};

// Only kChosen and kOffset look at the parameter; for the other periods its value has no effect.
std::string PeriodText(const LedgerColumn& ledger, std::int16_t parameter) {
  switch (ledger.period) {
    case kThis: return "TP";
    case kLast: return "LP";
    case kToDate: return "YTD";
    case kAnnual: return "Ann";
    // The parameter 99 means the year end here, not a period number: 4 gives P4, 99 gives yrEnd.
    case kChosen: return parameter == 99 ? "yrEnd" : "P" + std::to_string(parameter);
    // std::to_string writes the minus itself, so a plus is added only from zero up: -2 gives TP-2
    // and 0 gives TP+0.
    case kOffset: return std::string("TP") + (parameter >= 0 ? "+" : "") + std::to_string(parameter);
  }
  return "";
}

bool TakesCells(const CRGPart& part) { return part.AcceptsCells(); }

// The range test leans on the numeric order of the part kinds: a kind numbered between these two
// counts as an account part and gets placeholders.
bool IsAccountPart(std::int32_t kind) {
  return (kind >= kPartAccountCode && kind <= kPartAccountRange) || kind == kPartFindAccounts ||
         kind == kPartFindLedgers;
}

// Both letters count as Show; the small one adds the minus sign in PlaceholderText.
bool IsShow(const CRGPart& part) {
  return part.partKind == kPartAccumulatorOp && (part.AccumulatorOperation() == 'P' || part.AccumulatorOperation() == 'p');
}

// The row fill: light grey for shaded printing rows and for the control parts, near white
// for rows that print nothing, the window background otherwise.
COLORREF RowFill(const CRGPart& part) {
  const std::int32_t kind = part.partKind;
  const bool invisible = part.partFlags & kInvisible;
  const bool printing = (kind <= kPartBlank || kind == kPartLogo || kind == kPartLine || kind == kPartColumnHeadings ||
                         kind == kPartFindAccounts || kind == kPartFindLedgers || kind == kPartChart || IsShow(part));
  // Tested before the flags, so a remark stays near white even when it is shaded or invisible.
  if (kind == kPartRemark || (kind == kPartAccumulatorOp && part.AccumulatorOperation() == ' ')) return kNearWhite;
  if (printing && !invisible) return part.adornment & kShaded ? kLight : kWhite;
  if (invisible && (kind <= kPartAccountRange || kind == kPartColumnHeadings || kind == kPartFindAccounts ||
                    kind == kPartFindLedgers || IsShow(part)))
    return kNearWhite;
  // Reached by the control parts, and by invisible rows whose kind the test above does not name.
  return kLight;
}

}  // namespace

std::string PlaceholderText(const CRGPart& part, const CRGColumn& column) {
  if (IsShow(part)) {
    // Column types 0 to 2 stay empty on a Show row; the others get the accumulator and the
    // column's ident, such as Net.COL2.
    if (column.columnType <= 2) return "";
    return std::string(part.AccumulatorOperation() == 'p' ? "-" : "") + part.AccumulatorName() + "." + column.ident;
  }
  if (!IsAccountPart(part.partKind)) return "";
  switch (column.columnType) {
    case 0: return "Code";
    case 1: return "Description";
    case 17: return "=[calc]";
    case 18: {
      // The formula carries its length in the first byte and its text from index 1: 5 followed by
      // "A + B" gives "=A + B". Reading the length as unsigned keeps values above 127 from turning
      // negative.
      const unsigned char length = column.formula[0];
      return "=" + std::string(reinterpret_cast<const char*>(column.formula.data() + 1), length);
    }
    default: break;
  }
  for (const LedgerColumn& ledger : kLedgerColumns)
    if (ledger.type == column.columnType)
      return std::string(ledger.source) + "/" + PeriodText(ledger, column.periodParameter) + "/" + ledger.year;
  return "";
}

// An empty result makes DrawRow skip the row text. A line part also returns empty here, as DrawRow
// paints it as a filled bar instead.
std::string BodyRowText(const CRGPart& part) {
  switch (part.partKind) {
    case kPartHeading:
    case kPartRemark:
    case kPartChart: return part.SpecText();
    default: return "";
  }
}

void CRGBodyPane::InitBody(CView* enclosure, CRGForm* form, const Rect& frame) {
  InitPanorama(enclosure, form, std::int16_t(frame.Width()), std::int16_t(frame.Height()), frame.left, frame.top,
               ELASTIC, ELASTIC);
  wantsClicks = true;  // InitPane leaves a pane deaf to the mouse
  mForm = form;
  // A starting extent only; UpdateBounds replaces it with the size of the report.
  SetBounds({0, 0, 1, 1});
  SetPosition({0, 0});
}

// The pane point where column 1 and part 1 begin, moved by the scroll position. The position
// counts units, hence the products: with frame.top 0, a vUnit of 16 and three rows scrolled away,
// y is -48.
Point CRGBodyPane::Origin() const { return {frame.left - position.x * hUnit, frame.top - position.y * vUnit}; }

// Has to run again when the parts, the column widths, the scale or the row height change, or the
// scroll range no longer fits the grid.
void CRGBodyPane::UpdateBounds() {
  if (!mForm) return;
  const double s = mForm->Scale();
  // One vertical unit is one row and one horizontal unit is one pixel, so the bounds below mix
  // pixels across with a count of parts down. At scale 1.5, columns of 400 points give a width of
  // 750. An empty report still gets one row.
  SetScrollUnits(1, mForm->rowHeight);
  const std::int32_t width = ColumnEdges(mForm->report.columns).back();
  const std::int32_t parts = std::int32_t(mForm->report.parts.size());
  SetBounds({0, 0, ScaledUp(s, 100 + width), std::max(parts, 1)});
  if (mForm->bar) {
    // The bar takes the same unit and row count, because ScrollByUnits hands it the same dv and
    // its rows must stay level with the grid.
    mForm->bar->SetScrollUnits(1, mForm->rowHeight);
    mForm->bar->SetBounds({0, 0, mForm->bar->width, std::max(parts, 1)});
  }
  if (mForm->ruler) mForm->ruler->SetBounds({0, 0, ScaledUp(s, 100 + width), mForm->ruler->height});
}

// Both neighbours of a boundary scale the same edge, so slots meet without a gap or an overlap.
// With edges 0, 100, 250, scale 1, row height 16 and the origin at 0, column 2 of part 3 is left
// 100, top 32, right 250, bottom 47; the pixel row left out at the bottom holds the line between
// rows. A column past the last also gives an empty rectangle, but part has no upper check.
Rect CRGBodyPane::CellRect(std::int32_t column, std::int32_t part) const {
  const std::vector<std::int32_t> edges = ColumnEdges(mForm->report.columns);
  if (column < 1 || part < 1 || column >= std::int32_t(edges.size())) return {};
  const double s = mForm->Scale();
  const Point o = Origin();
  const std::int32_t h = mForm->rowHeight;
  return {o.x + ScaledUp(s, edges[std::size_t(column - 1)]), o.y + (part - 1) * h,
          o.x + ScaledUp(s, edges[std::size_t(column)]), o.y + part * h - 1};
}

// The ruler follows sideways moves only and the bar vertical ones only, each by the same number of
// units as the grid.
void CRGBodyPane::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) {
  if (mForm && mForm->ruler && dh) mForm->ruler->ScrollByUnits(dh, 0, redraw, updateNow);
  if (mForm && mForm->bar && dv) mForm->bar->ScrollByUnits(0, dv, redraw, updateNow);
  CPanorama::ScrollByUnits(dh, dv, redraw, updateNow);
}

// Paints in layers: the white ground, the areas outside the grid, the page edge, then the rows
// that touch r.
void CRGBodyPane::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc || !mForm) return;
  SetForeColour(kWhite, 1.0f);
  FillRect(r);
  dc->SelectFont(SmallStandardFont());
  const std::vector<CRGPart>& parts = mForm->report.parts;
  const Point o = Origin();
  const std::int32_t h = mForm->rowHeight;
  const double s = mForm->Scale();
  // The 100 points of margin match the width UpdateBounds makes scrollable.
  const std::int32_t pageRight = o.x + ScaledUp(s, std::max<std::int32_t>(ColumnEdges(mForm->report.columns).back(), 0) + 100);
  // Right of the grid: the button face; below the last part: light grey.
  SetForeColour(kFace, 1.0f);
  // When the page edge lies right of the area to paint, the max keeps this rectangle empty instead
  // of reversed.
  FillRect({pageRight, r.top, std::max(r.right, pageRight), r.bottom});
  SetForeColour(kLight, 1.0f);
  FillRect({r.left, o.y + std::int32_t(parts.size()) * h, pageRight, r.bottom});
  SetForeColour(kGrey, 1.0f);
  FillRect({pageRight, r.top, pageRight + 1, r.bottom});
  for (std::int32_t p = 1; p <= std::int32_t(parts.size()); ++p) {
    const Rect row{r.left, o.y + (p - 1) * h, pageRight, o.y + p * h};
    if (row.bottom <= r.top || row.top >= r.bottom) continue;
    DrawRow(p, row);
  }
  UseDefaultColour();
}

// The order matters: row fill, separator, the part's own line or text, then the slots, so that
// cells cover what lies under them. The part number p counts from 1.
void CRGBodyPane::DrawRow(std::int32_t p, const Rect& row) {
  const CRGPart& part = mForm->report.parts[std::size_t(p - 1)];
  const DesignerSelection& selection = mForm->selection;
  const bool rowSelected = selection.HasParts() && p >= selection.firstPart && p <= selection.lastPart;
  // The washed colour is passed on to the slots, so a selected slot in a selected row is tinted
  // twice and still stands out.
  const COLORREF fill = rowSelected ? SelectionWash(RowFill(part)) : RowFill(part);
  SetForeColour(fill, 1.0f);
  FillRect({row.left, row.top, row.right, row.bottom - 1});
  SetForeColour(kSilver, 1.0f);
  FillRect({row.left, row.bottom - 1, row.right, row.bottom});
  const Point o = Origin();
  const Rect text{o.x + 3, row.top + 3, row.right - 3, row.bottom - 1};
  const std::string shown = BodyRowText(part);
  if (part.partKind == kPartLine) {
    SetForeColour(part.lineColour, 1.0f);
    const std::int32_t middle = (row.top + row.bottom) / 2;
    // The width is rounded to whole pixels and never falls below one: 0.25 draws 1 pixel, 2.5
    // draws 3.
    FillRect({o.x, middle, row.right, middle + std::max<std::int32_t>(1, std::int32_t(part.lineWidth + 0.5f))});
  } else if (!shown.empty()) {
    SetForeColour(part.partKind == kPartRemark ? kNavy : part.partKind == kPartChart ? kGrey : kBlack, 1.0f);
    // The count is limited to 255 before it is narrowed to 16 bits.
    DrawText(shown.data(), std::int16_t(std::min<std::size_t>(shown.size(), 255)), text,
             part.partKind == kPartHeading ? part.alignment : 'L');
  }
  const std::vector<CRGColumn>& columns = mForm->report.columns;
  // A cell wider than its column covers the slots after it: each starts right of what
  // reaches into it.
  std::int32_t overhang = 0;
  for (std::int32_t c = 1; c <= std::int32_t(columns.size()); ++c) {
    Rect slot = CellRect(c, p);
    // With columns 50 pixels wide, a cell in column 1 reaching 70 pixels further covers all 50 of
    // slot 2, which is then skipped, and the first 20 of slot 3.
    const std::int32_t covered = std::min<std::int32_t>(overhang, std::max<std::int32_t>(slot.Width(), 0));
    slot.left += covered;
    overhang -= covered;
    if (slot.Width() <= 1) continue;
    const bool slotSelected = (selection.HasColumns() && c >= selection.firstColumn && c <= selection.lastColumn) ||
                              (selection.cellColumn == c && selection.cellPart == p);
    if (slotSelected) {
      SetForeColour(SelectionWash(fill), 1.0f);
      FillRect({slot.left, slot.top, slot.right, slot.bottom});
    }
    // Comes after the selection tint, so a selected column shows through rows that take no cells
    // too.
    if (!TakesCells(part)) continue;
    const CRGColumn& column = columns[std::size_t(c - 1)];
    // FindCell takes the part first and the column second, the reverse of CellRect.
    if (CRGCell* cell = mForm->report.FindCell(p, c)) {
      const std::int32_t extra = ScaledUp(mForm->Scale(), cell->extraWidth);
      // The left side starts after what an earlier cell covers, while the right side is the
      // column's own edge plus the cell's extra width.
      const Rect extent{slot.left, slot.top, slot.right + extra, slot.bottom};
      overhang += extra;
      const COLORREF cellFill = cell->adornment & kShaded ? kLight : kWhite;
      SetForeColour(slotSelected ? SelectionWash(cellFill) : cellFill, 1.0f);
      FillRect(extent);
      SetForeColour(kGrey, 1.0f);
      FrameRect(extent);
      const std::string label = cell->ident.empty() ? cell->text : cell->ident + " " + cell->text;
      SetForeColour(kBlack, 1.0f);
      DrawText(label.data(), std::int16_t(std::min<std::size_t>(label.size(), 255)),
               {extent.left + 2, extent.top + 2, extent.right - 2, extent.bottom},
               cell->alignment == 'D' ? 'R' : cell->alignment);
      // A cell replaces the column heading or placeholder of its slot.
      continue;
    }
    if (part.partKind == kPartColumnHeadings) {
      SetForeColour(kBlack, 1.0f);
      DrawText(column.heading.data(), std::int16_t(std::min<std::size_t>(column.heading.size(), 255)),
               {slot.left + 2, slot.top + 2, slot.right - 2, slot.bottom},
               column.alignment == 'D' ? 'R' : column.alignment);
      continue;
    }
    if (!IsAccountPart(part.partKind) && !IsShow(part)) continue;
    SetForeColour(kGrey, 1.0f);
    FillRect({slot.right - 1, slot.top, slot.right, slot.bottom});
    const std::string label = PlaceholderText(part, column);
    DrawText(label.data(), std::int16_t(label.size()), {slot.left + 2, slot.top + 2, slot.right - 3, slot.bottom},
             column.alignment == 'D' ? 'R' : column.alignment);
  }
}

CRGCell* CRGBodyPane::CellAt(Point point) {
  const Point o = Origin();
  // The comparison with o.y is needed because integer division rounds toward zero: 5 pixels above
  // the first row, -5 / 16 is 0 and would count as part 1.
  const std::int32_t part = point.y >= o.y ? (point.y - o.y) / mForm->rowHeight + 1 : 0;
  if (part < 1 || part > std::int32_t(mForm->report.parts.size())) return nullptr;
  // The cells of the part left to right, each with its reach; the last one whose extent
  // holds the point is the one drawn there.
  CRGCell* hit = nullptr;
  // Taking the last match relies on the cells of a part being stored left to right. The result
  // points into the report's own cells, so it should not be held while cells are added or removed.
  for (CRGCell& cell : mForm->report.cells) {
    if (cell.partNumber != part) continue;
    const Rect slot = CellRect(cell.columnNumber, part);
    if (point.x >= slot.left && point.x < slot.right + ScaledUp(mForm->Scale(), cell.extraWidth)) hit = &cell;
  }
  return hit;
}

bool CRGBodyPane::IsOnCellEdge(Point point) {
  if (mResizing.partNumber) return true;
  const CRGCell* cell = CellAt(point);
  if (!cell) return false;
  const std::int32_t right =
      CellRect(cell->columnNumber, cell->partNumber).right + ScaledUp(mForm->Scale(), cell->extraWidth);
  // CellAt has already kept the point left of this edge, so only the lower limit is tested: for an
  // edge at 200 the pixels 197 to 199 count.
  return point.x >= right - 3;
}

// The cell is looked up by its numbers on each move, so no pointer is kept during the drag, and a
// cell that has gone ends the call quietly. The pixel distance is turned back into points: from a
// left edge at 100, x 300 at scale 2 asks for 100 points.
void CRGBodyPane::TrackCellWidth(std::int32_t x) {
  CRGCell* cell = mForm->report.FindCell(mResizing.partNumber, mResizing.columnNumber);
  if (!cell) return;
  const std::int32_t left = CellRect(cell->columnNumber, cell->partNumber).left;
  if (SetCellWidth(mForm->report, *cell, std::int32_t((x - left) / mForm->Scale()))) {
    mForm->MarkModified();
    Refresh();
  }
}

void CRGBodyPane::MouseMoved(Point point, const CRegion* region) {
  if (mResizing.partNumber && gMouseButtonDown) {
    // Unlike in DoClick, originH still has to be added here to reach pane coordinates.
    TrackCellWidth(point.x + originH);
    return;
  }
  CPanorama::MouseMoved(point, region);
}

void CRGBodyPane::DoMouseUp(const CMachineEvent& event) {
  // The release position gives the final width. It has to be tracked before mResizing is cleared,
  // because TrackCellWidth finds the cell through it.
  if (mResizing.partNumber) TrackCellWidth(event.where.x + originH);
  mResizing = {};
}

bool CRGBodyPane::DoClick(Point point, const CMachineEvent&) {
  // The point comes in the pane's own coordinates (CView::DispatchClick adds the origin).
  BecomeTarget();
  if (!mForm) return true;
  const Point o = Origin();
  std::int32_t part = point.y >= o.y ? (point.y - o.y) / mForm->rowHeight + 1 : 0;
  std::int32_t column = ColumnAtPixel(mForm->report.columns, mForm->Scale(), point.x - o.x);
  // A click beside or below the grid clears the selection.
  if (part < 1 || part > std::int32_t(mForm->report.parts.size()) || column == 0) {
    mForm->SetSelection({});
    return true;
  }
  // The right edge of a cell drags its width; a click elsewhere on a wide cell is the cell's.
  if (CRGCell* cell = CellAt(point)) {
    // Only a single press starts a drag, and it leaves the selection alone; the second press of a
    // double click goes on to the editing test below.
    if (gClickCount < 2 && IsOnCellEdge(point)) {
      mResizing = {cell->columnNumber, cell->partNumber};
      return true;
    }
    column = cell->columnNumber;
    part = cell->partNumber;
  }
  const DesignerSelection& old = mForm->selection;
  // The first click must already have selected this position; otherwise a double click only
  // selects. old refers to the form's live selection, so it is read before SetSelection changes
  // it.
  if (gClickCount >= 2 && old.cellColumn == column && old.cellPart == part) {
    EditCell(column, part);
    return true;
  }
  DesignerSelection next;
  next.SelectCell(column, part);
  mForm->SetSelection(next);
  return true;
}

void CRGBodyPane::EditCell(std::int32_t column, std::int32_t part) {
  CReportDocument& report = mForm->report;
  if (part < 1 || part > std::int32_t(report.parts.size()) || column < 1 ||
      column > std::int32_t(report.columns.size()))
    return;
  const CRGPart& owner = report.parts[std::size_t(part - 1)];
  if (!owner.AcceptsCells()) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  // A missing cell is made for the settings window, with the part's font and the column's
  // alignment and format, and taken away again when the window is cancelled.
  bool made = false;
  if (!report.FindCell(part, column)) {
    const CRGColumn& of = report.columns[std::size_t(column - 1)];
    CRGCell cell;
    cell.columnNumber = column;
    cell.partNumber = part;
    cell.fontNumber = std::int16_t(owner.fontNumber);
    cell.fontSize = owner.fontSize;
    cell.fontStyle = owner.fontStyle;
    cell.adornment = std::int16_t(owner.adornment);
    cell.alignment = of.alignment;
    cell.format = of.format;
    // made stays false when AddCell refuses, so the cancel path deletes nothing this call did not
    // add.
    made = report.AddCell(cell);
  }
  const auto at = std::find_if(report.cells.begin(), report.cells.end(),
                               [&](const CRGCell& c) { return c.partNumber == part && c.columnNumber == column; });
  // The settings window takes an index, which is searched for only now because adding a cell can
  // shift the positions.
  const std::int32_t index = std::int32_t(at - report.cells.begin());
  if (mForm->OpenCellSettings(index)) {
    mForm->MarkModified();
  } else if (made) {
    DeleteCell(report, column, part);
  }
  // Runs whether the window was accepted or cancelled, before the redraw.
  ClampCellWidths(report, part);
  Refresh();
}

void CRGBodyPane::ShowContextMenu(Point point, const CMachineEvent&) {
  ShowDesignerContextMenu(*this, point, {18, 19, 20, 0, 3008, 3009, 21, 3010});
}
