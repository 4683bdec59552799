/*
 * Lets the user settle the end date and year name of a period about to be opened.
 * RunNewPeriodWindow passes the caller's choice in a request, Before fills the fields from it, and
 * After checks the answers and writes them back through mChoice. The choice therefore has to
 * outlive the modal run.
 */
#include "app/new_period_window.h"

#include <string>

#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "dialogs/banking_support.h"
#include "dialogs/record_fields.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { B_OK = 1, T_TEXT = 3, T_DATE = 4, E_DATE = 5, T_YEAR = 6, E_YEAR = 7 };

constexpr std::size_t kYearNameMax = 9;

std::string ShortDate(Date1904 date) {
  Str255 text = {0};
  return PStrToString(FormatShortDate(date, text));
}

}  // namespace

bool CNewPeriodForm::Before(void* parameter) {
  auto* request = static_cast<NewPeriodRequest*>(parameter);
  mChoice = request ? request->choice : nullptr;
  // Tested before the first use of either pointer below; abortOpening gives up the window.
  if (!mChoice || !request->periods) {
    abortOpening = true;
    return false;
  }
  mPeriodName = NewPeriodName(*request->periods, *mChoice);
  SetTextString(T_TEXT, NewPeriodQuestion(*request->periods, *mChoice));
  SetTextString(T_DATE, "Last Day in Period " + mPeriodName + ":");
  SetDate(E_DATE, mChoice->endDate);
  LimitField(*this, E_YEAR, std::int32_t(kYearNameMax), 0);
  // An empty year name means that no financial year begins here, so After leaves it empty too.
  if (mChoice->yearName.empty()) {
    HideItem(T_YEAR);
    HideItem(E_YEAR);
  } else {
    SetTextString(E_YEAR, mChoice->yearName);
  }
  return CForm::Before(parameter);
}

void CNewPeriodForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == E_DATE) GetDate(E_DATE) != 0 ? EnableItem(B_OK) : DisableItem(B_OK);
}

// Both refusals clear valid and return before anything is written, so the caller's choice keeps
// its proposed date and name until the new date has passed.
void CNewPeriodForm::After() {
  const Date1904 date = GetDate(E_DATE);
  if (date == 0) {
    if (!HeadlessFlag) SysBeep();
    valid = false;
    return;
  }
  // An unchanged date skips the question; for a changed one, any answer but 1, "Use Date", refuses
  // it.
  if (date != mChoice->endDate &&
      AskAlert("Really use different period end date?",
               "You have chosen to change the end-of-period date for " + mPeriodName + " to " + ShortDate(date) +
                   ". Are you sure you want to do this?",
               "Use Date", "Cancel") != 1) {
    if (!HeadlessFlag) SysBeep();
    valid = false;
    return;
  }
  mChoice->endDate = date;
  if (!mChoice->yearName.empty()) mChoice->yearName = GetTextString(E_YEAR, kYearNameMax);
  CForm::After();
}

bool RunNewPeriodWindow(const CPeriods& periods, NewPeriodChoice& choice) {
  if (HeadlessFlag || !gWindowSystem) return AskNewPeriodQuestion(periods, choice);
  NewPeriodRequest request{&periods, &choice};
  return RunModalForm(new CNewPeriodForm, kNewPeriodForm, &request, nullptr);
}

BV_STARTUP_CODE void InstallNewPeriodWindow() { SetNewPeriodConfirmation(RunNewPeriodWindow); }
