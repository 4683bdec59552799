#include "ui/framework/pix_map.h"

#include <algorithm>

#include "platform/drawing/graphics.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

CPixMap::CPixMap(std::int32_t width, std::int32_t height, CPane* pane)
    : mWidth(std::max(1, width)),
      mHeight(std::max(1, height)),
      mPane(pane),
      mSurface(std::make_unique<ImageSurface>(mWidth, mHeight)),
      mDc([this] { return DcTarget{mSurface.get(), {0, 0}, CRegion(Rect{0, 0, mWidth, mHeight}), &mTexts}; }) {}

CPixMap::~CPixMap() {
  if (mPane && mPane->offscreenDc == &mDc) mPane->offscreenDc = nullptr;
}

namespace {

// The font, colours, pen and brush of one context, given to another.
void CopyDrawingState(const CWindowDC& from, CWindowDC& to) {
  to.SelectFont(from.Font());
  to.SetTextColor(from.GetTextColor());
  to.SetBkColor(from.GetBkColor());
  to.SelectPen(from.Pen());
  to.SelectBrush(from.Brush());
}

}  // namespace

CWindowDC* CPixMap::WindowDc() const {
  CWindow* window = mPane ? mPane->TopWindow() : nullptr;
  return window && mPane->hwnd == window->hwnd ? window->GetDC() : nullptr;
}

void CPixMap::ResetWindowDrawing() {
  // The pen the window thinks selected belongs to the other context.
  if (CWindow* window = mPane ? mPane->TopWindow() : nullptr) window->drawing.penDirty = true;
}

void CPixMap::BeginDrawing(Point origin) {
  mOrigin = origin;
  // The pane draws in the bitmap as it would in the window: with the window's font and colours.
  if (CWindowDC* window = WindowDc()) CopyDrawingState(*window, mDc);
  mDc.SetWindowOrg(origin);
  mDc.SelectClipRect({0, 0, mWidth, mHeight});
  mPane->offscreenDc = &mDc;
  mPane->offscreenOrigin = origin;
  ResetWindowDrawing();
}

void CPixMap::EndDrawing() {
  if (mPane->offscreenDc == &mDc) mPane->offscreenDc = nullptr;
  // What the drawing selected stays selected, as after drawing in the window.
  if (CWindowDC* window = WindowDc()) CopyDrawingState(mDc, *window);
  ResetWindowDrawing();
}

void CPixMap::CopyToPane(const Rect& r) {
  const Rect onBitmap = r.Intersect(Rect{mOrigin.x, mOrigin.y, mOrigin.x + mWidth, mOrigin.y + mHeight});
  if (onBitmap.IsEmpty()) return;
  CWindowDC* dc = WindowDc();
  if (!dc) return;
  mPane->Prepare();
  const Point origin = mPane->DrawingOrigin();
  // Within the pane's visible part as Prepare set it, only what the update asks for.
  dc->SelectClipRect(onBitmap.Intersect(mPane->visibleRect).Offset(-origin.x, -origin.y));
  dc->DrawImage(*mSurface, mOrigin, mTexts);
}
