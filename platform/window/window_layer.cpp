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
  if (!layer->mHost) return OpenHeadless({});
  layer->MakeParts();
  return layer;
}

std::unique_ptr<CWindowLayer> CWindowLayer::OpenHeadless(std::vector<MonitorInfo> monitors) {
  RegisterWindowResources();
  std::unique_ptr<CWindowLayer> layer(new CWindowLayer);
  auto host = monitors.empty() ? std::make_unique<CHeadlessHost>() : std::make_unique<CHeadlessHost>(std::move(monitors));
  layer->mHeadless = host.get();
  layer->mHost = std::move(host);
  layer->mMemoryClipboard = std::make_unique<CMemoryClipboard>();
  layer->mClipboard = layer->mMemoryClipboard.get();
  layer->MakeParts();
  return layer;
}

void CWindowLayer::MakeParts() {
  mWindows = std::make_unique<CWindowSystem>(*mHost);
  mMenus = std::make_unique<CMenus>(*mWindows);
  mDrops = std::make_unique<CDragDrop>(*mWindows);
  mControls = std::make_unique<CControls>(*mWindows, *mClipboard);
  if (mX11) mX11->SetDropTargets(mDrops.get());
}

CWindowLayer::~CWindowLayer() {
  if (mX11) mX11->SetDropTargets(nullptr);
  mControls.reset();
  mDrops.reset();
  mMenus.reset();
  mWindows.reset();
}

void WindowLayerDeleter::operator()(CWindowLayer* layer) const { delete layer; }

WindowLayerHandle OpenWindowLayerHandle(bool windowed) { return WindowLayerHandle(CWindowLayer::Open(windowed).release()); }

CX11Host* WindowLayerDisplay(CWindowLayer& layer) { return layer.X11(); }

void RingDisplayBell(CX11Host& host) { host.Beep(); }
