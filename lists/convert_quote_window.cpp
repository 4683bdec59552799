/*
 * Asks whether accepted quotes join an existing job or make new ones, and writes the answer into
 * the caller's request. Before sets the starting choice, ItemHit and AdjustControls keep the code
 * field and OK in step with the radio buttons, and After stores the code. The form keeps a pointer
 * to the request, which must outlive it.
 */
#include "lists/convert_quote_window.h"

#include "controls/edit_text.h"
#include "foundation/app_flags.h"
#include "dialogs/code_field_check.h"
#include "records/field_numbers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int32_t kJobCodeCheck = 262172;  // the code-field kind of a job code

}  // namespace

bool CConvertQuote::Before(void* parameter) {
  mRequest = static_cast<ConvertQuoteRequest*>(parameter);
  if (!mRequest) {
    abortOpening = true;
    return false;
  }
  SelectRadio(R_NEW);
  if (auto* code = dynamic_cast<CXEditText*>(GetPane(E_CODE))) code->maxLength = JobTextMax::Code;
  DisableItem(E_CODE);
  if (mRequest->quotes > 1) {
    DisableItem(R_ADD);
    ForceButtonName(R_NEW, "Create new jobs");
  }
  AdjustControls();
  return CForm::Before(parameter);
}

void CConvertQuote::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == R_ADD) {
    EnableItem(E_CODE);
    SelectItem(E_CODE);
  } else if (item == R_NEW) {
    DisableItem(E_CODE);
  }
  AdjustControls();
}

void CConvertQuote::AdjustControls() {
  const bool ready = IsSet(R_NEW) || !GetTextString(E_CODE).empty();
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  valid = ready;
}

bool CConvertQuote::ValidateField(std::int16_t item) {
  // The code is checked just while R_ADD is on, so text left in the disabled field cannot hold up
  // new jobs.
  if (item != E_CODE || !IsSet(R_ADD)) return CForm::ValidateField(item);
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  const bool known = field && CheckJobCode(*field, kJobCodeCheck);
  AdjustControls();
  return known;
}

void CConvertQuote::After() {
  // A code typed before switching back to R_NEW is dropped here.
  if (mRequest) mRequest->jobCode = IsSet(R_ADD) ? GetTextString(E_CODE, JobTextMax::Code) : std::string();
  CForm::After();
}

bool RunConvertQuote(ConvertQuoteRequest& request) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CConvertQuote, kConvertQuoteForm, &request, nullptr);
}
