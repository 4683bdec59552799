// CACDImportForm: the modal window "Import Accounts" (FORM 29197 "F_IMPORTACD") of File >
// Import > Accounts... and of a file dropped or pasted on the Accounts list. It lists the
// columns a chart of accounts is read in and asks whether the first line holds headings and
// whether accounts already in the books are updated; Continue... takes the source it was
// opened with, or asks for a text file, and imports it through the shared import operation
// (checked whole in the import progress window before anything is written). Main thread.
#pragma once

#include <cstdint>

#include "dialogs/import_chore.h"
#include "ui/framework/form.h"

constexpr std::int16_t kImportAccountsForm = 29197;

class CACDImportForm : public CForm {
 public:
  // With a source, headings are proposed (the first line is taken as headings).
  bool Before(void* parameter) override;
  // Imports the source, or the file the user chooses, with the window's two choices.
  void After() override;

 private:
  ImportWindowRun* mRun = nullptr;
};

// Runs the window modally over the source (none: the file is asked for); true when a chart
// was imported. False without windows.
bool RunImportAccountsWindow(const ImportChoreSource& source);
