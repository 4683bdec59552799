/*
 * Offers a from and a to period in two popups holding the same run of periods, oldest first and
 * ending at the current one. Fill sets the item count that turns item numbers into periods and
 * back, so it has to run before the range is read or set. Items count back from the current
 * period, so the popups need filling again once that changes.
 */
#include "enquiry/windows/period_popups.h"

#include <algorithm>
#include <cstdlib>

#include "accounting/periods.h"
#include "controls/popup.h"
#include "foundation/pstring.h"
#include "ui/framework/form.h"

namespace {

constexpr int kWindowPeriods = 92;

}  // namespace

std::string PeriodLabel(std::int16_t period, bool withYear) {
  Str255 name = {0};
  if (const CPeriods* periods = CPeriods::Installed())
    withYear ? periods->GetPeriodAndYearName(period, name) : periods->GetPeriodName(period, name);
  return PStrToString(name);
}

void PeriodPopups::Fill(CForm& form) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  const std::int16_t current = periods->Current(), first = periods->FirstPeriodWithData();
  // With no data up to the current period the list still holds one item, the current period.
  const int held = first > current ? 1 : periods->PeriodsBetween(first, current) + 1;
  mCount = std::min(held, kWindowPeriods);
  for (std::int16_t item : {mFrom, mTo}) {
    auto* popup = dynamic_cast<CPopup*>(form.GetPane(item));
    if (!popup) continue;
    popup->DeleteAllItems();
    // With 12 items, item 12 is offset 0, the current period, and item 1 is offset -11.
    for (int i = 1; i <= mCount; ++i) popup->AppendLiteralItem(PeriodLabel(periods->AddPeriods(current, i - mCount), true));
  }
}

std::int16_t PeriodPopups::PeriodOf(CForm& form, std::int16_t item) const {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->AddPeriods(periods->Current(), form.GetPopupItem(item) - mCount) : 0;
}

void PeriodPopups::SetRange(CForm& form, std::int16_t from, std::int16_t to) const {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods || mCount == 0) return;
  const std::int16_t current = periods->Current();
  const auto item = [&](std::int16_t period) {
    const int back = periods->PeriodsBetween(period, current);
    // A period older than the list falls on item 1: 20 back in a list of 12 gives -8, raised to 1.
    return std::int16_t(std::clamp(mCount - back, 1, mCount));
  };
  form.SetPopupItem(mFrom, item(from));
  form.SetPopupItem(mTo, item(to));
}

void PeriodPopups::KeepOrder(CForm& form, std::int16_t changed) const {
  if (form.GetPopupItem(mTo) >= form.GetPopupItem(mFrom)) return;
  // The popup just changed wins; the other is moved to the same period.
  form.SetPopupItem(changed == mFrom ? mTo : mFrom, form.GetPopupItem(changed));
}

bool PeriodPopups::Short(CForm& form) const {
  // Both ends count: items 3 and 5 span three periods and are short, 3 and 6 span four and are
  // not.
  return std::abs(form.GetPopupItem(mTo) - form.GetPopupItem(mFrom)) + 1 < 4;
}
