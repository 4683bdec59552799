// CDesktop: the inside of the program's frame window. It owns the MDI client in which
// document windows live, keeps the framework's windows in two lists (normal windows front
// to back, floating windows newest first), knows the active window, spans every monitor,
// brings windows to the front, hides them and tracks the resting pointer. CDecorator and
// the placement operations stagger new windows, centre them and tile two side by side.
// One desktop, made when the frame window is created. Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/view.h"

class CWindow;

class CDesktop : public CView {
 public:
  Rect monitorRect;            // (0, 0, 1024, 768) joined with every monitor
  CList normalWindows;         // owned, front first
  CList floatingWindows;       // owned, newest first
  CWindow* activeWindow = nullptr;
  Hwnd mdiClient = 0;
  // Set while Dispose takes the windows down: a form going then tells no owner it is done
  // (the owner may have gone before it).
  bool closing = false;

  CDesktop();
  // Disposes the windows of both lists, each with the director it belongs to, then as a view.
  void Dispose() override;
  bool IsVisible() const override { return shown; }
  void GetAperture(Rect& r) const override { r = monitorRect; }
  bool Contains(Point p) const override;
  void EnableAll() override;
  void DisableAll() override;
  bool DispatchClick(Point, const CMachineEvent&) override { return false; }
  void AdjustCursor(Point, const CRegion*) override {}
  bool IsNearLastClick(Point last, Point point) const override;
  // Sends the window under the resting pointer a mouse move (not in the background, not
  // while a button is down).
  void MouseMoved(Point point, const CRegion* region) override;
  void Show() override { shown = true; }
  void Hide() override { shown = false; }

  // Makes the MDI client in frame and starts tracking monitors.
  void Init(Hwnd frame);
  void AddWindow(CWindow* window);
  void RemoveWindow(CWindow* window);
  void SelectWindow(CWindow* window);
  void HideWindow(CWindow* window);
  CWindow* GetActiveWindowObject();
  CWindow* FirstShownWindow() const;
  void UpdateAllWindows();
  void InvalidateAllWindows();
  void InvalidateWindow(CWindow* window);
  void RefreshAllPanes();
  void UpdateMonitors();
};

// The window stagger: where the next staggered window goes.
struct CDecorator {
  std::int16_t count = 0;
  std::int16_t step = 1;
  std::int16_t h = 0, v = 0;
};

extern CDesktop* gDesktop;
extern CDecorator* gDecorator;
// The program's frame window, which holds the desktop's MDI client; owner of dialogs.
extern Hwnd gApplicationFrame;

// Moves a new window to the decorator's next place: (0, 0), (8, 22) ... (32, 88), then
// every further five from (8, 26). A maximised window stays where it is.
void StaggerWindow(CWindow* window);
// Centres the window on the MDI client (a child) or the monitor's work area, a third of
// the free height above it, cut to fit.
void CentreWindowOnScreen(CWindow* window);
// Puts two windows side by side, each half of the area.
void TileWindowsSideBySide(CWindow* first, CWindow* second);
