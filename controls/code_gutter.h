// CCodeGutter: the margin at the left of a code view (a multi-line CXEditText): the line
// numbers (40 pixels at 100 %), a spacer (4) and the marker column (14, grey), level with
// the view's lines as it scrolls. Two markers: 1, the breakpoint (a red circle), and 2,
// the current line of a stopped run (a green arrow). A click in the margin (on a line's
// number as well as in the marker column) tells the supervisor which line it was on
// (kMarginClickCommand, the 0-based line as the first argument); the markers are the
// owner's to set. The gutter follows the view's scrolling
// when it is drawn and when its owner calls Sync at idle time. Main thread.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "ui/framework/pane.h"

class CXEditText;

constexpr std::int32_t kMarginClickCommand = 0x7E300000;
constexpr int kBreakpointMarker = 1, kCurrentLineMarker = 2;

class CCodeGutter : public CPane {
 public:
  CXEditText* view = nullptr;  // the code view served (not owned)

  // Places the gutter at the view's left, the view made as much narrower; scale is the
  // interface scale.
  void InitGutter(CXEditText& codeView, CBureaucrat* owner, double scale);
  // The gutter's width at a scale.
  static std::int32_t WidthFor(double scale);

  // ---- Markers (0-based lines) ----
  void SetMarker(std::int32_t line, int marker, bool on);
  bool HasMarker(std::int32_t line, int marker) const;
  void ClearMarkers(int marker);
  // The lines carrying the marker, in order.
  std::vector<std::int32_t> MarkerLines(int marker) const;

  // ---- The view's lines ----
  std::int32_t FirstLine() const;
  std::int32_t LineCount() const;
  std::int32_t LineHeight() const;
  // The line drawn at y (pane coordinates), -1 below the last.
  std::int32_t LineAt(std::int32_t y) const;
  // The top of a line in pane coordinates.
  std::int32_t LineTop(std::int32_t line) const;
  // Redraws when the view scrolled or its line count changed since the last drawing.
  void Sync();

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;

 private:
  std::set<std::int32_t> mBreakpoints;
  std::int32_t mCurrentLine = -1;
  std::int32_t mDrawnFirst = -1, mDrawnCount = -1;
  double mScale = 1.0;
};
