// CBitMapPane: a pane that paints through an offscreen bitmap of its own size (pix_map.h):
// each paint draws the whole content into the bitmap (DrawContent, through the pane's
// canvas as a plain pane draws), then copies the updated part to the window at once, so a
// redraw never flickers through the background. The bitmap follows the pane's size. The
// Start at Label sheet and the Page Margins page draw through it. Main thread only.
#pragma once

#include <memory>

#include "ui/framework/pane.h"
#include "ui/framework/pix_map.h"

class CBitMapPane : public CPane {
 public:
  // Draws the content into the bitmap, then copies r's part of it to the window.
  void Draw(const Rect& r) override;
  void Dispose() override;

  // The bitmap, null until the first paint.
  CPixMap* PixMap() const { return mPixMap.get(); }

 protected:
  // The pane's whole content, in pane coordinates, drawn with the canvas.
  virtual void DrawContent() = 0;

 private:
  std::unique_ptr<CPixMap> mPixMap;
};
