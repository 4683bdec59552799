// CAccExpForm: the modal window "Export Accounts" (FORM 18728 "F_ACCEXPORT") that the
// Accounts list's Export... command opens over a copy of the list's records. The user ticks
// the columns to write and, optionally, a run of balance periods (ending at the current
// period at the latest) and a run of budget periods (at most 18 periods after it); Export...
// fills the settings and runs the accounts export, which asks for the file. Main thread.
#pragma once

#include <cstdint>

#include "export/accounts_export.h"
#include "ui/framework/form.h"

class CSelection;

constexpr std::int16_t kExportAccountsForm = 18728;

// What the opener passes: the records, and where the export's result goes.
struct ExportAccountsRun {
  CSelection* accounts = nullptr;
  OSErr result = -128;
};

class CAccExpForm : public CForm {
 public:
  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  // The settings Export... hands the export (the file left to ask for).
  AccountsExportSettings Settings();

 private:
  // The run of the popup and count items fitted to its range (message 3 when cut).
  void FitRun(std::int16_t countItem, std::int16_t popup);

  CSelection* mSelection = nullptr;
  OSErr* mResult = nullptr;
  bool mBuilt = false;
};

// The Accounts list's Export...: the window over a copy of the records; the export's result
// (0, -128 when cancelled, else the file error, already shown), -128 without windows.
OSErr RunExportAccountsWindow(CSelection& accounts);
