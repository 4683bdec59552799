// The list item as the forms designer shows and resizes it, and the default names of
// new columns.
#include <algorithm>
#include <cstdio>

#include "forms/list_item.h"
#include "output/canvas.h"

namespace {

// Draws a list as the designer shows it and keeps its rectangle in step with its column widths.
// SetRectFromSaved works from the rectangle saved before the change, so repeated calls during a
// drag do not add up, and ElasticColumn decides which of its two rules applies. DrawInDesigner
// paints from back to front: the body, the grey beyond the columns, the selection, the frame, the
// heading line, then the columns one by one. It lends the stored insets to the print-time ones
// meanwhile and puts those back at the end.
const COLORREF kSeparatorColour = RGBColour(0, 0, 128);
const COLORREF kBeyondColumnsColour = RGBColour(192, 192, 192);
const COLORREF kSelectedColumnColour = RGBColour(204, 224, 255);
constexpr std::int32_t kArrowLength = 8;
constexpr std::int32_t kArrowHead = 4;

void Line(MCanvas& canvas, std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV) {
  canvas.MoveTo(fromH, fromV);
  canvas.LineTo(toH, toV);
}

// Sets the pen for one of the list's lines: the border pen when printing draws it, else
// the thin pen in colour.
void UsePen(MCanvas& canvas, const CListItem& list, bool borderPen, float thin, COLORREF colour) {
  // Both branches set width, style and colour, so nothing carries over from the line drawn before.
  // Opacity is a percentage: 50 gives 0.5.
  if (borderPen) {
    canvas.SetPenWidth(list.penWidth);
    canvas.SetPenStyle(list.lineStyle == kDottedLine, list.lineStyle == kDashedLine, list.lineCap, list.lineJoin);
    canvas.SetForeColour(list.borderColour, float(list.borderOpacity) / 100.0f);
  } else {
    canvas.SetPenWidth(thin);
    canvas.SetPenStyle(false, false, 0, 0);
    canvas.SetForeColour(colour, 1.0f);
  }
}

}  // namespace

// The pointer is into columns, so it is good until a column is added or removed.
CListColumn* CListItem::ElasticColumn() {
  for (CListColumn& column : columns)
    if (column.elastic) return &column;
  return nullptr;
}

// The counter goes up first and is not lowered when a column is deleted here, so numbering carries
// on from the last one given out.
void CListItem::NameNewColumn(CListColumn& column) {
  ++columnCounter;
  char text[32];
  std::snprintf(text, sizeof text, "Column%d", columnCounter);
  column.name = text;
  std::snprintf(text, sizeof text, "Heading %d", columnCounter);
  column.heading = text;
}

void CListItem::SetRectFromSaved(const Rect& saved, const Rect& proposed) {
  Rect r = proposed;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  CListColumn* elastic = ElasticColumn();
  // The width the other columns need: with 100, 100, 100 and the middle one elastic, 200. A
  // rectangle 350 wide then leaves the elastic column 150.
  std::int32_t others = 0;
  for (const CListColumn& column : columns)
    if (&column != elastic) others += column.width;
  if (elastic) {
    const std::int32_t width = r.Width() - others;
    if (width >= 0) {
      elastic->width = std::int16_t(width);
    } else {
      // The rectangle is narrower than the other columns, so the side that moved gives way: 100 to
      // 400 with its right edge dragged to 150 becomes 100 to 300.
      elastic->width = 0;
      if (r.left != saved.left) r.left = r.right - others;
      else r.right = r.left + others;
    }
  } else {
    // Equal shifts of both edges mean a move: 100 to 400 going to 90 to 390 shifts by -10.
    // Dragging the right edge to 500 gives 0 and 100, so the horizontal edges stay as saved.
    const std::int32_t dLeft = proposed.left - saved.left, dRight = proposed.right - saved.right;
    const std::int32_t shift = dLeft == dRight ? dLeft : 0;
    r.left = std::min(saved.left, saved.right) + shift;
    r.right = std::max(saved.left, saved.right) + shift;
  }
  rect = r;
}

void CListItem::DrawInDesigner(const FormPrintContext& context, bool showFormulas, float zoom,
                               std::int32_t selectedColumn) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  const std::int16_t printTop = printTopInset, printBottom = printBottomInset;
  printTopInset = topInset;
  printBottomInset = bottomInset;
  NormaliseRect();
  Rect box = rect;
  box.top += printTopInset;
  box.bottom -= printBottomInset;
  const float thin = 0.25f / std::max(zoom, 0.01f);
  const bool bordered = lineStyle != kNoBorder && borderOpacity > 0 && penWidth > 0;
  // The inner max keeps clamp's upper bound from dropping below its lower one, which clamp does
  // not allow, when the insets together are taller than the list.
  const std::int32_t headingBottom = box.top + std::clamp<std::int32_t>(headingHeight, 0, std::max(0, box.Height()));

  FillBody(context, box);
  // Where the columns end and what lies beyond them.
  std::size_t shown = 0;
  // The count stops at the first column that would cross the right edge: widths 100, 150, 100 in a
  // list 300 wide show two columns, with grey from 250 on.
  std::int32_t end = box.left;
  while (shown < columns.size() && end + columns[shown].width <= box.right) end += columns[shown++].width;
  if (end < box.right) {
    canvas.SetForeColour(kBeyondColumnsColour, 1.0f);
    canvas.FillRect({end, box.top, box.right, box.bottom});
  }
  if (selectedColumn == 0) {
    canvas.SetForeColour(kSelectedColumnColour, 1.0f);
    canvas.FillRect({box.left, box.top, end, headingBottom});
  } else if (selectedColumn > 0 && std::size_t(selectedColumn) <= shown) {
    std::int32_t left = box.left;
    for (std::int32_t i = 1; i < selectedColumn; ++i) left += columns[i - 1].width;
    canvas.SetForeColour(kSelectedColumnColour, 1.0f);
    canvas.FillRect({left, box.top, left + columns[selectedColumn - 1].width, box.bottom});
  }

  // The frame: the item's own border when it is wide, else the printed frame or a thin one.
  if ((styleFlags & kListFrame) && bordered && penWidth > 1) {
    PrintRectPart(context);
  } else {
    UsePen(canvas, *this, (styleFlags & kListFrame) && bordered, thin, borderColour);
    canvas.FrameRect(box);
  }
  UsePen(canvas, *this, bordered && headingHeight > 0 && (styleFlags & (kListFrame | kListRowLines)), thin,
         borderColour);
  Line(canvas, box.left, headingBottom, box.right, headingBottom);

  const bool printedSeparators = bordered && !(styleFlags & kListNoSeparators) && (styleFlags & kListColumnLines);
  std::int32_t left = box.left;
  for (std::size_t i = 0; i < shown; ++i) {
    const CListColumn& column = columns[i];
    const std::int32_t right = left + column.width;
    // The last column's right edge gets the thin pen even when separators are printed, since i + 1
    // then equals columns.size().
    UsePen(canvas, *this, printedSeparators && i + 1 < columns.size(), thin, kSeparatorColour);
    Line(canvas, right, box.top, right, box.bottom);
    if (column.elastic && column.width >= kArrowLength) {
      const std::int32_t mid = (headingBottom + box.bottom) / 2, tip = right - kArrowLength;
      UsePen(canvas, *this, false, thin, kSeparatorColour);
      Line(canvas, right, mid, tip, mid);
      Line(canvas, tip, mid, tip + kArrowHead, mid + kArrowHead);
      Line(canvas, tip, mid, tip + kArrowHead, mid - kArrowHead);
    }
    if (headingHeight > 0 && !column.heading.empty())
      DrawHeading(canvas, column.heading, {left + 1, box.top, right - 1, headingBottom + 1}, column.alignment);
    const std::string& value = showFormulas || column.name.empty() ? column.expression : column.name;
    canvas.SetForeColour(textColour, 1.0f);
    canvas.DrawWrappedText(value.data(), std::int16_t(std::min<std::size_t>(value.size(), 32767)),
                           {left + 1, headingBottom + 1, right - 1, box.bottom}, char(column.alignment));
    left = right;
  }
  canvas.SetPenWidth(1.0f);
  canvas.SetPenStyle(false, false, 0, 0);
  canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  printTopInset = printTop;
  printBottomInset = printBottom;
}
