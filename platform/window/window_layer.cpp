/*
 * Builds a window layer around a desktop or a headless host and takes it down again. Open tries
 * the desktop host when the run is windowed and a display is named, and falls back to OpenHeadless
 * when that yields no host. Either way the host and clipboard are set first, because MakeParts
 * builds the window system on the host and the other parts on the window system.
 */
#include "platform/window/window_layer.h"

#include <cstdlib>

#include "platform/window/gtk_host.h"
#include "platform/window/headless_host.h"
#include "platform/window/resources.h"
#include "platform/window/window_layer_handle.h"

namespace {

// Whether the environment names a desktop to open: GTK is not loaded for a run without one.
bool DesktopNamed() {
  // A variable that is set but empty counts as no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

}  // namespace

std::unique_ptr<CWindowLayer> CWindowLayer::Open(bool windowed) {
  RegisterWindowResources();
  std::unique_ptr<CWindowLayer> layer(new CWindowLayer);
  if (windowed && DesktopNamed()) {
    if (std::unique_ptr<CGtkHost> desktop = CGtkHost::Open()) {
      // Both raw pointers are taken before the move empties `desktop`; mHost then owns the object
      // they point to.
      layer->mDesktop = desktop.get();
      layer->mClipboard = desktop.get();
      layer->mHost = std::move(desktop);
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
  if (mDesktop) mDesktop->SetDropTargets(mDrops.get());
}

CWindowLayer::~CWindowLayer() {
  // The desktop host lets go of the drop targets before they are destroyed. The parts then go in
  // reverse order of MakeParts, the window system they were built on last, while mHost still
  // lives.
  if (mDesktop) mDesktop->SetDropTargets(nullptr);
  mControls.reset();
  mDrops.reset();
  mMenus.reset();
  mWindows.reset();
}

void WindowLayerDeleter::operator()(CWindowLayer* layer) const { delete layer; }

WindowLayerHandle OpenWindowLayerHandle(bool windowed) { return WindowLayerHandle(CWindowLayer::Open(windowed).release()); }

MWindowHost* WindowLayerDisplay(CWindowLayer& layer) { return layer.OnDisplay() ? &layer.Host() : nullptr; }

void RingDisplayBell(MWindowHost& host) { host.Beep(); }
