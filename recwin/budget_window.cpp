/*
 * Drives the Budgets and the Balances window with one form class: it builds the grid and its
 * rulers, binds them to the sorted ledgers, and turns tabs, buttons, keys and menu commands into
 * calls on the grid. The form's items are made first, and Setup then joins them, since a ruler may
 * be created before the grid. A budget being typed lives in the edit field until CommitEdit, so
 * the paths that change period, budget set or current cell from here commit before they change
 * anything. One level of undo is held, and it is dropped when the columns or the budget set
 * change.
 */
#include "recwin/budget_window.h"

#include <algorithm>

#include "accounting/periods.h"
#include "documents/visible_ledgers.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/budget_edits.h"
#include "recwin/budget_grid.h"
#include "storage/working_copy.h"
#include "ui/framework/bartender.h"
#include "ui/framework/code_field_hooks.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window.h"

namespace {

// At most one window of each sort is remembered here. Setup stores the pointer and Dispose clears
// it; neither pointer owns its window.
CBudgetWindow* sOpen = nullptr;
CBudgetWindow* sOpenBalances = nullptr;
const ProcessStateReset kReset([] { sOpen = sOpenBalances = nullptr; });

// kClear is handed on to the grid unchanged, so its number has to stay the one the grid's own
// DoCommand answers to.
constexpr std::int32_t kCopy = 19, kPaste = 20, kClear = 21;
constexpr std::int32_t kGridHit = 0x40000000 | kBudgetGrid;

// Null while no controls layer is installed, so callers test the result before using it.
MClipboard* Clipboard() { return gControls ? &gControls->Clipboard() : nullptr; }

}  // namespace

// Rulers are recognised by resource kind, whatever their item number, and are only collected here;
// Setup attaches them once the grid has its ledgers. The grid is recognised by its item number,
// and other items go to the base form.
CPane* CBudgetWindow::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (spec.resId == kColumnRulerKind || spec.resId == kRowRulerKind) {
    auto* ruler = new CArrayRuler;
    ruler->kind = spec.resId;
    ruler->InitPanorama(window, this, static_cast<std::int16_t>(spec.bounds.Width()),
                        static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, spec.hSizing,
                        spec.vSizing);
    ruler->wantsClicks = true;
    mRulers.push_back(ruler);
    return ruler;
  }
  if (item != kBudgetGrid) return CForm::InstallListPane(spec, item);
  grid = new CArrayPane;
  grid->InitPanorama(window, this, static_cast<std::int16_t>(spec.bounds.Width()),
                     static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, spec.hSizing,
                     spec.vSizing);
  grid->wantsClicks = true;
  grid->focusLevel = 2;
  return grid;
}

// Periods are numbered year * 100 + period, so dividing by 100 gives the year and adding 1 its
// first period. With current period 506, this year starts at 501 and last year at 401.
PeriodColumns BalanceColumns(const CPeriods& periods, EBalanceTab tab) {
  const std::int16_t current = periods.Current();
  PeriodColumns columns;
  if (tab == EBalanceTab::kAll) {
    columns.first = periods.FirstPeriodWithData();
  } else {
    const int year = current / 100 - (tab == EBalanceTab::kLastYear ? 1 : 0);
    columns.first = std::int16_t(year * 100 + 1);
  }
  // Keeps the span from running backwards, so there is at least the current period's column.
  if (columns.first > current) columns.first = current;
  columns.count = periods.PeriodsBetween(columns.first, current) + 1;
  // Last year counted up to the current period would run on into this year: with twelve periods,
  // 401 to 506 is 18 columns, cut here to 12.
  if (tab != EBalanceTab::kAll) columns.count = std::min<std::int32_t>(columns.count, periods.PeriodsPerYear());
  return columns;
}

// Unlike balances, budgets reach past the current period. With twelve periods a year and current
// period 1006, the All tab runs from 801 to 1112, which is 29 + 1 + 18 = 48 columns.
PeriodColumns BudgetColumns(const CPeriods& periods, EBudgetTab tab) {
  const std::int16_t current = periods.Current();
  constexpr int kBudgetsBefore = 29, kBudgetsAfter = 18;
  PeriodColumns columns;
  if (tab == EBudgetTab::kAll) {
    columns.first = current > 0 ? periods.AddPeriods(current, -kBudgetsBefore) : std::int16_t(101);
    // Period 101 is the lowest column start on this tab; near the first year the span is shorter
    // than 48.
    if (columns.first < 101) columns.first = 101;
    columns.count = periods.PeriodsBetween(columns.first, periods.AddPeriods(current, kBudgetsAfter)) + 1;
    return columns;
  }
  // The last period offered is 18 ahead, moved back while its year has no name but never before
  // the current period.
  std::int16_t last = periods.AddPeriods(current, kBudgetsAfter);
  while (last > current && last / 100 >= periods.YearNameCount()) last = periods.AddPeriods(last, -1);
  // The tab's distance from kThisYear is added to the current year, so the order of the
  // enumerators matters.
  columns.first = std::int16_t((current / 100 + int(tab) - int(EBudgetTab::kThisYear)) * 100 + 1);
  // A full year is assumed and then trimmed to the last period offered. With current period 503
  // and twelve periods, the last is 609, so next year shows 9 columns; a year wholly beyond it
  // ends with 0.
  columns.count = periods.PeriodsPerYear();
  while (columns.count > 0 && periods.AddPeriods(columns.first, columns.count - 1) > last) --columns.count;
  return columns;
}

void CBudgetWindow::ShowBudgetTab(EBudgetTab tab) {
  const CPeriods* periods = CPeriods::Installed();
  if (!grid || !periods || mBalances) return;
  // Must come before the columns change: the typed value belongs to the current cell under the old
  // first period.
  grid->CommitEdit();
  mUndo.reset();
  ShowColumns(BudgetColumns(*periods, tab));
  grid->RefreshRulers();
}

void CBudgetWindow::ShowColumns(const PeriodColumns& columns) {
  // The first period and count are set before SelectRange, because selecting notifies this window,
  // which names the period of the current column.
  grid->firstPeriod = columns.first;
  grid->columnCount = columns.count;
  grid->SetCellSize();
  grid->ScrollTo({0, 0}, false);
  if (grid->rowCount > 0) {
    const GridCell first{0, 0};
    grid->SelectRange({0, 0, 0, 0}, &first);
  }
  grid->Refresh();
}

// The operations return no undo when there is none to keep, and the earlier one then stays. A
// command other than undo, Fill Right or Fill Down is taken as Distribute.
void CBudgetWindow::ChangeBudgets(std::int32_t command) {
  if (!grid || mBalances || readOnly) return;
  if (command == kUndoCommand) {
    // UndoBudgets reads the old record before it is replaced by the one it returns, so a second
    // Undo acts on the result of the first.
    if (mUndo) mUndo = std::make_shared<BudgetUndo>(UndoBudgets(*grid, *mUndo));
    return;
  }
  std::optional<BudgetUndo> undo =
      command == kFillRight ? FillRight(*grid) : command == kFillDown ? FillDown(*grid) : Distribute(*grid);
  if (undo) mUndo = std::make_shared<BudgetUndo>(std::move(*undo));
}

void CBudgetWindow::ShowTab(EBalanceTab tab) {
  const CPeriods* periods = CPeriods::Installed();
  if (!grid || !periods) return;
  ShowColumns(BalanceColumns(*periods, tab));
}

// Row order comes from the Concat field, the account code joined with its department. Filtering
// goes first, so hidden ledgers never get a row.
void DeriveBudgetRows(CSelection& ledgers) {
  KeepVisibleLedgers(ledgers);  // a user sees only the ledgers of accounts at or below their level
  const std::int16_t byConcat[] = {LedgerFields::Concat};
  const std::uint32_t ascending[] = {kDirectionAscending};
  ledgers.VSortByField(1, byConcat, ascending);
}

void CBudgetWindow::Setup(void*) {
  if (!grid) return;
  CSelection* ledgers = NewSelection(kLedgerTable);
  ledgers->SelectAll();
  DeriveBudgetRows(*ledgers);
  // The grid takes ownership of the selection, so it is not deleted here.
  grid->SetLedgers(ledgers);
  for (CArrayRuler* ruler : mRulers) grid->AttachRuler(ruler);
  grid->editField = GetPane(kBudgetField);
  if (mBalances) {
    // Balances are shown, never typed.
    HideItem(kBudgetValueLabel);
    HideItem(kBudgetField);
    // Both flags are set before ShowTab selects a cell, so that the first cell is already loaded
    // as a balance.
    grid->balanceMode = grid->readOnly = true;
    SetChecked(kClosingBalances, true);
    SetControlValue(kBalanceTabs, std::int16_t(EBalanceTab::kThisYear));
    sOpenBalances = this;
    ShowTab(EBalanceTab::kThisYear);
    return;
  }
  // Twelve is a provisional width: ShowBudgetTab replaces it, but returns early when no periods
  // are installed, and then it stands.
  grid->columnCount = 12;
  grid->editField = GetPane(kBudgetField);
  grid->readOnly = readOnly;
  grid->SetCellSize();
  SetControlValue(kBalanceTabs, std::int16_t(EBudgetTab::kThisYear));
  ShowBudgetTab(EBudgetTab::kThisYear);
  ShowBudgetSet(false);
  grid->BecomeTarget();  // typing goes to the current cell
  if (grid->rowCount > 0) {
    const GridCell first{0, 0};
    grid->SelectRange({0, 0, 0, 0}, &first);
  }
  sOpen = this;
}

void CBudgetWindow::ShowBudgetSet(bool b) {
  if (!grid || mBalances) return;
  // Commits while budgetB still names the old set; after the switch, a value typed for A would be
  // written to B.
  grid->CommitEdit();
  // Choosing the set already shown keeps the undo.
  if (grid->budgetB != b) mUndo.reset();
  grid->budgetB = b;
  if (window) CWindow::SetTitle(window, b ? "B Budgets" : "A Budgets");
  grid->LoadEditField();
  grid->Refresh();
  grid->RefreshRulers();
}

void CBudgetWindow::ItemHit(std::int16_t item) {
  if (item == kBudgetAccountField) {
    if (CPane* field = GetPane(kBudgetAccountField); field && TheCodeFieldHooks().accountTyped)
      TheCodeFieldHooks().accountTyped(*field);
    return;
  }
  if (mBalances && grid && (item == kClosingBalances || item == kMovements)) {
    grid->movements = IsSet(kMovements);
    grid->Refresh();
    // The field is reloaded before the item is turned into a grid hit, because the cell text
    // written below takes its value from that field.
    grid->LoadEditField();
    item = kBudgetGrid;
  }
  // The same tab control serves both windows, but its value is read as EBalanceTab here and as
  // EBudgetTab below.
  if (mBalances && item == kBalanceTabs) {
    ShowTab(EBalanceTab(GetControlValue(kBalanceTabs)));
    return;
  }
  if (!mBalances) {
    switch (item) {
      case kBalanceTabs: ShowBudgetTab(EBudgetTab(GetControlValue(kBalanceTabs))); return;
      case kFillRightButton: ChangeBudgets(kFillRight); return;
      case kFillDownButton: ChangeBudgets(kFillDown); return;
      case kDistributeButton: ChangeBudgets(kDistribute); return;
      case kUndoButton: ChangeBudgets(kUndoCommand); return;
      default: break;
    }
  }
  // A grid without a current cell has row -2, and the text is left as it was.
  if (item != kBudgetGrid || !grid || grid->current.row < 0) return;
  // The current cell's account and period (and, in Balances, its value).
  std::string account = grid->RowName(grid->current.row);
  Str255 name;
  name[0] = 0;
  if (const CPeriods* periods = CPeriods::Installed()) periods->GetPeriodName(grid->PeriodOfColumn(grid->current.column), name);
  std::string text = account + "  " + PStrToString(name);
  // The budget field is hidden in Balances but still holds the current cell's value as text.
  if (mBalances) text += "  " + GetTextString(kBudgetField);
  SetTextString(kBudgetCellText, text);
}

bool CBudgetWindow::ValidateField(std::int16_t item) {
  if (item != kBudgetAccountField || !grid) return CForm::ValidateField(item);
  CPane* field = GetPane(kBudgetAccountField);
  auto* text = dynamic_cast<MFormItem*>(field);
  if (!field || !text) return true;
  // Going to a row changes no budget: the window's changed state stays as it was.
  const bool wasModified = modified;
  const bool accepted = !TheCodeFieldHooks().checkAccount || TheCodeFieldHooks().checkAccount(*field);
  // Restored before the refusal is returned, so neither outcome leaves the window marked as
  // changed.
  modified = wasModified;
  if (!accepted) return false;
  // The grid goes to the row of the ledger the field names.
  const std::string code = text->ItemText();
  if (code.empty()) return true;
  // A code that matches no row leaves the selection alone and is still accepted.
  for (std::int32_t row = 0; row < grid->rowCount; ++row) {
    if (grid->RowName(row) != code) continue;
    // The current column is kept, so the user stays in the same period; without a current cell,
    // column 0 is used.
    const GridCell cell{grid->current.column < 0 ? 0 : grid->current.column, row};
    grid->SelectRange({cell.column, row, cell.column, row}, &cell);
    // Counts whole rows only: a height of 200 with 18-pixel cells gives 11, so from position 3
    // rows 3 to 13 count as visible and row 14 scrolls. The inner max prevents division by zero,
    // the outer one keeps at least one row.
    const std::int32_t visible = std::max(1, grid->frame.Height() / std::max(grid->cellHeight, 1));
    if (row < grid->position.y || row >= grid->position.y + visible) grid->ScrollTo({grid->position.x, row}, true);
    break;
  }
  return true;
}

void CBudgetWindow::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == 9 && gGopher == GetPane(kBudgetAccountField) && TheCodeFieldHooks().emptyFieldTabbed)
    if (auto* text = dynamic_cast<MFormItem*>(GetPane(kBudgetAccountField)); text && text->ItemText().empty())
      TheCodeFieldHooks().emptyFieldTabbed();
  // Return, Enter and Tab in the budget field write the cell and move as in the grid.
  if (grid && (character == 13 || character == 3 || character == 9) && gGopher == GetPane(kBudgetField)) {
    // The value is committed before the key reaches the grid, which moves the current cell; the
    // other order would write it to the next cell.
    grid->CommitEdit();
    grid->BecomeTarget();
    grid->DoKeyDown(character, event);
    return;
  }
  CForm::DoKeyDown(character, event);
}

void CBudgetWindow::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // With a grid present these commands end here even when they do nothing, as with an empty
  // clipboard, and do not reach the base form.
  if (grid) {
    switch (command) {
      case kCopy:
        if (MClipboard* clipboard = Clipboard(); clipboard && !grid->selection.Empty()) clipboard->SetText(grid->CopySelection());
        return;
      case kPaste:
        if (MClipboard* clipboard = Clipboard())
          if (std::optional<std::string> text = clipboard->GetText()) grid->PasteArray(*text);
        return;
      case kClear:
      case kSelectAllCommand:
        grid->DoCommand(command);
        return;
      case kFillRight:
      case kFillDown:
      case kDistribute:
      case kUndoCommand:
        ChangeBudgets(command);
        return;
      case kShowABudgets:
      case kShowBBudgets:
        ShowBudgetSet(command == kShowBBudgets);
        return;
      case kSumSelectionCommand: {
        char text[96];
        // Balances are money; budgets whole numbers.
        std::snprintf(text, sizeof text, grid->balanceMode ? "Total: %0.2f" : "Total: %0.0f", grid->SumSelection());
        ShowToolTip(grid, text);
        return;
      }
      default:
        break;
    }
  }
  CForm::DoCommand(command, a, b);
}

void CBudgetWindow::UpdateMenus() {
  CForm::UpdateMenus();
  if (!grid) return;
  // Only the set not on show is offered.
  if (!mBalances) EnableMenuCommand(grid->budgetB ? kShowABudgets : kShowBBudgets);
  EnableMenuCommand(kSelectAllCommand);
  if (grid->selection.Empty()) return;
  EnableMenuCommand(kCopy);
  EnableMenuCommand(kSumSelectionCommand);
  if (grid->readOnly) return;
  EnableMenuCommand(kClear);
  if (!mBalances) {
    // Edges are inclusive, so a selection of columns 2 to 4 in row 1 allows Fill Right and
    // Distribute but not Fill Down.
    if (grid->selection.bottom > grid->selection.top) EnableMenuCommand(kFillDown);
    if (grid->selection.right > grid->selection.left) {
      EnableMenuCommand(kFillRight);
      EnableMenuCommand(kDistribute);
    }
    if (mUndo) EnableMenuCommand(kUndoCommand);
  }
  // Text of any kind enables Paste; whether it is a proper block of numbers is decided when
  // PasteArray parses it.
  if (Clipboard() && Clipboard()->GetText()) EnableMenuCommand(kPaste);
}

bool CBudgetWindow::ConfirmClose(bool quitting) {
  // Saves a value still in the edit field. Budgets go to the ledger records as they are committed,
  // so the changed mark is then cleared before the base form is asked.
  if (grid) grid->CommitEdit();
  modified = false;
  return CForm::ConfirmClose(quitting);
}

void CBudgetWindow::Dispose() {
  // Each pointer is cleared only if it names this window; left set, the next open request would
  // bring a disposed window to the front.
  if (sOpen == this) sOpen = nullptr;
  if (sOpenBalances == this) sOpenBalances = nullptr;
  // Cleared before the base disposes the panes, so a late command or item hit finds no grid and
  // skips the grid work.
  grid = nullptr;
  mUndo.reset();
  mRulers.clear();
  CForm::Dispose();
}

CBudgetWindow* OpenedBudgetWindow() { return sOpen; }
CBudgetWindow* OpenedBalancesWindow() { return sOpenBalances; }

namespace {

// The open window to the front, or a new one.
bool OpenSpreadsheet(CBudgetWindow* open, bool balances) {
  // Without an open document there are no ledgers to show, and the request fails.
  if (!CurrentDocumentFile) return false;
  if (open) {
    if (open->window && gDesktop) gDesktop->SelectWindow(open->window);
    return true;
  }
  // The new window is not recorded here; its Setup does that.
  auto* window = new CBudgetWindow(balances);
  return window->InitForm(balances ? kBalancesForm : kBudgetsForm, nullptr, nullptr);
}

}  // namespace

bool OpenBudgetWindow() { return OpenSpreadsheet(sOpen, false); }
bool OpenBalancesWindow() { return OpenSpreadsheet(sOpenBalances, true); }
