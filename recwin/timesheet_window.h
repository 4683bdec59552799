// CTimesheetForm: the window "Timesheet" (FORM 5599 "F_TIMESHEET"), opened by Command >
// Job Timesheet... (Ctrl+Shift+J) beside the other windows. The user types many job sheet
// entries into its grid (timesheet_grid.h) and saves them in one step as job sheet items:
// "Save Entries as Actuals" (pending billing; stocked resources leave stock through a
// requisition) or "Save Entries as Budgets". "Timesheet by:" fixes one value for every
// line (a job, a resource, a cost centre or a date) in the header, whose column then
// leaves the grid; it can be changed only while the grid holds just its first line. A
// refused save shows why beside the window and writes nothing; a save whose requisition
// fails keeps the lines not yet written. Nothing is written until a save. Main thread.
#pragma once

#include <cstdint>

#include "recwin/timesheet_entries.h"
#include "ui/framework/form.h"

class CEdList;
class CTimesheetList;
class CToolbar;

constexpr std::int16_t kTimesheetForm = 5599;
constexpr std::int16_t kTimesheetTools = 556;

class CTimesheetForm : public CForm {
 public:
  enum Item : std::int16_t {
    L_LIST = 1, M_BY, L_TOOL, E_CODE, T_DESC, B_ACCEPT, T_MINSIZE, B_CANCEL, T_FOR, T_DESC2, T_DESC3, B_ICON,
    B_ACCEPTBUD
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  // Discard (and Escape): a timesheet with lines typed asks first.
  void CancelAndClose() override;
  bool ConfirmClose(bool quitting) override;
  // New Record (3008) adds a line, Delete Records (3010) deletes the current one.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  // Saves the lines as actuals or budgets (saveAsBudget): 0 saved, 1 refused.
  std::int16_t SaveEntries();
  // Whether the grid holds lines the user typed (more than its first, or anything typed).
  bool HasUnsavedLines() const;
  TimesheetHeader Header();

  CTimesheetList* timesheetGrid = nullptr;
  CEdList* gridWrapper = nullptr;
  CToolbar* toolbar = nullptr;
  TimesheetMode entryMode = kByJob;
  bool saveAsBudget = false;
  TimesheetSaveResult lastSave;  // what the last save did

 private:
  void ChangeMode();
  void ApplyHeaderToLines();
  void ShowTotals();
  void ShowJobAndClient(const TimesheetLine* line);
  std::string mAppliedCode;  // the header text last given to the lines
};

// Opens a new Timesheet window; null without a document or when it cannot be built.
CTimesheetForm* OpenTimesheetWindow();
