// CDeviceContext: the drawing canvas (MDrawingCanvas) over a device context of the window layer,
// with plain GDI rules: a frame lies inside its rectangle whatever the pen width, the pen
// is made again only when its colour, width or pattern changed, and a font asked for
// again is reused. With a graphics attached every operation takes the general canvas. The
// frame window's status line draws through one; output devices with their own pages are
// output/'s.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/drawing_canvas.h"
#include "platform/drawing/graphics.h"
#include "ui/framework/gdi_drawing.h"

class CWindowDC;

class CDeviceContext : public CObject, public MDrawingCanvas {
 public:
  explicit CDeviceContext(CWindowDC* dc) : mDc(dc) {}
  void Dispose() override;

  // Resets the state for a new use: black on the context's background, a solid pen of
  // width 1 to be made, scale 1, no page open.
  void InitState();
  virtual void BeginPage();
  virtual void EndPage();

  void CanvasCreateFont(std::int16_t fontNumber, float size, std::int16_t style) override;
  void SetClipRect(const Rect& r) override;
  void SetForeColour(COLORREF colour, float alpha) override;
  void SetBackColour(COLORREF colour) override;
  void FillRect(const Rect& r) override;
  void FrameRect(const Rect& r) override;
  void FillRoundRect(const Rect& r, std::int16_t corner) override;
  void FrameRoundRect(const Rect& r, std::int16_t corner) override;
  void EraseRect(const Rect& r) override;
  void DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) override;
  void DrawString(ConstStr255Param text, const Rect& r, char alignment) override;
  std::int16_t StringWidth(ConstStr255Param text) override;

  GdiDrawingState state;
  std::int16_t fontNumber = -1, fontSize = 0, fontStyle = 0;
  std::int16_t lineHeight = 0;
  double scale = 1.0;
  bool pageOpen = false;
  int fontsMade = 0;  // fonts created (not reused) since InitState

 private:
  CWindowDC* mDc;
};
