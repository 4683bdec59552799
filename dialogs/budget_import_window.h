// CBudIOForm: the modal window "Import Budgets" (FORM 22724 "F_IMPORTBUD") of File > Import >
// Budgets... and of a file dropped or pasted on the Budgets list. It asks how many periods
// of figures each line holds and from which period, whether credits are given as positive
// figures, whether the first line holds headings and whether budget A or B takes them;
// a source handed to it proposes the number of periods and headings from its first line.
// Continue... imports the source, or a text file the user chooses, through the shared
// import operation (checked whole in the import progress window before anything is written). The choices are kept for the next opening while the program runs. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/import_chore.h"
#include "ui/framework/form.h"

constexpr std::int16_t kImportBudgetsForm = 22724;

// What a drop on the Budgets grid presets: the budget shown and the period of the column
// under the drop (0: the window's own choice).
struct BudgetImportPreset {
  bool budgetB = false;
  std::int16_t firstPeriod = 0;
};

class CBudIOForm : public CForm {
 public:
  explicit CBudIOForm(const BudgetImportPreset* preset = nullptr) : mPreset(preset) {}
  bool Before(void* parameter) override;
  // The number of periods is cut so that the run ends at most 18 periods after the current.
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  // Keeps the choices, then imports the source or the file the user chooses.
  void After() override;

  // The parameters of the shared import operation the window's choices make.
  ImportParameters Parameters();

 private:
  ImportWindowRun* mRun = nullptr;
  const BudgetImportPreset* mPreset = nullptr;
  bool mBuilt = false;
};

// Runs the window modally over the source (none: the file is asked for), preset when a
// preset is given; true when budgets were imported. False without windows.
bool RunImportBudgetsWindow(const ImportChoreSource& source, const BudgetImportPreset* preset = nullptr);
