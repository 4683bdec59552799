/*
 * Asks for the basis and source table of a new analysis and keeps the answer in the remembered
 * choice. Before puts that choice back on the radios, ItemHit keeps the source radios in step with
 * the basis, and After turns the radios into a table through NewAnalysisSourceTable. The form has
 * no fields of its own: the radios and the remembered choice carry all state.
 */
#include "enquiry/analysiswin/new_analysis_dialog.h"

#include <array>
#include <utility>

#include "documents/global.h"
#include "foundation/app_flags.h"
#include "records/schema_tables.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

// The icon buttons and the radio each turns on.
constexpr std::array<std::pair<std::int16_t, std::int16_t>, 6> kSourceIcons = {{
    {CNewAnalTypeForm::B_1, CNewAnalTypeForm::R_ACCOUNT}, {CNewAnalTypeForm::B_2, CNewAnalTypeForm::R_NAME},
    {CNewAnalTypeForm::B_3, CNewAnalTypeForm::R_PROD}, {CNewAnalTypeForm::B_4, CNewAnalTypeForm::R_JOB},
    {CNewAnalTypeForm::B_5, CNewAnalTypeForm::R_DEPT}, {CNewAnalTypeForm::B_BASIS_ICON, CNewAnalTypeForm::R_TRANS}}};
constexpr std::array<std::pair<std::int16_t, std::int16_t>, 3> kBasisIcons = {{
    {CNewAnalTypeForm::B_BASIS_ICON1, CNewAnalTypeForm::R_DETAILS},
    {CNewAnalTypeForm::B_BASIS_ICON2, CNewAnalTypeForm::R_JOBSHEET},
    {CNewAnalTypeForm::B_BASIS_ICON3, CNewAnalTypeForm::R_LEDGER}}};
// The sources that the Ledgers basis cannot take.
constexpr std::int16_t kNotLedgerSources[] = {CNewAnalTypeForm::R_NAME, CNewAnalTypeForm::B_2, CNewAnalTypeForm::B_3,
                                              CNewAnalTypeForm::R_PROD, CNewAnalTypeForm::B_4, CNewAnalTypeForm::R_JOB, 0};
// Read both ways: After goes from radio to table, Before from table to radio. The R_TRANS row only
// lets After find that radio, since its table depends on the basis.
constexpr std::array<std::pair<std::int16_t, std::int16_t>, 6> kSourceTables = {{
    {CNewAnalTypeForm::R_ACCOUNT, kAccountTable}, {CNewAnalTypeForm::R_NAME, kNameTable},
    {CNewAnalTypeForm::R_PROD, kProductTable}, {CNewAnalTypeForm::R_JOB, kJobTable},
    {CNewAnalTypeForm::R_DEPT, kDepartmentTable}, {CNewAnalTypeForm::R_TRANS, kTransactionTable}}};

}  // namespace

std::int16_t NewAnalysisSourceTable(std::int16_t sourceRadio, bool ledgerBasis, bool jobSheetBasis) {
  // R_TRANS stands for the basis's own table. The ledger basis is tested first, so with both flags
  // true the answer is kLedgerTable.
  if (sourceRadio == CNewAnalTypeForm::R_TRANS) {
    if (ledgerBasis) return kLedgerTable;
    return jobSheetBasis ? kJobSheetTable : kTransactionTable;
  }
  for (const auto& [radio, table] : kSourceTables)
    if (radio == sourceRadio) return table;
  return kAccountTable;
}

bool CNewAnalTypeForm::Before(void* parameter) {
  const bool accepted = CForm::Before(parameter);
  if (!gGlobal || !gGlobal->Boolean(kBooleanExtendedJobCosting)) {
    DisableItem(R_JOBSHEET);
    DisableItem(B_BASIS_ICON2);
  }
  NewAnalysisChoice& choice = RememberedNewAnalysisChoice();
  if (choice.ledgerBasis) {
    SelectRadio(R_LEDGER);
    ItemHit(R_LEDGER);
    choice.sourceTable = kAccountTable;
  } else {
    const std::int16_t basis = choice.jobSheetBasis ? R_JOBSHEET : R_DETAILS;
    // ItemHit follows the selection so that the caption of R_TRANS and the enabled sources match
    // the basis before the source is chosen below.
    SelectRadio(basis);
    ItemHit(basis);
  }
  // The basis already tells these three tables apart, so each of them turns on the same radio,
  // R_TRANS.
  switch (choice.sourceTable) {
    case kLedgerTable:
    case kTransactionTable:
    case kJobSheetTable:
      SelectRadio(R_TRANS);
      break;
    default:
      for (const auto& [radio, table] : kSourceTables)
        if (table == choice.sourceTable && radio != R_TRANS) SelectRadio(radio);
      break;
  }
  return accepted;
}

void CNewAnalTypeForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  for (const auto& [icon, radio] : kSourceIcons)
    if (item == icon) SelectRadio(radio);
  for (const auto& [icon, radio] : kBasisIcons) {
    if (item != icon) continue;
    SelectRadio(radio);
    // A basis changes the caption and the enabled sources, so its icon acts as a hit on the radio
    // itself. That inner call does all the work, hence the return.
    ItemHit(radio);
    return;
  }
  switch (item) {
    case R_DETAILS:
      SetTextString(R_TRANS, "Transaction");
      break;
    case R_JOBSHEET:
      SetTextString(R_TRANS, "Job Sheet");
      break;
    case R_LEDGER:
      SetTextString(R_TRANS, "Ledger");
      // Moves the choice off a name, product or job source before those are disabled below.
      SelectRadio(R_ACCOUNT);
      break;
    default:
      break;
  }
  EnableItems(kNotLedgerSources, !IsSet(R_LEDGER));
}

void CNewAnalTypeForm::After() {
  NewAnalysisChoice& choice = RememberedNewAnalysisChoice();
  choice.ledgerBasis = IsSet(R_LEDGER);
  choice.jobSheetBasis = IsSet(R_JOBSHEET);
  std::int16_t source = R_ACCOUNT;
  for (const auto& [radio, table] : kSourceTables)
    if (IsSet(radio)) source = radio;
  // Needs the two flags stored above: R_TRANS with the job sheet basis gives kJobSheetTable.
  choice.sourceTable = NewAnalysisSourceTable(source, choice.ledgerBasis, choice.jobSheetBasis);
  CForm::After();
}

bool RunNewAnalysisDialog() {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CNewAnalTypeForm, kNewAnalysisForm, nullptr, nullptr);
}
