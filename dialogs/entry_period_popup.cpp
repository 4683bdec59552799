#include "dialogs/entry_period_popup.h"

#include "accounting/period_popups.h"
#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "foundation/app_flags.h"
#include "foundation/default_date.h"
#include "foundation/dialog_utils.h"
#include "ui/framework/form.h"

namespace {

const PeriodPopupSpec kOpenPeriods{};  // type 1: the open, unlocked periods

void ShowPeriodOf(CForm& form, std::int16_t periodItem, std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  const int at = periods ? PeriodPopupItemOfPeriod(*periods, kOpenPeriods, period) : 0;
  form.SetPopupItem(periodItem, std::int16_t(at >= 1 ? at : 1));
}

}  // namespace

void FillEntryPeriods(CForm& form, std::int16_t periodItem, Date1904 date) {
  const CPeriods* periods = CPeriods::Installed();
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(periodItem));
  if (!popup || !periods) return;
  popup->DeleteAllItems();
  PeriodPopupItems items;
  FillPeriodPopup(*periods, kOpenPeriods, items);
  for (const PeriodPopupItem& item : items) popup->AppendLiteralItem(item.text);
  ShowPeriodOf(form, periodItem, periods->DateToPeriod(date, false));
}

void SetUpEntryPeriod(CForm& form, std::int16_t dateItem, std::int16_t periodItem) {
  const Date1904 date = DefaultDate();
  form.SetDate(dateItem, date);
  FillEntryPeriods(form, periodItem, date);
}

std::int16_t ChosenEntryPeriod(CForm& form, std::int16_t periodItem) {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? PeriodOfPeriodPopupItem(*periods, kOpenPeriods, form.GetPopupItem(periodItem)) : 0;
}

bool LeaveEntryDate(CForm& form, std::int16_t dateItem, std::int16_t periodItem) {
  Date1904 date = form.GetDate(dateItem);
  if (date == 0) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  std::int16_t period = ChosenEntryPeriod(form, periodItem);
  if (!AcceptEntryDate(form.GetDate(dateItem), date, period)) return false;
  if (date != form.GetDate(dateItem)) form.SetDate(dateItem, date);
  ShowPeriodOf(form, periodItem, period);
  return true;
}

void LimitFieldRange(CForm& form, std::int16_t item, double least, double most) {
  if (auto* edit = dynamic_cast<CXEditText*>(form.GetPane(item))) {
    edit->minimum = least;
    edit->maximum = most;
  }
}
