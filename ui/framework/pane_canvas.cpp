// The MDrawingCanvas of a pane on the screen: GDI drawing in the window's device context, which
// Prepare set up with the pane's origin and visible rectangle. The colours and pen are the
// window's (all panes of a window share its one device context). With a graphics attached
// (anti-aliased drawing) each operation takes the general canvas instead.
#include <string>
#include <string_view>

#include "foundation/draw_utils.h"
#include "foundation/pstring.h"
#include "platform/window/device_context.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

// GDI+'s highlight outline: 3 pixels outside, ARGB 0xB20080FF.
constexpr COLORREF kHiliteColour = RGBColour(0x00, 0x80, 0xFF);
// 0xB2 is 178 of 255, about 0.70 opaque. A COLORREF has no room for alpha, so it is kept apart
// from the colour.
constexpr float kHiliteAlpha = 0xB2 / 255.0f;

}  // namespace

void CPane::SetClipRect(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  const Point origin = DrawingOrigin();
  dc->SetWindowOrg(origin);
  // The clip is limited to the frame, then moved from pane to device coordinates, because a clip
  // region ignores the window origin set above. A 12 x 12 pane at (30, 20) has the origin (-30,
  // -20), so its whole frame clips to (30, 20, 42, 32).
  dc->SelectClipRect(r.Intersect(frame).Offset(-origin.x, -origin.y));
}

// On the GDI path alpha is ignored, and the colour stored is the nearest one the device offers, so
// GetForeColour may return another value than the one passed in.
void CPane::SetForeColour(COLORREF colour, float alpha) {
  if (GetGraphics()) return MDrawingCanvas::SetForeColour(colour, alpha);
  CWindowDC* dc = Dc();
  CWindow* window = TopWindow();
  if (!dc || !window) return;
  const ColourRef nearest = dc->GetNearestColor(colour);
  dc->SetTextColor(nearest);
  // The text colour is set before this test, so the device context has it even when the stored
  // colour already matches. Returning here leaves the pen alone; a real change marks it dirty for
  // the next outline or line.
  if (nearest == window->drawing.fore) return;
  window->drawing.fore = nearest;
  window->drawing.penDirty = true;
}

COLORREF CPane::GetForeColour(COLORREF* out) const {
  const COLORREF c = TopWindow() ? TopWindow()->drawing.fore : 0;
  if (out) *out = c;
  return c;
}

void CPane::SetBackColour(COLORREF colour) {
  if (GetGraphics()) return MDrawingCanvas::SetBackColour(colour);
  CWindowDC* dc = Dc();
  CWindow* window = TopWindow();
  if (!dc || !window) return;
  window->drawing.back = dc->GetNearestColor(colour);
  dc->SetBkColor(window->drawing.back);
}

COLORREF CPane::GetBackColour(COLORREF* out) const {
  const COLORREF c = TopWindow() ? TopWindow()->drawing.back : 0xFFFFFF;
  if (out) *out = c;
  return c;
}

void CPane::HiliteRect(const Rect& r) {
  if (GetGraphics()) {
    // The rectangle grows by 3 on each side for a pen of 3: (10, 10, 60, 30) is framed as (7, 7,
    // 63, 33).
    MDrawingCanvas::SetForeColour(kHiliteColour, kHiliteAlpha);
    MDrawingCanvas::SetPenWidth(3);
    MDrawingCanvas::FrameRect({r.left - 3, r.top - 3, r.right + 3, r.bottom + 3});
    return;
  }
  CWindow* window = TopWindow();
  if (!window) return;
  UseDefaultColour();
  // Without a graphics the outline is 2 pixels wide and runs along r itself. The width belongs to
  // the whole window, so it goes back to 1 afterwards, with the pen marked dirty both times. A
  // caller that had set another width must set it again.
  window->drawing.penWidth = 2;
  window->drawing.penDirty = true;
  FrameRect(r);
  window->drawing.penWidth = 1;
  window->drawing.penDirty = true;
}

void CPane::FillRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::FillRect(r);
  if (CWindowDC* dc = Dc()) GdiFillRect(*dc, TopWindow()->drawing.fore, r);
}

void CPane::FrameRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::FrameRect(r);
  if (CWindowDC* dc = Dc()) GdiFrameRect(*dc, TopWindow()->drawing, r);
}

void CPane::FillRoundRect(const Rect& r, std::int16_t diameter) {
  if (GetGraphics()) return MDrawingCanvas::FillRoundRect(r, diameter);
  if (CWindowDC* dc = Dc()) GdiFillRoundRect(*dc, TopWindow()->drawing.fore, r, diameter);
}

void CPane::FrameRoundRect(const Rect& r, std::int16_t diameter) {
  if (GetGraphics()) return MDrawingCanvas::FrameRoundRect(r, diameter);
  CWindowDC* dc = Dc();
  if (!dc) return;
  GdiDrawingState& state = TopWindow()->drawing;
  // The pattern is part of the window's shared drawing state and stays 1 after this call. The pen
  // is marked dirty only when the pattern really changes.
  if (state.penPattern != 1) {
    state.penPattern = 1;
    state.penDirty = true;
  }
  GdiFrameRoundRect(*dc, state, r, diameter);
}

void CPane::EraseRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::EraseRect(r);
  // Erasing fills with the window's back colour, which may have been set last through another
  // pane.
  if (CWindowDC* dc = Dc()) GdiFillRect(*dc, TopWindow()->drawing.back, r);
}

void CPane::MoveTo(std::int32_t h, std::int32_t v) {
  if (GetGraphics()) return MDrawingCanvas::MoveTo(h, v);
  if (CWindowDC* dc = Dc()) dc->MoveTo({h, v});
}

void CPane::LineTo(std::int32_t h, std::int32_t v) {
  if (GetGraphics()) return MDrawingCanvas::LineTo(h, v);
  if (CWindowDC* dc = Dc()) GdiLineTo(*dc, TopWindow()->drawing, h, v);
}

void CPane::DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (GetGraphics()) return MDrawingCanvas::DrawText(text, length, r, alignment);
  CWindowDC* dc = Dc();
  if (!dc) return;
  CDcDrawContext context(*dc);
  DrawTextInRect(context, text, length, r, alignment);
}

void CPane::DrawString(ConstStr255Param text, const Rect& r, char alignment) {
  if (GetGraphics()) return MDrawingCanvas::DrawString(text, r, alignment);
  // A Pascal string holds its length in the first byte, so the characters start at text + 1 and
  // number at most 255.
  DrawText(reinterpret_cast<const char*>(text + 1), text[0], r, alignment);
}

std::int16_t CPane::StringWidth(ConstStr255Param text) {
  if (GetGraphics()) return MDrawingCanvas::StringWidth(text);
  CWindowDC* dc = Dc();
  // Without a device context nothing can be measured and the width is 0.
  if (!dc) return 0;
  return static_cast<std::int16_t>(dc->GetTextExtent(std::string_view(reinterpret_cast<const char*>(text + 1), text[0])).x);
}

void CPane::DrawArc(const Rect& r, double start, double finish) {
  if (GetGraphics()) MDrawingCanvas::DrawArc(r, start, finish);
}

// Without a graphics w is not used and the present width comes back. The width GDI outlines use is
// drawing.penWidth in the window, which HiliteRect changes directly.
double CPane::SetPenWidth(float w) { return GetGraphics() ? MDrawingCanvas::SetPenWidth(w) : mPenWidth; }
