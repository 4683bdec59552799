#include "scriptwin/script_name_dialog.h"

#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kMaxScriptNameLength = 31;

}  // namespace

bool CScriptName::Before(void* parameter) {
  mName = static_cast<std::string*>(parameter);
  HideItem(R_SCRIPT);
  HideItem(R_FORM);
  SelectRadio(R_SCRIPT);
  if (mName) SetTextString(E_FOLDERNAME, *mName);
  return CForm::Before(parameter);
}

void CScriptName::After() {
  if (mName) *mName = CutUTF8(GetTextString(E_FOLDERNAME), kMaxScriptNameLength);
  CForm::After();
}

bool AskScriptName(std::string& name) {
  std::string typed = name;
  if (!RunModalForm(new CScriptName, kScriptNameForm, &typed, nullptr)) return false;
  name = typed;
  return true;
}
