// Test support for display tests: a headless window layer that draws what the desktop host
// shows on the test display, so that its pictures can be compared with the screen's: the
// display's monitors, and no frame or caption of the layer's on the windows the window
// manager decorates, and the icons of the theme GTK draws them from (Adwaita on the test
// display). Header-only.
#pragma once

#include <memory>
#include <vector>

#include "platform/window/gtk_host.h"
#include "platform/window/headless_host.h"
#include "platform/window/window_layer.h"
#include "platform/window/x11_test_display.h"

// The monitors of the test display as the desktop host sees them (none without a display).
inline std::vector<MonitorInfo> TestDisplayMonitors() {
  if (CTestDisplay::Name().empty()) return {};
  std::unique_ptr<CGtkHost> desktop = CGtkHost::Open();
  return desktop ? desktop->Monitors() : std::vector<MonitorInfo>{};
}

inline std::unique_ptr<CWindowLayer> OpenDesktopTwinLayer() {
  std::unique_ptr<CWindowLayer> layer = CWindowLayer::OpenHeadless(TestDisplayMonitors());
  layer->Headless()->SetDesktopFrames(true);
  layer->Headless()->SetIconTheme("Adwaita");
  return layer;
}
