#include "controls/tab_control.h"

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

void CTabControl::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitControl(parent, form, spec, item, "SysTabControl32", "", 0);
  SetTabs(spec.text);
  SetValue(1);
}

void CTabControl::SetTabs(const std::string& text) {
  if (!NativeWindow()) return;
  gWindowSystem->SendMessage(hwnd, TCM_DELETEALLITEMS, 0, 0);
  titles.clear();
  std::size_t start = 0;
  int n = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string title = text.substr(start, end - start);
    titles.push_back(title);
    gWindowSystem->SendMessage(hwnd, TCM_INSERTITEM, static_cast<WParam>(n++), reinterpret_cast<LParam>(title.c_str()));
    start = end + 1;
  }
}

std::string CTabControl::GetTabText(std::int16_t n) const {
  if (n < 1 || static_cast<std::size_t>(n) > titles.size()) return {};
  std::string text = titles[static_cast<std::size_t>(n - 1)];
  if (const std::size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
  return text;
}

void CTabControl::SetValue(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TCM_SETCURSEL, static_cast<WParam>(value - 1), 0);
}

std::int16_t CTabControl::GetValue() {
  if (!NativeWindow()) return 0;
  return static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, TCM_GETCURSEL, 0, 0) + 1);
}

void CTabControl::ControlNotify(int code) {
  if (code == TCN_SELCHANGING) {
    valueBefore = GetValue();
  } else if (code == TCN_SELCHANGE) {
    PlaceNativeWindow(false);
    Hit(true);
  }
}
