// The Budgets window (FORM 16812 F_ARRAY, Show > Budgets): the budget grid over every
// ledger record of the open document, one column per period of the current financial
// year, with the current cell's account and period above it and its budget in the edit
// field (item 4). Typing a number starts editing the cell; Return and Tab in the field
// write it and move on as in the grid; Copy, Paste, Clear, Select All and Sum Selection
// work on the grid's selection. The account field (item 7) goes to the row of the account
// (and department) typed, checked as code fields are: an unknown or partial code offers
// the accounts to choose from. One such window at a time. Main thread; a document open.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

class CArrayPane;

constexpr std::int16_t kBudgetsForm = 16812;
constexpr std::int32_t kBudgetsCommand = 12509;
constexpr std::int16_t kBudgetCellText = 2, kBudgetField = 4, kBudgetGrid = 5, kBudgetAccountField = 7;

class CBudgetWindow : public CForm {
 public:
  CArrayPane* grid = nullptr;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // Budgets are written as each cell is committed: closing writes the cell being typed and
  // has nothing left to ask about.
  bool ConfirmClose(bool quitting) override;
  void Dispose() override;
};

// Opens the window, or brings the open one to the front; false without a document.
bool OpenBudgetWindow();
CBudgetWindow* OpenedBudgetWindow();
