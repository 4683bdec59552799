/*
 * Paints line numbers and markers beside a code view and reports clicks as line numbers. Line
 * positions are not stored: the first visible line, the line count and the line height are asked
 * of the view's native window by message whenever they are needed. LineTop and LineAt convert in
 * opposite directions with the same margin and line height, so drawing and clicking agree. Draw
 * remembers the first line and count it used, and Sync compares the present values with them.
 * InitGutter has to run first, as it supplies the view and the scale.
 */
#include "controls/code_gutter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/edit_text.h"
#include "platform/window/controls.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr double kNumbersWidth = 40, kSpacerWidth = 4, kMarkerWidth = 14;
constexpr COLORREF kMarkerColumn = RGBColour(231, 231, 231);
constexpr COLORREF kNumberColour = RGBColour(128, 128, 128);
constexpr COLORREF kBreakpointColour = RGBColour(208, 32, 32);
constexpr COLORREF kArrowColour = RGBColour(0, 150, 0);

// Rounds up, so a fraction of a pixel widens a column: 14 at 1.25 is 17.5 and becomes 18.
std::int32_t Scaled(double pixels, double scale) { return static_cast<std::int32_t>(std::ceil(pixels * scale)); }

// Without a view, a native window or a window system the answer is 0, so the first line and the
// count read as 0 and nothing is numbered.
std::intptr_t Ask(const CXEditText* view, std::uint32_t message, std::uintptr_t wParam = 0) {
  if (!view || !view->NativeWindow() || !gWindowSystem) return 0;
  return gWindowSystem->SendMessage(view->NativeWindow(), message, wParam, 0);
}

}  // namespace

// Each column is rounded before adding, as Draw rounds them too. At 1.375 this gives 55 + 6 + 20 =
// 81, where rounding the sum of 58 would give 80.
std::int32_t CCodeGutter::WidthFor(double scale) {
  return Scaled(kNumbersWidth, scale) + Scaled(kSpacerWidth, scale) + Scaled(kMarkerWidth, scale);
}

// The gutter takes over the view's old position and height, so InitPane must read them before the
// view is moved. At scale 1 the view then moves 58 to the right and loses 58 in width, keeping its
// right edge. A second call would shift the view again. Scales below 1 count as 1.
void CCodeGutter::InitGutter(CXEditText& codeView, CBureaucrat* owner, double scale) {
  view = &codeView;
  mScale = std::max(scale, 1.0);
  const std::int32_t w = WidthFor(mScale);
  InitPane(codeView.enclosure, owner, static_cast<std::int16_t>(w), codeView.height, codeView.hEncl, codeView.vEncl,
           FIXEDLEFT, codeView.vSizing);
  wantsClicks = true;
  codeView.PlaceInEnclosure(codeView.hEncl + w, codeView.vEncl, false);
  codeView.ChangeSize({0, 0, -w, 0}, true);
}

void CCodeGutter::SetMarker(std::int32_t line, int marker, bool on) {
  // Negative lines are refused because -1 in mCurrentLine means that there is no current line.
  if (line < 0) return;
  if (marker == kBreakpointMarker) {
    if (on) mBreakpoints.insert(line);
    else mBreakpoints.erase(line);
  } else if (marker == kCurrentLineMarker) {
    // There is one current line, so setting it moves the arrow. Switching it off for some other
    // line leaves the arrow where it is.
    if (on) mCurrentLine = line;
    else if (mCurrentLine == line) mCurrentLine = -1;
  }
  Refresh();
}

bool CCodeGutter::HasMarker(std::int32_t line, int marker) const {
  if (marker == kBreakpointMarker) return mBreakpoints.count(line) != 0;
  return marker == kCurrentLineMarker && line >= 0 && line == mCurrentLine;
}

void CCodeGutter::ClearMarkers(int marker) {
  if (marker == kBreakpointMarker) mBreakpoints.clear();
  if (marker == kCurrentLineMarker) mCurrentLine = -1;
  Refresh();
}

std::vector<std::int32_t> CCodeGutter::MarkerLines(int marker) const {
  if (marker == kBreakpointMarker) return {mBreakpoints.begin(), mBreakpoints.end()};
  if (marker == kCurrentLineMarker && mCurrentLine >= 0) return {mCurrentLine};
  return {};
}

std::int32_t CCodeGutter::FirstLine() const { return static_cast<std::int32_t>(Ask(view, EM_GETFIRSTVISIBLELINE)); }
std::int32_t CCodeGutter::LineCount() const { return static_cast<std::int32_t>(Ask(view, EM_GETLINECOUNT)); }
std::int32_t CCodeGutter::LineHeight() const {
  // At least 1, because LineAt divides by this.
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(Ask(view, EM_GETLINEHEIGHT)));
}

std::int32_t CCodeGutter::LineTop(std::int32_t line) const {
  return frame.top + kEditTextMargin + (line - FirstLine()) * LineHeight();
}

std::int32_t CCodeGutter::LineAt(std::int32_t y) const {
  // Checked before the division, which rounds towards zero and would otherwise count a point just
  // above the text as on the first line.
  if (y < frame.top + kEditTextMargin) return -1;
  const std::int32_t line = FirstLine() + (y - frame.top - kEditTextMargin) / LineHeight();
  return line < LineCount() ? line : -1;
}

void CCodeGutter::Sync() {
  // Both remembered values start at -1, so a gutter that has not been drawn counts as changed.
  if (FirstLine() != mDrawnFirst || LineCount() != mDrawnCount) Refresh();
}

void CCodeGutter::Draw(const Rect&) {
  mDrawnFirst = FirstLine();
  mDrawnCount = LineCount();
  const std::int32_t markers = frame.right - Scaled(kMarkerWidth, mScale);
  SetForeColour(RGBColour(255, 255, 255), 1.0f);
  FillRect({frame.left, frame.top, markers, frame.bottom});
  SetForeColour(kMarkerColumn, 1.0f);
  FillRect({markers, frame.top, frame.right, frame.bottom});
  const std::int32_t lineHeight = LineHeight();
  const std::int32_t numbers = frame.left + Scaled(kNumbersWidth, mScale);
  for (std::int32_t line = mDrawnFirst; line < mDrawnCount; ++line) {
    const std::int32_t top = LineTop(line);
    // Only a line starting at or below the bottom ends the loop; one that is partly visible is
    // still drawn.
    if (top >= frame.bottom) break;
    const std::string number = std::to_string(line + 1);
    SetForeColour(kNumberColour, 1.0f);
    DrawText(number.c_str(), static_cast<std::int16_t>(number.size()), {frame.left, top, numbers - 2, top + lineHeight},
             'R');
    // The mark is 4 smaller than the lesser of line height and column width. With 16 and 14 it is
    // 10 square, 2 in from the column's left and 3 below the line's top.
    const std::int32_t size = std::min(lineHeight, Scaled(kMarkerWidth, mScale)) - 4;
    const Rect mark{markers + 2, top + (lineHeight - size) / 2, markers + 2 + size, top + (lineHeight - size) / 2 + size};
    if (mBreakpoints.count(line)) {
      SetForeColour(kBreakpointColour, 1.0f);
      FillRoundRect(mark, static_cast<std::int16_t>(size));
    }
    // Not an alternative to the breakpoint: a line with both gets the arrow on top of the circle.
    if (line == mCurrentLine) {
      // The arrow: a bar and a point, drawn as two rectangles narrowing to the right.
      SetForeColour(kArrowColour, 1.0f);
      const std::int32_t mid = (mark.top + mark.bottom) / 2;
      FillRect({mark.left, mid - size / 6, mark.left + size / 2, mid + size / 6 + 1});
      // Each step is one pixel wide and loses one pixel at the top and bottom. For size 10 the
      // heights run 11, 9, 7, 5, 3, 1.
      for (std::int32_t x = 0; x <= size / 2; ++x)
        FillRect({mark.left + size / 2 + x, mid - size / 2 + x, mark.left + size / 2 + x + 1, mid + size / 2 - x + 1});
    }
  }
  UseDefaultColour();
}

bool CCodeGutter::DoClick(Point point, const CMachineEvent&) {
  const std::int32_t line = LineAt(point.y);
  if (line >= 0 && supervisor) supervisor->DoCommand(kMarginClickCommand, line);
  // The click counts as handled even when it met no line and no command was sent.
  return true;
}
