/*
 * Paints the column ruler and turns mouse actions on it into column selections, width changes and
 * settings windows. ScaledUp, ColumnEdges and ColumnAtPixel also serve the body pane, which keeps
 * both panes' columns aligned. A press in DoClick starts either a width drag, held in mResizing,
 * or a column selection, held in mAnchor; MouseMoved carries it on and DoMouseUp resets both.
 * Widths are stored in points and become pixels only for drawing and hit testing.
 */
#include "reportwin/report_column_ruler.h"

#include <algorithm>
#include <cmath>

#include "foundation/pstring.h"
#include "platform/window/device_context.h"
#include "reportwin/report_designer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"

namespace {

constexpr COLORREF kGrey = RGBColour(127, 127, 127), kBlack = RGBColour(0, 0, 0),
                   kFace = RGBColour(240, 240, 240), kWhite = RGBColour(255, 255, 255);

}  // namespace

// Each channel is 85% background and 15% navy (0, 0, 128), rounded to the nearest whole: white
// becomes (217, 217, 236).
std::uint32_t SelectionWash(std::uint32_t background) {
  const auto blend = [&](int shift, int navy) {
    return int((background >> shift & 0xFF) * 0.85 + navy * 0.15 + 0.5);
  };
  return RGBColour(blend(0, 0), blend(8, 0), blend(16, 128));
}

// Rounds up, so 3 points at 1.5 give 5 pixels. The small subtraction stops floating point error
// from adding a pixel when the product is a whole number.
std::int32_t ScaledUp(double scale, std::int32_t points) { return std::int32_t(std::ceil(scale * points - 1e-9)); }

// One entry more than there are columns, in points: widths 100 and 150 give 0, 100, 250. Column c
// lies between entries c - 1 and c, and the last entry is the total width; the leading 0 makes
// back() valid without columns.
std::vector<std::int32_t> ColumnEdges(const std::vector<CRGColumn>& columns) {
  std::vector<std::int32_t> edges{0};
  for (const CRGColumn& column : columns) edges.push_back(edges.back() + column.width);
  return edges;
}

// Gives the column number from 1, or 0 outside the columns. The left edge belongs to a column and
// the right edge to the next, so a column of no width is never hit.
std::int32_t ColumnAtPixel(const std::vector<CRGColumn>& columns, double scale, std::int32_t x) {
  const std::vector<std::int32_t> edges = ColumnEdges(columns);
  for (std::size_t c = 1; c < edges.size(); ++c)
    if (ScaledUp(scale, edges[c - 1]) <= x && x < ScaledUp(scale, edges[c])) return std::int32_t(c);
  return 0;
}

void CRGRuler::InitRuler(CView* enclosure, CRGForm* form, const Rect& frame) {
  InitPanorama(enclosure, form, std::int16_t(frame.Width()), std::int16_t(frame.Height()), frame.left, frame.top,
               ELASTIC, FIXEDTOP);
  wantsClicks = true;  // InitPane leaves a pane deaf to the mouse
  mForm = form;
  // Holds until CRGBodyPane::UpdateBounds sets the real width.
  SetBounds({0, 0, 1, 1});
  SetPosition({0, 0});
}

std::int32_t CRGRuler::OriginX() const { return frame.left - position.x * hUnit; }

std::int32_t CRGRuler::ColumnAt(std::int32_t x) const {
  return ColumnAtPixel(mForm->report.columns, mForm->Scale(), x - OriginX());
}

void CRGRuler::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc || !mForm) return;
  const double s = mForm->Scale();
  SetForeColour(kFace, 1.0f);
  FillRect(r);
  // The bands are measured from the bottom up. At scale 1 with the bottom at 50, the heading strip
  // starts at 32, the tabs at 17, and the ticks end at 16. DoClick and DividerAt repeat the 18 and
  // 14, so the three must change together.
  const std::int32_t x0 = OriginX(), b = frame.bottom, strip = ScaledUp(s, 18), tab = ScaledUp(s, 14);
  // The scale: a tick every 9 points (eighth of an inch), longer every 36 and 72.
  SetForeColour(kGrey, 1.0f);
  const std::int32_t scaleBottom = b - strip - tab - 2;
  for (std::int32_t p = 0; ScaledUp(s, p) + x0 < frame.right; p += 9) {
    const std::int32_t x = x0 + ScaledUp(s, p);
    // 72 is tested first because its multiples are multiples of 36 too: 72 gives 8 pixels, 108
    // gives 5, 9 gives 2.
    const std::int32_t length = p % 72 == 0 ? 8 : p % 36 == 0 ? 5 : 2;
    FillRect({x, scaleBottom - length, x + 1, scaleBottom});
  }
  dc->SelectFont(SmallStandardFont());
  const std::vector<CRGColumn>& columns = mForm->report.columns;
  const std::vector<std::int32_t> edges = ColumnEdges(columns);
  const DesignerSelection& selection = mForm->selection;
  for (std::size_t c = 1; c < edges.size(); ++c) {
    const CRGColumn& column = columns[c - 1];
    const std::int32_t left = x0 + ScaledUp(s, edges[c - 1]), right = x0 + ScaledUp(s, edges[c]);
    // The tab with the ident, no wider than the column.
    const std::int32_t n = std::int32_t(c);
    const bool selected = selection.HasColumns() && n >= selection.firstColumn && n <= selection.lastColumn;
    if (selected) {
      SetForeColour(SelectionWash(kFace), 1.0f);
      FillRect({left, b - strip - tab - 1, right - 1, b});
    }
    Str255 ident;
    StringToPStr(column.ident, ident);
    const std::int32_t tabRight = std::min(right, left + StringWidth(ident) + 8);
    const Rect tabRect{left, b - strip - tab - 1, tabRight, b - strip};
    if (tabRect.Width() > 1 && !column.ident.empty()) {
      SetForeColour(selected ? SelectionWash(kWhite) : kWhite, 1.0f);
      FillRect(tabRect);
      SetForeColour(kGrey, 1.0f);
      FrameRect(tabRect);
      SetForeColour(kBlack, 1.0f);
      DrawText(column.ident.data(), std::int16_t(column.ident.size()),
               {tabRect.left + 2, tabRect.top + 1, tabRect.right, tabRect.bottom}, 'L');
    }
    // The strip: its right edge and top, then the heading.
    SetForeColour(kGrey, 1.0f);
    FillRect({right - 1, b - strip, right, b});
    FillRect({left, b - strip, right, b - strip + 1});
    if (right - left > 1 && !column.heading.empty()) {
      SetForeColour(kBlack, 1.0f);
      // Any alignment but C and L is drawn to the right.
      const char alignment = column.alignment == 'C' || column.alignment == 'L' ? column.alignment : 'R';
      DrawText(column.heading.data(), std::int16_t(std::min<std::size_t>(column.heading.size(), 255)),
               {left + 2, b - strip + 2, right - 3, b - 1}, alignment);
    }
  }
  UseDefaultColour();
}

bool CRGRuler::DoClick(Point point, const CMachineEvent& event) {
  // The point comes in the pane's own coordinates (CView::DispatchClick adds the origin).
  BecomeTarget();
  if (!mForm) return true;
  const double s = mForm->Scale();
  // The scale above the tabs takes no clicks.
  if (point.y < frame.bottom - ScaledUp(s, 18) - ScaledUp(s, 14)) return true;
  // Boundaries are tried before columns, so a press close to an edge resizes and leaves the
  // selection as it is.
  if (const std::int32_t edge = DividerAt(point)) {
    mResizing = edge;
    mLastX = point.x;
    // Ctrl on a boundary inside the column range: every selected column takes this one's
    // width at once and follows it while dragged.
    const DesignerSelection& range = mForm->selection;
    mAllSelected = IsModifierDown(event, 2) && range.HasColumns() && edge >= range.firstColumn &&
                   edge <= range.lastColumn;
    // The report is marked modified only if some selected column really had another width.
    if (mAllSelected && WidenSelected(mForm->report.columns[std::size_t(edge - 1)].width)) {
      mForm->MarkModified();
      mForm->ReportChanged();
    }
    return true;
  }
  const std::int32_t c = ColumnAt(point.x);
  const DesignerSelection& old = mForm->selection;
  if (c == 0) {
    mForm->SetSelection({});
    return true;
  }
  // The first click of the pair has normally selected this column already.
  if (gClickCount >= 2 && old.HasColumns() && c == old.firstColumn) {
    EditColumn(c);
    return true;
  }
  DesignerSelection next;
  mShift = IsModifierDown(event, 1);
  if (mShift && old.HasColumns()) {
    // The far end of the old range stays fixed: with 3 to 5 selected, a Shift click on 2 gives 2
    // to 5, and one on 7 gives 3 to 7.
    mAnchor = c < old.firstColumn ? old.lastColumn : old.firstColumn;
    next.SelectColumns(std::min(mAnchor, c), std::max(mAnchor, c));
  } else {
    mAnchor = c;
    next.SelectColumns(c, c);
  }
  mForm->SetSelection(next);
  return true;
}

// Returns the column left of the boundary, the one whose width changes, or 0. During a drag it
// keeps returning that column wherever the pointer is. If two boundaries are within reach, the
// left one wins.
std::int32_t CRGRuler::DividerAt(Point point) const {
  if (mResizing) return mResizing;
  const double s = mForm->Scale();
  if (point.y < frame.bottom - ScaledUp(s, 18) - ScaledUp(s, 14) || point.y > frame.bottom) return 0;
  const std::vector<std::int32_t> edges = ColumnEdges(mForm->report.columns);
  for (std::size_t c = 1; c < edges.size(); ++c) {
    const std::int32_t x = OriginX() + ScaledUp(s, edges[c]);
    if (point.x >= x - ScaledUp(s, 2) && point.x <= x + ScaledUp(s, 2)) return std::int32_t(c);
  }
  return 0;
}

void CRGRuler::TrackColumnWidth(std::int32_t x) {
  if (mResizing < 1 || mResizing > std::int32_t(mForm->report.columns.size())) return;
  // Only a move of the pointer changes the width: the column's left edge moves with the
  // selected columns before it.
  if (x == mLastX) return;
  mLastX = x;
  const double s = mForm->Scale();
  // Computed anew on each move, because widening selected columns further left shifts this edge.
  const std::int32_t left = ColumnEdges(mForm->report.columns)[std::size_t(mResizing - 1)];
  // With the origin at 0, scale 2 and a left edge at 100 points, x 300 gives (300 - 200) / 2 = 50
  // points.
  const std::int32_t width = std::int32_t((x - OriginX() - ScaledUp(s, left)) / s);
  CRGColumn& column = mForm->report.columns[std::size_t(mResizing - 1)];
  // Dragging to or past the left edge keeps the last width instead of collapsing the column.
  if (width <= 0 || width == column.width) return;
  // Limited to the largest value the 16-bit width can hold.
  column.width = std::int16_t(std::min(width, 32767));
  if (mAllSelected) WidenSelected(column.width);
  mForm->MarkModified();
  mForm->ReportChanged();
}

// Sets every column of the range and tells whether any width differed. Without a column selection
// it does nothing and returns false.
bool CRGRuler::WidenSelected(std::int16_t width) {
  const DesignerSelection& range = mForm->selection;
  bool changed = false;
  for (std::int32_t c = range.firstColumn; range.HasColumns() && c <= range.lastColumn; ++c) {
    CRGColumn& column = mForm->report.columns[std::size_t(c - 1)];
    changed = changed || column.width != width;
    column.width = width;
  }
  return changed;
}

void CRGRuler::MouseMoved(Point point, const CRegion* region) {
  if (mResizing && gMouseButtonDown) {
    TrackColumnWidth(point.x + originH);
    return;
  }
  // Without Shift the single selected column follows the pointer; with it the range
  // stretches from the anchor.
  if (mAnchor && gMouseButtonDown) {
    const std::int32_t c = ColumnAt(point.x + originH);
    if (c == 0) return;
    DesignerSelection next;
    if (mShift) next.SelectColumns(std::min(mAnchor, c), std::max(mAnchor, c));
    else next.SelectColumns(c, c);
    // The form is told only when the pointer reaches another column, not on each pixel.
    if (!(next == mForm->selection)) mForm->SetSelection(next);
    return;
  }
  CPanorama::MouseMoved(point, region);
}

void CRGRuler::DoMouseUp(const CMachineEvent& event) {
  // Tracked before the reset, since TrackColumnWidth needs mResizing and mAllSelected.
  if (mResizing) TrackColumnWidth(event.where.x + originH);
  mResizing = 0;
  mAllSelected = false;
  mAnchor = 0;
}

void CRGRuler::EditColumn(std::int32_t column) {
  if (column < 1 || column > std::int32_t(mForm->report.columns.size())) return;
  if (mForm->OpenColumnSettings(column)) mForm->MarkModified();
  // Called even when the settings window returns false; only the modified mark depends on the
  // result.
  mForm->ReportChanged();
}

void CRGRuler::ShowContextMenu(Point point, const CMachineEvent&) {
  ShowDesignerContextMenu(*this, point, {19, 20, 0, 3008, 3009, 3011, 3010});
}
