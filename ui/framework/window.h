// CWindow: the view that owns a top-level or MDI child window of the layer. Its supervisor
// is the director that owns it, its enclosure the desktop. It keeps its size limits, its
// title, whether it floats, and the drawing state that all its panes share (colours, pen
// pattern and width: panes draw through the window's one device context). CXWindow (the
// window a form makes from its FORM header) is in x_window.h; the handling of messages
// and painting in window_messages.cpp. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_types.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/view.h"

class CDirector;
class CPane;
class CRegion;
class CWindowDC;

class CWindow : public CView {
 public:
  bool disposing = false;
  std::int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // client pixels
  bool floating = false;
  bool alwaysShown = false;
  std::int32_t savedLeft = 0, savedTop = 0;  // of a floating window hidden in the background
  GdiDrawingState drawing;                   // shared by the window's panes
  CPane* contentPane = nullptr;              // fitted to the window after every SetBounds
  CRegion* deferredRegion = nullptr;         // owned; placeholder areas to paint later
  Rect initialOuter;
  bool mdiChild = false;
  bool closable = true;
  bool fadesOut = false;
  int firstShowCommand = 0;  // 0: SW_SHOW
  std::int32_t wheelAccumulator = 0;
  Rect lastClient;
  std::string title;

  void Dispose() override;
  std::intptr_t HandleMessage(const CMachineEvent& event) override;
  void GetInterior(Rect& r) const override;
  void GetFrame(Rect& r) const override;
  void GetAperture(Rect& r) const override { GetFrame(r); }
  bool Contains(Point p) const override;
  void Show() override;
  void Hide() override;
  // For a window these also activate and deactivate its contents.
  void EnableAll() override;
  void DisableAll() override;
  bool DispatchClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void Prepare() override;
  void ClientToDesktop(Rect& r) const override;
  std::string Describe() const override;

  virtual void SetSizeRect(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH);
  // Not supported by a plain window: a broken invariant.
  virtual void Resize();
  virtual void Zoom() {}
  // Client size within the limits (16-bit); the content pane follows.
  virtual void SetBounds(std::int32_t width, std::int32_t height);

  // The window's device context, kept for its life (the layer's windows own theirs).
  CWindowDC* GetDC() const;
  void InitDrawingState();
  void ActivateContents();
  void DeactivateContents();
  void HideFloating();
  void ShowFloating();
  CDirector* Director() const;

  // A plain MDI child ("QDRXMDIChild", "A Window", 500 x 300) for director.
  static void InitPlain(CWindow* window, CDirector* director);
  // Brings the window to the front, shown, and activates it; a window coming up from hidden
  // activates its controls once it is up (gActivating meanwhile).
  static void Select(CWindow* window);
  // Grows a client rectangle into the window's outer rectangle (its styles, no menu).
  void AdjustOuterRect(Rect& r) const;
  static void SetTitle(CWindow* window, const std::string& title);
  static std::string GetTitle(const CWindow* window);
  // Adds or removes the trailing " •" of a modified document; sets the title only when
  // it changes.
  static void SetModifiedMark(CWindow* window, bool marked);
  // The title becomes the file's name (extension included) without the modified mark
  // unless keepMark.
  static void SetTitleFromFileSpec(CWindow* window, const std::string& path, bool keepMark);

 protected:
  bool mSettingBounds = false;  // SetBounds re-entered through the WM_SIZE it causes

 private:
  // The messages HandleMessage answers with more than a line or two.
  std::intptr_t Paint(const CMachineEvent& event);
  std::intptr_t Wheel(const CMachineEvent& event);
  std::intptr_t DefaultProc(const CMachineEvent& event);
  void Resized(const CMachineEvent& event);
  std::intptr_t CloseBox();
  std::intptr_t DrawOwnerItem(const CMachineEvent& event);
  std::intptr_t LimitTrackSize(const CMachineEvent& event);
  std::intptr_t MouseDown(const CMachineEvent& event);
  std::intptr_t MouseUp(const CMachineEvent& event);
  std::intptr_t MDIActivate(const CMachineEvent& event);
};

// Process-wide state of windows (main thread).
extern bool gActivating;          // a window activates or deactivates its contents
extern CWindow* gLastCreatedWindow;
extern Hwnd gWindowBeingDisposed;
extern bool gModalRunning;        // a modal window runs
extern bool gFollowingEnclosure;  // panes are following a size change
extern bool gNoRelayout;          // callers that place panes themselves set it around SetBounds
extern bool gLeftButtonPress;     // the press in progress is a left press
extern std::int32_t gWheelScrollLines;  // lines a wheel notch scrolls; negative: a page
extern bool gPlaceholderDrawn;    // a placeholder was painted since the last flush
extern Hwnd gPaintingWindow;      // set by modal loops: only this window paints now
extern bool gOnlineHelp;          // on-line help is available (WM_HELP sends 1013)

// The UI scale factor: the interface zoom (1.0, 1.2, 1.333 or 1.5 by preference) times the
// screen's dots per inch / 96. FORM coordinates and control sizes are multiplied by it.
extern double gInterfaceZoom;
double UIScaleFactor();
// Rounded up, as sizes of controls are scaled.
std::int32_t ScaledUp(double pixels);
// The line height, before scaling, that a window gives the owner-drawn list and combo box
// lines made in it; a control that wants other lines sets its own (CB_SETITEMHEIGHT).
constexpr std::int16_t kOwnerDrawnLineHeight = 16;

// Whether the window paints placeholders for its slow panes now: an alert is open, or a
// modal loop lets only another window paint.
bool ShouldDeferPainting(const CWindow* window);
// Run after every event of the main and modal loops: when a placeholder was painted, the
// deferred regions of the desktop's windows are invalidated so that they paint for real.
void FlushInvalidRegions();

// One notch of the mouse wheel.
constexpr std::int32_t kWheelDelta = 120;

// The framework's window classes with their procedures, which route every message to the
// view kept in the window's user data; registered once at start-up.
void RegisterFrameworkWindowClasses();
