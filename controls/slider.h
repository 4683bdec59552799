// Sliders of FORM windows (item kind 15, and buttons titled "@SLID") on the layer's
// trackbar: 32 pixels high whatever the item's height, its value the position in the
// range 1 to its maximum (7 unless set), a tick above the channel at each; moving it hits
// the control, so the form hears it.
#pragma once

#include <cstdint>

#include "controls/x_button.h"

class CSlider : public CXButton {
 public:
  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  void SetMaximum(std::int16_t value) override;
  std::int16_t GetMaximum() override;
  // WM_HSCROLL from the trackbar: the form hears the new position.
  std::intptr_t HandleMessage(const CMachineEvent& event) override;
};
