// The Budgets window (FORM 16812 F_ARRAY, Show > Budgets): the budget grid over the
// ledger records of the open document that the user may see, one column per period of the current financial
// year, with the current cell's account and period above it and its budget in the edit
// field (item 4). A click with Shift highlights the cells from the current one. Typing a number starts editing the cell; Return and Tab in the field
// write it and move on as in the grid; Copy, Paste, Clear, Select All and Sum Selection
// work on the grid's selection. The account field (item 7) goes to the row of the account
// (and department) typed, checked as code fields are: an unknown or partial code offers
// the accounts to choose from. One such window at a time. Main thread; a document open.
//
// The same class is the Balances window (FORM 16813 F_ARRAYBAL, Show > Balances): the grid
// shows each ledger's closing balance of each period, or with Movements each period's
// movement, read-only; its tabs show last year, this year (up to the current period) or
// every period from the first with history. Copy and Sum Selection work as in Budgets.
//
// Both windows label the grid with rulers: the List items of res_id 6 (periods, above the
// grid) and 7 (codes, names and the Budgets window's year totals, to its left). Edit >
// Budgets > Show A Budgets and Show B Budgets switch the Budgets window between the
// ledgers' two sets of budgets; the title says which is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/framework/document_window.h"
#include "ui/framework/form.h"

class CArrayPane;
class CArrayRuler;
struct BudgetUndo;

constexpr std::int16_t kBudgetsForm = 16812;
constexpr std::int32_t kBudgetsCommand = 12509;
constexpr std::int16_t kBudgetCellText = 2, kBudgetField = 4, kBudgetGrid = 5, kBudgetAccountField = 7;
constexpr std::int16_t kBalancesForm = 16813;
constexpr std::int32_t kBalancesCommand = 12512;
constexpr std::int16_t kColumnRulerKind = 6, kRowRulerKind = 7;  // the res_id of the rulers' List items
constexpr std::int32_t kShowABudgets = 30604, kShowBBudgets = 30605;
constexpr std::int16_t kBudgetValueLabel = 3, kBalanceTabs = 10, kClosingBalances = 11, kMovements = 12;
// The tabs of the Balances window: Last Year, This Year, All.
enum class EBalanceTab : std::int16_t { kLastYear = 1, kThisYear, kAll };

// The periods a tab of the Balances window shows: the first and how many, never past the
// current period.
struct PeriodColumns {
  std::int16_t first = 0;
  std::int32_t count = 0;
};
class CPeriods;
class CSelection;
PeriodColumns BalanceColumns(const CPeriods& periods, EBalanceTab tab);

// The tabs of the Budgets window and its buttons Fill Right, Fill Down, Distribute and
// Undo (items 11-14, as the Edit menu's commands).
enum class EBudgetTab : std::int16_t { kLastYear = 1, kThisYear, kNextYear, kAll };
constexpr std::int16_t kFillRightButton = 11, kFillDownButton = 12, kDistributeButton = 13, kUndoButton = 14;
constexpr std::int32_t kFillRight = 30601, kFillDown = 30602, kDistribute = 30603;
// The periods a tab of the Budgets window shows: a year ends at the last period a budget
// holds (the current period + 18, and no later than the last year with a name); All shows
// the 48 budget periods, from the current period - 29.
PeriodColumns BudgetColumns(const CPeriods& periods, EBudgetTab tab);
// The grid's rows from a ledger selection (every ledger, or those found): narrowed to the
// ledgers the user may see and sorted by Concat (account code and department) ascending.
void DeriveBudgetRows(CSelection& ledgers);

class CBudgetWindow : public CForm {
 public:
  // balances: the Balances window.
  explicit CBudgetWindow(bool balances = false) : mBalances(balances) {}
  CArrayPane* grid = nullptr;

  bool Balances() const { return mBalances; }
  // The Balances window: shows the periods of the tab.
  void ShowTab(EBalanceTab tab);
  // The Budgets window: shows the B budgets, or the A budgets.
  void ShowBudgetSet(bool b);
  void ShowBudgetTab(EBudgetTab tab);
  // Whether a change can be undone.
  bool CanUndo() const { return mUndo != nullptr; }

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

 private:
  // Fill Right, Fill Down, Distribute or Undo on the grid's selection.
  void ChangeBudgets(std::int32_t command);
  // The grid shows the periods, from its first cell.
  void ShowColumns(const PeriodColumns& columns);
  bool mBalances = false;
  std::shared_ptr<BudgetUndo> mUndo;
  std::vector<CArrayRuler*> mRulers;  // made from the FORM before the grid has its rows
};

// Opens the window, or brings the open one to the front; false without a document.
bool OpenBudgetWindow();
CBudgetWindow* OpenedBudgetWindow();
bool OpenBalancesWindow();
CBudgetWindow* OpenedBalancesWindow();
