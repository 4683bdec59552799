/*
 * Rebuilds a pop-up's items from the installed periods, clearing first, so without periods it ends
 * empty.
 */
#include "dialogs/history_period_popup.h"

#include "accounting/periods.h"
#include "controls/popup.h"

void FillHistoryPeriodItems(CPopup& popup, int count) {
  popup.DeleteAllItems();
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  PeriodPopupItems entries;
  periods->FillHistoryPeriodPopup(entries, count, true);
  // A disabled entry still appends an item, so item numbers match entry positions.
  for (const PeriodPopupItem& entry : entries) entry.enabled ? popup.AppendLiteralItem(entry.text) : popup.AppendItems("(-");
}

void FillReportPeriodPopup(CPopup& popup) { FillHistoryPeriodItems(popup, kReportHistoryPeriods); }
