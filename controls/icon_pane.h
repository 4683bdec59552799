// Icon buttons of FORM windows (buttons titled "!" or "#", "&", ",", ".", "/", "@", "^"
// followed by a number; item kind 13): the icon resource of the number's absolute value
// with an optional label below it, framed for "#", "&" and "@"; a click sends the item's
// command to the form; its value is its state (0, 1 or 2). What FORM windows need now; the
// hover and pressed looks and the other icon source come with the controls' own work.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form_item.h"
#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

class CXIconPane : public CPane, public MFormItem {
 public:
  std::int32_t icon = 0;     // negative: the other icon source
  std::string label;         // at most 19 bytes
  bool framed = false;
  bool centred = false;
  std::uint32_t command = 0;
  std::int16_t state = 0;

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, std::int32_t iconNumber);
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  std::string ValueText() override { return std::to_string(state); }
  bool toggles = false, threeStates = false;
  std::int16_t ItemState() const override { return state; }
  void SetItemState(std::int16_t value) override {
    state = value;
    Refresh();
  }
  bool HasToggleState() const override { return toggles; }
  bool HasThreeStates() const override { return threeStates; }
};
