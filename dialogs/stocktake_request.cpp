/*
 * Makes the window through the window factory and runs it modally over the caller's items,
 * answering false whenever no window can be shown.
 */
#include "dialogs/stocktake_request.h"

#include "foundation/app_flags.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

bool RunStocktakeCommitWindow(CSelection* items) {
  if (HeadlessFlag || !gWindowSystem) return false;
  CForm* window = new_by_enum_as<CForm>(kStocktakeWindowType);
  return window && RunModalForm(window, kStocktakeForm, items, nullptr);
}
