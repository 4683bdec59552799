/*
 * Ties a popup of periods to a field holding how many periods to run. Popup item 1 stands for the
 * first period with data, and choosing, selecting and fitting all count from there. The functions
 * that need the installed CPeriods fetch it on each call and do nothing, or answer 0, when there
 * is none.
 */
#include "dialogs/period_run_items.h"

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "export/accounts_export_options.h"
#include "ui/framework/form.h"

void FillPeriodPopup(CForm& form, std::int16_t item, char mode) {
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(item));
  const CPeriods* periods = CPeriods::Installed();
  if (!popup || !periods) return;
  popup->DeleteAllItems();
  PeriodPopupItems items;
  periods->FillPeriodsWithDataPopup(items, mode);
  for (const PeriodPopupItem& entry : items) popup->AppendLiteralItem(entry.text);
}

void LimitPeriodCount(CForm& form, std::int16_t item, std::int16_t most) {
  if (auto* edit = dynamic_cast<CXEditText*>(form.GetPane(item))) {
    edit->minimum = 1;
    edit->maximum = most;
  }
  form.SetLong(item, 1);
}

std::int16_t ChosenPopupPeriod(CForm& form, std::int16_t popup) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  // Item 1 adds 0 and gives the first period with data; item 3 gives the period two later.
  return periods->AddPeriods(periods->FirstPeriodWithData(), form.GetPopupItem(popup) - 1);
}

void SelectPopupPeriod(CForm& form, std::int16_t popup, std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  const std::int16_t first = periods->FirstPeriodWithData();
  // The reverse of ChosenPopupPeriod: a period three after the first gives 3 here and selects item
  // 4.
  const int back = period < first ? 0 : periods->PeriodsBetween(first, period);
  form.SetPopupItem(popup, std::int16_t(back + 1));
}

void FitPeriodRunItems(CForm& form, std::int16_t countItem, std::int16_t popup, std::int16_t most, int ahead) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  std::int16_t count = std::int16_t(form.GetLong(countItem));
  // A false answer means count was cut, and only then is the field rewritten.
  if (!FitPeriodRun(*periods, ChosenPopupPeriod(form, popup), count, most, ahead)) form.SetLong(countItem, count);
}
