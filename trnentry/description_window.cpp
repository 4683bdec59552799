/*
 * Passes a text through a modal form and back: Before fills the field from the caller's request,
 * After writes the field into it, both within the byte limit, and EditDescription copies the
 * result out on acceptance alone, so cancelling leaves the caller's string unchanged.
 */
#include "trnentry/description_window.h"

#include "controls/edit_text.h"
#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

bool CDescriptionWindow::Before(void* parameter) {
  mRequest = static_cast<Request*>(parameter);
  if (mRequest) {
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(kText))) field->maxLength = std::int32_t(mRequest->limit);
    SetTextString(kText, CutUTF8(mRequest->text, mRequest->limit));
  }
  SelectItem(kText);
  return CForm::Before(parameter);
}

void CDescriptionWindow::After() {
  if (mRequest) mRequest->text = CutUTF8(GetTextString(kText, mRequest->limit), mRequest->limit);
  CForm::After();
}

bool EditDescription(std::string& text, std::size_t limit) {
  CDescriptionWindow::Request request{text, limit};
  if (!RunModalForm(new CDescriptionWindow, kDescriptionForm, &request, nullptr)) return false;
  text = request.text;
  return true;
}
