/*
 * Shows a list of completions and hands the chosen one to a callback. Show creates a director, its
 * window and a list pane, and records the director in sCurrent, through which Key and Cancel find
 * it. The pane keeps no list state of its own: it reads and changes the popup's items, highlight
 * and top row. Keys and double clicks both end in Choose, which closes the list before the
 * callback runs.
 */
#include "controls/completion_popup.h"

#include <algorithm>
#include <cmath>

#include "foundation/process_state.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"
#include "ui/framework/x_window.h"

namespace {

CCompletionPopup* sCurrent = nullptr;
// Only forgets the pointer; the popup itself is not disposed here.
const ProcessStateReset kReset([] { sCurrent = nullptr; });

constexpr COLORREF kHighlight = RGBColour(61, 128, 223);

std::int32_t Scaled(double pixels) { return static_cast<std::int32_t>(std::ceil(pixels * std::max(UIScaleFactor(), 1.0))); }
std::int32_t RowHeight() { return Scaled(16); }

}  // namespace

// The rows of the list.
class CCompletionListPane : public CPane {
 public:
  CCompletionPopup* popup = nullptr;

  void Draw(const Rect& update) override {
    SetBackColour(0xFFFFFF);
    EraseRect(update);
    const std::int32_t rowHeight = RowHeight();
    for (std::int32_t row = 0; row < CCompletionPopup::kVisibleRows; ++row) {
      // Rows count from the first one shown, so with top 3 the second row shows item 4. A short
      // list leaves the rest of the pane as erased.
      const std::size_t index = static_cast<std::size_t>(popup->top + row);
      if (index >= popup->items.size()) break;
      const Rect box{0, row * rowHeight, width, (row + 1) * rowHeight};
      if (static_cast<std::int32_t>(index) == popup->highlighted) {
        SetForeColour(kHighlight, 1.0f);
        FillRect(box);
        SetForeColour(0xFFFFFF, 1.0f);
      } else {
        SetForeColour(0, 1.0f);
      }
      const std::string& text = popup->items[index];
      // At most 255 bytes of an item are drawn; the item handed over by Choose is not shortened.
      DrawText(text.c_str(), static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 255)),
               {box.left + Scaled(3), box.top, box.right, box.bottom}, 'L');
    }
    UseDefaultColour();
  }
  bool DoClick(Point point, const CMachineEvent&) override {
    // With top 3 and rows of 16, a click at y 40 gives 3 + 2 = item 5.
    const std::int32_t index = popup->top + point.y / RowHeight();
    if (index < 0 || index >= static_cast<std::int32_t>(popup->items.size())) return true;
    popup->highlighted = index;
    Refresh();
    // Must stay last: Choose disposes the popup this pane belongs to, so neither may be used
    // afterwards.
    if (gClickCount == 2) popup->Choose();
    return true;
  }
};

CCompletionPopup* CCompletionPopup::Current() { return sCurrent; }

void CCompletionPopup::Show(std::vector<std::string> items, Point screen,
                            std::function<void(const std::string&)> onChoose) {
  // Comes before the checks, so calling Show with no items also closes the list that was open.
  Cancel();
  if (items.empty() || !gApplication || !gWindowSystem) return;
  auto* popup = new CCompletionPopup;
  sCurrent = popup;
  popup->items = std::move(items);
  popup->onChoose = std::move(onChoose);
  // The width is estimated from byte counts, not measured. At scale 1 an item of 30 bytes needs 30
  // * 7 + 10 = 220, and the result stays between 180 and 600.
  std::int32_t widest = Scaled(180);
  for (const std::string& item : popup->items)
    widest = std::max(widest, static_cast<std::int32_t>(item.size()) * Scaled(7) + Scaled(10));
  const std::int32_t width = std::min(widest, Scaled(600));
  const std::int32_t height =
      static_cast<std::int32_t>(std::min<std::size_t>(popup->items.size(), kVisibleRows)) * RowHeight() + 2;
  popup->Init(gApplication);
  auto* window = new CXWindow;
  popup->window = window;
  FormHeader header;
  header.kind = 2;
  header.bounds = {static_cast<std::int16_t>(screen.x), static_cast<std::int16_t>(screen.y),
                   static_cast<std::int16_t>(screen.x + width), static_cast<std::int16_t>(screen.y + height)};
  CreateXWindow(window, true, popup, header);
  auto* pane = new CCompletionListPane;
  pane->popup = popup;
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  pane->InitPane(window, popup, static_cast<std::int16_t>(std::max(client.Width(), width)),
                 static_cast<std::int16_t>(std::max(client.Height(), height)), 0, 0, ELASTIC, ELASTIC);
  pane->wantsClicks = true;
  pane->Show();
  popup->mPane = pane;
  // Shown without being activated, so the code view keeps the keyboard and passes its keys on
  // through Key.
  gWindowSystem->ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
  window->shown = true;
}

void CCompletionPopup::Cancel() {
  CCompletionPopup* popup = sCurrent;
  if (!popup) return;
  // Cleared before disposing, so that during the disposal Current already answers null and a
  // nested Cancel does nothing.
  sCurrent = nullptr;
  popup->Dispose();
}

// False leaves the key to the caller, either because no list is open or because the list has no
// use for it. The highlight stops at both ends and does not wrap.
bool CCompletionPopup::Key(std::int16_t key) {
  CCompletionPopup* popup = sCurrent;
  if (!popup) return false;
  const auto count = static_cast<std::int32_t>(popup->items.size());
  switch (key) {
    case 30: popup->highlighted = std::max(0, popup->highlighted - 1); break;
    case 31: popup->highlighted = std::min(count - 1, popup->highlighted + 1); break;
    case 13:
    case 9: popup->Choose(); return true;
    case 27: Cancel(); return true;
    default: return false;
  }
  // Scrolls just far enough to keep the highlight in view: moving to item 15 with top 0 makes top
  // 15 - 15 + 1 = 1.
  if (popup->highlighted < popup->top) popup->top = popup->highlighted;
  if (popup->highlighted >= popup->top + kVisibleRows) popup->top = popup->highlighted - kVisibleRows + 1;
  if (popup->mPane) popup->mPane->Refresh();
  return true;
}

// The item is copied and the callback moved out first, because Cancel disposes the popup that
// holds them. As the callback runs last, it may open a new list. A highlight outside the items
// closes the list without a callback.
void CCompletionPopup::Choose() {
  if (highlighted < 0 || static_cast<std::size_t>(highlighted) >= items.size()) return Cancel();
  const std::string item = items[static_cast<std::size_t>(highlighted)];
  auto choose = std::move(onChoose);
  Cancel();
  if (choose) choose(item);
}

void CCompletionPopup::Dispose() {
  // Covers a disposal that did not come through Cancel. The comparison keeps an older popup from
  // clearing the pointer to a newer one.
  if (sCurrent == this) sCurrent = nullptr;
  mPane = nullptr;
  CDirector::Dispose();
}
