#include "controls/x_button.h"

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

namespace {

// The title with "&" before the first occurrence of letter (any case); unchanged without one.
std::string WithAmpersand(const std::string& title, char letter) {
  if (!letter) return title;
  for (std::size_t i = 0; i < title.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(title[i])) == std::toupper(static_cast<unsigned char>(letter)))
      return title.substr(0, i) + "&" + title.substr(i);
  return title;
}

}  // namespace

void CXButton::InitControl(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, const char* className,
                           const std::string& title, std::uint32_t style) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  itemNumber = item;
  command = kItemHitBit | static_cast<std::uint16_t>(item);
  focusLevel = 3;
  MakeControlWindow(className, title, style | WS_TABSTOP, item);
}

void CXButton::InitButton(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, std::uint32_t style) {
  storedTitle = spec.title;
  InitControl(parent, form, spec, item, "BUTTON", storedTitle, style);
  ForwardFormKeys();
}

void CXButton::Hit(bool) {
  if (command && supervisor) supervisor->DoCommand(static_cast<std::int32_t>(command));
}

void CXButton::SetTitle(const std::string& title) {
  storedTitle = title;
  CControl::SetTitle(WithAmpersand(title, mnemonic));
}

std::string CXButton::GetTitle() const {
  if (!ownsWindow || !hwnd || selfDrawn) return storedTitle;
  std::string text = gWindowSystem->GetWindowText(hwnd);
  if (const std::size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
  return text.substr(0, 255);
}

void CXButton::SetMnemonic(char letter) {
  mnemonic = letter;
  SetTitle(storedTitle);
}

void CXButton::AdjustCursor(Point point, const CRegion* region) {
  CControl::AdjustCursor(point, region);
  if (command && supervisor) supervisor->DoCommand(static_cast<std::int32_t>((command & 0xFFFF) | kItemHelpBit));
}

void CXOButton::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, bool defaultButton) {
  isDefault = defaultButton;
  InitButton(parent, form, spec, item, defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void CXCheckBox::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitButton(parent, form, spec, item, BS_CHECKBOX);
}

void CXCheckBox::SetValue(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::int16_t CXCheckBox::GetValue() {
  if (!NativeWindow()) return 0;
  return gWindowSystem->SendMessage(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CXCheckBox::Hit(bool hit) {
  SetValue(GetValue() ? 0 : 1);
  CXButton::Hit(hit);
}

CXRadioGroup::CXRadioGroup(CBureaucrat* owner, std::int16_t number) : form(owner), groupNumber(number) { buttons.Init(); }

void CXRadioGroup::Dispose() {
  for (std::int32_t i = 1; i <= buttons.Count(); ++i) static_cast<CXRadioButton*>(buttons.ItemAt(i))->group = nullptr;
  CObject::Dispose();
}

void CXRadioGroup::SelectButton(CXRadioGroup* group, CXRadioButton* button) {
  if (!group) return;
  if (group->selected && group->selected != button && group->selected->NativeWindow())
    gWindowSystem->SendMessage(group->selected->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  group->selected = button;
  if (button && button->NativeWindow()) gWindowSystem->SendMessage(button->hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void CXRadioButton::InitFromItem(CView* parent, CForm& form, CXRadioGroup* radioGroup, const FormItemSpec& spec,
                                 std::int16_t item) {
  group = radioGroup;
  InitButton(parent, form, spec, item, BS_RADIOBUTTON);
  if (group) group->buttons.Append(this);
}

void CXRadioButton::Dispose() {
  if (group) {
    group->buttons.Remove(this);
    if (group->selected == this) group->selected = nullptr;
  }
  CXButton::Dispose();
}

void CXRadioButton::SetValue(std::int16_t value) {
  if (value) CXRadioGroup::SelectButton(group, this);
  else if (NativeWindow()) gWindowSystem->SendMessage(hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
}

std::int16_t CXRadioButton::GetValue() { return group && group->selected == this ? 1 : 0; }

void CXRadioButton::Hit(bool hit) {
  CXRadioGroup::SelectButton(group, this);
  CXButton::Hit(hit);
}
