/*
 * The run lives on RunImportAccountsWindow's stack while the modal form is up: Before keeps a
 * pointer to it, After imports through it, and the outcome is read back afterwards.
 */
#include "dialogs/import_accounts_window.h"

#include "foundation/app_flags.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { C_IGNOREFIRST = 10, C_UPDATE = 31 };

}  // namespace

bool CACDImportForm::Before(void* parameter) {
  mRun = static_cast<ImportWindowRun*>(parameter);
  if (mRun && !mRun->source.IsEmpty()) SetChecked(C_IGNOREFIRST, true);
  return CForm::Before(parameter);
}

void CACDImportForm::After() {
  // Takes the place of the run when the form was given none; its outcome is dropped.
  ImportWindowRun none;
  // The chart's import never offers Go Back.
  ImportFromWindow(mRun ? *mRun : none, kAccountTable,
                   {{"headings", IsSet(C_IGNOREFIRST) ? "true" : "false"}, {"update", IsSet(C_UPDATE) ? "true" : "false"}},
                   false);
  CForm::After();
}

bool RunImportAccountsWindow(const ImportChoreSource& source) {
  if (HeadlessFlag || !gWindowSystem) return false;
  // Starts as not imported, so a window that imports nothing returns false.
  ImportWindowRun run{source, false};
  RunModalForm(new CACDImportForm, kImportAccountsForm, &run, nullptr);
  return run.imported;
}
