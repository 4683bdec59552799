// The window layer as the program opens it: a host (the desktop host on GTK when the
// program runs windowed on a display, the headless host otherwise), the window system on
// it, its menus, its drop targets and its clipboard. The composition root opens one for a
// windowed run; tests make their own parts directly.
#pragma once

#include <memory>

#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/drag_drop.h"
#include "platform/window/menus.h"
#include "platform/window/window_host.h"
#include "platform/window/window_system.h"

class CGtkHost;
class CHeadlessHost;

class CWindowLayer {
 public:
  // On the desktop (an X display named by $DISPLAY or a Wayland one by $WAYLAND_DISPLAY,
  // as GTK chooses) when windowed and it can be opened, else headless. Registers the
  // compiled window resources.
  static std::unique_ptr<CWindowLayer> Open(bool windowed);
  // Headless on these monitors (tests that draw what a display of that size shows).
  static std::unique_ptr<CWindowLayer> OpenHeadless(std::vector<MonitorInfo> monitors);
  ~CWindowLayer();

  bool OnDisplay() const { return mDesktop != nullptr; }
  CGtkHost* Desktop() { return mDesktop; }  // null when headless
  CHeadlessHost* Headless() { return mHeadless; }  // null on a display
  MWindowHost& Host() { return *mHost; }
  CWindowSystem& Windows() { return *mWindows; }
  CMenus& Menus() { return *mMenus; }
  CDragDrop& Drops() { return *mDrops; }
  MClipboard& Clipboard() { return *mClipboard; }
  CControls& Controls() { return *mControls; }

 private:
  CWindowLayer() = default;
  void MakeParts();

  std::unique_ptr<MWindowHost> mHost;
  CGtkHost* mDesktop = nullptr;
  CHeadlessHost* mHeadless = nullptr;
  std::unique_ptr<CMemoryClipboard> mMemoryClipboard;
  MClipboard* mClipboard = nullptr;
  std::unique_ptr<CWindowSystem> mWindows;
  std::unique_ptr<CMenus> mMenus;
  std::unique_ptr<CDragDrop> mDrops;
  std::unique_ptr<CControls> mControls;
};
