/*
 * Turns form items into native button controls and their clicks into commands for the form.
 * InitControl sets up the pane, its command number and the native window; the kinds differ in
 * window style, in the title markers they strip and in where their value lives. Hit first finishes
 * a field being edited in the same window (a cancel button skips this), then a check box or radio
 * button changes its value, and the command goes last, so the form finds the new value when it is
 * told. Radio buttons take their value from the selected pointer of the group they share.
 */
#include "controls/x_button.h"

#include "controls/edit_text.h"
#include "controls/owner_draw.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

namespace {

// The title with "&" before the first occurrence of letter (any case); unchanged without one.
std::string WithAmpersand(const std::string& title, char letter) {
  if (!letter) return title;
  // Both sides are folded to upper case: "Save As" with the letter 'a' gives "S&ave As". The casts
  // keep toupper defined for bytes above 127.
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
  // The cast to 16 unsigned bits keeps a negative item number from spreading its sign over the
  // upper bits: item 5 gives 0x40000005, and -1 gives 0x4000FFFF.
  command = kItemHitBit | static_cast<std::uint16_t>(item);
  focusLevel = 3;
  MakeControlWindow(className, title, style | WS_TABSTOP, item);
}

void CXButton::InitButton(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, std::uint32_t style) {
  storedTitle = spec.title;
  InitControl(parent, form, spec, item, "BUTTON", storedTitle, style);
  ForwardFormKeys();
}

namespace {

// A field being edited in the window of pane is finished before a control of that window
// acts; false when it keeps the user.
bool LeaveActiveField(CPane& pane) {
  CXEditText* field = CXEditText::ActiveText();
  // True means go on: no field is active, it belongs to another window, or it has finished. The
  // order keeps FinishEditing from being called on another window's field.
  return !field || field->TopWindow() != pane.TopWindow() || field->FinishEditing();
}

bool IsCancelButton(const CXButton& button) {
  const auto* push = dynamic_cast<const CXOButton*>(&button);
  return push && push->isCancel;
}

}  // namespace

void CXButton::Hit(bool) {
  // The cancel button is exempt, so that an entry which cannot be finished does not keep the user
  // in the form.
  if (!IsCancelButton(*this) && !LeaveActiveField(*this)) return;
  if (command && supervisor) supervisor->DoCommand(static_cast<std::int32_t>(command));
}

void CXButton::DrawOwnerItem(const DrawItemStruct& draw) { DrawOwnerButton(*this, draw); }

void CXButton::SetTitle(const std::string& title) {
  // The title is kept with its markers and without the ampersand, so SetMnemonic can build the
  // native text afresh each time. A check box titled "Posted*" with the letter P shows "&Posted"
  // while storedTitle stays "Posted*".
  storedTitle = title;
  CControl::SetTitle(WithAmpersand(DisplayTitle(title), mnemonic));
}

std::string CXButton::GetTitle() const {
  if (!ownsWindow || !hwnd || selfDrawn) return storedTitle;
  std::string text = gWindowSystem->GetWindowText(hwnd);
  if (const std::size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
  // The limit of 255 bytes applies to text read from the native window; the stored title above is
  // returned whole.
  return text.substr(0, 255);
}

void CXButton::SetMnemonic(char letter) {
  mnemonic = letter;
  SetTitle(storedTitle);
}

void CXButton::AdjustCursor(Point point, const CRegion* region) {
  CControl::AdjustCursor(point, region);
  // The mask drops the hit bit, so the form can tell resting on a button from pressing it: item 5
  // arrives as 5 with the help bit instead of 0x40000005.
  if (command && supervisor) supervisor->DoCommand(static_cast<std::int32_t>((command & 0xFFFF) | kItemHelpBit));
}

void CXOButton::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item, bool defaultButton) {
  isDefault = defaultButton;
  InitButton(parent, form, spec, item, defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void CXCheckBox::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  storedTitle = spec.title;
  std::uint32_t style = BS_CHECKBOX;
  // Decided before the window is made, since the style is passed at its making. The test for an
  // empty title must come first, as back() needs at least one character.
  if (!storedTitle.empty() && storedTitle.back() == '-') {
    style = BS_OWNERDRAW;
    ownerDrawn = true;
    drawsOwnBackground = true;
  }
  InitControl(parent, form, spec, item, "BUTTON", DisplayTitle(storedTitle), style);
  ForwardFormKeys();
}

std::string CXCheckBox::DisplayTitle(const std::string& title) const {
  std::string shown = title;
  // One marker at most is removed: "Posted**" shows as "Posted*".
  if (!shown.empty() && (shown.back() == '*' || shown.back() == '`')) shown.pop_back();
  if (const std::size_t cr = shown.find('\r'); cr != std::string::npos) shown[cr] = ' ';
  return shown;
}

void CXCheckBox::SetValue(std::int16_t value) {
  // A native owner-drawn button keeps no check mark, so the state lives in checked, reduced to 0
  // or 1, and the window is repainted to show it.
  if (ownerDrawn) {
    checked = value ? 1 : 0;
    if (NativeWindow()) gWindowSystem->InvalidateRect(hwnd, nullptr, false);
    return;
  }
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::int16_t CXCheckBox::GetValue() {
  if (!NativeWindow()) return 0;
  if (ownerDrawn) return checked;
  return gWindowSystem->SendMessage(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CXCheckBox::Hit(bool hit) {
  // Asked before the toggle, because CXButton::Hit would ask only after the value had changed; a
  // refused click thus leaves the box as it was.
  if (!LeaveActiveField(*this)) return;
  SetValue(static_cast<std::int16_t>(1 - GetValue()));
  CXButton::Hit(hit);
}

CXRadioGroup::CXRadioGroup(CBureaucrat* owner, std::int16_t number) : form(owner), groupNumber(number) { buttons.Init(); }

void CXRadioGroup::Dispose() {
  // The list counts from 1. The buttons are not owned and may outlive the group, and their
  // GetValue and Dispose read this pointer, so it is cleared first.
  for (std::int32_t i = 1; i <= buttons.Count(); ++i) static_cast<CXRadioButton*>(buttons.ItemAt(i))->group = nullptr;
  CObject::Dispose();
}

void CXRadioGroup::SelectButton(CXRadioGroup* group, CXRadioButton* button) {
  if (!group) return;
  const auto checkedNow = [](CXRadioButton* b) {
    return b->NativeWindow() && gWindowSystem->SendMessage(b->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  // Marks are sent only where the native state differs, the old button going off before the new
  // one comes on.
  if (group->selected && group->selected != button && checkedNow(group->selected))
    gWindowSystem->SendMessage(group->selected->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  // Set even when the button has no native window, so its value holds without one. A null button
  // clears the selection.
  group->selected = button;
  if (button && button->NativeWindow() && !checkedNow(button))
    gWindowSystem->SendMessage(button->hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

void CXRadioButton::InitFromItem(CView* parent, CForm& form, CXRadioGroup* radioGroup, const FormItemSpec& spec,
                                 std::int16_t item) {
  group = radioGroup;
  storedTitle = spec.title.empty() ? spec.text : spec.title;
  InitControl(parent, form, spec, item, "BUTTON", DisplayTitle(storedTitle), BS_RADIOBUTTON);
  ForwardFormKeys();
  // The order of appending is the order in which the arrow keys walk the group.
  if (group) group->buttons.Append(this);
  if (const Hwnd native = NativeWindow()) {
    // The old procedure is known only when SetWindowProc returns, after the lambda has been built,
    // so the lambda shares a slot that is filled in afterwards.
    auto previous = std::make_shared<WndProc>();
    *previous = gWindowSystem->SetWindowProc(
        native, [this, previous](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
          // Returning 0 here keeps the arrow keys from the previous procedure; other messages pass
          // on to it.
          if (m == WM_KEYDOWN && (wp == static_cast<WParam>(VK_UP) || wp == static_cast<WParam>(VK_DOWN))) {
            MoveInGroup(wp == static_cast<WParam>(VK_UP) ? -1 : 1);
            return 0;
          }
          return ws.CallWindowProc(*previous, h, m, wp, lp);
        });
  }
}

std::string CXRadioButton::DisplayTitle(const std::string& title) const {
  return !title.empty() && title.back() == '*' ? title.substr(0, title.size() - 1) : title;
}

void CXRadioButton::MoveInGroup(int direction) {
  if (!group || group->buttons.Count() == 0) return;
  const std::int32_t count = group->buttons.Count();
  std::int32_t at = 1;
  while (at <= count && group->buttons.ItemAt(at) != this) ++at;
  if (at > count) return;
  // Works from 0 and goes back to the list's count from 1; adding count keeps the remainder from
  // going negative. With three buttons, Up from 1 gives (0 - 1 + 3) % 3 + 1 = 3, and Down from 3
  // gives 6 % 3 + 1 = 1.
  const std::int32_t next = (at - 1 + direction + count) % count + 1;
  auto* neighbour = static_cast<CXRadioButton*>(group->buttons.ItemAt(next));
  // A hidden or disabled neighbour ends the move; the search does not go on to the one after it.
  if (neighbour->shown && neighbour->active) neighbour->BecomeTarget();
}

void CXRadioButton::Dispose() {
  if (group) {
    // Done before the base disposal, or the group would keep a pointer to this button that
    // SelectButton later follows.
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
  if (!LeaveActiveField(*this)) return;
  // A click on the button already selected changes no marks, but its command is still sent.
  if (!GetValue()) CXRadioGroup::SelectButton(group, this);
  CXButton::Hit(hit);
}
