#include "recwin/financial_year_window.h"

#include "accounting/periods.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "recwin/accounts_setup_window.h"
#include "storage/session.h"
#include "ui/framework/modal_forms.h"

namespace {
constexpr Date1904 kSecondsPerDay = 86400;
}  // namespace

Date1904 PreviousYearEnd(int startMonth, Date1904 today) {
  // The first day of the start month this calendar year, less a day; a year back when that
  // lies after today.
  int year = DateYear(today);
  Date1904 end = MakeDate(1, startMonth, year) - kSecondsPerDay;
  if (end > today) end = MakeDate(1, startMonth, year - 1) - kSecondsPerDay;
  return end;
}

void CPeriodsForm::Setup(void*) {
  for (std::int16_t item : {kFirstBox, kFirstText2, kFirst, kFirstText1, kFewer, kYears, kPeriods}) HideItem(item);
  DisableItem(kPeriodCount);
  DisableItem(kThirteen);
  DisableItem(kOther);
  SetPopupItem(kPeriodCount, 11);  // 12 periods
  SetChecked(kTwelve, true);
  SetPopupItem(kStartMonth, std::int16_t(DateMonth(gPeriods->EndDate(gPeriods->Current()) + kSecondsPerDay)));
}

bool CPeriodsForm::Before(void* parameter) {
  ItemHit(kStartMonth);
  const bool verdict = CForm::Before(parameter);
  SelectItem(kOK);
  return verdict;
}

void CPeriodsForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kStartMonth) SetDate(kEndDate, PreviousYearEnd(GetPopupItem(kStartMonth), DateToday()));
}

void CPeriodsForm::After() {
  if (!readOnly) {
    SetUpNewDocumentPeriods(GetDate(kEndDate), DateToday());
    gPeriods->SaveYearNames();
    WriteGlobalArea(2);
  }
  CForm::After();
}

bool RunNewDocumentAssistant() {
  if (!RunModalForm(new CAccountsSetup, kAccountsSetupForm, nullptr, nullptr)) return false;
  return RunModalForm(new CPeriodsForm, kFinancialYearForm, nullptr, nullptr);
}
