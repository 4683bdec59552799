// The editable grids on the headless host inside the Budgets form's layout (a field, item
// 4, and the grid's frame in item 5) over grid declaration 128 (Account, Description,
// Debit, Credit; all but Description editable): Tab travel wrapping to the window's field
// or to row 0, Return on the last row, the line limit and its alert, the stable sort by
// value, the cell codes of the script path, line deletion, titles sorting both ways,
// footer lines, the saved column widths ('COL#') with their acceptance rule, the window's
// scripts hearing of the cells, and the columns they append to a grid of detail lines.
#include "dialogs/edit_cell_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "documents/privileges_test_util.h"
#include "foundation/app_flags.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "dialogs/edit_list_print.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/list_test_books.h"
#include "dialogs/list_view_options.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "reports/report_device.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kGridForm = 16812, kFieldItem = 4, kGridItem = 5, kDeclaration = 128;

// A grid whose Debit and Credit columns hold numbers; descriptions over 20 bytes refused.
class CTestGrid : public CEditCList {
 public:
  std::int16_t Type(CellRef cell) override { return cell.column >= 2 ? kCellNumber : kCellText; }
  std::int32_t Length_(CellRef cell) override { return cell.column == 0 ? 8 : 255; }
  bool ValidateCell(CellRef cell, const std::string& text) override { return !(cell.column == 3 && text == "bad"); }
};

class CGridWindow : public CForm {
 public:
  CEdList* frameOwner = nullptr;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override {
    if (item != kGridItem) return CForm::InstallListPane(spec, item);
    frameOwner = new CEdList;
    frameOwner->Install(this, window, new CTestGrid, kDeclaration, spec.bounds, item);
    return frameOwner;
  }
};

class EditListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    StartNumFormatter();
    TheHeadlessUIPort().Reset();
    Open();
  }
  void TearDown() override {
    SampleWindowTest::TearDown();
  }
  void Open() {
    window = new CGridWindow;
    ASSERT_TRUE(window->InitForm(kGridForm, nullptr, nullptr));
    ws.RunUntilIdle();
    grid = window->frameOwner->list;
  }
  void Lines(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::unique_ptr<CEditLine>> lines;
    for (const auto& cells : rows) {
      auto line = std::make_unique<CEditLine>();
      for (std::size_t c = 0; c < cells.size(); ++c) line->SetText(static_cast<std::int32_t>(c), cells[c]);
      lines.push_back(std::move(line));
    }
    grid->SetLines(std::move(lines));
  }
  std::vector<std::string> Column(std::int32_t column) {
    std::vector<std::string> texts;
    for (std::int32_t r = 0; r < grid->rowCount; ++r) texts.push_back(grid->GetText(r, column));
    return texts;
  }
  void Key(int character) {
    CMachineEvent event;
    grid->DoKeyDown(static_cast<std::int16_t>(character), event);
  }

  CGridWindow* window = nullptr;
  CEditCList* grid = nullptr;
};

// The desktop's port as a print meets it: Escape is down from the ask after `after` on.
class CEscapeAfterPort : public HeadlessUIPort {
 public:
  explicit CEscapeAfterPort(int after) : mAfter(after) {}
  bool StopRequested() override { return ++asked > mAfter; }
  int asked = 0;

 private:
  int mAfter;
};

// A run with windows, the port installed; both put back on every way out.
struct StWindowedPort {
  explicit StWindowedPort(UIPort& port) : wasHeadless(HeadlessFlag) {
    HeadlessFlag = false;
    SetUIPort(&port);
  }
  ~StWindowedPort() {
    SetUIPort(nullptr);
    HeadlessFlag = wasHeadless;
  }
  bool wasHeadless;
};

}  // namespace

TEST_F(EditListTest, TabTravelsTheEditableCellsAndWrapsRoundTheWindow) {
  Lines({{"4000", "Sales", "1", ""}, {"5000", "Cost", "", "2"}});
  ASSERT_TRUE(grid->ActivateCell({0, 0}));
  const std::vector<CellRef> expected = {{2, 0}, {3, 0}, {0, 1}, {2, 1}, {3, 1}};
  for (const CellRef& cell : expected) {
    Key(9);
    EXPECT_EQ(grid->currentCell, cell) << cell.column << "," << cell.row;
  }
  grid->editor->SetText("7");
  Key(9);  // past the last cell: the window's field takes the focus
  EXPECT_TRUE(grid->currentCell.None());
  EXPECT_EQ(grid->GetText(1, 3), "7") << "the cell left was stored";
  EXPECT_EQ(gGopher, window->GetPane(kFieldItem));

  // With no other item to take it, editing goes on in row 0.
  window->HideItem(kFieldItem);
  window->HideItem(7);  // the account field
  for (std::int16_t item = 10; item <= 14; ++item) window->HideItem(item);  // the tabs and buttons
  ASSERT_TRUE(grid->ActivateCell({3, 1}));
  Key(9);
  EXPECT_EQ(grid->currentCell, (CellRef{0, 0}));

  // Return goes down the column; on the last row it adds a line.
  Key(13);
  EXPECT_EQ(grid->currentCell, (CellRef{0, 1}));
  Key(13);
  EXPECT_EQ(grid->rowCount, 3);
  EXPECT_EQ(grid->currentCell, (CellRef{0, 2}));
  grid->canAddLines = false;
  Key(13);
  EXPECT_EQ(grid->rowCount, 3);
  EXPECT_EQ(grid->currentCell, (CellRef{0, 2})) << "no line may be added: the cell stays";
}

// Keys typed ahead keep their Shift when a handler looks ahead for a click first (a filtered
// look routes all waiting input at once): Shift+Tab still steps back, the plain Tab forward.
TEST_F(EditListTest, ShiftTabTypedAheadStepsBackAfterAFilteredLookAhead) {
  Lines({{"4000", "Sales", "1", ""}, {"5000", "Cost", "", "2"}});
  ASSERT_TRUE(grid->ActivateCell({2, 0}));
  ws.RunUntilIdle();
  const Hwnd focus = ws.GetFocus();
  ASSERT_NE(focus, 0u);
  std::vector<CellRef> seen;
  std::shared_ptr<WndProc> old = std::make_shared<WndProc>();
  *old = ws.SetWindowProc(focus, [&, old](CWindowSystem& w, Hwnd hwnd, std::uint32_t message, WParam wParam,
                                          LParam lParam) {
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
      Msg ahead;
      w.PeekMessage(ahead, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, false);
    }
    const LResult result = w.CallWindowProc(*old, hwnd, message, wParam, lParam);
    if (message == WM_KEYDOWN && wParam == VK_TAB) seen.push_back(grid->currentCell);
    return result;
  });
  host.KeyDown(VK_SHIFT);
  host.Key(VK_TAB, '\t');
  host.KeyUp(VK_SHIFT);
  host.Key(VK_TAB, '\t');
  ws.RunUntilIdle();
  EXPECT_EQ(seen, (std::vector<CellRef>{{0, 0}, {2, 0}}));
}

TEST_F(EditListTest, TheLineLimitAlertsAndDeletingMovesTheCurrentCell) {
  std::vector<std::vector<std::string>> rows(kMaxEditLines, {"1"});
  Lines(rows);
  EXPECT_FALSE(grid->AddLine(false));
  EXPECT_EQ(grid->rowCount, kMaxEditLines);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message,
            "This record already contains the maximum number of detail lines. No more can be added.");

  Lines({{"a"}, {"b"}, {"c"}});
  grid->ActivateCell({0, 2});
  grid->DoCommand(kDeleteLineCommand);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(grid->currentCell, (CellRef{0, 1})) << "the line above, same column";
  grid->DeleteLine(0);
  grid->DeleteLine(0);
  EXPECT_EQ(grid->rowCount, 0);
  EXPECT_TRUE(grid->currentCell.None());

  grid->deleteSuppressed = true;
  Lines({{"a"}});
  grid->DeleteLine(0);
  EXPECT_EQ(grid->rowCount, 1);
}

TEST_F(EditListTest, SortingByValueIsStableAndTitlesSortBothWays) {
  Lines({{"A", "", "1,200.00"}, {"B", "", "99.50"}, {"C", "", "1,200.00"}, {"D", "", "-5"}, {"E", "", "99.50"}});
  std::vector<std::pair<int, int>> moves;
  grid->lineMoved = [&](std::int32_t a, std::int32_t b) { moves.emplace_back(a, b); };
  ASSERT_TRUE(grid->SortByColumn(2, kSortAscending));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"D", "B", "E", "A", "C"})) << "by value, equal values in order";
  EXPECT_FALSE(moves.empty());
  moves.clear();
  ASSERT_TRUE(grid->SortByColumn(2, kSortAscending));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"D", "B", "E", "A", "C"}));
  EXPECT_TRUE(moves.empty()) << "sorting again changes nothing";

  window->frameOwner->ClickTitle(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  window->frameOwner->ClickTitle(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"E", "D", "C", "B", "A"}));
  grid->reorderSuppressed = true;
  EXPECT_FALSE(grid->SortByColumn(0, kSortAscending));
}

TEST_F(EditListTest, CellsSetFromScriptsAnswerTheirCodes) {
  Lines({{"4000", "Sales", "1", "2"}});
  struct Case {
    std::int32_t row, column;
    std::string text;
    OSErr code;
    std::string after;
  } cases[] = {
      {0, 1, "New", kCellReadOnly, "Sales"},        // Description is read-only
      {0, 0, "123456789", kCellRefused, "4000"},    // longer than the cell's 8
      {0, 3, "bad", kCellRefused, "2"},             // refused by the list's check
      {1, 0, "x", kCellOutOfRange, ""},
      {0, 2, "15.5", noErr, "15.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid->SetCellText(c.row, c.column, c.text), c.code) << c.column << " " << c.text;
    std::string text;
    if (c.code != kCellOutOfRange) {
      EXPECT_EQ(grid->GetCellText(c.row, c.column, text), noErr);
      EXPECT_EQ(text, c.after);
    }
  }
  EXPECT_EQ(grid->FindColumn("credit"), 3);
  EXPECT_EQ(grid->PrintText(), "Account\tDescription\tDebit\tCredit\t\n4000\tSales\t15.5\t2\t\n");

  // Printed as a report the row reads back from the PDF in its columns, under the titles.
  const std::string pdf = testing::TempDir() + "edit_grid_print.pdf";
  ListPrintRequest request;
  request.title = "Grid";
  request.outputFile = pdf;
  ASSERT_EQ(PrintEditList(*grid, request), pdf);
  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  const std::size_t titles = printed.find("Account"), row = printed.find("4000");
  ASSERT_NE(row, std::string::npos) << printed;
  EXPECT_LT(titles, row) << printed;
  const std::size_t sales = printed.find("Sales", row), debit = printed.find("15.5", row);
  EXPECT_LT(sales, debit) << printed;
  EXPECT_EQ(printed.substr(row, printed.find('\n', row) - row).find("Account"), std::string::npos) << printed;
  std::remove(pdf.c_str());
}

// Escape pressed while a grid prints stops it through the UI port, which the report asks
// before every line: the later rows are not printed, and a stopped PDF is not reported as
// written.
TEST_F(EditListTest, EscapeWhileAGridPrintsStopsItThroughThePort) {
  Lines({{"4000", "Sales", "1", ""}, {"4100", "Fees", "2", ""}, {"4200", "Rent", "3", ""}, {"4300", "Hire", "4", ""},
         {"4400", "Interest", "5", ""}});
  // Every line asks: the heading and the five rows.
  std::string text;
  ListPrintRequest inMemory;
  inMemory.title = "Grid";
  inMemory.destination = kReportTextInMemory;
  inMemory.textResult = &text;
  {
    CEscapeAfterPort never(1000);
    StWindowedPort windowed(never);
    PrintEditList(*grid, inMemory);
    EXPECT_EQ(never.asked, 6);
  }
  EXPECT_NE(text.find("4400"), std::string::npos) << text;

  const std::string pdf = testing::TempDir() + "edit_grid_stopped.pdf";
  ListPrintRequest request;
  request.title = "Grid";
  request.outputFile = pdf;
  {
    CEscapeAfterPort never(1000);
    StWindowedPort windowed(never);
    EXPECT_EQ(PrintEditList(*grid, request), pdf);
  }
  {
    CEscapeAfterPort port(3);
    StWindowedPort windowed(port);
    EXPECT_EQ(PrintEditList(*grid, request), "");
    EXPECT_EQ(port.asked, 4) << "printing went on after Escape";
  }
  std::remove(pdf.c_str());
}

TEST_F(EditListTest, FootersShowAtMostThreeParts) {
  CEdList& frame = *window->frameOwner;
  ASSERT_NE(frame.footer, nullptr);
  EXPECT_EQ(frame.FooterLines(), 1);
  grid->columns[2].footer = "1;2;3;4";
  EXPECT_EQ(frame.FooterLines(), 3);
  frame.SetFooterText(2, 1, "20.00");
  EXPECT_EQ(grid->columns[2].footer, "1;20.00;3");
}

TEST(ColumnWidthsTest, SavedWidthsAreTakenOnlyWhenTheyFit) {
  std::vector<GridColumn> declared(5);
  for (std::size_t i = 0; i < declared.size(); ++i) declared[i].width = 100;
  struct Case {
    std::vector<std::int16_t> saved;
    bool fits;
  } cases[] = {
      {{100, 100, 100, 100, 100}, true},
      {{100, 100, 100, 100}, false},            // fewer columns
      {{100, 100, 100, 100, 100, 40}, true},    // and one a window appended
      {{200, 200, 200, 100, 100}, true},        // 3 of 5 off: 60%
      {{200, 200, 200, 200, 100}, false},       // 4 of 5 off: 80%
      {{131, 131, 131, 131, 2}, false},         // 4 of 4 counted off (a width of 2 not counted)
      {{129, 71, 129, 71, 100}, true},          // within 0.7 to 1.3
  };
  for (const Case& c : cases) EXPECT_EQ(SavedWidthsFit(c.saved, declared, -1), c.fits) << c.saved[0];

  // A zero where the declaration has a width stops the taking.
  std::vector<GridColumn> columns = declared;
  ApplySavedWidths({80, 90, 0, 70, 60}, columns, 1.5);
  EXPECT_EQ(columns[0].width, 120);
  EXPECT_EQ(columns[1].width, 135);
  EXPECT_EQ(columns[2].width, 100);
  EXPECT_EQ(columns[3].width, 100);

  const std::string bytes = WriteColumnWidths(columns, 1.5);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\5\0\x50", 4)) << "big-endian count, then 120 / 1.5";
  EXPECT_EQ(*ReadColumnWidths(bytes), (std::vector<std::int16_t>{80, 90, 67, 67, 67}));
  EXPECT_FALSE(ReadColumnWidths(std::string("\0\5\0", 3)));
}

TEST_F(EditListTest, DraggedWidthsAreKeptInTheDocumentAndComeBack) {
  CEdList& frame = *window->frameOwner;
  const std::int32_t total = grid->TotalWidth();
  const std::int16_t account = grid->columns[0].width;
  const std::int16_t description = grid->columns[1].width;
  ASSERT_TRUE(frame.DragBoundary(0, 10));
  EXPECT_EQ(grid->columns[0].width, account + 10);
  EXPECT_EQ(grid->columns[1].width, description - 10) << "the stretch column gives the width";
  EXPECT_EQ(grid->TotalWidth(), total);
  window->CancelAndClose();  // disposing saves the changed widths
  ws.RunUntilIdle();

  Open();
  EXPECT_EQ(grid->columns[0].width, account + 10);
}

TEST_F(EditListTest, TheHeaderTakesNewTitlesAndPaintsItsColour) {
  CEdList& frame = *window->frameOwner;
  frame.SetColumnTitle(1, "Memo");
  frame.SetColumnTitle(3, std::nullopt);
  frame.SetColumnTitle(9, "none such");  // no such column: nothing
  EXPECT_EQ(grid->columns[1].title, "Memo");
  EXPECT_EQ(grid->columns[3].title, "") << "an absent title leaves the column untitled";
  EXPECT_EQ(grid->columns.size(), 4u);

  // Each channel of the shade is 255 - (255 - c) / 3.
  const auto painted = [&](COLORREF colour) {
    ws.RunUntilIdle();
    const std::uint32_t argb = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    ImageSurface* image = ws.GetWindowImage(this->frame);
    std::size_t count = 0;
    if (!image) return count;
    for (std::uint32_t pixel : image->Pixels()) count += pixel == argb;
    return count;
  };
  const COLORREF tint = RGBColour(200, 30, 90);
  EXPECT_EQ(painted(tint), 0u);
  frame.SetHeaderColour(tint);
  EXPECT_EQ(frame.headerShade, RGBColour(237, 180, 200));
  EXPECT_GT(painted(tint), static_cast<std::size_t>(grid->TotalWidth())) << "the header is painted in the colour";
  Lines({{"5000", "b"}, {"4000", "a"}});
  frame.ClickTitle(0);
  ASSERT_EQ(frame.sortColumn, 0);
  EXPECT_GT(painted(frame.headerShade), 10u) << "the sort title is filled with the shade";
}

TEST_F(EditListTest, CtrlHeldAtOpeningShowsTheDeclaredWidthsAndKeepsTheSavedOnes) {
  const std::int16_t account = grid->columns[0].width;
  ASSERT_TRUE(window->frameOwner->DragBoundary(0, 10));
  window->CancelAndClose();
  ws.RunUntilIdle();

  host.KeyDown(VK_CONTROL);
  ws.RunUntilIdle();
  Open();
  host.KeyUp(VK_CONTROL);
  ws.RunUntilIdle();
  EXPECT_EQ(grid->columns[0].width, account) << "Ctrl held: the declared width";
  window->CancelAndClose();
  ws.RunUntilIdle();

  Open();
  EXPECT_EQ(grid->columns[0].width, account + 10) << "the saved widths were not overwritten";
}

namespace {

// A script host that tells what it heard of the cells (ValidateCell refusing "no") and
// appends the columns asked for when the grid builds its columns.
class CCellScripts : public MHelperScript {
 public:
  std::vector<std::string> heard;
  std::vector<ColumnAppendage> appending;
  bool ValidateCell(CForm&, CListPane&, std::int32_t row, std::int32_t column, const std::string& text) override {
    Hear("validate", row, column, text);
    return text != "no";
  }
  void ExitedCell(CForm&, CListPane&, std::int32_t row, std::int32_t column, const std::string& text) override {
    Hear("exited", row, column, text);
  }
  void EnterCell(CForm&, CListPane&, std::int32_t row, std::int32_t column, const std::string& text) override {
    Hear("enter", row, column, text);
  }
  bool TweakColumnList(CForm&, CListPane&) override {
    for (const ColumnAppendage& a : appending)
      if (CEditList* grid = GridTakingAppendages()) AppendUserColumn(*grid, a.name, a.description);
    return true;
  }

 private:
  void Hear(const char* what, std::int32_t row, std::int32_t column, const std::string& text) {
    heard.push_back(std::string(what) + " " + std::to_string(row) + " " + std::to_string(column) + " " + text);
  }
};

std::string sLogged;

}  // namespace

TEST_F(EditListTest, TheWindowsScriptsHearOfCellsAndMayRefuseTheText) {
  Lines({{"4000", "Sales", "1", "2"}});
  CCellScripts scripts;
  window->host = &scripts;
  ASSERT_TRUE(grid->ActivateCell({0, 0}));
  grid->editor->SetText("no");
  EXPECT_FALSE(grid->CommitCell()) << "the scripts refused the text";
  EXPECT_EQ(grid->currentCell, (CellRef{0, 0})) << "the editor stays";
  grid->editor->SetText("4100");
  EXPECT_TRUE(grid->CommitCell());
  // The grid's own check refuses after the scripts agreed: nothing is left.
  ASSERT_TRUE(grid->ActivateCell({3, 0}));
  grid->editor->SetText("bad");
  EXPECT_FALSE(grid->CommitCell());
  grid->editor->SetText("3");
  EXPECT_TRUE(grid->CommitCell());
  EXPECT_EQ(scripts.heard, (std::vector<std::string>{"enter 0 0 4000", "validate 0 0 no", "validate 0 0 4100",
                                                     "exited 0 0 4100", "enter 0 3 2", "validate 0 3 bad",
                                                     "validate 0 3 3", "exited 0 3 3"}));
  EXPECT_EQ(grid->GetText(0, 0), "4100");

  // While the window fills itself (or a script sets a cell) the scripts hear nothing.
  scripts.heard.clear();
  gScriptHooksSuspended = true;
  ASSERT_TRUE(grid->ActivateCell({0, 0}));
  grid->editor->SetText("no");
  EXPECT_TRUE(grid->CommitCell());
  gScriptHooksSuspended = false;
  EXPECT_TRUE(scripts.heard.empty());
  window->host = nullptr;
}

TEST_F(EditListTest, ScriptsAppendUserFieldsAndTagsOfDetailLinesAndNothingElse) {
  CCellScripts scripts;
  scripts.appending = {
      {"Detail.UserNum", "Weight|60|R|w"},
      {"_colour", "Colour|50|L|r"},
      {"Detail.TaggedText", "Tags"},           // the tagged text whole
      {"Detail.Description", "Memo"},          // a field the window works with
      {"Detail.UserNum", "Again"},             // shown already
      {"_COLOUR", "Hue"},                      // the same tag
      {"colour", "Hue"},                       // neither a field nor a tag
      {"_size", ""},                           // no definition: titled by its name
      {"_note", "A title much longer than thirty-one bytes|40"},
  };
  CEdList& frame = *window->frameOwner;
  const std::size_t declared = grid->columns.size();
  frame.table = 6;
  EXPECT_EQ(frame.LoadColumns(kDeclaration).size(), declared) << "no script host: nothing appended";

  window->host = &scripts;
  sLogged.clear();
  const MessageCallbackProc previous = InstallMessageCallback([](bool, const char* text) { sLogged += text; });
  const std::vector<GridColumn> columns = frame.LoadColumns(kDeclaration);
  InstallMessageCallback(previous);
  ASSERT_EQ(columns.size(), declared + 4);
  const GridColumn& weight = columns[declared];
  EXPECT_EQ(weight.title, "Weight");
  EXPECT_EQ(weight.width, std::lround(60 * frame.screenScale));
  EXPECT_EQ(weight.letters[1], 'R');
  EXPECT_EQ(weight.flag, kEditableColumn | kAppendedColumn);
  EXPECT_EQ(weight.field, 38);
  EXPECT_TRUE(weight.tag.empty());
  const GridColumn& colour = columns[declared + 1];
  EXPECT_EQ(colour.field, 40) << "a tag is kept in the line's tagged text";
  EXPECT_EQ(colour.tag, "_colour");
  EXPECT_EQ(colour.flag, kAppendedColumn) << "read-only";
  EXPECT_EQ(columns[declared + 2].title, "_size");
  EXPECT_EQ(columns[declared + 3].title, "A title much longer than thirty") << "31 bytes";
  for (const char* refused : {"Invalid column appendage Detail.TaggedText, Tags",
                              "Invalid column appendage Detail.Description, Memo",
                              "Duplicated column appendage Detail.UserNum, Again",
                              "Duplicated column appendage _COLOUR, Hue",
                              "Unknown/unsupported column appendage colour, Hue"})
    EXPECT_NE(sLogged.find(refused), std::string::npos) << refused;

  // Tags belong to the tables with tagged text of their lines.
  frame.table = 3;
  scripts.appending = {{"_colour", "Colour"}};
  EXPECT_EQ(frame.LoadColumns(kDeclaration).size(), declared);
  window->host = nullptr;
}

TEST_F(EditListTest, AnAppendedColumnShowsAndStoresItsFieldOrTag) {
  OwnedRecord line(NewRecordOnSelection(6));
  ASSERT_TRUE(line);
  GridColumn weight, colour;
  weight.field = 38;
  colour.field = 40;
  colour.tag = "_colour";
  StoreAppendedCellText(*line, weight, "2.5");
  StoreAppendedCellText(*line, colour, "red; or blue");
  EXPECT_EQ(line->GetNumber(38), 2.5);
  EXPECT_EQ(AppendedCellText(*line, colour), "red; or blue") << "a separator inside a value is kept";
  EXPECT_EQ(AppendedCellKind(6, weight), kCellNumber);
  EXPECT_EQ(AppendedCellKind(6, colour), kCellText);
  StoreAppendedCellText(*line, colour, "");
  EXPECT_EQ(line->GetFieldString(40), "") << "an empty value removes the tag";
  // A value that would not fit the tagged text is refused whole.
  StoreAppendedCellText(*line, colour, std::string(300, 'x'));
  EXPECT_EQ(line->GetFieldString(40), "");
}

TEST_F(EditListTest, ResetColumnSettingsWithCtrlHeldBringsBackTheDeclaredWidths) {
  Lines({{"4000", "Sales", "1", "2"}});
  ASSERT_TRUE(grid->ActivateCell({0, 0}));
  CEdList& frame = *window->frameOwner;
  const std::int16_t account = grid->columns[0].width;
  ASSERT_TRUE(frame.DragBoundary(0, 10));
  const auto menuText = [&] {
    gBartender->UpdateMenus();
    auto* menu = new CContextMenu;
    grid->AddContextCommands(*menu);
    const std::string text = menu->Describe();
    menu->Dispose();
    return text;
  };
  EXPECT_EQ(menuText().find("Reset Column Settings"), std::string::npos) << "only with Ctrl held";
  host.KeyDown(VK_CONTROL);
  ws.RunUntilIdle();
  EXPECT_NE(menuText().find("Reset Column Settings"), std::string::npos);
  privileges_test::HoldAllPrivilegesBut(kCustomiseListViewsPrivilege);
  EXPECT_EQ(menuText().find("Reset Column Settings"), std::string::npos) << "not without the privilege";
  frame.DoCommand(kResetColumnSettingsCommand);
  EXPECT_EQ(grid->columns[0].width, account + 10) << "refused without the privilege";
  privileges_test::DropPrivileges();
  host.KeyUp(VK_CONTROL);
  ws.RunUntilIdle();

  frame.DoCommand(kResetColumnSettingsCommand);
  EXPECT_EQ(grid->columns[0].width, account);
  EXPECT_EQ(grid->TotalWidth(), grid->frame.Width()) << "the stretch column fills the frame again";
  window->CancelAndClose();
  ws.RunUntilIdle();
  Open();
  EXPECT_EQ(grid->columns[0].width, account) << "the declared widths are kept for the next opening";
}

TEST_F(EditListTest, ABoundaryDraggedInTheHeaderResizesTheColumnsWhileTheButtonIsDown) {
  CEdList& frame = *window->frameOwner;
  CEListHdr& header = *frame.header;
  const std::int16_t account = grid->columns[0].width;
  const std::int32_t total = grid->TotalWidth();
  const std::int32_t boundary = header.frame.left + account, y = header.frame.top + 5;
  ASSERT_EQ(header.BoundaryAt(boundary), 0);
  gClickCount = 1;
  gMouseButtonDown = true;
  gLastClickedView = &header;
  header.DoClick({boundary, y}, CMachineEvent{});
  for (std::int32_t x = boundary + 4; x <= boundary + 20; x += 4) header.MouseMoved({x, y}, nullptr);
  gMouseButtonDown = false;
  header.DoMouseUp(CMachineEvent{});
  header.MouseMoved({boundary + 60, y}, nullptr);  // the button is up: nothing
  gLastClickedView = nullptr;
  EXPECT_EQ(grid->columns[0].width, account + 20);
  EXPECT_EQ(grid->TotalWidth(), total) << "the stretch column gave the width";
  EXPECT_TRUE(frame.widthsChanged);
}

namespace {

// A press on a line with Ctrl and Shift held, carried to another row and released there.
class EditListDragTest : public EditListTest {
 protected:
  Point RowOnScreen(std::int32_t row) {
    return grid->LocalToScreen({grid->frame.left + 20, grid->frame.top + row * grid->rowHeight + grid->rowHeight / 2});
  }
  void DragLine(std::int32_t from, std::int32_t to) {
    host.KeyDown(VK_CONTROL);
    host.KeyDown(VK_SHIFT);
    host.MouseDown(RowOnScreen(from));
    host.MouseMove(RowOnScreen((from + to) / 2));
    host.MouseMove(RowOnScreen(to));
    ws.RunUntilIdle();
    dragged = grid->DraggedLine();
    target = grid->DragTarget();
    host.MouseUp(RowOnScreen(to));
    host.KeyUp(VK_SHIFT);
    host.KeyUp(VK_CONTROL);
    ws.RunUntilIdle();
  }
  std::int32_t dragged = -1, target = -1;
};

}  // namespace

TEST_F(EditListDragTest, ACtrlShiftDragMovesTheLineWhereLinesMayBeInsertedOnly) {
  Lines({{"A"}, {"B"}, {"C"}, {"D"}});
  grid->canInsertLines = true;
  std::vector<std::pair<std::int32_t, std::int32_t>> moves;
  grid->lineMoved = [&](std::int32_t from, std::int32_t to) { moves.push_back({from, to}); };
  struct Case {
    std::int32_t from, to;
    bool reorderSuppressed;
    std::vector<std::string> after;
  } cases[] = {
      {0, 2, false, {"B", "C", "A", "D"}},
      {3, 0, false, {"D", "B", "C", "A"}},
      {1, 9, false, {"D", "C", "A", "B"}},  // below the lines: the last
      {0, 3, true, {"D", "C", "A", "B"}},   // scripts forbid reordering
  };
  for (const Case& c : cases) {
    grid->reorderSuppressed = c.reorderSuppressed;
    DragLine(c.from, c.to);
    EXPECT_EQ(Column(0), c.after) << c.from << " to " << c.to;
    if (!c.reorderSuppressed) EXPECT_EQ(dragged, c.from) << "the line held while the pointer moved";
    if (!c.reorderSuppressed) EXPECT_EQ(target, std::min(c.to, 3));
  }
  EXPECT_EQ(moves, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {4, 1}, {2, 4}}));
  // Without insertable lines the same gesture reorders nothing.
  grid->canInsertLines = false;
  grid->reorderSuppressed = false;
  DragLine(0, 2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"D", "C", "A", "B"}));
}
