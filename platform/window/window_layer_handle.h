// A handle on the window layer for code that must not see the layer's vocabulary (its
// Rect and Point are not those of foundation/rect.h): the composition root and the
// program's entry open the layer and hand it on through this.
#pragma once

#include <memory>

class CWindowLayer;
class MWindowHost;

struct WindowLayerDeleter {
  void operator()(CWindowLayer* layer) const;
};
using WindowLayerHandle = std::unique_ptr<CWindowLayer, WindowLayerDeleter>;

// CWindowLayer::Open as a handle.
WindowLayerHandle OpenWindowLayerHandle(bool windowed);
// The layer's desktop host; null when it runs headless.
MWindowHost* WindowLayerDisplay(CWindowLayer& layer);
// Rings the display's bell.
void RingDisplayBell(MWindowHost& host);
