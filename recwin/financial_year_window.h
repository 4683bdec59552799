// CPeriodsForm: the Financial Year window (FORM 29812 "F_PERIODS") as a step of the
// new-document assistant: the month the financial year starts and the end date of the year
// before the first one of operation (the period that takes the opening balances). OK sets
// the document's periods up as a new document file gets them: twelve calendar months
// named from the start month, that year end as the current period, and periods opened up
// to today. Thirteen periods, other period counts and the name grids are not offered
// here. Main thread.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFinancialYearForm = 29812;

// The end of the year before the current one for a financial year starting in month
// (1-12): the last day of the month before it, on or before today.
Date1904 PreviousYearEnd(int startMonth, Date1904 today);

class CPeriodsForm : public CForm {
 public:
  enum Item : std::int16_t {
    kFirstBox = 1, kFirstText2, kYearBox, kYears = 6, kCancel, kOK, kPeriods, kPeriodCount, kFirst, kEndDate,
    kEndDateLabel, kStartMonth, kTwelve, kThirteen, kOther, kPeriodsLabel, kFewer, kFirstText1
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
};

// The new-document assistant: the Accounts QuickSetup step, then the Financial Year
// step, on the open new document; true when both were accepted.
bool RunNewDocumentAssistant();
