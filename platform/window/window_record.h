// What the window system keeps of each window and timer; shared by the parts of
// CWindowSystem (window_system.cpp, message_queue.cpp, window_painting.cpp) only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/window_system.h"

struct CWindowSystem::Window {
  Hwnd hwnd = 0;
  std::shared_ptr<WindowClass> windowClass;
  WndProc proc;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  Rect rect;  // window rectangle: screen for top-level windows, parent client for children
  Hwnd parent = 0;
  Hwnd owner = 0;
  std::vector<Hwnd> children;  // front to back
  std::intptr_t userData = 0;
  std::intptr_t id = 0;
  bool destroying = false;
  Hwnd mdiActive = 0;  // an MDI client window: its active child
  int menuBand = 0;    // height of the menu bar band above the client area

  // Placement: the rectangle to restore to, and the show state.
  Rect normalRect;
  int showState = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED

  // Painting: the update region (client coordinates), whether it wants erasing, whether
  // the frame wants painting, and the window's one device context.
  CRegion update;
  bool erasePending = false;
  bool framePending = false;
  std::unique_ptr<CWindowDC> dc;
  CRegion paintClip;  // the region being painted, while BeginPaint holds the context
  // Top-level windows: their image, and whether it changed since it was presented.
  std::unique_ptr<ImageSurface> image;
  bool dirty = false;
  // The texts drawn on the image, while the window system keeps them.
  std::unique_ptr<CDrawnTexts> texts;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct CWindowSystem::Timer {
  Hwnd hwnd = 0;
  std::uintptr_t id = 0;
  std::uint32_t intervalMs = 0;
  std::uint32_t dueMs = 0;
  TimerProc proc;
};
