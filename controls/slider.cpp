#include "controls/slider.h"

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

void CSlider::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitControl(parent, form, spec, item, "msctls_trackbar32", "", 0);
  ForwardFormKeys();
}

void CSlider::SetValue(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TBM_SETPOS, 1, value);
}

std::int16_t CSlider::GetValue() {
  return NativeWindow() ? static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, TBM_GETPOS, 0, 0)) : 0;
}

void CSlider::SetMaximum(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TBM_SETRANGE, 1, MakeLParam(0, value));
}

std::int16_t CSlider::GetMaximum() {
  return NativeWindow() ? static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, TBM_GETRANGEMAX, 0, 0)) : 0;
}

std::intptr_t CSlider::HandleMessage(const CMachineEvent& event) {
  if (event.message == WM_HSCROLL || event.message == WM_VSCROLL) {
    Hit(true);
    return 0;
  }
  return CXButton::HandleMessage(event);
}
