/*
 * Lists evaluation errors in a modal window and turns the chosen row into an object to go to.
 * ShowFormErrors takes the request by value and hands the form its address; Setup fills the list
 * from it, ItemHit lets the button follow the selection, and After writes the object number back
 * for ShowFormErrors to return. The target itself is reached by way of a queue or a posted chore.
 */
#include "dialogs/form_errors_window.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/rollback_window.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/string_helpers.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

// Brings a window forward on a later round of the main loop, when it still exists.
class CActivateFormChore : public CChore {
 public:
  explicit CActivateFormChore(Hwnd window) : mWindow(window) {}
  void Perform() override {
    // A handle can still be tested after its window has gone, which a CWindow pointer could not;
    // that is why the chore keeps the handle.
    if (!gWindowSystem || !gWindowSystem->IsWindow(mWindow)) return;
    auto* view = reinterpret_cast<CView*>(gWindowSystem->GetUserData(mWindow));
    if (auto* window = dynamic_cast<CWindow*>(view)) CWindow::Select(window);
  }

 private:
  Hwnd mWindow;
};

}  // namespace

std::int16_t ErrorObjectNumber(const std::string& row) {
  const std::string head = row.substr(0, row.find(','));
  int number = 0;
  char rest = 0;
  // The trailing %c catches text stuck to the number: "Object 4x" converts two values and gives 0,
  // while "Object 7", cut at its comma, converts exactly one.
  if (std::sscanf(head.c_str(), "Object %d%c", &number, &rest) != 1) return 0;
  // A negative number becomes 0, and 40000 becomes 32767 instead of wrapping in 16 bits.
  return std::int16_t(std::clamp(number, 0, 32767));
}

CPane* CFormErrors::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mList = new CSessionList;
  mList->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                  spec.bounds.top, spec.hSizing, spec.vSizing);
  mList->wantsClicks = true;  // after InitPane, which starts every pane without clicks
  mList->item = L_LIST;
  return mList;
}

bool CFormErrors::HasTarget() const { return mRequest && (!mRequest->file.empty() || mRequest->designer); }

void CFormErrors::Setup(void* parameter) {
  mRequest = static_cast<FormErrorsRequest*>(parameter);
  if (!mRequest) return;
  if (mList) {
    mList->rows = mRequest->errors;
    mList->highlighted.assign(mList->rows.size(), false);
  }
  SetTextString(T_MSG, ReplaceFirstCopy(GetTextString(T_MSG, 1000), "^0", mRequest->name));
  // No row is highlighted yet; ItemHit enables the button once one is.
  DisableItem(B_EDIT);
  if (mRequest->designer)
    ForceButtonName(B_EDIT, "Show");
  else if (mRequest->file.empty())
    HideItem(B_EDIT);
}

void CFormErrors::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == L_LIST && mList) mList->Refresh();  // the chosen row shown
  // Both no row and several rows leave the button disabled, as the number returned can name only
  // one object.
  const bool one = mList && std::count(mList->highlighted.begin(), mList->highlighted.end(), true) == 1;
  one && HasTarget() ? EnableItem(B_EDIT) : DisableItem(B_EDIT);
  if (item == L_LIST && gClickCount >= 2 && one && HasTarget()) HitDefaultButton();
}

void CFormErrors::After() {
  const std::int32_t row = mList ? mList->LastHighlighted() : 0;
  if (row > 0 && HasTarget()) {
    // LastHighlighted counts rows from 1 and uses 0 for none, hence the subtraction.
    mRequest->objectToSelect = ErrorObjectNumber(mList->rows[std::size_t(row - 1)]);
    // A file takes precedence when the request has a designer window too.
    if (!mRequest->file.empty())
      QueueFileToOpen(FileToOpen{mRequest->file, mRequest->objectToSelect});
    else if (gApplication)
      gApplication->PostChore(new CActivateFormChore(mRequest->designer->hwnd));
  }
  CForm::After();
}

std::int16_t ShowFormErrors(FormErrorsRequest request) {
  if (request.errors.empty()) return 0;
  // The window's message names the form as ^0.
  Str255 name;
  StringToPStr(request.name, name);
  ParamText(name, nullptr, nullptr, nullptr);
  RunModalForm(new CFormErrors, kFormErrorsForm, &request, nullptr);
  return request.objectToSelect;
}
