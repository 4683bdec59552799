// The window layer as the program opens it: a host (the X11 host on a display when the
// program runs windowed, the headless host otherwise), the window system on it, its
// menus, its drop targets and its clipboard. The composition root opens one for a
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

class CHeadlessHost;
class CX11Host;

class CWindowLayer {
 public:
  // On the X display named by $DISPLAY when windowed and it can be opened, else
  // headless. Registers the compiled window resources.
  static std::unique_ptr<CWindowLayer> Open(bool windowed);
  // Headless on these monitors (tests that draw what a display of that size shows).
  static std::unique_ptr<CWindowLayer> OpenHeadless(std::vector<MonitorInfo> monitors);
  ~CWindowLayer();

  bool OnDisplay() const { return mX11 != nullptr; }
  CX11Host* X11() { return mX11; }  // null when headless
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
  CX11Host* mX11 = nullptr;
  CHeadlessHost* mHeadless = nullptr;
  std::unique_ptr<CMemoryClipboard> mMemoryClipboard;
  MClipboard* mClipboard = nullptr;
  std::unique_ptr<CWindowSystem> mWindows;
  std::unique_ptr<CMenus> mMenus;
  std::unique_ptr<CDragDrop> mDrops;
  std::unique_ptr<CControls> mControls;
};
