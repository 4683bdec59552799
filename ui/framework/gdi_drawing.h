// The drawing rules shared by the two canvases over a device context of the layer: the
// pane canvas (whose state is its window's, shared by all the window's panes) and
// CDeviceContext (which keeps its own). The state holds the colours and the pen; the pen
// is made again only when its colour, width or pattern changed (dirty). A frame lies
// inside its rectangle whatever the pen width; pattern pens paint an 8 x 8 pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/draw_utils.h"
#include "platform/window/window_types.h"

class CWindowDC;
struct FontSpec;

struct GdiDrawingState {
  ColourRef fore = 0;         // also the pen's colour
  ColourRef back = 0xFFFFFF;
  std::int32_t penPattern = 1;  // 1 solid; 2 to 39 the pattern table
  std::int16_t penWidth = 1;
  bool penDirty = true;
};

constexpr int kPenPatternCount = 39;
// Rows of pen pattern n (2 to 39), top row first, high bit leftmost; pattern 4 is the
// half tone 55 AA. Other numbers answer the solid rows.
std::array<std::uint8_t, 8> PenPatternRows(std::int32_t n);
// The hatching of placeholders while painting is deferred.
constexpr std::array<std::uint8_t, 8> kPlaceholderPattern{0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};

// Makes and selects the pen when the state says it changed.
void SelectPendingPen(CWindowDC& dc, GdiDrawingState& state);
void GdiFillRect(CWindowDC& dc, ColourRef colour, const Rect& r);
// Nothing for an empty rectangle; otherwise the outline inside r with the state's pen.
void GdiFrameRect(CWindowDC& dc, GdiDrawingState& state, const Rect& r);
void GdiFillRoundRect(CWindowDC& dc, ColourRef colour, const Rect& r, int diameter);
void GdiFrameRoundRect(CWindowDC& dc, GdiDrawingState& state, const Rect& r, int diameter);
void GdiLineTo(CWindowDC& dc, GdiDrawingState& state, std::int32_t h, std::int32_t v);

// The application's fonts as the framework draws with them: the standard font (dialogs,
// the status line, panes) and the small one.
const FontSpec& StandardFont();
const FontSpec& SmallStandardFont();

// The text helpers of foundation/draw_utils.h on a device context of the layer, in its
// selected font and text colour.
class CDcDrawContext : public CDrawContext {
 public:
  explicit CDcDrawContext(CWindowDC& dc) : mDc(dc) {}
  int MeasureText(std::string_view text) override;
  void DrawTextLine(std::string_view text, const Rect& r, Align align) override;
  void SetExtraCharSpacing(int) override {}
  bool IconSize(int resource, int& width, int& height) override;
  void DrawIcon(int resource, const Rect& r, bool darkened) override;
  void DrawSystemIcon(int, const Rect&) override {}

 private:
  CWindowDC& mDc;
};
