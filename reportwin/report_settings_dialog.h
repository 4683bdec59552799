// CRGRepSetup: the settings dialog of a custom report run from the Reports menu, the index
// to reports or a menu of a window (FORM 13655 "F_REPSETUP", titled "Settings for "name""):
// where the output goes, the page switches, the period range (or one period, or a
// financial year, as the report's option word says), the standard account options, the
// sort or one-click sub-summary, and the report's own custom controls one per row below
// them. OK writes the choices into the run's parameters (and the custom controls' values);
// Cancel writes nothing and the report does not run. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "reports/run/report_run.h"
#include "reportwin/custom_control_panel.h"
#include "ui/framework/form.h"

constexpr std::int16_t kReportSettingsForm = 13655;

class CRGRepSetup : public CForm {
 public:
  enum Item : std::int16_t {
    L_PAGEPIC = 1, C_TITLE, C_DATE, C_PAGENUM, B_PAGESETUP, B_MARGINS, M_WHERE, T_OUTPUT, B_CANCEL, B_OK,
    X_TIMEINT, X_OPT, C_NOZERO, C_UNPOSTED, C_MOVEMENTS, M_FROM, M_TO, C_DEPTS, C_PERPAGE, M_SORT, M_PER, M_YEAR,
    T_MORE, B_FLAG, C_CASHBASIS, B_SUBSUMMSPEC, X_XTRA, L_LIST, M_BRKDOWN, C_ALL, T_COUNT
  };
  // The Sort popup's items.
  enum SortItem : std::int16_t { kSortAccountCode = 2, kSortDescription = 3, kSortAccountant = 4, kSortAdvanced = 36 };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;
  std::string GetItemName(std::int16_t item) override;
  std::int16_t FindItemIndex(const std::string& name) const override;
  std::int16_t ScriptEnableItem(std::int16_t item, bool enable) override;
  std::int16_t ScriptShowItem(std::int16_t item, bool show) override;

  const CCustomControlPanel& CustomControls() const { return mPanel; }

 private:
  void FillPopups();
  void ShowPeriods();
  // The margins button's text: the page's print scale.
  void ShowMarginsScale();
  void ShowSort();
  void SetFlag(std::uint32_t bit, bool on) { mFlags = on ? mFlags | bit : mFlags & ~bit; }
  void UpdatePageBreak();
  void HitCashBasis();
  // Lays out the custom controls below the standard settings, growing the window for them.
  void LayOutCustomControls();

  ReportSettingsRequest* mRequest = nullptr;
  std::uint32_t mFlags = 0;
  CCustomControlPanel mPanel;
};

// The Sort popup item that gives the sub-summary, kSortAdvanced when no one-click choice does.
std::int16_t SortItemForSubSummary(const SubSummarySpec& spec);

// Runs the dialog for an interactive run (the report runner's settings asker); false when
// cancelled. Without windows the stored settings stand (true).
bool AskReportSettings(ReportSettingsRequest& request);
