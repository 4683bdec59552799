// The window layer as the program opens it: a host (the X11 host on a display when the
// program runs windowed, the headless host otherwise), the window system on it, its
// menus, its drop targets and its clipboard. The composition root opens one for a
// windowed run; tests make their own parts directly.
#pragma once

#include <memory>

#include "platform/window/clipboard.h"
#include "platform/window/drag_drop.h"
#include "platform/window/menus.h"
#include "platform/window/window_host.h"
#include "platform/window/window_system.h"

class CX11Host;

class CWindowLayer {
 public:
  // On the X display named by $DISPLAY when windowed and it can be opened, else
  // headless. Registers the compiled window resources.
  static std::unique_ptr<CWindowLayer> Open(bool windowed);
  ~CWindowLayer();

  bool OnDisplay() const { return mX11 != nullptr; }
  CX11Host* X11() { return mX11; }  // null when headless
  MWindowHost& Host() { return *mHost; }
  CWindowSystem& Windows() { return *mWindows; }
  CMenus& Menus() { return *mMenus; }
  CDragDrop& Drops() { return *mDrops; }
  MClipboard& Clipboard() { return *mClipboard; }

 private:
  CWindowLayer() = default;

  std::unique_ptr<MWindowHost> mHost;
  CX11Host* mX11 = nullptr;
  std::unique_ptr<CMemoryClipboard> mMemoryClipboard;
  MClipboard* mClipboard = nullptr;
  std::unique_ptr<CWindowSystem> mWindows;
  std::unique_ptr<CMenus> mMenus;
  std::unique_ptr<CDragDrop> mDrops;
};
