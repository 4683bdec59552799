// CRepExpertPrefs: the preferences of a report or a report chain, opened by Settings of the
// report designer ("Report Prefs", FORM 3059 "F_REPPREFS") or of the chain window ("Report
// Chain Prefs", FORM 15446 "F_REPPREFSCHN"). Both layouts share one item numbering; items a
// layout places outside the window keep their values and are read back as they were. The
// window decides what the report's settings dialog offers and how the report behaves: how
// the run asks for its time interval (from and to period, one period, or a year), what
// future periods show, whether the report is listed in the Reports menu, the standard
// report font, which standard settings are offered, the custom controls of the settings
// dialog (added, defined in the Custom Control window, removed and dragged into order),
// whether a custom transaction format is kept, whether the settings dialog is shown at all,
// whether the report runs on the server when it can, and, for a chain, whether its links
// come out as separate reports. Everything is edited on working copies; OK writes them
// back. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/report_preferences_request.h"
#include "reports/report_document.h"
#include "ui/framework/form.h"

class CChainListPane;

constexpr std::int16_t kReportPreferencesForm = 3059;
constexpr std::int16_t kChainPreferencesForm = 15446;

class CRepExpertPrefs : public CForm {
 public:
  enum Item : std::int16_t {
    R_PER2 = 4, R_PER1 = 5, R_YEAR = 6, R_ZERO = 10, R_BUD = 11, C_MENU = 13, C_STDFONT = 15, C_PAGEBRK = 16,
    L_LIST = 17, C_STDSETTINGS = 18, C_TIMEINTERVAL = 19, C_ALLOWBRK = 20, C_ALLOWSUB = 21, B_OK = 22,
    B_CANCEL = 23, B_INS1 = 24, B_DEL1 = 25, C_CUSTOM = 26, B_EDIT = 27, C_CUSTTRANS = 28, B_EDITCT = 29,
    R_BUDB = 30, C_NODIALOG = 32, C_RUNONSERVER = 34
  };
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;  // parameter: the ReportPrefsRequest
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The working copy of the controls, in the order shown.
  const std::vector<CCustomControl>& WorkingControls() const { return mWorking; }
  CChainListPane* ControlList() const { return mList; }
  // Moves the control of row from to row to (0-based) by neighbour swaps; the window is
  // then modified.
  void MoveControl(std::int32_t from, std::int32_t to);

 protected:
  void ShowControls(std::int32_t select);
  std::int32_t SelectedRow() const;
  void EditSelected();
  void RemoveSelected();
  ReportPrefsRequest* mPrefs = nullptr;
  std::vector<CCustomControl> mWorking;
  CChainListPane* mList = nullptr;

 private:
  void EnableNoDialog();
  void ListHit();
};

// CRepExpertPrefsA: the preferences of an analysis ("Report Prefs", FORM 3060
// "F_REPPREFSA"): the privileges a user needs to run it (Check Privilege controls, added
// for the Account Enquiry privilege and defined without a choice of kind), its custom
// transaction format and whether it runs on the server when it can. OK keeps only the
// run-on-server bit of the flags.
class CRepExpertPrefsA : public CRepExpertPrefs {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
};

// Registers CRepExpertPrefsA as window type 50, the analysis window's preferences (start-up).
void InstallAnalysisPreferencesWindowType();

// Runs the chain form on prefs; true when OK wrote the choices into it.
bool EditChainPreferences(ReportPrefsRequest& prefs);
// Runs the report form on prefs; true when OK wrote the choices into it.
bool EditReportPreferences(ReportPrefsRequest& prefs);
// Settings of the report designer: the report form on the report's flags, controls and
// transaction format, and on whether it is listed in the Reports menu; true when OK wrote
// them back.
bool EditReportPreferences(CReportDocument& report, bool& inMenu);
// Set Help Text of a report or a chain: its description and version label in the "Help
// Message" window; true when OK changed them.
bool EditReportHelpText(std::optional<std::string>& description, std::string& version);
// Where a report file goes when its listing in the Reports menu changed: the same name
// with ".crep" when listed, ".srep" when not (a file of neither extension stays).
std::string ReportPathForListing(const std::string& path, bool listed);
