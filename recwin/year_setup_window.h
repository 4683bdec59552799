// CYearSetup: the simple Financial Year window of the new-document assistant (FORM 29813
// "F_YEARSET"): the shape of the year (the month it starts in, as "Apr-Mar") and the year
// it starts in, proposed as the financial year that holds today. OK sets the document's
// periods up from the first day of that year: the period before it takes the opening
// balances, and periods are opened up to today. More Options asks the assistant for the
// full Financial Year window instead (FORM 29812). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "ui/framework/form.h"

constexpr std::int16_t kYearSetupForm = 29813;

// What the assistant hands its year window: set when the window asked for the other one.
struct YearWindowSwitch {
  bool asked = false;
};

// The calendar year of today plus offset, and unless plain "/" and the next year's last two
// digits: "2024", "2024/25", "1999/00".
std::string YearLabel(int offset, bool plain, Date1904 today);

// The item of the year popup (1-8: this year - 6 to this year + 1) whose financial year,
// starting in startMonth, holds today.
std::int16_t YearItemHoldingToday(int startMonth, Date1904 today);

class CYearSetup : public CForm {
 public:
  enum Item : std::int16_t { kOK = 1, kShape, kYear, kMore = 5, kCancel };

  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The first day of the year chosen.
  Date1904 ChosenStart();

 private:
  void FillYears();
  YearWindowSwitch* mSwitch = nullptr;
};
