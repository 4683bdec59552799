/*
 * Sends each drawing call down one of two paths: the general canvas when a graphics is attached,
 * otherwise GDI on the window's device context. With neither, drawing does nothing and widths are
 * 0. On the GDI path the colours last set are kept in the shared state, from which later fills,
 * frames and erasures take them, so colours must be set before the shapes that use them.
 */
#include "ui/framework/device_context.h"

#include <string_view>

#include "foundation/draw_utils.h"
#include "platform/window/device_context.h"

void CDeviceContext::Dispose() { CObject::Dispose(); }

void CDeviceContext::InitState() {
  state = GdiDrawingState{};
  if (mDc) state.back = mDc->GetBkColor();
  scale = 1.0;
  pageOpen = false;
  // Makes the next request for a real font number select its font, whatever size and style were
  // last used.
  fontNumber = -1;
  fontsMade = 0;
}

void CDeviceContext::BeginPage() { pageOpen = true; }

void CDeviceContext::EndPage() { pageOpen = false; }

void CDeviceContext::CanvasCreateFont(std::int16_t number, float size, std::int16_t style) {
  if (GetGraphics() || !mDc) {
    if (GetGraphics()) MDrawingCanvas::CreateFont(StandardFont().family.c_str(), size, style);
    return;
  }
  // The fraction is dropped before the comparison, so sizes 12.0 and 12.9 share one font: 12
  // pixels, or 12 * 0.75 = 9 points. The number does not choose the family, which is the standard
  // font's; it only takes part in deciding on reuse.
  const std::int16_t whole = static_cast<std::int16_t>(size);
  if (number == fontNumber && whole == fontSize && style == fontStyle) return;  // reselected as it is
  FontSpec font = StandardFont();
  font.points = whole * 0.75;  // a font of size s is s pixels high
  font.style = static_cast<std::uint16_t>(style & (kFontBold | kFontItalic | kFontUnderline));
  mDc->SelectFont(font);
  fontNumber = number;
  fontSize = whole;
  fontStyle = style;
  ++fontsMade;
  // Measured after SelectFont, because the extent is that of the font now selected.
  lineHeight = static_cast<std::int16_t>(mDc->GetTextExtent("Xg").y);
}

void CDeviceContext::SetClipRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::SetClipRect(r);
  if (mDc) mDc->SelectClipRect(r);
}

void CDeviceContext::SetForeColour(COLORREF colour, float alpha) {
  if (GetGraphics()) return MDrawingCanvas::SetForeColour(colour, alpha);
  state.fore = colour;
  // Frames draw with a pen that must be made again in the new colour; fills take the colour
  // directly. The alpha has no effect on this path.
  state.penDirty = true;
  if (mDc) mDc->SetTextColor(colour);
}

void CDeviceContext::SetBackColour(COLORREF colour) {
  if (GetGraphics()) return MDrawingCanvas::SetBackColour(colour);
  state.back = colour;
  if (mDc) mDc->SetBkColor(colour);
}

void CDeviceContext::FillRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::FillRect(r);
  if (mDc) GdiFillRect(*mDc, state.fore, r);
}

void CDeviceContext::FrameRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::FrameRect(r);
  if (mDc) GdiFrameRect(*mDc, state, r);
}

void CDeviceContext::FillRoundRect(const Rect& r, std::int16_t corner) {
  if (GetGraphics()) return MDrawingCanvas::FillRoundRect(r, corner);
  if (mDc) GdiFillRoundRect(*mDc, state.fore, r, corner);
}

void CDeviceContext::FrameRoundRect(const Rect& r, std::int16_t corner) {
  if (GetGraphics()) return MDrawingCanvas::FrameRoundRect(r, corner);
  if (mDc) GdiFrameRoundRect(*mDc, state, r, corner);
}

void CDeviceContext::EraseRect(const Rect& r) {
  if (GetGraphics()) return MDrawingCanvas::EraseRect(r);
  if (mDc) GdiFillRect(*mDc, state.back, r);
}

void CDeviceContext::DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (GetGraphics()) return MDrawingCanvas::DrawText(text, length, r, alignment);
  if (!mDc) return;
  CDcDrawContext context(*mDc);
  DrawTextInRect(context, text, length, r, alignment);
}

// A Pascal string holds its length in byte 0 and its text from byte 1. DrawText then chooses the
// path.
void CDeviceContext::DrawString(ConstStr255Param text, const Rect& r, char alignment) {
  DrawText(reinterpret_cast<const char*>(text + 1), text[0], r, alignment);
}

std::int16_t CDeviceContext::StringWidth(ConstStr255Param text) {
  if (GetGraphics()) return MDrawingCanvas::StringWidth(text);
  if (!mDc) return 0;
  return static_cast<std::int16_t>(mDc->GetTextExtent(std::string_view(reinterpret_cast<const char*>(text + 1), text[0])).x);
}
