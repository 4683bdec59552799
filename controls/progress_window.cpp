/*
 * Carries the calls of the progress bookkeeping to a form on the screen. ProgressWindowDisplay
 * makes the form in Open and holds it in window until Close; in between, DrawBar hands value and
 * maximum to the bar pane, which paints at once, and Yield lets waiting messages or repaints
 * through. While window is null, after a failed Open or a Close, the calls that use it do nothing
 * or answer a default. Show enters a modal level and Close leaves it, the modal flag joining the
 * two.
 */
#include "controls/progress_window.h"

#include <cmath>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"
#include "ui/framework/x_window.h"

namespace {

constexpr std::int16_t kStopItem = 1, kBarItem = 2, kMessageItem = 3;
constexpr std::int32_t kBlockWidth = 40;    // the moving block of a bar without maximum
constexpr int kYieldMessages = 12;          // waiting messages let through per redraw
constexpr std::uint32_t kLastUserMessage = 0x7FFF;
constexpr std::uint8_t kElastic = 5;

}  // namespace

// The border reaches one pixel past bounds on each side, so the bar at (1, 1) inside it covers
// bounds itself.
void CProgressPane::InitBar(CView* parent, CBureaucrat* supervisor, const Rect& bounds) {
  border = new CBorder;
  border->InitBorder(parent, supervisor, {bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1}, 0, 2, 1);
  InitPane(border, supervisor, static_cast<std::int16_t>(bounds.Width()), static_cast<std::int16_t>(bounds.Height()), 1,
           1, kElastic, kElastic);
  drawsOwnBackground = true;
}

void CProgressPane::SetValue(std::int32_t newValue) {
  value = newValue;
  // The clock is read here and not in Draw, so the block moves when a value is set, and a repaint
  // in between leaves it where it was.
  if (gWindowSystem) ticks = gWindowSystem->TickCount();
  Refresh();
  if (hwnd && gWindowSystem) gWindowSystem->UpdateWindow(hwnd);
}

Rect CProgressPane::FilledPart(const Rect& r) const {
  const std::int32_t width = r.Width();
  if (maximum <= 0) {
    // The block slides in from the left and out at the right: on 200 pixels a round takes 240
    // ticks. Ticks 20 puts its left at -20, so 0 to 20 is filled; ticks 235 fills 195 to 200. The
    // right end counts from the unclipped left, or the block would not grow as it enters.
    const std::int32_t left = r.left + std::int32_t(ticks % std::uint32_t(width + kBlockWidth)) - kBlockWidth;
    return {std::max(left, r.left), r.top, std::min(left + kBlockWidth, r.right), r.bottom};
  }
  if (value >= maximum) return r;
  if (value <= 0) return {r.left, r.top, r.left, r.bottom};
  // The double avoids both integer truncation and an overflowing product: 25 of 100 on 200 pixels
  // gives 50.
  return {r.left, r.top, r.left + std::int32_t(std::lround(double(value) / maximum * width)), r.bottom};
}

void CProgressPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  const Rect r = frame;
  const Rect filled = FilledPart(r);
  const ColourRef face = gWindowSystem->GetSysColor(COLOR_BTNFACE);
  dc->FillRect(r, face);
  if (filled.right > filled.left) dc->FillRect(filled, gWindowSystem->GetSysColor(COLOR_HIGHLIGHT));
}

CPane* CProgressWindow::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kBarItem) return CForm::InstallListPane(spec, item);
  bar = new CProgressPane;
  bar->InitBar(window, this, spec.bounds);
  return bar;
}

bool CProgressWindow::Before(void*) {
  lastHitItem = 0;
  // Matches stopEnabled, which starts false; SetStopEnabled skips an equal state, so button and
  // flag must agree from the start.
  DisableItem(kStopItem);
  return false;
}

void CProgressWindow::ItemHit(std::int16_t item) {
  lastHitItem = item;
  AdjustControls();
  if (item == kStopItem) {
    LogMessage("Progress: Stop pressed");
    PressProgressStop();
    ToolkitBooks().AnsweredWithCtrlShift(gWindowSystem->GetKeyState(VK_CONTROL) < 0 && gWindowSystem->GetKeyState(VK_SHIFT) < 0);
  }
}

void CProgressWindow::SetStopEnabled(bool enable) {
  if (enable == stopEnabled) return;
  stopEnabled = enable;
  if (enable) EnableItem(kStopItem);
  else DisableItem(kStopItem);
}

void CProgressWindow::Dispose() {
  // Cleared before the form goes, so that a DrawBar during the disposal finds no bar.
  bar = nullptr;
  CForm::Dispose();
  if (gDesktop) gDesktop->RefreshAllPanes();
}

bool ProgressWindowDisplay::Open() {
  if (HeadlessFlag || !gWindowSystem || !gDesktop || !gApplication) return false;
  auto* form = new CProgressWindow;
  if (!form->InitForm(kProgressForm, nullptr, nullptr)) return false;  // the form disposed itself
  // No modal loop runs it: closing it must not end the loop of a modal window it was opened in.
  form->openedWhileModal = false;
  window = form;
  modal = false;
  return true;
}

// Both members are cleared before Dispose, so a call arriving meanwhile finds no window and a
// second Close returns at once. The modal level is left only if Show entered it.
void ProgressWindowDisplay::Close() {
  CProgressWindow* form = window;
  window = nullptr;
  if (!form) return;
  const bool wasModal = modal;
  modal = false;
  form->Dispose();
  if (wasModal) ExitModalState();
}

void ProgressWindowDisplay::SetMessage(const std::string& text) {
  if (!window) return;
  window->SetTextString(kMessageItem, text);
  if (window->window && window->Window()->shown) gWindowSystem->UpdateWindow(window->window->hwnd);
}

void ProgressWindowDisplay::Show() {
  if (!window || !window->window) return;
  auto* xwindow = window->Window();
  // Blocks the other windows as a modal window does, only now that the window shows.
  modal = EnterModalState(window);
  CWindow::Select(xwindow);
  xwindow->ActivateContents();
  gWindowSystem->UpdateWindow(xwindow->hwnd);
  window->BecomeTarget();
}

void ProgressWindowDisplay::DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) {
  if (!window) return;
  window->SetStopEnabled(stoppable);
  if (!window->bar) return;
  // Must precede SetValue, which paints with the maximum it finds.
  window->bar->maximum = maximum;
  window->bar->SetValue(value);
}

// The peeks leave the message queued for GetNextEvent to take. The limit keeps a steady stream of
// messages from holding up the operation, and window is tested in each round because a handled
// message may close it. With nothing waiting, the windows are repainted instead.
void ProgressWindowDisplay::Yield() {
  if (!window || !gApplication) return;
  Msg msg;
  if (window->window && gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false)) {
    // Only the messages: chores, idle work included, wait for the operation to end.
    for (int i = 0; i < kYieldMessages && window && gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false); ++i)
      gApplication->GetNextEvent();
    return;
  }
  if (gApplicationFrame) gWindowSystem->UpdateWindow(gApplicationFrame);
  if (gDesktop) gDesktop->UpdateAllWindows();
}

std::int32_t ProgressWindowDisplay::BarWidth() const {
  return window && window->bar ? window->bar->frame.Width() : 283;
}

std::uint32_t ProgressWindowDisplay::Ticks() { return gWindowSystem ? gWindowSystem->TickCount() : 0; }

// Built at the first call and kept for the run; the caller must not delete it.
ProgressDisplay* TheProgressWindowDisplay() {
  static ProgressWindowDisplay display;
  return &display;
}
