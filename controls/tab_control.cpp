/*
 * Fills a native tab control from a form item's text and keeps titles beside it as the list that
 * range checks and title lookups use. Native indexes start at 0 and pages here at 1, so the
 * messages shift by one. SetValue changes the page silently, while a click (through ControlNotify)
 * or an arrow key (through the window procedure and SelectByKey) stores valueBefore and hits the
 * control.
 */
#include "controls/tab_control.h"

#include <functional>
#include <memory>

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"

namespace {

}  // namespace

void CTabControl::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitControl(parent, form, spec, item, "SysTabControl32", "", 0);
  // Subclass and SetTabs do nothing without the native window, and SetValue needs the tabs in
  // place before it can select one.
  Subclass();
  SetTabs(spec.text);
  SetValue(1);
}

void CTabControl::Subclass() {
  if (!NativeWindow()) return;
  // A clicked tab keeps the focus: Return, Escape, Tab and the buttons' letters still reach the form.
  ForwardFormKeys();
  // The old procedure is known only once SetWindowProc returns, after the lambda has captured; the
  // shared holder lets the lambda see the value assigned then.
  auto previous = std::make_shared<WndProc>();
  *previous = gWindowSystem->SetWindowProc(hwnd, [this, previous](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp,
                                                                  LParam lp) -> LResult {
    if (m == WM_KEYDOWN && (wp == static_cast<WParam>(VK_LEFT) || wp == static_cast<WParam>(VK_RIGHT))) {
      SelectByKey(wp == static_cast<WParam>(VK_LEFT) ? kLeftArrowChar : kRightArrowChar, true);
      return 0;
    }
    return ws.CallWindowProc(*previous, h, m, wp, lp);
  });
}

void CTabControl::SetTabs(const std::string& text) {
  if (!NativeWindow()) return;
  gWindowSystem->SendMessage(hwnd, TCM_DELETEALLITEMS, 0, 0);
  titles.clear();
  // "General;Cash & Bank;Tax" is cut at 7, 19 and the end, 23. An empty piece between two
  // separators makes an untitled page, a ";" at the very end adds none, and an empty text leaves
  // no pages.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    AppendTab(text.substr(start, end - start));
    start = end + 1;
  }
}

void CTabControl::AppendTab(const std::string& title) {
  titles.push_back(title);
  if (NativeWindow())
    gWindowSystem->SendMessage(hwnd, TCM_INSERTITEM, static_cast<WParam>(titles.size() - 1),
                               reinterpret_cast<LParam>(titles.back().c_str()));
}

std::string CTabControl::GetTabText(std::int16_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) > titles.size()) return {};
  return titles[static_cast<std::size_t>(n - 1)];
}

void CTabControl::SetTabText(std::int16_t n, const std::string& title) {
  if (n < 1 || static_cast<std::size_t>(n) > titles.size()) return;
  // The title is changed by deleting and reinserting the tab, which can disturb the selection, so
  // the page is read first and selected again afterwards.
  const std::int16_t selected = GetValue();
  titles[static_cast<std::size_t>(n - 1)] = title;
  if (!NativeWindow()) return;
  gWindowSystem->SendMessage(hwnd, TCM_DELETEITEM, static_cast<WParam>(n - 1), 0);
  gWindowSystem->SendMessage(hwnd, TCM_INSERTITEM, static_cast<WParam>(n - 1),
                             reinterpret_cast<LParam>(titles[static_cast<std::size_t>(n - 1)].c_str()));
  SetValue(selected);
}

void CTabControl::SetValue(std::int16_t value) {
  if (value < 1 || static_cast<std::size_t>(value) > titles.size()) value = 1;
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so a caller that wants the form told must call Hit
  // itself, as SelectByKey does.
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TCM_SETCURSEL, static_cast<WParam>(value - 1), 0);
}

std::int16_t CTabControl::GetValue() {
  if (!NativeWindow()) return 0;
  // With no tab selected the control answers -1, which becomes page 0.
  return static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, TCM_GETCURSEL, 0, 0) + 1);
}

void CTabControl::SelectByKey(std::int16_t key, bool hit) {
  if (!active || titles.empty()) return;
  const auto count = static_cast<std::int16_t>(titles.size());
  const std::int16_t current = GetValue();
  valueBefore = current;
  std::int16_t next = 1;
  // With three pages, Right on 3 gives 1 and Left on 1 gives 3. A single page leads back to itself
  // and still counts as a hit.
  if (key == kLeftArrowChar) next = current <= 1 ? count : static_cast<std::int16_t>(current - 1);
  else if (key == kRightArrowChar) next = current >= count ? 1 : static_cast<std::int16_t>(current + 1);
  SetValue(next);
  if (hit) {
    Hit(true);
    Refresh();
  }
}

void CTabControl::ControlNotify(int code) {
  if (code == TCN_SELCHANGING) {
    // This notice comes while the old page is still selected; by TCN_SELCHANGE GetValue would
    // already give the new one.
    valueBefore = GetValue();
  } else if (code == TCN_SELCHANGE) {
    PlaceNativeWindow(false);
    Hit(true);
  }
}
