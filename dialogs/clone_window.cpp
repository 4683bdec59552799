/*
 * Fills a modal window from the caller's CloneRequest and writes the edited date and name back
 * when it is accepted, holding only a pointer, so the request must outlive the run.
 */
#include "dialogs/clone_window.h"

#include "dialogs/connect_window.h"
#include "foundation/app_flags.h"
#include "foundation/name_utils.h"
#include "foundation/pstring.h"
#include "server/connect_to_server.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { B_OK = 1, E_BALANCEDATE = 6, E_NAME = 8 };
constexpr std::size_t kNameBytes = 31;

}  // namespace

bool CCloneForm::Before(void* parameter) {
  mRequest = static_cast<CloneRequest*>(parameter);
  SetTextString(E_NAME, CutUTF8(mRequest->name, kNameBytes));
  SetDate(E_BALANCEDATE, mRequest->balanceDate);
  return CForm::Before(parameter);
}

void CCloneForm::After() {
  mRequest->balanceDate = GetDate(E_BALANCEDATE);
  Str255 name;
  // Cut again, as the user may have typed more; "Duvi: 2024/25 " comes back as "Duvi- 2024-25".
  StringToPStr(CutUTF8(GetTextString(E_NAME, 255), kNameBytes), name);
  SanitiseFileName(name);
  mRequest->name = PStrToString(name);
  CForm::After();
}

bool RunCloneWindow(CloneRequest& request) {
  // With no window to show, the answer is the same as for Cancel and the request stays unchanged.
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CCloneForm, kCloneForm, &request, nullptr);
}
