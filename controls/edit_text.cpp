#include "controls/edit_text.h"

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"

void CXEditText::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  itemNumber = item;
  type = spec.type;
  format = spec.format;
  focusLevel = 1;
  if (form.readOnly) editFlags |= kEditReadOnly;
  std::string text = spec.text;
  // An option block "<tags>" at the start belongs to the field, not to its text.
  if (!text.empty() && text[0] == '<') {
    if (const std::size_t end = text.find('>'); end != std::string::npos) text.erase(0, end + 1);
  }
  std::uint32_t style = WS_TABSTOP;
  if (spec.just == 1) style |= ES_CENTER;
  if (spec.just == -1) style |= ES_RIGHT;
  if (editFlags & kEditReadOnly) style |= ES_READONLY;
  MakeControlWindow("EDIT", text, style, item);
  ForwardFormKeys();
}

void CXEditText::SetText(const std::string& text) {
  if (NativeWindow()) gWindowSystem->SetWindowText(hwnd, text);
}

std::string CXEditText::GetText() const { return ownsWindow && hwnd ? gWindowSystem->GetWindowText(hwnd) : std::string(); }

void CXEditText::ControlCommand(int code) {
  if (!supervisor) return;
  const auto item = static_cast<std::uint16_t>(itemNumber);
  if (code == EN_SETFOCUS) {
    BecomeTarget();
    supervisor->DoCommand(static_cast<std::int32_t>(kEnterFieldBits | item));
  } else if (code == EN_KILLFOCUS) {
    supervisor->DoCommand(static_cast<std::int32_t>(kLeaveFieldBits | item));
  }
}
