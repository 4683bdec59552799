// CSummaryForm: the "Subsummary Setup" window (FORM 5891 "F_SUBSUMMARY") in which a user
// builds a sub-summary of one to five levels: per level a popup of the groupable fields, a
// slider of how many leading characters form a group, and buttons to insert a level after it
// ("+") or remove it (" - "). The part settings window opens it for one part's
// sub-summary. It edits a working copy; OK writes it into the caller's sub-summary,
// Cancel leaves that untouched. Modal, main thread.
#pragma once

#include <cstdint>

#include "reports/report_document.h"
#include "ui/framework/form.h"

constexpr std::int16_t kSubSummaryForm = 5891;

// One row of the groupable fields (the level popups' lines, from 1).
struct SubSummaryScope {
  std::int16_t table = 0;  // 0 Account, 1 Ledger
  std::int16_t field = 0;
  std::int16_t maximum = 1;
  const char* heading = "";
  const char* subtotal = "";
};
std::int16_t SubSummaryScopeCount();
SubSummaryScope SubSummaryScopeRow(std::int16_t row);
// The first row of the table and field; 0 when none.
std::int16_t FindSubSummaryScope(std::int16_t table, std::int16_t field);

class CSummaryForm : public CForm {
 public:
  // Items: level n (1 to 5) has its popup n+2, slider n+7, insert button n+14 and remove
  // button n+19.
  enum : std::int16_t { M_LEVEL1 = 3, S_1 = 8, T_FULL = 13, T_MEGA = 14, B_INS1 = 15, B_DEL1 = 20 };

  CSummaryForm();
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  const SubSummarySpec& WorkingCopy() const { return mWork; }

 private:
  int LevelsInUse() const;
  void RefreshLevels(int from, int to, bool readSliders);
  void ReadSliders();
  void ChooseScope(int level, std::int16_t row);
  void InsertLevel(int level);
  void RemoveLevel(int level);
  void ShowLevelRow(int level, bool show);
  void FitWindow();

  SubSummarySpec* mTarget = nullptr;
  SubSummarySpec mWork;
};

// Runs the window on spec; true when OK wrote the edited sub-summary into it.
bool RunSubSummarySettings(SubSummarySpec& spec);
