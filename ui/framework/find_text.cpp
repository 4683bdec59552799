/*
 * Edits the remembered find text in a modal form that works on a local copy, so the shared text
 * changes only when the form's run succeeds.
 */
#include "ui/framework/find_text.h"

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kFindField = 1;

std::string sFindText;
const ProcessStateReset kReset([] { sFindText.clear(); });

}  // namespace

bool CFindText::Before(void* parameter) {
  mText = static_cast<std::string*>(parameter);
  SetTextString(kFindField, *mText);
  return CForm::Before(parameter);
}

void CFindText::After() {
  *mText = CutUTF8(GetTextString(kFindField), 255);
  CForm::After();
}

std::string& SharedFindText() { return sFindText; }

bool AskFindText(CBureaucrat* owner) {
  std::string text = sFindText;
  if (!RunModalForm(new CFindText, kFindTextForm, &text, owner)) return false;
  sFindText = text;
  return true;
}
