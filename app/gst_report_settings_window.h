// CGSTRepSetup: the settings window of the GST report (FORM 6345 "F_GSTREP"), shown when the
// report is chosen from the Reports menu. It chooses the output (preview, PDF, text or HTML
// file) and the options "Show Transactions" and "and Details", says which cycle will be
// prepared and on which basis, opens the document preferences at their GST tab (Prefs…),
// and can pick one or several finalised cycles from the log to print again (Old…; Ctrl
// held also offers cycles finalised by old versions), whose figures may be stored into the
// tax codes for the guide form. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/gst_cycle.h"
#include "accounting/gst_reprint.h"
#include "ui/framework/form.h"

constexpr std::int16_t kGSTReportSettingsForm = 6345;

// What the window reads and fills.
struct GSTReportSettings {
  std::string reportName;
  SGSTRunRequest* run = nullptr;
  SGSTReprintParams* reprint = nullptr;
};

class CGSTRepSetup : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The text that says what the run will print.
  void UpdateGSTParamsText();
  // Old…: the finalised cycles to print again (with the old versions' entries when asked).
  void ChooseOldReports(bool withOldEntries);

 private:
  GSTReportSettings* mSettings = nullptr;
};

// The destinations of the output popup's entries (1-based).
std::int32_t GSTOutputDestination(std::int16_t entry);
std::int16_t GSTOutputEntry(std::int32_t destination);

// Runs the window (the asker the report runner calls); false when cancelled or without
// windows.
bool AskGSTReportSettings(const std::string& reportName, SGSTRunRequest& run, SGSTReprintParams& reprint);
