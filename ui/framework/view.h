// CView: the bureaucrat with a place on the screen. The desktop, every window and every
// pane is one. A view draws in a window of the layer (its own or its enclosure's), sits in
// an enclosure and owns its subviews; it shows, hides, enables and disables subtrees,
// routes a click to the innermost view that wants it (counting double clicks) and routes
// pointer movement to the view under the pointer. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_types.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/machine_event.h"

class CRegion;
class MDrawingCanvas;

class CView : public CBureaucrat {
 public:
  Hwnd hwnd = 0;             // the layer window the view draws in
  bool ownsWindow = false;   // hwnd is the view's own child window
  CView* enclosure = nullptr;  // not owned; null only for the desktop
  CList* subviews = nullptr;   // owned; null until the first subview
  bool shown = false;
  bool active = false;
  bool wantsClicks = false;

  // Disposes the subviews, leaves the enclosure, then as a bureaucrat.
  void Dispose() override;

  virtual void Init(CView* newEnclosure, CBureaucrat* newSupervisor);
  virtual bool IsVisible() const;
  virtual void GetOrigin(std::int32_t& h, std::int32_t& v) const;
  virtual void GetInterior(Rect& r) const;
  virtual void GetFrame(Rect& r) const { GetInterior(r); }
  virtual void GetAperture(Rect&) const {}
  virtual bool Contains(Point) const { return false; }
  virtual void Show();
  virtual void Hide();
  virtual void EnableAll();
  virtual void DisableAll();
  virtual bool DispatchClick(Point point, const CMachineEvent& event);
  virtual bool DoClick(Point, const CMachineEvent&) { return false; }
  virtual bool IsNearLastClick(Point, Point) const { return true; }
  virtual void DoMouseUp(const CMachineEvent&) {}
  virtual bool ScrollWheel(bool /*byLines*/, std::int32_t /*amount*/) { return false; }
  virtual void PageUp() {}
  virtual void PageDown() {}
  virtual void MouseMoved(Point point, const CRegion* region);
  // The arrow pointer (not headless), and the busy cursor's delay starts again.
  virtual void AdjustCursor(Point point, const CRegion* region);
  virtual void AddSubview(CView* view);
  virtual void Prepare();
  virtual void ClientToDesktop(Rect&) const {}
  virtual MDrawingCanvas* GetCanvas() { return nullptr; }
  virtual std::string DumpTree(int depth) const;
  virtual std::string Describe() const;
  virtual bool NeedsRefresh() const { return false; }

  // The innermost shown subview containing point, searched from the last; with clicksOnly
  // the first hit must want clicks, or the search answers null.
  CView* FindSubviewAt(Point point, bool clicksOnly) const;
  // The view whose enclosure is the desktop (the window holding this view).
  CView* TopView();
  // This view and every enclosure up the chain are active.
  static bool IsEnabledInChain(const CView* view);
};

// Click state of the process (main thread).
extern CView* gLastClickedView;
extern std::int16_t gClickCount;
extern CMachineEvent gLastMouseDown;
extern CMachineEvent gLastMouseUp;
extern CView* gDrawingView;     // the view that prepared the device context last
extern bool gMouseButtonDown;   // kept by the window message handlers
extern Point gLatestMouse;      // client coordinates of the window that saw it

// Ticks within which a second press counts as the same click run.
constexpr std::uint32_t kDoubleClickTicks = 20;
