// CAnalSetup: the settings dialog an analysis confirms before it runs (FORM 9411
// "F_ANALSETUP", titled "Settings for “name”"): the records it will take (those in view,
// or how many its preset search finds), where the output goes and its page switches, the
// interval (a range of periods, of dates, or the records in view only), Show Transactions,
// Include Unposted and Show Full Names, and for a job sheet analysis which entries count.
// It works on a copy of the analysis's settings, which OK writes back; Cancel leaves them
// as they were and the analysis does not run. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "enquiry/analysis/analysis_settings.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAnalysisSetupForm = 9411;

struct AnalysisSetupRequest {
  AnalysisSettings* settings = nullptr;  // the analysis's own, written by OK
  std::string name;                      // the analysis's title
};

class CAnalSetup : public CForm {
 public:
  enum Item : std::int16_t {
    L_PAGEPIC = 1, C_TITLE, C_DATE, C_PAGENUM, B_PAGESETUP, B_MARGINS, M_WHERE, T_OUTPUT, B_CANCEL, B_OK,
    C_SHOWTRANS, T_MSG, T_SOURCE, C_UNPOSTED, C_NAMES, M_FROM, M_TO, R_PERIOD, R_DATE, E_FROM, E_TO, T_FROM, T_TO,
    B_LESS = 25, T_PROMPT = 27, B_SEARCH, R_SELECTION, R_UNBILLED, R_PROCESSED, R_ALL, T_WHICH, T_PROMPTJSE = 37
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  // The interval's items as the radio chosen shows them.
  void ShowInterval();

  AnalysisSetupRequest* mRequest = nullptr;
  AnalysisSettings mCopy;
};

// Runs the dialog over the analysis's settings; true when OK was pressed (the settings then
// hold the choices). Without windows the settings stand (true).
bool RunAnalysisSetupDialog(AnalysisSettings& settings, const std::string& name);
