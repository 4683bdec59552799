/*
 * Asks how a budget text file is laid out and hands the answers, as named text parameters, to the
 * import shared with the other import windows. Opening merges the defaults from the choices of the
 * last run, the preset and the source's own text. Closing stores the choices and then imports, and
 * the window stays open when the import asks to come back to it. The outcome reaches the caller
 * through the run structure that both sides point to.
 */
#include "dialogs/budget_import_window.h"

#include <fstream>
#include <iterator>

#include "accounting/periods.h"
#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "import/budget_import.h"
#include "dialogs/period_run_items.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  E_BUDPERS = 2, M_BUDSTART = 3, R_POS = 5, R_NEG = 6, C_IGNOREFIRST = 10, R_BUDA = 19, R_BUDB = 20
};

// The choices of the last import, kept while the program runs (0: none yet).
struct Remembered {
  std::int16_t periods = 0;
  std::int16_t firstPeriod = 0;
  bool budgetB = false;
  bool creditsPositive = false;
  bool headings = false;
};
Remembered sLast;

const ProcessStateReset kReset([] { sLast = Remembered(); });

// A source with a path is read from disk, otherwise its text is used; a file that cannot be opened
// reads as an empty string.
std::string TextOf(const ImportChoreSource& source) {
  if (source.path.empty()) return source.text;
  std::ifstream in(source.path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool CBudIOForm::Before(void* parameter) {
  mRun = static_cast<ImportWindowRun*>(parameter);
  const CPeriods* periods = CPeriods::Installed();
  // What the source's first line suggests where there is one, else the last choices.
  BudgetImportSettings settings;
  settings.periods = sLast.periods;
  settings.headings = sLast.headings ? 1 : 0;
  if (mRun && !mRun->source.IsEmpty()) {
    // Zero periods and headings of -1 drop the remembered answers, leaving both for
    // CompleteBudgetSettings to settle from the text.
    settings.periods = 0;
    settings.headings = -1;
  }
  const std::int16_t current = periods ? periods->Current() : 0;
  // A remembered period that has since passed gives way to the current one: with current period
  // 100, 98 becomes 100 and 103 stays.
  settings.firstPeriod = sLast.firstPeriod >= current ? sLast.firstPeriod : current;
  if (mPreset && mPreset->firstPeriod > 0) settings.firstPeriod = mPreset->firstPeriod;
  settings = CompleteBudgetSettings(mRun ? TextOf(mRun->source) : std::string(), settings);
  LimitPeriodCount(*this, E_BUDPERS, kMaxBudgetImportPeriods);
  SetLong(E_BUDPERS, settings.periods);
  SetChecked(C_IGNOREFIRST, settings.headings == 1);
  FillPeriodPopup(*this, M_BUDSTART, '0');
  SelectPopupPeriod(*this, M_BUDSTART, settings.firstPeriod);
  SetChecked((mPreset ? mPreset->budgetB : sLast.budgetB) ? R_BUDB : R_BUDA, true);
  SetChecked(sLast.creditsPositive ? R_POS : R_NEG, true);
  // Until this is set ItemHit ignores the period popup, so filling the controls above cannot
  // trigger a refit of half-set fields.
  mBuilt = true;
  return CForm::Before(parameter);
}

bool CBudIOForm::ValidateField(std::int16_t item) {
  const bool valid = CForm::ValidateField(item);
  // The run is fitted only to a number the base class has accepted.
  if (valid && item == E_BUDPERS)
    FitPeriodRunItems(*this, E_BUDPERS, M_BUDSTART, kMaxBudgetImportPeriods, kBudgetPeriodsAhead);
  return valid;
}

void CBudIOForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (mBuilt && item == M_BUDSTART)
    FitPeriodRunItems(*this, E_BUDPERS, M_BUDSTART, kMaxBudgetImportPeriods, kBudgetPeriodsAhead);
}

ImportParameters CBudIOForm::Parameters() {
  return {{"periods", std::to_string(GetLong(E_BUDPERS))},
          {"first_period", std::to_string(ChosenPopupPeriod(*this, M_BUDSTART))},
          {"budget", IsSet(R_BUDB) ? "B" : "A"},
          {"credits", IsSet(R_POS) ? "positive" : "negative"},
          {"headings", IsSet(C_IGNOREFIRST) ? "true" : "false"}};
}

void CBudIOForm::After() {
  // Stored before the import starts, so the choices survive a refused file as well.
  sLast.periods = std::int16_t(GetLong(E_BUDPERS));
  sLast.firstPeriod = ChosenPopupPeriod(*this, M_BUDSTART);
  sLast.budgetB = IsSet(R_BUDB);
  sLast.creditsPositive = IsSet(R_POS);
  sLast.headings = IsSet(C_IGNOREFIRST);
  ImportWindowRun none;
  // Go Back in the progress window returns to this window.
  if (ImportFromWindow(mRun ? *mRun : none, kLedgerTable, Parameters(), true)) {
    valid = false;
    return;
  }
  CForm::After();
}

// The run lives on this stack frame while the modal window points to it, and its imported flag is
// read once the window has closed.
bool RunImportBudgetsWindow(const ImportChoreSource& source, const BudgetImportPreset* preset) {
  if (HeadlessFlag || !gWindowSystem) return false;
  ImportWindowRun run{source, false};
  RunModalForm(new CBudIOForm(preset), kImportBudgetsForm, &run, nullptr);
  return run.imported;
}
