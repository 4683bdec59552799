// CAnalSetupSimple: the simple settings dialog of an analysis (FORM 8824 "F_ANALSIMPLE"):
// the output items and the records line of the full dialog, and one choice of interval,
// today, this week, this period, the year to date or the last year of periods (or the
// records in view for a transaction analysis); a job sheet analysis covers the last ten
// years by date. The choice is kept in the settings' QuickInterval bits; More Options swaps
// it for the full dialog (analysis_setup_dialog.h runs both). Modal, main thread.
#pragma once

#include <cstdint>

#include "enquiry/analysiswin/analysis_setup_dialog.h"
#include "foundation/dates.h"

constexpr std::int16_t kAnalysisSimpleSetupForm = 8824;

class CAnalSetupSimple : public CAnalSetupForm {
 public:
  enum Item : std::int16_t {
    T_MSG = 11, T_SOURCE, B_MORE = 14, T_PROMPT, R_TODAY, R_WEEK, R_MONTH, R_YTD, R_YEAR, B_SEARCH, R_SELECTION,
    R_UNBILLED, R_PROCESSED, R_ALL, T_WHICH
  };

  CAnalSetupSimple() : CAnalSetupForm({T_MSG, T_SOURCE, B_SEARCH}, true) {}

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
};

// The interval a quick choice (1 today .. 5 the last year, the QuickInterval code) gives on
// the day today: sets UseDateRange and the dates for 1 and 2, the periods for 3 to 5.
void ApplyQuickInterval(AnalysisSettings& settings, int choice, Date1904 today);
