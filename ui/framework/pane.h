// CPane: the view from which every control, list, picture and drawing area is made. A pane
// sits in an enclosure (a window or another pane) at (hEncl, vEncl), has its own
// coordinates (window coordinate = pane coordinate - origin), follows size changes of its
// enclosure by its sizing codes, and draws through MDrawingCanvas into its window's device
// context (pane_canvas.cpp). It may have a child window of its own ("QDRXPane") when it
// needs native events. CDummyPane is the background pane of every form window.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/drawing_canvas.h"
#include "ui/framework/view.h"

class CDropTarget;
class CWindow;
class CWindowDC;

// Sizing codes of panes and FORM items.
enum : std::uint8_t {
  FIXEDLEFT = 0,
  FIXEDRIGHT = 1,
  FIXEDTOP = 2,
  FIXEDBOTTOM = 3,
  FIXEDSTICKY = 4,
  ELASTIC = 5,
  CENTREDHORIZ = 6,
  CENTREDVERT = 7,
};

class CPane : public CView, public MDrawingCanvas {
 public:
  bool opaque = false;
  bool drawsOwnBackground = false;
  bool eraseOnce = false;
  bool noShift = false;
  bool pinned = false;  // does not follow its enclosure
  std::int16_t width = 0, height = 0;
  std::int32_t hEncl = 0, vEncl = 0;
  std::uint8_t hSizing = FIXEDLEFT, vSizing = FIXEDTOP;
  bool repaintWholeOnResize = true;
  bool placeholderWhileBusy = false;
  Rect frame;        // own coordinates
  Rect visibleRect;  // part of the frame seen through every enclosure; own coordinates
  std::int32_t originH = 0, originV = 0;
  std::uint8_t focusLevel = 0;  // 0 never, 1 text, 2 lists, 3 buttons and controls
  bool activeLook = true;
  bool canStartDrag = false;
  bool overlayItem = false;
  Rect deferredUpdate;  // non-empty when left < right
  bool pendingRefresh = false;
  std::string name;      // a form item's name (its itemID); scripts find items by it
  std::string helpText;  // a form item's help (its comment)
  std::uint8_t layer = 0;

  void Dispose() override;
  std::intptr_t HandleMessage(const CMachineEvent& event) override;
  void BecomeTarget() override;
  bool IsVisible() const override;
  void GetOrigin(std::int32_t& h, std::int32_t& v) const override;
  void GetInterior(Rect& r) const override { r = frame; }
  void GetFrame(Rect& r) const override { r = frame; }
  void GetAperture(Rect& r) const override { r = visibleRect; }
  bool Contains(Point p) const override;
  void Show() override;
  void Hide() override;
  void Prepare() override;
  void ClientToDesktop(Rect& r) const override;
  MDrawingCanvas* GetCanvas() override { return this; }
  bool NeedsRefresh() const override { return pendingRefresh; }
  void MouseMoved(Point point, const CRegion* region) override;

  virtual void InitPane(CView* newEnclosure, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h,
                        std::int32_t hEnclosure, std::int32_t vEnclosure, std::uint8_t hSize, std::uint8_t vSize);
  // The second half of initialisation: origin, visible rectangle, joins the enclosure.
  virtual void Resize();
  virtual void GetExtent(std::int32_t& w, std::int32_t& h) const;
  virtual bool FrameContains(Point p) const;
  virtual bool FrameContainsWindowPoint(Point p) const;
  // Moves the pane and its subpanes by (dh, dv) in its enclosure.
  virtual void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw);
  // Grows by the delta's right - left and bottom - top; subpanes follow.
  virtual void ChangeSize(const Rect& delta, bool redraw);
  virtual void GetScrollUnits(std::int32_t& h, std::int32_t& v) const;
  virtual void FitToEnclosure(bool horizontal, bool vertical);
  // Subclasses draw here (r in pane coordinates).
  virtual void Draw(const Rect&) {}
  virtual void DrawAll(const Rect& r);
  virtual void InvalidateRect(const Rect& r);
  virtual void AdjustFrame(const Rect& delta);
  virtual void SetDefaultFont();
  virtual void AdjustEraseRegion(CRegion&) {}
  virtual std::int16_t GetBorderWidth() const { return 1; }
  virtual void Activate();
  virtual void Deactivate();
  virtual bool IsActive() const { return activeLook; }
  virtual Point LocalToScreen(Point p) const;
  virtual bool GetThemedFrame(Rect&) const { return false; }
  // Holds r as the pane's deferred update; another holder flushes first.
  virtual void DeferUpdateRect(const Rect& r);
  virtual void FlushUpdateRect();
  virtual Hwnd MakeNativeWindow(const std::string& title);
  virtual bool CanStartDrag() const;
  // A right click asked for the pane's context menu (context_menu.h): it builds one, shows
  // it at the point and handles the chosen command. Nothing by default.
  virtual void ShowContextMenu(Point, const CMachineEvent&) {}
  virtual bool HasContextMenu() const { return false; }
  // The value of a form item as text (what script hooks receive); "" by default.
  virtual std::string ValueText() { return {}; }
  // Drops from other programs when the pane joined its window's drop target
  // (drop_target.h): whether it takes target.Data(), the drop, and feedback. Refused by
  // default.
  virtual bool AcceptDrag(CDropTarget&, WParam /*keyState*/, Point) { return false; }
  virtual void DropData(CDropTarget&) {}
  virtual void TrackDrag(Point, std::int32_t, bool /*inside*/, bool /*left*/) {}

  void CalcOrigin();
  void UpdateVisibleRect();
  // Reaction to a change of the enclosure's size (delta: left, top, right, bottom changes).
  void FollowEnclosure(const Rect& delta);
  void Refresh() { InvalidateRect(frame); }
  // Draws this subpane's part of r (the enclosure's coordinates).
  void DrawSubpane(const Rect& r);
  void PlaceInEnclosure(std::int32_t h, std::int32_t v, bool redraw);
  void UseDefaultColour();
  // The window that holds the pane (the view whose enclosure is the desktop).
  CWindow* TopWindow() const;

  // MDrawingCanvas on the window's device context; each takes the general path when a graphics
  // is attached (pane_canvas.cpp).
  void SetClipRect(const Rect& r) override;
  void SetForeColour(COLORREF colour, float alpha) override;
  COLORREF GetForeColour(COLORREF* out) const override;
  void SetBackColour(COLORREF colour) override;
  COLORREF GetBackColour(COLORREF* out) const override;
  void HiliteRect(const Rect& r) override;
  void FillRect(const Rect& r) override;
  void FrameRect(const Rect& r) override;
  void FillRoundRect(const Rect& r, std::int16_t radius) override;
  void FrameRoundRect(const Rect& r, std::int16_t radius) override;
  void EraseRect(const Rect& r) override;
  void MoveTo(std::int32_t h, std::int32_t v) override;
  void LineTo(std::int32_t h, std::int32_t v) override;
  void DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) override;
  void DrawString(ConstStr255Param text, const Rect& r, char alignment) override;
  std::int16_t StringWidth(ConstStr255Param text) override;
  void DrawArc(const Rect& r, double start, double finish) override;
  double SetPenWidth(float w) override;

  // While an offscreen bitmap takes the pane's drawing (pix_map.h): its context, and the
  // pane coordinates of the bitmap's (0, 0). The canvas draws there instead of the window.
  CWindowDC* offscreenDc = nullptr;
  Point offscreenOrigin;
  // Where the pane's coordinates start on the device it draws on now.
  Point DrawingOrigin() const { return offscreenDc ? offscreenOrigin : Point{originH, originV}; }

 protected:
  CWindowDC* Dc() const;
};

// The pane that holds a deferred update, and the placeholder painting state.
extern CPane* gDeferredUpdateHolder;

class CDummyPane : public CPane {
 public:
  // At (0, 0), elastic both ways, fitted to the window, wanting clicks.
  void InitDummy(CWindow* window, CBureaucrat* newSupervisor);
  void AdjustCursor(Point point, const CRegion* region) override;
  bool DoClick(Point, const CMachineEvent&) override { return false; }
  void InvalidateRect(const Rect&) override {}
};

// The item-help command a form gets when the pointer rests over no item.
constexpr std::int32_t kNoItemHelpCommand = 0x4000000;
