#include "ui/framework/bit_map_pane.h"

#include "ui/framework/framework_tables.h"

void CBitMapPane::Draw(const Rect& r) {
  if (!mPixMap || mPixMap->Width() != frame.Width() || mPixMap->Height() != frame.Height())
    mPixMap = std::make_unique<CPixMap>(frame.Width(), frame.Height(), this);
  mPixMap->BeginDrawing({frame.left, frame.top});
  // The bitmap starts as the window's background, as an erased pane would.
  Prepare();
  SetForeColour(gWindowColour, 1.0f);
  FillRect(frame);
  DrawContent();
  mPixMap->EndDrawing();
  mPixMap->CopyToPane(r);
}

void CBitMapPane::Dispose() {
  mPixMap.reset();
  CPane::Dispose();
}
