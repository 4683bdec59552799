/*
 * Lets the user choose columns and period runs for an account export, then runs it.
 * RunExportAccountsWindow passes the form a copy of the selection and a place for the result;
 * Before picks up both and sets the starting state. ItemHit and ValidateField keep the period
 * items in step with their check boxes, and After turns the items into settings, exports and
 * stores the outcome for the caller.
 */
#include "lists/accounts_export_window.h"

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "export/accounts_export_options.h"
#include "foundation/app_flags.h"
#include "dialogs/period_run_items.h"
#include "records/selection.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  C_ACC = 1, C_BALS = 8, C_BUDS = 9, E_BALPERS = 10, E_BUDPERS = 11, M_BALSTART = 12, M_BUDSTART = 13, B_OK = 15
};

// The check boxes and the column each sets.
struct ColumnBox {
  std::int16_t item;
  std::uint32_t bit;
};
// The bits do not follow the item numbers throughout: item 6 sets 0x40 and item 7 sets 0x20, so a
// bit has to be looked up here and not computed.
constexpr ColumnBox kColumnBoxes[] = {
    {1, 0x1},       {2, 0x2},       {3, 0x4},       {4, 0x8},       {5, 0x10},      {6, 0x40},     {7, 0x20},
    {8, 0x80},      {9, 0x100},     {16, 0x200},    {17, 0x400},    {18, 0x800},    {19, 0x1000},  {20, 0x2000},
    {21, 0x4000},   {22, 0x8000},   {23, 0x10000},  {24, 0x20000},  {25, 0x40000}};
constexpr int kBalanceRunBack = 29;
constexpr OSErr kStoppedErr = -128;  // a 30-period run ending at the current period

}  // namespace

// A null parameter is accepted: the form then has no place for a result, and After exports
// nothing.
bool CAccExpForm::Before(void* parameter) {
  auto* run = static_cast<ExportAccountsRun*>(parameter);
  mSelection = run ? run->accounts : nullptr;
  mResult = run ? &run->result : nullptr;
  LimitPeriodCount(*this, E_BUDPERS, kBudgetPeriodsMax);
  LimitPeriodCount(*this, E_BALPERS, kBalancePeriodsMax);
  FillPeriodPopup(*this, M_BUDSTART, '0');
  FillPeriodPopup(*this, M_BALSTART, '\\');
  if (const CPeriods* periods = CPeriods::Installed())
    SelectPopupPeriod(*this, M_BALSTART, periods->AddPeriods(periods->Current(), -kBalanceRunBack));
  for (std::int16_t item = 1; item <= 7; ++item) SetChecked(item, true);
  // The first box stays checked and cannot be cleared; Settings adds its column without asking.
  DisableItem(C_ACC);
  // The period items wait for their check boxes, and ItemHit enables them once a box is set.
  for (std::int16_t item : {E_BALPERS, E_BUDPERS, M_BALSTART, M_BUDSTART}) DisableItem(item);
  // Until this is set, ItemHit passes hits to the base class and does nothing more.
  mBuilt = true;
  return CForm::Before(parameter);
}

// Balances and budgets differ in two limits: the longest run, and how far ahead it may reach,
// which is 0 for balances.
void CAccExpForm::FitRun(std::int16_t countItem, std::int16_t popup) {
  const bool balances = countItem == E_BALPERS;
  FitPeriodRunItems(*this, countItem, popup, balances ? kBalancePeriodsMax : kBudgetPeriodsMax,
                    balances ? 0 : kBudgetPeriodsAhead);
}

// A run is fitted only once the base class has accepted the count and while its box is checked.
bool CAccExpForm::ValidateField(std::int16_t item) {
  const bool valid = CForm::ValidateField(item);
  if (valid && item == E_BALPERS && IsSet(C_BALS)) FitRun(E_BALPERS, M_BALSTART);
  if (valid && item == E_BUDPERS && IsSet(C_BUDS)) FitRun(E_BUDPERS, M_BUDSTART);
  return valid;
}

void CAccExpForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mBuilt) return;
  switch (item) {
    case C_BALS:
      // The box is read after the base class has handled the hit, and both items of the run follow
      // it.
      for (std::int16_t run : {E_BALPERS, M_BALSTART}) IsSet(C_BALS) ? EnableItem(run) : DisableItem(run);
      break;
    case C_BUDS:
      for (std::int16_t run : {E_BUDPERS, M_BUDSTART}) IsSet(C_BUDS) ? EnableItem(run) : DisableItem(run);
      break;
    case E_BALPERS:
    case M_BALSTART:
      if (IsSet(C_BALS)) FitRun(E_BALPERS, M_BALSTART);
      break;
    case E_BUDPERS:
    case M_BUDSTART:
      if (IsSet(C_BUDS)) FitRun(E_BUDPERS, M_BUDSTART);
      break;
    default:
      break;
  }
}

void CAccExpForm::AdjustControls() {
  EnableItem(B_OK);
  CForm::AdjustControls();
}

AccountsExportSettings CAccExpForm::Settings() {
  AccountsExportSettings settings;
  settings.selection = mSelection;
  // Each checked box adds its bit, so items 1 to 7 alone give 0x7F and item 8 makes it 0xFF.
  for (const ColumnBox& box : kColumnBoxes)
    if (box.item == C_ACC || IsSet(box.item)) settings.columns |= box.bit;
  // The period fields keep their initial values while the box is off, even if the disabled items
  // hold some.
  if (IsSet(C_BALS)) {
    settings.firstBalancePeriod = ChosenPopupPeriod(*this, M_BALSTART);
    settings.balancePeriodCount = std::int16_t(GetLong(E_BALPERS));
  }
  if (IsSet(C_BUDS)) {
    settings.firstBudgetPeriod = ChosenPopupPeriod(*this, M_BUDSTART);
    settings.budgetPeriodCount = std::int16_t(GetLong(E_BUDPERS));
  }
  return settings;
}

void CAccExpForm::After() {
  // The export asks for the file and shows a file error itself.
  if (mResult) *mResult = ExportAccounts(Settings());
  CForm::After();
}

OSErr RunExportAccountsWindow(CSelection& accounts) {
  // With no window to show, the caller gets the same code as when the form ends without exporting.
  if (HeadlessFlag || !gWindowSystem) return kStoppedErr;
  Owned<CSelection> copy(NewSelection(accounts.TableNumber()));
  copy->UseSelection(&accounts, false);
  // The result starts as stopped and changes only if After runs the export. The form holds
  // pointers into run and copy, so both must outlive the modal call.
  ExportAccountsRun run{copy.get(), kStoppedErr};
  RunModalForm(new CAccExpForm, kExportAccountsForm, &run, nullptr);
  return run.result;
}
