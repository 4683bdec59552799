/*
 * Runs the steps of setting up a new document from one modal form. A hit on a step's button or
 * tick goes through ItemHit, which opens that step's window inside the call, records a confirmed
 * result in the done flags and redraws the tick. The tax choice lives in gGlobal as a suppression
 * flag, the opposite of the check box, so the two are brought into step whenever either changes.
 */
#include "app/new_document_assistant.h"

#include <string>

#include "accounting/tax_table.h"
#include "app/document_preferences_window.h"
#include "controls/icon_pane.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "recwin/accounts_setup_window.h"
#include "recwin/company_details_window.h"
#include "recwin/financial_year_window.h"
#include "recwin/year_setup_window.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kTaxPreferencesTab = 5;

std::string TaxName() { return TaxDocumentSettings().TaxName(); }

}  // namespace

// The check box is loaded from the document before TaxSwitched runs, because TaxSwitched writes
// the box's state back to the flag.
bool CSetupForm::Before(void* parameter) {
  const bool verdict = CForm::Before(parameter);
  mSimpleYear = true;
  SetChecked(kDoTax, !gGlobal->Boolean(kBooleanGSTProcessingSuppressed));
  SetTaxTexts();
  TaxSwitched();
  DisableItem(kAccept);
  return verdict;
}

void CSetupForm::SetTaxTexts() {
  const std::string tax = TaxName();
  SetTextString(kTaxSetup, tax + " Setup...");
  SetTextString(kDoTax, "I need to account for " + tax);
}

void CSetupForm::ShowTick(std::int16_t item, bool done) {
  if (auto* tick = dynamic_cast<CXIconPane*>(GetPane(item))) tick->SetIcon(done ? kStepDoneIcon : kStepToDoIcon);
}

void CSetupForm::TaxSwitched() {
  const bool tax = IsSet(kDoTax);
  for (std::int16_t item : {kTaxSetup, kTaxTick}) tax ? EnableItem(item) : DisableItem(item);
  gGlobal->SetBoolean(kBooleanGSTProcessingSuppressed, !tax);
}

// Each pass starts with a fresh switch request, so an old one cannot repeat the loop. Asking to
// switch in the simple window makes mSimpleYear false and the next pass opens CPeriodsForm;
// closing that without asking ends the loop. A later hit reopens the kind used last.
void CSetupForm::RunYearWindows() {
  // The user may turn from the simple year window to the full one and back.
  for (;;) {
    YearWindowSwitch turn;
    const bool confirmed = mSimpleYear ? RunModalFormInCall(new CYearSetup, kYearSetupForm, &turn, this)
                                       : RunModalFormInCall(new CPeriodsForm, kFinancialYearForm, &turn, this);
    if (confirmed) mPeriodsDone = true;
    if (!turn.asked) break;
    mSimpleYear = !mSimpleYear;
  }
  ShowTick(kPeriodsTick, mPeriodsDone);
}

void CSetupForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case kPeriods:
    case kPeriodsTick:
      RunYearWindows();
      break;
    case kAccounts:
    case kAccountsTick:
      if (RunModalFormInCall(new CAccountsSetup, kAccountsSetupForm, nullptr, this)) {
        mAccountsDone = true;
        ShowTick(kTaxTick, false);  // the chart may bring other tax codes: the tax step again
      }
      ShowTick(kAccountsTick, mAccountsDone);
      SetTaxTexts();
      break;
    case kCompany:
    case kCompanyTick:
      // The name is read after the window closes, so confirming with an empty name does not
      // complete the step.
      if (RunModalFormInCall(new CCompanyForm, kCompanyDetailsForm, nullptr, this) && !gGlobal->Text("name").empty())
        mCompanyDone = true;
      ShowTick(kCompanyTick, mCompanyDone);
      break;
    case kDoTax:
      TaxSwitched();
      break;
    case kTaxSetup:
    case kTaxTick:
      if (RunDocumentPreferences(kTaxPreferencesTab)) {
        ShowTick(kTaxTick, true);
        // The preferences may have changed the flag, so the box is reloaded first; otherwise
        // TaxSwitched would write the old box state over it.
        SetChecked(kDoTax, !gGlobal->Boolean(kBooleanGSTProcessingSuppressed));
        TaxSwitched();
      }
      break;
    default:
      break;
  }
  if (mPeriodsDone) EnableItem(kAccept);
}

void CSetupForm::After() {
  gGlobal->SetBoolean(kBooleanGSTProcessingSuppressed, !IsSet(kDoTax));
  CForm::After();
}

bool RunNewDocumentAssistant() { return RunModalFormInCall(new CSetupForm, kNewDocumentSetupForm, nullptr, nullptr); }
