/*
 * Translates between popup item numbers and accounting periods by handing each popup type to the
 * matching numbering in CPeriods. Filling and both lookups settle the type through the same
 * helper, so an item number means the same in all of them. A refill notes the selected item's
 * period, rebuilds the list and then looks for that period in it.
 */
#include "accounting/period_popups.h"

namespace {

// The type the popup is filled and numbered as.
int EffectiveType(const CPeriods& periods, const PeriodPopupSpec& spec) {
  // With three open periods, two of them locked, type 1 lists one item; an exempt log-in gets type
  // 2 and all three.
  return spec.type == 1 && periods.LockExempt() ? 2 : spec.type;
}

}  // namespace

std::int16_t PeriodOfPeriodPopupItem(const CPeriods& periods, const PeriodPopupSpec& spec, int item) {
  if (item < 1) return 0;
  switch (EffectiveType(periods, spec)) {
    case 1: return periods.OpenIndexToPeriod(item);
    case 2: return periods.PeriodForOpenItem(item);
    case 3: return periods.PeriodForUnpurgedItem(item);
    case 5: return periods.PeriodForDataItem(item);
    case 6: return periods.PeriodForHistoryItem(item, spec.separators);
    default: return 0;
  }
}

int PeriodPopupItemOfPeriod(const CPeriods& periods, const PeriodPopupSpec& spec, std::int16_t period) {
  switch (EffectiveType(periods, spec)) {
    case 1: return periods.PeriodToOpenIndex(period);
    case 2: return periods.OpenItemForPeriod(period);
    case 3: return periods.UnpurgedItemForPeriod(period);
    case 5: return periods.DataItemForPeriod(period);
    case 6: return periods.HistoryItemForPeriod(period, spec.separators);
    default: return 0;
  }
}

void FillPeriodPopup(const CPeriods& periods, const PeriodPopupSpec& spec, PeriodPopupItems& items) {
  switch (EffectiveType(periods, spec)) {
    case 1: periods.FillOpenPeriodPopup(items, spec.withYear, spec.withEndDate); break;
    case 2: periods.FillOpenPeriodPopupWithLocks(items, spec.withYear, spec.withEndDate); break;
    case 3: periods.FillUnpurgedPeriodPopup(items, spec.withYear, spec.withEndDate); break;
    case 5: periods.FillPeriodsWithDataPopup(items, spec.mode); break;
    case 6: periods.FillHistoryPeriodPopup(items, spec.count, spec.separators); break;
    default: break;
  }
}

int RefillPeriodPopup(const CPeriods& periods, const PeriodPopupSpec& spec, int selectedItem,
                      PeriodPopupItems& items) {
  const std::int16_t period = PeriodOfPeriodPopupItem(periods, spec, selectedItem);
  items.clear();
  FillPeriodPopup(periods, spec, items);
  const int item = period > 0 ? PeriodPopupItemOfPeriod(periods, spec, period) : 0;
  // Both a period of 0 and an item outside the new list end at 1, so the result is 1 even when the
  // list is empty.
  return item >= 1 && item <= static_cast<int>(items.size()) ? item : 1;
}
