/*
 * Moves the find and replacement texts between a Request and the form's two fields, Before filling
 * them and After reading them back.
 */
#include "scriptwin/script_replace_dialog.h"

#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kTextBytes = 255;

}  // namespace

bool CScriptReplace::Before(void* parameter) {
  mRequest = static_cast<Request*>(parameter);
  if (mRequest) {
    SetTextString(E_FIND, mRequest->find);
    SetTextString(E_WITH, mRequest->with);
  }
  return CForm::Before(parameter);
}

void CScriptReplace::After() {
  if (mRequest) {
    mRequest->find = CutUTF8(GetTextString(E_FIND, kTextBytes), kTextBytes);
    mRequest->with = CutUTF8(GetTextString(E_WITH, kTextBytes), kTextBytes);
  }
  CForm::After();
}

bool AskScriptReplace(CScriptReplace::Request& request) {
  // After writes straight into the caller's request, so nothing has to be copied back here.
  return RunModalForm(new CScriptReplace, kScriptReplaceForm, &request, nullptr);
}
