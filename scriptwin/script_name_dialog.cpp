/*
 * Fills the naming form from a Request before it shows and takes the typed name back in After;
 * AskScriptName lends it a local Request, so a cancelled dialog leaves the caller's name as it
 * was.
 */
#include "scriptwin/script_name_dialog.h"

#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kMaxScriptNameLength = 31;
constexpr std::int32_t kKindRowMargin = 4;

}  // namespace

bool CScriptName::Before(void* parameter) {
  mRequest = static_cast<Request*>(parameter);
  HideItem(R_SCRIPT);
  HideItem(R_FORM);
  SelectRadio(R_SCRIPT);
  if (mRequest && mRequest->rename) {
    // The 0 ends the list of items, whose numbers start at 1.
    static constexpr std::int16_t kKindRow[] = {R_SCRIPT, R_FORM, 0};
    CollapseItemBand(kKindRow, ScaleRound(kKindRowMargin, scale));
  }
  if (mRequest) SetTextString(E_FOLDERNAME, mRequest->name);
  return CForm::Before(parameter);
}

void CScriptName::After() {
  if (mRequest) mRequest->name = CutUTF8(GetTextString(E_FOLDERNAME), kMaxScriptNameLength);
  CForm::After();
}

bool AskScriptName(std::string& name, bool rename) {
  CScriptName::Request request{name, rename};
  if (!RunModalForm(new CScriptName, kScriptNameForm, &request, nullptr)) return false;
  name = request.name;
  return true;
}
