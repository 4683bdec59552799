/*
 * Finds window definitions that came with scripts, builds forms from them and asks the script's
 * host before they close. A form being disposed leaves its current item's name in
 * sCustomWindowResult, which stays until another name replaces it or it is cleared.
 * CloseWindowLater leaves the closing to a chore, so a running handler can return first.
 */
#include "ui/framework/custom_form.h"

#include "foundation/helper_script.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::size_t kCustomResultMax = 31;

std::string sCustomWindowResult;

const ProcessStateReset kReset([] { sCustomWindowResult.clear(); });

// Closes its window once the event loop is idle (a script may close the window whose
// handler is running).
class CCloseWindowChore : public CChore {
 public:
  explicit CCloseWindowChore(CForm* form) : mForm(form) {}
  void Perform() override {
    auto* form = dynamic_cast<CForm*>(FindWindowForObject(mForm));
    if (!form || !form->window || form->window->disposing) return;
    // A modal form with another modal form above it stays open; the request is dropped, not tried
    // again.
    if (form->RunsModally() && InnermostModalForm() != form) return;
    form->CancelAndClose();
  }

 private:
  CForm* mForm;  // only compared until found among the open windows
};

}  // namespace

void CCustomForm::AdjustHeader(FormHeader& header) {
  // The base class goes first, and the flag is then added to whatever it set.
  CForm::AdjustHeader(header);
  if (formID == kDocumentCustomWindow || formID == kFloatingCustomWindow)
    header.flags = static_cast<std::int16_t>(header.flags | kFormShowAtEnd);
}

bool CCustomForm::ConfirmClose(bool) {
  if (window) gWindowSystem->UpdateWindow(window->hwnd);
  // A form without a host closes unasked, and once refusedByScript is set the host is not asked
  // either.
  return !host || refusedByScript || host->ConfirmClose(*this);
}

void CCustomForm::Dispose() {
  // The name is read before CForm::Dispose takes the form apart.
  KeepCustomWindowResult(*this);
  CForm::Dispose();
}

void KeepCustomWindowResult(CForm& window) {
  // Items count from 1. With no current item the earlier result stays, which is why it has to be
  // cleared before a window opens.
  if (window.currentItem >= 1 && window.currentItem <= window.ItemCount())
    sCustomWindowResult = CutUTF8(window.GetItemName(window.currentItem), kCustomResultMax);
}

bool FindCustomWindowDefinition(const std::string& name, std::string& bytes) {
  return gHelperScript && gHelperScript->WindowDefinition(name, bytes);
}

CCustomForm* NewCustomWindow(const std::string& name) {
  std::string bytes;
  return FindCustomWindowDefinition(name, bytes) ? new CCustomForm(bytes) : nullptr;
}

const std::string& CustomWindowResult() { return sCustomWindowResult; }

void ClearCustomWindowResult() { sCustomWindowResult.clear(); }

void CloseWindowLater(CForm& window) {
  if (gApplication) gApplication->PostChore(new CCloseWindowChore(&window));
}
