/*
 * Runs the budget and balance grid windows on top of the plain grid window they inherit from.
 * mRows links the parts: Setup fills it with ledgers, FindRows refills or narrows it, and the grid
 * is given clones of it after a find or an import. Print and find commands are handled here before
 * the inherited window sees them, while the A/B switch runs the inherited command first and then
 * updates the toolbar. For a drop, AcceptDrag leaves a point in mDropPoint, TrackDrag moves it,
 * and DropData turns it back into a cell.
 */
#include "recwin/spreadsheet_form.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "controls/toolbar.h"
#include "documents/privileges.h"
#include "dialogs/budget_import_window.h"
#include "dialogs/file_list.h"
#include "dialogs/find_window.h"
#include "dialogs/import_chore.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/budget_grid.h"
#include "recwin/spreadsheet_print.h"
#include "storage/working_copy.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kPageSetup = 8, kPrint = 9;
constexpr std::int32_t kToolbarMinimum = 55;  // the toolbar is the first whole rows above this

// The last dot decides and case does not matter: "Plan.2025.CSV" gives "csv" and passes, while a
// name with no dot, or with nothing after it, fails. The cast to unsigned char is needed because
// tolower is undefined for negative char values.
bool IsTextFileName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "txt" || extension == "csv" || extension == "tsv" || extension == "tab";
}

// Binary mode passes the line ends on as they stand in the file; a file that cannot be opened
// gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

CSelection* CopyOf(CSelection& rows) { return static_cast<CSelection*>(rows.Clone()); }

}  // namespace

void CSpreadsheetForm::Setup(void* parameter) {
  CBudgetWindow::Setup(parameter);
  // Without a grid mRows stays null, which is why FindRows tests for both.
  if (!grid) return;
  mRows = NewSelection(kLedgerTable);
  mRows->SelectAll();
  DeriveBudgetRows(*mRows);
  if (!Balances()) InstallBudgetToolbar();
  RegisterDropTarget();
}

void CSpreadsheetForm::InstallBudgetToolbar() {
  CPane* tabs = GetPane(kBalanceTabs);
  if (!tabs || !grid) return;
  // The floor of 1 lets the loop below end even if the row height is zero. With rows of 16 and a
  // scale of 1 the height grows 16, 32, 48, 64 and stops there, the first multiple above 55.
  const std::int32_t row = std::max(grid->cellHeight, 1);
  std::int32_t height = row;
  while (height <= static_cast<std::int32_t>(kToolbarMinimum * scale)) height += row;
  const std::int32_t top = tabs->frame.bottom - tabs->originV + 1;
  if (!InsertToolbar(top, height)) return;
  if (CToolbar* toolbar = Toolbar()) {
    toolbar->Rebuild(kBudgetToolSet, false, false);
    ShowBudgetTool();
  }
}

CToolbar* CSpreadsheetForm::Toolbar() const { return dynamic_cast<CToolbar*>(formToolbar); }

void CSpreadsheetForm::ShowBudgetTool() {
  CToolbar* toolbar = Toolbar();
  if (!toolbar || !grid) return;
  // One tool carries the two commands by turns, since this method rewrites toolCommand, so either
  // of them may be the one to find it by.
  CToolIcon* tool = toolbar->FindToolByCommand(kShowABudgets);
  if (!tool) tool = toolbar->FindToolByCommand(kShowBBudgets);
  if (!tool) return;
  // The tool offers the budget not shown.
  tool->toolCommand = grid->budgetB ? kShowABudgets : kShowBBudgets;
  // The picture goes the opposite way to the command: with budget A shown the tool carries the
  // command for B and the picture kBudgetToolA.
  tool->iconNumber = grid->budgetB ? kBudgetToolB : kBudgetToolA;
  tool->Refresh();
}

void CSpreadsheetForm::FindRows(std::int32_t command) {
  if (!grid || !mRows) return;
  // The edit in progress belongs to the rows now shown, so it is committed before they change; it
  // stays committed even if the user then cancels the find.
  grid->CommitEdit();
  if (command == kFindAllCommand) {
    mRows->SelectAll();
  } else if (!RunFindDialog(*mRows, nullptr)) {
    return;  // cancelled: rows and columns stay
  }
  // What was found is narrowed to the ledgers the user may see and sorted, as every row is.
  DeriveBudgetRows(*mRows);
  // The grid gets a clone, so mRows remains this window's own to narrow at the next find and to
  // dispose of at the end.
  grid->SetLedgers(CopyOf(*mRows));
  grid->ScrollTo({0, 0}, false);
  // The columns are laid again from the first cell; a budget change can no longer be undone.
  if (Balances()) ShowTab(EBalanceTab(GetControlValue(kBalanceTabs)));
  else ShowBudgetTab(EBudgetTab(GetControlValue(kBalanceTabs)));
  grid->RefreshRulers();
  grid->Refresh();
}

void CSpreadsheetForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (grid) {
    switch (command) {
      case kPrint:
        grid->CommitEdit();
        AskAndPrintSpreadsheet(*grid, window ? CWindow::GetTitle(window) : std::string("Budgets"));
        return;
      case kPageSetup:
        SpreadsheetPageSetup();
        return;
      case kFindCommand:
      case kAdvancedFindCommand:
      case kFindAllCommand:
        FindRows(command);
        return;
      case kShowABudgets:
      case kShowBBudgets:
        // The inherited command must run first: ShowBudgetTool reads grid->budgetB, which is the
        // new value only after the switch.
        CBudgetWindow::DoCommand(command, a, b);
        ShowBudgetTool();
        return;
      default:
        break;
    }
  }
  CBudgetWindow::DoCommand(command, a, b);
}

void CSpreadsheetForm::UpdateMenus() {
  CBudgetWindow::UpdateMenus();
  if (!grid) return;
  for (const std::int32_t command : {kPageSetup, kPrint, kFindCommand, kAdvancedFindCommand, kFindAllCommand})
    EnableMenuCommand(command);
}

GridCell CSpreadsheetForm::CellAt(Point client) const {
  if (!grid) return {};
  // Frames are in pane coordinates, so the origin is added to the client point. Columns count from
  // pane x 0, rows from the first row shown: with cells 16 high and position.y at 10, a point 40
  // below the frame's top is row 10 + 40 / 16 = 12.
  const Point at{client.x + grid->originH, client.y + grid->originV};
  if (!grid->frame.Contains(at)) return {};
  const std::int32_t column = at.x / std::max(grid->cellWidth, 1);
  const std::int32_t row = grid->position.y + (at.y - grid->frame.top) / std::max(grid->cellHeight, 1);
  if (column < 0 || row < 0 || column >= grid->columnCount || row >= grid->rowCount) return {};
  return {column, row};
}

bool CSpreadsheetForm::AcceptDrag(CDropTarget& target, WParam, Point point) {
  const ::DropData* data = target.Data();
  if (!data || !grid || Balances() || grid->readOnly || CellAt(point).column < 0) return false;
  // Kept at once, so that a drop with no tracking in between still has its cell. When files are
  // dragged they alone decide, and any text that comes with them is ignored.
  mDropPoint = point;
  if (data->files.empty()) return !data->text.empty();
  return data->files.size() == 1 && IsTextFileName(data->files.front());
}

void CSpreadsheetForm::TrackDrag(Point point, std::int32_t, bool inside, bool) {
  // Points outside are ignored, so the last one inside the window stands.
  if (inside) mDropPoint = point;
}

void CSpreadsheetForm::DropData(CDropTarget& target) {
  const ::DropData* data = target.Data();
  const GridCell cell = CellAt(mDropPoint);
  if (!data || !grid || cell.column < 0) return;
  // The cell under the pointer becomes the selection and the current cell.
  grid->CommitEdit();
  grid->SelectRange({cell.column, cell.row, cell.column, cell.row}, &cell);
  if (data->files.empty()) {
    grid->PasteArray(data->text);
    return;
  }
  const std::string& path = data->files.front();
  if (!std::ifstream(path, std::ios::binary)) return;  // nothing when it cannot be read
  if (CurrentUIPort().KeyIsDown(kKeyShift)) {
    grid->PasteArray(FileText(path));
    return;
  }
  if (!CheckPrivilege(kImportingPrivilege, false) || !CheckPrivilege(kBudgetsAndBalancesPrivilege, false)) return;
  // The import window starts from what was dropped on: the budget shown and the period of the
  // column under the pointer.
  BudgetImportPreset preset;
  preset.budgetB = grid->budgetB;
  preset.firstPeriod = grid->PeriodOfColumn(cell.column);
  // The grid reads the imported budgets afresh.
  if (RunImportBudgetsWindow({path, {}}, &preset) && mRows) {
    grid->SetLedgers(CopyOf(*mRows));
    // Setting the ledgers renews the rows, so the drop cell is selected again afterwards.
    grid->SelectRange({cell.column, cell.row, cell.column, cell.row}, &cell);
    grid->Refresh();
    grid->RefreshRulers();
  }
}

void CSpreadsheetForm::Dispose() {
  if (mRows) mRows->Dispose();
  // Cleared so that a second Dispose does not release the selection twice.
  mRows = nullptr;
  CBudgetWindow::Dispose();
}

bool OpenSpreadsheetWindow(bool balances) {
  if (!CurrentDocumentFile) return false;
  // At most one window of each kind is open through here: a second request selects the existing
  // one and counts as success.
  if (CBudgetWindow* open = balances ? OpenedBalancesWindow() : OpenedBudgetWindow()) {
    if (open->window && gDesktop) gDesktop->SelectWindow(open->window);
    return true;
  }
  auto* window = new CSpreadsheetForm(balances);
  return window->InitForm(balances ? kBalancesForm : kBudgetsForm, nullptr, nullptr);
}
