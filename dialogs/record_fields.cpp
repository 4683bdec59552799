#include "dialogs/record_fields.h"

#include <algorithm>
#include <cctype>

#include "controls/edit_text.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

void LimitField(CForm& form, std::int16_t item, std::int32_t most, std::uint32_t options) {
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  if (!field) return;
  field->maxLength = most;
  field->editFlags |= options;
}

bool IsEnabled(CForm& form, std::int16_t item) {
  CPane* pane = form.GetPane(item, -1);
  return pane && pane->active;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool FocusIsOn(CForm& form, std::int16_t item) { return form.CurrentItemIndex() == item; }

bool LeaveFocusedField(CForm& form) {
  const std::int16_t current = form.CurrentItemIndex();
  auto* field = current >= 1 && current <= form.ItemCount() ? dynamic_cast<CXEditText*>(form.GetPane(current)) : nullptr;
  return !field || field->FinishEditing();
}
