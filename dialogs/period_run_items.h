// The items of a window that choose a run of periods: a popup of the periods from the first
// with data and a number item for how many, kept within the run's range. Shared by the
// windows that export or import balances and budgets.
#pragma once

#include <cstdint>

class CForm;

// Fills the popup item with the periods from the first with data (CPeriods'
// FillPeriodsWithDataPopup in that mode).
void FillPeriodPopup(CForm& form, std::int16_t item, char mode);
// The number item takes 1 to most; it starts at 1.
void LimitPeriodCount(CForm& form, std::int16_t item, std::int16_t most);
// The period the popup item chose; 0 without periods.
std::int16_t ChosenPopupPeriod(CForm& form, std::int16_t popup);
// Selects the period in the popup item (the first item for a period before the first with
// data).
void SelectPopupPeriod(CForm& form, std::int16_t popup, std::int16_t period);
// Cuts the number item so that the run from the popup's period ends no later than ahead
// periods after the current one (message 3 when cut).
void FitPeriodRunItems(CForm& form, std::int16_t countItem, std::int16_t popup, std::int16_t most, int ahead);
