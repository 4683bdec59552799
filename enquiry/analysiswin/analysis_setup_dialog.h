// CAnalSetup: the full settings dialog an analysis confirms before it runs (FORM 9411
// "F_ANALSETUP", titled "Settings for “name”"): the records it will take (those in view,
// or how many its preset search finds, asking again for an asking search's value), where
// the output goes and its page switches, the interval (a range of periods, of dates, or the
// records in view only), Show Transactions, Include Unposted and Show Full Names, and for
// a job sheet analysis which entries count. Fewer Options swaps it for the simple dialog.
// It works on a copy of the analysis's settings, which OK writes back; Cancel leaves them
// as they were and the analysis does not run. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/analysis/analysis_file.h"
#include "books/analysis/analysis_settings.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAnalysisSetupForm = 9411;

struct AnalysisSetupRequest {
  AnalysisSettings* settings = nullptr;  // the analysis's own, written by OK
  std::string name;                      // the analysis's title
  AnalysisPage* page = nullptr;          // its page: Page Setup… and Margins… edit it at once
  bool pageChanged = false;              // set when they did
};

// The analysis's printer and paper in the page set-up window, and its margins and scale in
// the margins window; true when the page changed.
bool AskAnalysisPageSetup(AnalysisPage& page);
bool EditAnalysisPageMargins(AnalysisPage& page);

// What the full and the simple settings dialog share: the output items 1 to 10 (page
// switches, destination, Cancel, OK), the title, the line saying which records the run
// takes with the Search… button of an asking search, the switch to the other dialog, and
// the copy of the settings that OK stores.
class CAnalSetupForm : public CForm {
 public:
  enum OutputItem : std::int16_t {
    L_PAGEPIC = 1, C_TITLE, C_DATE, C_PAGENUM, B_PAGESETUP, B_MARGINS, M_WHERE, T_OUTPUT, B_CANCEL, B_OK
  };

  void Setup(void* parameter) override;

 protected:
  struct SourceItems {
    std::int16_t message, source, search;
  };
  CAnalSetupForm(SourceItems items, bool simple) : mItems(items), mSimple(simple) {}

  // The output items and the records line; false without a request.
  bool ShowOutputAndSource();
  // Search… asks the value again and counts what it finds.
  void AskAgain();
  // Page Setup… and Margins… on the analysis's page; false for other items.
  bool EditPage(std::int16_t item);
  // Fewer Options or More Options: accept, and have the other dialog run next.
  void SwitchDialog();
  // The output items read back, then the copy stored into the analysis's settings.
  void StoreOutputAndCopy();
  void ShowFoundCount();
  // A job sheet analysis's radios of which entries count: shown from the flags, read back.
  struct JobItems {
    std::int16_t unbilled, processed, all;
  };
  void SelectJobRadio(JobItems items);
  void ReadJobRadio(JobItems items);
  void SetFlag(std::uint32_t bit, bool on);

  AnalysisSetupRequest* mRequest = nullptr;
  AnalysisSettings mCopy;

 private:
  SourceItems mItems;
  bool mSimple;
};

class CAnalSetup : public CAnalSetupForm {
 public:
  CAnalSetup() : CAnalSetupForm({T_MSG, T_SOURCE, B_SEARCH}, false) {}
  enum Item : std::int16_t {
    C_SHOWTRANS = 11, T_MSG, T_SOURCE, C_UNPOSTED, C_NAMES, M_FROM, M_TO, R_PERIOD, R_DATE, E_FROM, E_TO, T_FROM, T_TO,
    B_LESS = 25, T_PROMPT = 27, B_SEARCH, R_SELECTION, R_UNBILLED, R_PROCESSED, R_ALL, T_WHICH, T_PROMPTJSE = 37
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  // The interval's items as the radio chosen shows them.
  void ShowInterval();
};

// Runs the settings dialog the document's preference chooses (the simple one when
// preferSimpleAnalysisSettings is on) over the analysis's settings; Fewer Options and More
// Options flip the preference and run the other. An asking search has its value asked
// first, once per window (asked, kept by the window). True when OK was pressed (the
// settings then hold the choices). Without windows the settings stand (true).
// page: the analysis's page, offered by Page Setup… and Margins… (hidden when null); a
// change sets *pageChanged.
bool RunAnalysisSetupDialog(AnalysisSettings& settings, const std::string& name, bool* asked = nullptr,
                            AnalysisPage* page = nullptr, bool* pageChanged = nullptr);

// The document's preference for the simple settings dialog.
bool PreferSimpleAnalysisSettings();
void SetPreferSimpleAnalysisSettings(bool simple);
