// The Budgets window as the program opens it, on a copy of the sample on the headless
// host: its grid prints in bands of periods, each ledger's code, name and budgets as the
// grid shows them, to a PDF that reads back with pdftotext (only the highlighted cells when
// asked); text dropped on the grid is pasted at the cell under the pointer, and only text
// or one text or CSV file is taken.
#include "recwin/spreadsheet_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "app/main_frame.h"
#include "controls/toolbar.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/find_window.h"
#include "dialogs/list_test_books.h"
#include "platform/testing/run_tool.h"
#include "platform/window/drag_drop.h"
#include "platform/window/window_layer.h"
#include "records/ledger.h"
#include "recwin/budget_rows_test_util.h"
#include "recwin/spreadsheet_print.h"
#include "reports/report_device.h"
#include "ui/framework/window.h"

namespace {

// "Mar:2024/25": the name the column ruler gives the period.
std::string PeriodAndYear(std::int16_t period) {
  // A zero length byte makes this an empty Pascal string, so the result is "" if the call below
  // writes nothing.
  Str255 name;
  name[0] = 0;
  CPeriods::Installed()->GetPeriodAndYearName(period, name);
  return PStrToString(name);
}

// Opens the Budgets window on the sample for each test; the tests then reach it through window,
// its grid, and the layer that stands in for the screen and for drag and drop.
class SpreadsheetFormTest : public list_test::SampleListTest {
 protected:
  // The headless layer and the frame must exist before the sample is opened and the window made.
  // Running until idle lets queued window work finish before a test looks at the grid.
  void SetUp() override {
    layer = CWindowLayer::OpenHeadless({});
    frame = std::make_unique<CMainFrame>(*layer);
    list_test::SampleListTest::SetUp();
    ASSERT_TRUE(OpenSpreadsheetWindow(false));
    window = dynamic_cast<CSpreadsheetForm*>(OpenedBudgetWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->grid, nullptr);
    layer->Windows().RunUntilIdle();
  }
  void TearDown() override {
    // The window is closed while its frame and layer still exist, and these go in the reverse
    // order of their making. The test for null covers a SetUp that stopped before the window
    // opened.
    if (OpenedBudgetWindow()) OpenedBudgetWindow()->Close(true);
    frame.reset();
    layer.reset();
    list_test::SampleListTest::TearDown();
  }
  // Reads the figure from the stored ledger and not from the grid, so it proves that a paste was
  // written and not merely shown. The sign is the stored one, hence the RowSign factors in the
  // expectations.
  std::int32_t Stored(std::int32_t row, std::int32_t column) {
    OwnedRecord ledgers = budget_rows_test::StoredLedgerOfRow(*window->grid, row);
    return static_cast<CLedger*>(ledgers.get())->RBudget(window->grid->PeriodOfColumn(column), false);
  }
  // The screen point in the middle of a cell of the grid.
  Point CellOnScreen(std::int32_t column, std::int32_t row) {
    CArrayPane& grid = *window->grid;
    // This is CellAt worked backwards. Half a cell is added to stay clear of the borders: with
    // cells 60 wide, column 2 gives 2 * 60 + 30 = 150, which divides back to 2.
    const Point pane{column * grid.cellWidth + grid.cellWidth / 2,
                     grid.frame.top + (row - grid.position.y) * grid.cellHeight + grid.cellHeight / 2};
    const Point client{pane.x - grid.originH, pane.y - grid.originV};
    return layer->Windows().ClientToScreen(window->window->hwnd, client);
  }
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
  CSpreadsheetForm* window = nullptr;
};

TEST_F(SpreadsheetFormTest, TheGridPrintsInBandsOfPeriodsWithEachLedgersCodeNameAndBudgets) {
  CArrayPane& grid = *window->grid;
  ASSERT_GE(grid.columnCount, 12);
  ASSERT_GE(grid.rowCount, 2);
  // The two values sit in the first and the last column, so the first and the last band each have
  // a figure to be recognised by.
  grid.SetCellValue(0, 0, 1234);
  grid.SetCellValue(1, 11, 987);
  const std::vector<std::string> lines = SpreadsheetPrintLines(grid, {0, 0, 11, 1}, 5);
  // Three bands of 5, 5 and 2 periods, each a heading and the two rows.
  ASSERT_EQ(lines.size(), 9u);
  const std::string code = grid.RowName(0), name = grid.RowTitle(0);
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(lines[1].rfind(code + "\t" + name + "\t1234\t0\t", 0), 0u) << lines[1];
  // Code, name and five values make seven cells, with six tabs between them.
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 2 + 4) << lines[1];
  EXPECT_EQ(lines[0].rfind("\t\t" + PeriodAndYear(grid.PeriodOfColumn(0)) + "\t", 0), 0u) << lines[0];
  EXPECT_EQ(lines[6].back(), '\n');
  // A heading has two tabs for the empty code and name cells, and two periods add one more between
  // them.
  EXPECT_EQ(std::count(lines[6].begin(), lines[6].end(), '\t'), 2 + 1) << "the last band's heading: " << lines[6];
  EXPECT_NE(lines[8].find("\t987\n"), std::string::npos) << lines[8];

  // A PDF of the highlighted cells holds them and no other period.
  const std::vector<std::string> whole = SpreadsheetPrintLines(grid, {0, 0, 11, 0}, 0);
  ASSERT_EQ(whole.size(), 2u);
  const GridCell first{0, 0};
  // Two cells of row 0 are highlighted, so row 1 lies outside the print and its code must not turn
  // up in the PDF.
  grid.SelectRange({0, 0, 1, 0}, &first);
  const std::string pdf = (std::filesystem::path(path).parent_path() / "Budgets.pdf").string();
  SpreadsheetPrintRequest request;
  request.title = "A Budgets";
  request.destination = kReportPDF;
  request.outputFile = pdf;
  request.highlightedOnly = true;
  ASSERT_EQ(PrintSpreadsheet(grid, request), pdf);
  // If the tool gives no result the text is empty, and the searches for the value and the code
  // below fail.
  const std::string text = RunOracle({"pdftotext", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("1234"), std::string::npos) << text;
  EXPECT_NE(text.find(code), std::string::npos) << text;
  EXPECT_EQ(text.find(grid.RowName(1)), std::string::npos) << "a row not highlighted: " << text;
  std::filesystem::remove(pdf);
}

TEST_F(SpreadsheetFormTest, TheRowsAreTheLedgersByCodeAsOpenedAndAfterFindAll) {
  CArrayPane& grid = *window->grid;
  const auto codes = [&grid] {
    std::vector<std::string> shown;
    for (std::int32_t row = 0; row < grid.rowCount; ++row) shown.push_back(grid.RowName(row));
    return shown;
  };
  std::vector<std::string> stored;
  OwnedRecord ledgers = AllOf(kLedgerTable);
  // Loading by position until it fails walks the ledgers in the order of the selection, before any
  // sorting.
  for (std::int32_t at = 0; ledgers->LoadAt(at); ++at) {
    Str255 concat;
    stored.push_back(PStrToString(static_cast<CLedger*>(ledgers.get())->GetConcatTrimmed(concat)));
  }
  // Were the sample already in order, the comparison below would pass even if the window did not
  // sort.
  ASSERT_FALSE(std::is_sorted(stored.begin(), stored.end())) << "the sample stores its ledgers unsorted";
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(codes(), stored);
  window->DoCommand(kFindAllCommand);
  EXPECT_EQ(codes(), stored) << "Find All sorts the rows again";
}

TEST_F(SpreadsheetFormTest, TextDroppedOnACellIsPastedThereAndOnlyTextOrOneTextFileIsTaken) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string csv = (folder / "budgets.csv").string(), pdf = (folder / "budgets.pdf").string();
  // Both files exist on disk, yet it is the extension that decides: the PDF is refused by its
  // name, not by its contents.
  std::ofstream(csv) << "1,2\n";
  std::ofstream(pdf) << "%PDF";
  CDragDrop& drops = layer->Drops();
  const Point over = CellOnScreen(2, 1);
  struct Case {
    DropData data;
    bool taken;
  } cases[] = {
      {{{csv}, {}, {}}, true},
      {{{}, {}, "5"}, true},
      {{{csv, csv}, {}, {}}, false},
      {{{pdf}, {}, {}}, false},
  };
  for (const Case& c : cases) {
    // Each case only enters and leaves, so nothing is dropped and the grid keeps its budgets for
    // the paste further down.
    EXPECT_EQ(drops.DragEnter(c.data, over, 0) != DROPEFFECT_NONE, c.taken) << c.data.files.size() << " " << c.data.text;
    drops.DragLeave();
  }
  // Off the grid nothing is taken.
  EXPECT_EQ(drops.DragEnter({{}, {}, "5"}, layer->Windows().ClientToScreen(window->window->hwnd, {2, 2}), 0),
            DROPEFFECT_NONE);
  drops.DragLeave();

  // The grid shows figures with the row's sign applied, so a pasted 55 is stored as 55 or -55; the
  // factors are read before the drop.
  const std::int32_t row1 = window->grid->RowSign(1), row2 = window->grid->RowSign(2);
  // Tabs move right and line ends move down from the cell at column 2, row 1: 55 goes to row 1
  // column 2, 66 to row 1 column 3, and 77 to row 2 column 2.
  ASSERT_NE(drops.DragEnter({{}, {}, "55\t66\r\n77\t88\r\n"}, over, 0), DROPEFFECT_NONE);
  drops.Drop(over, 0);
  layer->Windows().RunUntilIdle();
  // The current cell is the one dropped on, not the last one filled.
  EXPECT_EQ(window->grid->current, (GridCell{2, 1}));
  EXPECT_EQ(Stored(1, 2), row1 * 55);
  EXPECT_EQ(Stored(1, 3), row1 * 66);
  EXPECT_EQ(Stored(2, 2), row2 * 77);
}

TEST_F(SpreadsheetFormTest, TheBudgetToolOffersTheBudgetNotShown) {
  CToolbar* toolbar = window->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  for (const std::int32_t command : {kFillDown, kFillRight, kDistribute, kFindCommand})
    EXPECT_NE(toolbar->FindToolByCommand(command), nullptr) << command;
  ASSERT_NE(toolbar->FindToolByCommand(kShowBBudgets), nullptr);
  // While A is shown the tool offers B but wears the A picture; after the switch both are
  // reversed.
  EXPECT_EQ(toolbar->FindToolByCommand(kShowBBudgets)->iconNumber, kBudgetToolA);
  window->DoCommand(kShowBBudgets);
  EXPECT_EQ(CWindow::GetTitle(window->window), "B Budgets");
  ASSERT_NE(toolbar->FindToolByCommand(kShowABudgets), nullptr);
  EXPECT_EQ(toolbar->FindToolByCommand(kShowABudgets)->iconNumber, kBudgetToolB);
  // The grid lies below the toolbar.
  EXPECT_GE(window->grid->frame.top - window->grid->originV, toolbar->frame.bottom - toolbar->originV);
}

}  // namespace
