/*
 * Puts the help of the item under the pointer in the status line at once and, after a rest, in a
 * tool tip; coach tips are queued as chores instead. A resting pointer is reported repeatedly
 * through CForm::ShowItemHelp or ShowListPartHelp to ShowItemHelpText, which splits the help text
 * and leaves the timing to ConsiderToolTip. The timing lives in sHover, while a window timer keeps
 * the reports coming until the delay has passed. Both sorts of tip are built by OpenToolTipWindow
 * and held in sToolTip and sCoachTip, which are cleared before a tip is torn down so that they do
 * not dangle.
 */
#include "ui/framework/item_help.h"

#include <algorithm>
#include <cmath>

#include "foundation/app_flags.h"
#include "foundation/builtin_strings.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/window/system_metrics.h"
#include "platform/window/text_wrap.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/x_window.h"

std::string gTipBuffer;
bool gTipsSuppressed = false;
bool gCentreNextCoachTip = false;

namespace {

constexpr std::uint32_t kFirstDelay = 50, kShortestDelay = 6, kQuickSuccession = 40;
constexpr std::int32_t kCoachTipKind = 1;
constexpr std::int16_t kListPartsHelp = 2999;  // the string list of list windows' parts
constexpr COLORREF kTipColour = 0x00E1FFFF;  // pale yellow

// The hover over one item: its key (item + 65536 x (form id | 256 x enabled)), the tick it
// began (0: none), the tick of the last tip and the delay now in force.
struct Hover {
  std::uint32_t key = 0;
  std::uint32_t start = 0;
  std::uint32_t lastTip = 0;
  std::uint32_t delay = kFirstDelay;
  std::uint32_t tipKey = 0;  // the key whose tool tip shows
};
Hover sHover;
CDirector* sToolTip = nullptr;
CDirector* sCoachTip = nullptr;
// While a hover waits for its tip, a timer of the form's window wakes the event loop so
// that the resting pointer is looked at again (the loop tracks it on every timer tick).
constexpr std::uintptr_t kHoverTimer = 0x7469;
Hwnd sHoverTimerWindow = 0;

void StopHoverTimer() {
  if (sHoverTimerWindow && gWindowSystem && gWindowSystem->IsWindow(sHoverTimerWindow))
    gWindowSystem->KillTimer(sHoverTimerWindow, kHoverTimer);
  // Forgotten even when the window is gone, so that the next StartHoverTimer is not taken for a
  // repeat.
  sHoverTimerWindow = 0;
}

void StartHoverTimer(Hwnd window) {
  // ConsiderToolTip calls this on each report of a waiting hover. Setting a running timer again
  // restarts its interval, so frequent reports could keep it from ever firing; the same window is
  // therefore left alone.
  if (sHoverTimerWindow == window || !gWindowSystem) return;
  StopHoverTimer();
  sHoverTimerWindow = window;
  gWindowSystem->SetTimer(window, kHoverTimer, 6 * 17);  // the shortest delay
}

// Takes the global itself by reference and clears it before Dispose, so code that runs during the
// teardown finds no current tip and cannot dispose of it twice.
void DisposeTip(CDirector*& tip) {
  CDirector* gone = tip;
  tip = nullptr;
  if (gone) gone->Dispose();
}

// Restores the file's variables to their starting values; a variable added to this file needs a
// line here too. The tips are dropped without Dispose.
const ProcessStateReset kReset([] {
  sHover = Hover();
  sHoverTimerWindow = 0;
  sToolTip = sCoachTip = nullptr;  // their windows went with the desktop
  gTipBuffer.clear();
  gTipsSuppressed = false;
  gCentreNextCoachTip = false;
});

std::uint32_t Now() { return gWindowSystem ? gWindowSystem->TickCount() : 0; }

// Scales a length to the display and rounds halves away from zero: at a factor of 1.5, R(15) is
// 22.5 and gives 23.
std::int32_t R(double pixels) { return static_cast<std::int32_t>(std::lround(pixels * UIScaleFactor())); }

// A negative key state has its high bit set, which means the key is down.
bool CtrlHeld() { return !HeadlessFlag && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

std::string Localised(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

void SetStatusLine(const std::string& text) {
  if (!gStatusWindow || !gWindowSystem) return;
  if (gWindowSystem->GetWindowText(gStatusWindow) == text) return;  // hovering repaints nothing
  gWindowSystem->SetWindowText(gStatusWindow, text);
  gWindowSystem->InvalidateRect(gStatusWindow, nullptr, true);
}

// A name of the script language's global names (and their parents).
bool IsKnownScriptName(const std::string& name) {
  return ToolkitBooks().IsScriptGlobal(name);
}

// The director of a tip window.
class CTipDirector : public CDirector {
 public:
  // A tip can also be closed from outside, as when the desktop goes, so the globals are cleared
  // here and not only in DisposeTip.
  void Dispose() override {
    if (sToolTip == this) sToolTip = nullptr;
    if (sCoachTip == this) sCoachTip = nullptr;
    CDirector::Dispose();
  }
};

// The width of a piece of text on the canvas (an estimate without one).
std::int32_t TipTextWidth(MDrawingCanvas* canvas, std::string_view text) {
  // Six pixels a byte: "Sort Box" counts as 48.
  if (!canvas) return static_cast<std::int32_t>(text.size()) * 6;
  Str255 p;
  StringToPStr(std::string(text), p);
  return canvas->StringWidth(p);
}

// The lines of a wrapped tip: broken at blanks to the width, as it is drawn.
std::vector<std::string> TipLines(MDrawingCanvas* canvas, const std::string& text, std::int32_t width) {
  return WrapText(text, width, [canvas](std::string_view piece) { return TipTextWidth(canvas, piece); });
}

// The tip's text size: one line, or wrapped to at most maxWidth.
Point MeasureTip(CView* view, const std::string& text, std::int32_t maxWidth, bool wrapped) {
  MDrawingCanvas* canvas = view ? view->GetCanvas() : nullptr;
  const std::int32_t width = TipTextWidth(canvas, text);
  const std::int32_t line = R(15);
  if (!wrapped || width <= maxWidth) return {width, line};
  const std::vector<std::string> lines = TipLines(canvas, text, maxWidth);
  std::int32_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, TipTextWidth(canvas, l));
  return {widest, line * static_cast<std::int32_t>(lines.size())};
}

// Whether the box overlaps the form's OK or Cancel button.
bool OverlapsButtons(CView* view, const Rect& box) {
  auto* window = dynamic_cast<CWindow*>(view ? view->TopView() : nullptr);
  auto* form = window ? dynamic_cast<CForm*>(window->Director()) : nullptr;
  if (!form) return false;
  for (std::int16_t n = 1; n <= form->ItemCount(); ++n) {
    if (form->ItemKind(n) != 1 && form->ItemKind(n) != 2) continue;
    // GetItemsBounds takes a list of item numbers ended by 0.
    const std::int16_t one[] = {n, 0};
    const Rect button = form->GetItemsBounds(one);
    if (box.left < button.right && button.left < box.right && box.top < button.bottom && button.top < box.bottom) return true;
  }
  return false;
}

// The chore that shows a queued coach tip at the front window.
class CCoachTipChore : public CChore {
 public:
  CCoachTipChore(std::string tip, std::int16_t value) : text(std::move(tip)), sound(value) { kind = kCoachTipKind; }
  // The chore is not ready until the front window is active, unless force is set.
  bool IsReady() override {
    CWindow* front = gDesktop ? gDesktop->FirstShownWindow() : nullptr;
    frontReady = front && front->active;
    return frontReady || force;
  }
  void Perform() override {
    // Looked up afresh, since the front window may have changed since IsReady, or force may have
    // let the chore through without one.
    CWindow* front = gDesktop ? gDesktop->FirstShownWindow() : nullptr;
    if (!front) return;
    std::string shown = text;
    if (!shown.empty() && shown.back() == '#') {
      shown.pop_back();
    } else {
      // Without the closing "#" the tip is meant for a form with an id; over any other window it
      // is dropped, and its sound with it.
      CDirector* director = front->Director();
      if (!dynamic_cast<CForm*>(director) || director->GetFormID() == 0) return;
    }
    CView* first = front->subviews && front->subviews->Count() ? static_cast<CView*>(front->subviews->ItemAt(1)) : front;
    ShowToolTip(first, shown);
    if (sound != 0) ToolkitBooks().PlaySound(sound);
  }
  std::string text;
  std::int16_t sound = 0;
  bool force = false;
  bool frontReady = false;
};

}  // namespace

// Only the first "!" divides: "Stop!Halts now!" gives the tip "Stop" and the description "Halts
// now!". A text that starts with "!" has hasTip set but an empty tip, for which OpenToolTipWindow
// opens nothing.
ItemHelpParts SplitItemHelp(const std::string& help) {
  ItemHelpParts parts;
  const std::size_t bang = help.find('!');
  if (bang == std::string::npos) {
    parts.status = help;
    return parts;
  }
  parts.hasTip = true;
  parts.tip = help.substr(0, bang);
  parts.status = help.substr(bang + 1);
  return parts;
}

// "Saves.;No changes" becomes "Saves." when enabled and "Saves. No changes" when dimmed. Only the
// first ";" is treated; later ones stay in a dimmed item's text.
std::string StatusLineText(const std::string& description, bool enabled) {
  std::string text = description;
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos) {
    if (enabled) text.erase(semicolon);
    else text[semicolon] = ' ';
  }
  text = Localised(text);
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

CDirector* CurrentToolTip() { return sToolTip; }
CDirector* CurrentCoachTip() { return sCoachTip; }
std::uint32_t ToolTipDelay() { return sHover.delay; }

// Leaves the hover's key and start tick alone; a caller that wants the hover itself to end must
// also set start to 0, as ShowItemHelp(0) does.
void DisposeToolTip() {
  StopHoverTimer();
  DisposeTip(sToolTip);
  sHover.tipKey = 0;
}

void DisposeCoachTip() { DisposeTip(sCoachTip); }

void CloseTips() {
  DisposeToolTip();
  DisposeCoachTip();
  sHover.delay = kFirstDelay;
}

void CloseTipsForInput(std::uint32_t message, std::uintptr_t key) {
  constexpr std::uint32_t kNonClientRightDown = 164;  // WM_NCRBUTTONDOWN
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
                     message == kNonClientRightDown;
  // VK_CONTROL is 17, so Backspace (8), Tab (9), Return (13) and Shift (16) fall below it and take
  // the second branch, leaving a coach tip up.
  if (press || (message == WM_KEYDOWN && key >= VK_CONTROL)) {
    // With no tip up nothing is reset, so a click does not lengthen the delay of a hover still
    // waiting.
    if (sToolTip || sCoachTip) CloseTips();
  } else if (message == WM_KEYDOWN && sToolTip) {
    DisposeToolTip();
  }
}

void ShowItemHelpText(CForm* form, const Rect& frame, std::int16_t formNumber, std::int16_t item, bool enabled) {
  if (formNumber == 0 || !form) {
    SetStatusLine("");
    DisposeToolTip();
    sHover.key = sHover.start = 0;
    return;
  }
  const ItemHelpParts parts = SplitItemHelp(form->GetItemHelp(formNumber, item));
  if (parts.hasTip) {
    // With Ctrl down the hover is neither begun nor advanced, and a tip already up for an item
    // with a tip stays.
    if (!CtrlHeld()) ConsiderToolTip(form, frame, formNumber, item, enabled);
  } else if (sToolTip && CtrlHeld()) {
    DisposeToolTip();
  }
  // Without a description the tool tip goes too, even one opened just above.
  if (parts.status.empty()) {
    SetStatusLine("");
    DisposeToolTip();
    return;
  }
  SetStatusLine(StatusLineText(parts.status, enabled));
}

void ShowListPartHelp(CPane& pane, std::int16_t part) {
  CWindow* window = pane.TopWindow();
  auto* form = window ? dynamic_cast<CForm*>(window->Director()) : nullptr;
  if (!form || part == 0) {
    if (part == 0) ShowItemHelpText(nullptr, {}, 0, 0, false);
    return;
  }
  // Subtracting the pane's origin turns its own coordinates into the window's: a left edge of 10
  // with an origin of -30 lands at 40.
  const Rect frame = pane.frame.Offset(-pane.originH, -pane.originV);
  ShowItemHelpText(form, frame, kListPartsHelp, part, CView::IsEnabledInChain(&pane));
}

void ConsiderToolTip(CForm* form, const Rect& frame, std::int16_t formNumber, std::int16_t item, bool enabled) {
  if (!form || !form->window || gTipsSuppressed || HeadlessFlag) return;
  if (!ToolkitBooks().PreferenceOn("tips")) return;
  CWindow* front = gDesktop ? gDesktop->GetActiveWindowObject() : nullptr;
  if (front && front != form->window && !form->window->active) return;
  // Tick 0 is raised to 1 because a start of 0 stands for no hover.
  const std::uint32_t now = std::max<std::uint32_t>(Now(), 1);
  // Checked on each report, so it can lengthen a hover under way: with a delay of 25, a hover
  // begun 20 ticks after the last tip is put back to 50 at tick 40 and opens at tick 70. Unsigned
  // subtraction keeps the difference right when the tick count wraps.
  if (now - sHover.lastTip >= kQuickSuccession) sHover.delay = kFirstDelay;
  // The casts to 16 bits stop a negative number from spreading its sign over the other half. Item
  // 3 of form 1 is 65539 dimmed and 16842755 enabled.
  const std::uint32_t key = static_cast<std::uint16_t>(item) |
                            (static_cast<std::uint32_t>(static_cast<std::uint16_t>(formNumber) | (enabled ? 256u : 0u)) << 16);
  if (sHover.start == 0 || sHover.key != key) {
    // The hover was ended or moved away but this item's tip is still up, so no new wait begins.
    if (sToolTip && sHover.tipKey == key) return;
    sHover.key = key;
    sHover.start = now;
    StartHoverTimer(form->window->hwnd);
    return;
  }
  if (now - sHover.start < sHover.delay) {
    StartHoverTimer(form->window->hwnd);
    return;
  }
  // Returning before lastTip and delay are touched means that resting on under an open tip does
  // not shorten the next delay.
  if (sToolTip && sHover.tipKey == key) return;
  sHover.lastTip = now;
  if (sHover.delay > kShortestDelay) sHover.delay /= 2;
  const ItemHelpParts parts = SplitItemHelp(form->GetItemHelp(formNumber, item));
  gTipBuffer = Localised(CtrlHeld() ? parts.status : parts.tip);
  // OpenToolTipWindow overwrites sToolTip without disposing of the old tip, so that must happen
  // first. It also zeroes tipKey, which is set again only if a window opens.
  DisposeToolTip();
  CView* first = form->window->subviews && form->window->subviews->Count()
                     ? static_cast<CView*>(form->window->subviews->ItemAt(1))
                     : form->window;
  if (OpenToolTipWindow(first, frame, false, 0, gTipBuffer)) sHover.tipKey = key;
  StopHoverTimer();
}

CDirector* OpenToolTipWindow(CView* view, const Rect& frame, bool coach, int variant, const std::string& tip) {
  // ConsiderToolTip passes gTipBuffer itself, so this may be a self-assignment, which std::string
  // allows. The buffer changes even when no tip opens.
  gTipBuffer = tip;
  if (gTipsSuppressed || !view) return nullptr;
  CView* top = view->TopView();
  if (!top || !top->hwnd || !gWindowSystem->IsWindowVisible(top->hwnd)) return nullptr;
  std::string text = tip;
  std::replace(text.begin(), text.end(), '\n', '\r');
  // The measuring goes through a Pascal string, which holds 255 bytes.
  text = CutUTF8(text, 255);
  if (text.empty()) return nullptr;
  Rect box;
  const std::int32_t middle = (frame.left + frame.right) / 2;
  if (coach) {
    const Point size = MeasureTip(view, text, R(250), true);
    // R(24) is extra room at the left, which Draw skips. At scale 1 a text of 100 by 15 needs a
    // box of 136 by 30.
    const std::int32_t w = size.x + 2 * R(6) + R(24), h = std::max(size.y + 2 * R(6), R(30));
    box = {middle - w / 2, 0, middle - w / 2 + w, h};
    if (gCentreNextCoachTip) {
      gCentreNextCoachTip = false;
      // For a target from 100 to 120 and a box 30 high at scale 1, centre is 95 and the box runs
      // from 141 to 171.
      const std::int32_t centre = (frame.top + frame.bottom) / 2 - h / 2;
      box = box.Offset(0, centre + h + R(16));
    } else {
      // The same target gives a bottom of 79, so the box runs from 49 to 79, above it. The loop
      // that follows lifts a box covering OK or Cancel by 20 at a time, here to 29 and then 9, and
      // stops once the top is 20 or less, overlapping or not.
      const std::int32_t bottom = (frame.top + frame.bottom) / 2 - R(16) - h / 2;
      box = box.Offset(0, bottom - h);
    }
    while (OverlapsButtons(view, box) && box.top > 20) box = box.Offset(0, -20);
    // Reached only after the early returns, so a request that opens nothing leaves the old coach
    // tip up.
    DisposeCoachTip();
  } else if (variant == 0) {
    const Point size = MeasureTip(view, text, 0, false);
    // The 10 is the inset of 5 that Draw leaves at the left, and as much at the right.
    const std::int32_t w = size.x + 10, h = R(17);
    box = {middle - w / 2, frame.bottom + 4, middle - w / 2 + w, frame.bottom + 4 + h};
  } else {
    const Point size = MeasureTip(view, text, R(250), true);
    const std::int32_t w = size.x + 2 * R(6), h = size.y + 2 * R(6);
    box = {middle - w / 2, frame.bottom, middle - w / 2 + w, frame.bottom + h};
  }
  // Up to here the box is in the coordinates of the top view; only its corner is converted, and
  // the box is moved by the difference, keeping its size.
  const Point topLeft = gWindowSystem->ClientToScreen(top->hwnd, {box.left, box.top});
  box = box.Offset(topLeft.x - box.left, topLeft.y - box.top);

  auto* director = new CTipDirector;
  director->Init(gApplication);
  auto* window = new CXWindow;
  director->window = window;
  FormHeader header;
  header.kind = 2;
  header.bounds = {static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                   static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(box.bottom)};
  CreateXWindow(window, true, director, header);
  auto* pane = new CToolTipPane;
  pane->InitPane(window, director, static_cast<std::int16_t>(box.Width()), static_cast<std::int16_t>(box.Height()), 0, 0,
                 ELASTIC, ELASTIC);
  // Set before the window is shown, so that the first paint finds the text and its layout.
  pane->text = text;
  pane->coach = coach;
  pane->variant = variant;
  (coach ? sCoachTip : sToolTip) = director;
  // Shown without activation, so the window the user is working in keeps the keyboard.
  gWindowSystem->ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
  window->shown = true;
  pane->Show();
  return director;
}

// Both tips go before the new one is tried, so an empty text or a hidden window just closes them.
// The empty rectangle at 100, 100 serves when view is no pane.
void ShowToolTip(CView* view, const std::string& text) {
  DisposeToolTip();
  DisposeCoachTip();
  sHover.delay = kFirstDelay;
  Rect frame{100, 100, 100, 100};
  if (auto* pane = dynamic_cast<CPane*>(view)) {
    pane->GetFrame(frame);
    std::int32_t h = 0, v = 0;
    pane->GetOrigin(h, v);
    frame = frame.Offset(-h, -v);
  }
  OpenToolTipWindow(view, frame, true, 0, text);
}

void ShowCoachTip(const std::string& text, std::int16_t value) {
  if (HeadlessFlag || !gApplication) return;
  // Cancelling before posting is what makes the last tip win; the other way round the new chore
  // would be cancelled as well.
  gApplication->CancelChores(kCoachTipKind);
  gApplication->PostChore(new CCoachTipChore(Localised(CutUTF8(text, 255)), value));
}

void ShowCoachTipC(const char* text, std::int16_t value) { ShowCoachTip(CutUTF8(text ? text : "", 255), value); }

void CToolTipPane::Draw(const Rect&) {
  SetForeColour(kTipColour, 1.0f);
  FillRect(frame);
  SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOWTEXT), 1.0f);
  Rect inside = frame;
  // These insets must match the margins OpenToolTipWindow adds to the measured text, or lines
  // would break differently or be cut off.
  inside.left += coach ? R(6) + R(24) : 5;
  inside.top += coach || variant ? R(6) : 1;
  if (!coach && !variant) {
    DrawText(text.data(), static_cast<std::int16_t>(text.size()), inside, 'C');
    return;
  }
  // Broken at blanks as it was measured: a long tip shows whole on its lines.
  const std::vector<std::string> lines = TipLines(this, text, std::max<std::int32_t>(1, inside.Width()));
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::int32_t top = inside.top + static_cast<std::int32_t>(n) * R(15);
    DrawText(lines[n].data(), static_cast<std::int16_t>(lines[n].size()), {inside.left, top, inside.right, top + R(15)}, 'L');
  }
}

// ---- The form's side ----

std::string CForm::GetItemHelp(std::int16_t formNumber, std::int16_t item) {
  if (formNumber == kListPartsHelp) {
    Str255 entry;
    GetIndString(entry, kListPartsHelp, item);
    return PStrToString(entry);
  }
  CPane* pane = GetPane(item, -1);
  return pane ? pane->helpText : std::string();
}

void CForm::ShowItemHelp(std::int16_t item) {
  if (item == 0) {
    DisposeToolTip();
    sHover.start = 0;
    SetStatusLine("");
    return;
  }
  CPane* pane = GetPane(item, -1);
  if (!pane) return;
  const std::int16_t kind = ItemKind(item);
  // Kinds 7 and 8 go by their own active flag alone; the others also need their whole chain of
  // enclosing views enabled.
  const bool enabled = kind == 7 || kind == 8 ? pane->active : pane->IsActive() && CView::IsEnabledInChain(pane);
  const std::int16_t one[] = {item, 0};
  ShowItemHelpText(this, GetItemsBounds(one), formID, item, enabled);
}

// The first typing field alone decides: its text, less one trailing blank, is the topic if the
// script language knows the name. A text of 30 bytes or more, an empty one or an unknown name
// falls back to the window's title.
std::string CForm::GetHelpTopic() {
  for (std::int16_t n = 1; n <= ItemCount(); ++n) {
    MFormItem* field = ItemKind(n) == 8 ? dynamic_cast<MFormItem*>(GetPane(n)) : nullptr;
    if (!field || !field->IsTypingField()) continue;
    std::string text = field->ItemText();
    if (text.size() >= 30) break;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && IsKnownScriptName(text)) return text;
    break;
  }
  return window ? CWindow::GetTitle(window) : formName;
}
