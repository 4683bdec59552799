// CPixMap: an offscreen bitmap with its own device context, into which a pane draws instead
// of into its window (BeginDrawing to EndDrawing); its pixels and the texts drawn on them
// are then copied to the window in one step (CBitMapPane), so a redraw never shows half
// drawn. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/window/device_context.h"
#include "platform/window/drawn_texts.h"

class CPane;
class ImageSurface;

class CPixMap {
 public:
  // A transparent bitmap of that size (at least 1 x 1) for pane.
  CPixMap(std::int32_t width, std::int32_t height, CPane* pane);
  ~CPixMap();
  CPixMap(const CPixMap&) = delete;
  CPixMap& operator=(const CPixMap&) = delete;

  // From now on the pane's canvas draws into the bitmap, the pane's point origin landing
  // on the bitmap's (0, 0); the window's drawing state is redone on both switches.
  void BeginDrawing(Point origin);
  // The pane draws into its window again.
  void EndDrawing();
  // Copies the part of r (pane coordinates) that lies on the bitmap to the pane's window
  // at the same place, with the texts drawn there.
  void CopyToPane(const Rect& r);

  std::int32_t Width() const { return mWidth; }
  std::int32_t Height() const { return mHeight; }
  ImageSurface& Surface() { return *mSurface; }

 private:
  CWindowDC* WindowDc() const;  // the window's context, null while it has none
  void ResetWindowDrawing();

  std::int32_t mWidth, mHeight;
  CPane* mPane;
  std::unique_ptr<ImageSurface> mSurface;
  CDrawnTexts mTexts;
  CWindowDC mDc;
  Point mOrigin;
};
