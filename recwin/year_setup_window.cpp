/*
 * Fills two linked popups, the shape of the year and its starting year, and turns the choice into
 * the document's periods. Setup must choose the shape before it calls FillYears, since the labels
 * depend on it, and then picks the year that holds today. Both popups are read as numbers: a shape
 * item is its starting month, and a year item counts up from kFirstYearOffset. After sets nothing
 * up when the form is read only or no periods are installed.
 */
#include "recwin/year_setup_window.h"

#include <cstdio>

#include "accounting/periods.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "foundation/pstring.h"
#include "storage/session.h"

namespace {

constexpr Date1904 kSecondsPerDay = 86400;
constexpr int kYearItems = 8, kFirstYearOffset = -6;

}  // namespace

std::string YearLabel(int offset, bool plain, Date1904 today) {
  const int year = DateYear(today) + offset;
  char label[16];
  if (plain) std::snprintf(label, sizeof label, "%d", year);
  else std::snprintf(label, sizeof label, "%d/%02d", year, (year + 1) % 100);
  return label;
}

std::int16_t YearItemHoldingToday(int startMonth, Date1904 today) {
  // In February 2024 with an April start the current year began in 2023, so the item is 2023 -
  // 2024 + 6 + 1 = 6.
  const int start = DateMonth(today) >= startMonth ? DateYear(today) : DateYear(today) - 1;
  return std::int16_t(start - DateYear(today) - kFirstYearOffset + 1);
}

void CYearSetup::Setup(void* parameter) {
  mSwitch = static_cast<YearWindowSwitch*>(parameter);
  // The shape whose first month is the name of the document's first period, else Jan-Dec.
  Str255 name;
  const std::string first = gPeriods ? PStrToString(gPeriods->GetPeriodName(101, name)) : std::string();
  std::int16_t shape = 1;
  if (auto* shapes = dynamic_cast<CPopup*>(GetPane(kShape)); shapes && !first.empty())
    for (std::int16_t n = 1; n <= shapes->LineCount(); ++n)
      if (shapes->GetItemText(n).rfind(first, 0) == 0) {
        shape = n;
        break;
      }
  SetPopupItem(kShape, shape);
  FillYears();
  SetPopupItem(kYear, YearItemHoldingToday(shape, DateToday()));
  // Outside the assistant there is no full window to turn to.
  if (!mSwitch) HideItem(kMore);
}

void CYearSetup::FillYears() {
  auto* years = dynamic_cast<CPopup*>(GetPane(kYear));
  if (!years) return;
  // Read before the items are deleted. The position names the same starting year after a change of
  // shape, whether labelled "2024" or "2024/25".
  const std::int16_t kept = years->LineCount() ? years->GetValue() : 1;
  const bool plain = GetPopupItem(kShape) == 1;
  years->DeleteAllItems();
  for (int n = 0; n < kYearItems; ++n) years->AppendLiteralItem(YearLabel(kFirstYearOffset + n, plain, DateToday()));
  years->SetValue(kept >= 1 && kept <= kYearItems ? kept : 1);
}

void CYearSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kShape) {
    FillYears();
  } else if (item == kMore && mSwitch) {
    // Set before the button is hit, so the flag already stands while that hit is handled.
    mSwitch->asked = true;
    HitDefaultButton();
  }
}

Date1904 CYearSetup::ChosenStart() {
  const int year = DateYear(DateToday()) + kFirstYearOffset + GetPopupItem(kYear) - 1;
  return MakeDate(1, GetPopupItem(kShape), year);
}

void CYearSetup::After() {
  if (!readOnly && gPeriods) {
    // The period before the first of the year holds the opening balances.
    gPeriods->Block().PeriodsPerYear = 12;
    const Date1904 start = ChosenStart();
    SetUpNewDocumentPeriods(start - kSecondsPerDay, DateToday());
    const bool plain = DateMonth(start) == 1;
    Str255 name;
    const int offset = DateYear(start) - DateYear(DateToday());
    for (int year = 0; year < 4; ++year) {
      // The four names run from two years before the chosen year to one after it: a start in 2023
      // gives 2021 to 2024.
      StringToPStr(YearLabel(offset - 2 + year, plain, DateToday()), name);
      gPeriods->SetYearName(year, name);
    }
    gPeriods->SaveYearNames();
    WriteGlobalArea(kPeriodBlockArea);
  }
  modified = false;
  CForm::After();
}
