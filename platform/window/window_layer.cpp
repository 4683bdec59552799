#include "platform/window/window_layer.h"

#include "platform/window/headless_host.h"
#include "platform/window/resources.h"
#include "platform/window/window_layer_handle.h"
#include "platform/window/x11_host.h"

std::unique_ptr<CWindowLayer> CWindowLayer::Open(bool windowed) {
  RegisterWindowResources();
  std::unique_ptr<CWindowLayer> layer(new CWindowLayer);
  if (windowed) {
    if (std::unique_ptr<CX11Host> x11 = CX11Host::Open()) {
      layer->mX11 = x11.get();
      layer->mClipboard = x11.get();
      layer->mHost = std::move(x11);
    }
  }
  if (!layer->mHost) {
    layer->mHost = std::make_unique<CHeadlessHost>();
    layer->mMemoryClipboard = std::make_unique<CMemoryClipboard>();
    layer->mClipboard = layer->mMemoryClipboard.get();
  }
  layer->mWindows = std::make_unique<CWindowSystem>(*layer->mHost);
  layer->mMenus = std::make_unique<CMenus>(*layer->mWindows);
  layer->mDrops = std::make_unique<CDragDrop>(*layer->mWindows);
  if (layer->mX11) layer->mX11->SetDropTargets(layer->mDrops.get());
  return layer;
}

CWindowLayer::~CWindowLayer() {
  if (mX11) mX11->SetDropTargets(nullptr);
  mDrops.reset();
  mMenus.reset();
  mWindows.reset();
}

void WindowLayerDeleter::operator()(CWindowLayer* layer) const { delete layer; }

WindowLayerHandle OpenWindowLayerHandle(bool windowed) { return WindowLayerHandle(CWindowLayer::Open(windowed).release()); }

CX11Host* WindowLayerDisplay(CWindowLayer& layer) { return layer.X11(); }

void RingDisplayBell(CX11Host& host) { host.Beep(); }
