/*
 * Wraps the platform's trackbar as a form control: set-up creates it, the value and range calls
 * become trackbar messages, and scroll messages come back as hits. Without a native window the
 * setters do nothing and the getters give 0.
 */
#include "controls/slider.h"

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr std::int32_t kSliderHeight = 32;
constexpr std::int16_t kDefaultSliderMaximum = 7;

}  // namespace

void CSlider::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  FormItemSpec fixed = spec;
  // Only the copy is changed: an item with top 100 gets bottom 132, and the caller's spec keeps
  // its own.
  fixed.bounds.bottom = fixed.bounds.top + kSliderHeight;
  InitControl(parent, form, fixed, item, "msctls_trackbar32", "", TBS_TOP | TBS_AUTOTICKS);
  ForwardFormKeys();
  SetMaximum(kDefaultSliderMaximum);
}

void CSlider::SetValue(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TBM_SETPOS, 1, value);
}

std::int16_t CSlider::GetValue() {
  return NativeWindow() ? static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, TBM_GETPOS, 0, 0)) : 0;
}

void CSlider::SetMaximum(std::int16_t value) {
  // The lone 1 asks for a redraw; the pair holds the low end 1 and the high end value.
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, TBM_SETRANGE, 1, MakeLParam(1, value));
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
