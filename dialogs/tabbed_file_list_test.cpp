// The tabbed list windows on the headless host over the sample: the Names, Accounts and
// Transactions windows open from their Show commands showing the sample's records while
// reading only the rows they draw, sort by a heading, type ahead, change tabs from the
// navigator, copy rows as text, print as a report to PDF (read back with pdftotext) and
// follow change notices, and run the reports kept for the table on the records shown.
#include "dialogs/tabbed_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/form_items.h"
#include "documents/document_test_util.h"
#include "dialogs/cell_text.h"
#include "dialogs/code_cache.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/list_print.h"
#include "dialogs/list_test_books.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_reports.h"
#include "dialogs/sidebar_status.h"
#include "dialogs/sort_box.h"
#include "dialogs/list_layout.h"
#include "output/preview_shower.h"
#include "lists/selection_report_test_util.h"
#include "reports/report_file.h"
#include "storage/plugin_folders.h"
#include "platform/testing/run_tool.h"
#include "records/record.h"
#include "records/selection.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/item_help.h"

namespace {

class ListWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    SetListClipboard(&clipboard);
  }
  void TearDown() override {
    SetListClipboard(nullptr);
    SampleWindowTest::TearDown();
  }

  CTabbedFileList* Open(std::int32_t command) {
    EXPECT_TRUE(OpenListWindow(command));
    ws.RunUntilIdle();
    return OpenedListWindow(command);
  }
  // A point of a pane in screen coordinates.
  static Point At(CPane& pane, std::int32_t x, std::int32_t y) {
    return pane.LocalToScreen({pane.frame.left + x, pane.frame.top + y});
  }
  std::string Column(CRecordList& list, std::int32_t row, std::int16_t column) { return list.GetText(row, column); }

};

}  // namespace

TEST(ToolbarBandTest, TheBandIsWholeRowsTallerThan55ScaledPixels) {
  EXPECT_EQ(ToolbarBandHeight(17, 1.0), 68);
  EXPECT_EQ(ToolbarBandHeight(26, 1.5), 104);
  EXPECT_EQ(ToolbarBandHeight(11, 1.0), 66);
}

TEST_F(ListWindowTest, TheNamesWindowShowsSortsAndTypesAhead) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  const std::int32_t count = names->Record()->Selection()->Count();
  EXPECT_GT(count, 5);
  EXPECT_EQ(list.Rows(), count);
  // Only the rows drawn were read.
  EXPECT_GT(list.rowsLoaded, 0u);
  EXPECT_LE(list.rowsLoaded, static_cast<std::uint64_t>(list.VisibleRows() + 1));
  EXPECT_EQ(list.columns.columns[1].title, "Name");

  // A click on the Name heading sorts by name.
  CPane& heading = *reinterpret_cast<CPane*>(names->frameOwner->heading);
  host.Click(At(heading, list.columns.columns[0].width + 10, 5));
  ws.RunUntilIdle();
  EXPECT_EQ(names->frameOwner->sortColumn, 1);
  for (std::int32_t row = 1; row < list.Rows(); ++row)
    EXPECT_LE(Column(list, row - 1, 1), Column(list, row, 1)) << row;
  // A second click turns the direction.
  host.Click(At(heading, list.columns.columns[0].width + 10, 5));
  ws.RunUntilIdle();
  EXPECT_EQ(names->frameOwner->sortDirection, kSortBackward);
  EXPECT_GE(Column(list, 0, 1), Column(list, list.Rows() - 1, 1));

  // Typing the first letters of a name selects it.
  host.Click(At(list, 20, 5));
  ws.RunUntilIdle();
  const std::string wanted = Column(list, list.Rows() - 1, 1);
  host.Key('A' + (wanted[0] - (wanted[0] >= 'a' ? 'a' : 'A')), static_cast<std::uint32_t>(wanted[0]));
  host.Key('A' + (wanted[1] - (wanted[1] >= 'a' ? 'a' : 'A')), static_cast<std::uint32_t>(wanted[1]));
  ws.RunUntilIdle();
  ASSERT_EQ(list.selection.Count(), 1);
  EXPECT_EQ(Column(list, list.selection.First(), 1).substr(0, 2), wanted.substr(0, 2));
  EXPECT_NE(ws.GetWindowText(names->window->hwnd).find("Names"), std::string::npos);
  if (std::getenv("BV_LIST_SCREENSHOT")) {
    std::ofstream(std::getenv("BV_LIST_SCREENSHOT"), std::ios::binary) << host.Screenshot()->EncodePNG();
  }
}

TEST_F(ListWindowTest, TheNavigatorChangesTabsAndTheListCopiesAndPrints) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  const std::int32_t all = list.Rows();
  // The Creditors row of the navigator (row 3: All, Suppliers, Cash-only Suppliers, Creditors).
  host.Click(At(*names->navigator, 60, 3 * names->navigator->rowHeight + 5));
  ws.RunUntilIdle();
  EXPECT_EQ(names->currentTabCommand, 125203);
  EXPECT_EQ(names->currentTab, 2);
  EXPECT_GT(list.Rows(), 0);
  EXPECT_LT(list.Rows(), all);
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    EXPECT_EQ(FieldCellText(*list.Record(), 41), "2") << row;
  }

  // Select All, Copy: the names export of the rows (its headings first), one line each.
  names->frameOwner->list->DoCommand(kSelectAllCommand);
  list.DoCommand(kCopyCommand);
  std::string copied = clipboard.GetText().value_or("");
  EXPECT_EQ(copied.rfind("Code\tName\tContact\t", 0), 0u) << copied;
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), list.Rows() + 1);
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    EXPECT_NE(copied.find("\n" + list.Record()->GetFieldString(4) + "\t"), std::string::npos) << row;
  }
  // One row highlighted: only it.
  list.selection.SelectRow(0, false, true);
  list.DoCommand(kCopyCommand);
  copied = clipboard.GetText().value_or("");
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2) << copied;

  // Print: a PDF whose text holds the rows.
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  ListPrintRequest request;
  request.title = "Suppliers";
  request.outputFile = books.folder + "/suppliers.pdf";
  ASSERT_EQ(PrintList(list, request), request.outputFile);
  const std::string text = RunOracle({"pdftotext", "-layout", request.outputFile, "-"}).value_or("");
  for (std::int32_t row = 0; row < list.Rows(); ++row)
    EXPECT_NE(text.find(list.GetText(row, 1)), std::string::npos) << list.GetText(row, 1);
  EXPECT_NE(text.find("Name"), std::string::npos);
}

// A custom report kept in the Reports folder "~Name" is a row under "Report on
// selection..." in the Names window; clicking it runs the report over the names the window
// shows, and the window stays on its tab.
TEST_F(ListWindowTest, AReportRowRunsItsReportOverTheNamesShown) {
  SetUpPlugInFolders();
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  const std::string folder = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString() + "/~Name";
  std::filesystem::create_directories(folder + "/.hidden");
  const CReportDocument report = list_test::NamesInViewReport();
  ASSERT_EQ(SaveReportFile(report, folder + "/Names Shown.crep"), noErr);
  ASSERT_EQ(SaveReportFile(report, folder + "/.hidden/Hidden.crep"), noErr);
  static std::string previewed;
  previewed.clear();
  InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
    std::ifstream in(spool, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    previewed = bytes.str();
    return true;
  });
  struct Restore {
    ~Restore() {
      InstallSpoolPreviewShower(nullptr);
      ResetPlugInFolders();
    }
  } restore;

  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CHierNavListPane& navigator = *names->navigator;
  EXPECT_EQ(navigator.nodes.FindRow("Hidden", false), -1);
  const std::int32_t heading = navigator.nodes.FindRow(kSelectionReportsHeading, false);
  const std::int32_t row = navigator.nodes.FindRow("Names Shown", false);
  ASSERT_GE(heading, 0);
  ASSERT_EQ(row, heading + 1);
  EXPECT_FALSE(navigator.nodes.IsRowSelectable(heading));
  // Report rows show the custom report's picture.
  const std::shared_ptr<ImageSurface> picture = navigator.nodes.Node(navigator.nodes.NodeOfRow(row)).picture;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 16);
  // The Creditors tab, then the report row.
  host.Click(At(navigator, 60, 3 * navigator.rowHeight + 5));
  ws.RunUntilIdle();
  ASSERT_EQ(names->currentTabCommand, 125203);
  host.Click(At(navigator, 60, row * navigator.rowHeight + 5));
  ws.RunUntilIdle();
  EXPECT_EQ(names->currentTabCommand, 125203);
  EXPECT_EQ(navigator.selection.First(), 3);
  CRecordList& list = *names->frameOwner->list;
  ASSERT_GT(list.Rows(), 0);
  ASSERT_FALSE(previewed.empty()) << "the report did not run";
  std::size_t lines = 0;
  for (std::size_t at = previewed.find("name:"); at != std::string::npos; at = previewed.find("name:", at + 1)) ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(list.Rows())) << previewed.substr(0, 2000);
  for (std::int32_t r = 0; r < list.Rows(); ++r) {
    ASSERT_TRUE(list.LoadRow(r));
    EXPECT_NE(previewed.find("name:" + list.Record()->GetFieldString(4)), std::string::npos);
  }
}

// The sort box turns the direction only for a press released inside it. Shift-clicking a
// second heading sorts by it with the first as the secondary key (equal categories keep
// their codes in order); the sort and its secondary key are stored in the document and come
// back with the next window; a plain click drops the secondary key.
TEST_F(ListWindowTest, TheSortBoxAndASecondaryKeySortAndAreRemembered) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecList* frame = names->frameOwner;
  CPane& box = *frame->sortBox;
  CPane& heading = *reinterpret_cast<CPane*>(frame->heading);
  const std::int32_t direction = frame->sortDirection;
  host.MouseDown(At(box, 4, 4));
  host.MouseMove(At(box, 60, 60));
  host.MouseUp(At(box, 60, 60));
  ws.RunUntilIdle();
  EXPECT_EQ(frame->sortDirection, direction);
  for (const std::int32_t expected : {kSortForward + kSortBackward - direction, direction}) {
    host.Click(At(box, 4, 4));
    ws.RunUntilIdle();
    EXPECT_EQ(frame->sortDirection, expected);
  }
  frame->sortDirection = kSortForward;

  // Code (column 0), then Shift and Category (column 2).
  const auto columnX = [&](std::int16_t column) {
    std::int32_t x = 10;
    for (std::int16_t c = 0; c < column; ++c) x += frame->list->columns.columns[static_cast<std::size_t>(c)].width;
    return x;
  };
  host.Click(At(heading, columnX(0), 5));
  ws.RunUntilIdle();
  ASSERT_EQ(frame->sortColumn, 0);
  const std::int32_t codeDirection = frame->sortDirection;  // a click on the sort column turns it
  host.KeyDown(VK_SHIFT);
  host.Click(At(heading, columnX(2), 5));
  host.KeyUp(VK_SHIFT);
  ws.RunUntilIdle();
  ASSERT_EQ(frame->sortColumn, 2);
  EXPECT_EQ(frame->secondaryColumn, 0);
  EXPECT_EQ(frame->secondaryDirection, codeDirection);
  const bool codesUp = codeDirection == kSortForward;
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  CRecordList& list = *frame->list;
  int ties = 0;
  for (std::int32_t row = 1; row < list.Rows(); ++row) {
    if (lower(Column(list, row - 1, 2)) != lower(Column(list, row, 2))) continue;
    ++ties;
    EXPECT_EQ(lower(Column(list, row - 1, 0)) < lower(Column(list, row, 0)), codesUp) << row;
  }
  EXPECT_GT(ties, 0) << "the sample has names of one category";
  const std::int16_t id = frame->declarationId;
  const std::int32_t closedDirection = frame->sortDirection;
  names->Close(false);
  ws.RunUntilIdle();
  // Column index + 1, negative for the backward direction.
  const std::int32_t categoryDirection = closedDirection;
  EXPECT_EQ(LoadStoredSort(kSortResourceType, id, 0), categoryDirection == kSortForward ? 3 : -3);
  EXPECT_EQ(LoadStoredSort(kSecondarySortResourceType, id, 0), codesUp ? 1 : -1);

  names = Open(12514);
  ASSERT_NE(names, nullptr);
  frame = names->frameOwner;
  EXPECT_EQ(frame->sortColumn, 2);
  EXPECT_EQ(frame->sortDirection, closedDirection);
  EXPECT_EQ(frame->secondaryColumn, 0);
  host.Click(At(*reinterpret_cast<CPane*>(frame->heading), columnX(1), 5));
  ws.RunUntilIdle();
  EXPECT_EQ(frame->sortColumn, 1);
  EXPECT_EQ(frame->secondaryColumn, kNotSorted);
}

// The grip of the sidebar's status strip (the Validation Lists window has one) drags the
// edge between the navigator and the list; a drag that would leave the sidebar 16 scaled
// pixels or narrower moves nothing.
TEST_F(ListWindowTest, TheSidebarGripMovesTheEdgeWithinItsLimits) {
  CTabbedFileList* names = Open(12590);
  ASSERT_NE(names, nullptr);
  ASSERT_NE(names->sidebarStatus, nullptr);
  CSidebarStatus& strip = *names->sidebarStatus;
  const std::int32_t sidebar = names->navigator->width, list = names->frameOwner->width, stripWidth = strip.width;
  const std::int32_t gripX = strip.width - 5;
  EXPECT_EQ(strip.PartAt({strip.frame.left + gripX, strip.frame.top + 5}), CSidebarStatus::Part::kGrip);
  host.MouseDown(At(strip, gripX, 5));
  host.MouseMove(At(strip, gripX + 30, 5));
  host.MouseUp(At(strip, gripX + 30, 5));
  ws.RunUntilIdle();
  EXPECT_EQ(names->navigator->width, sidebar + 30);
  EXPECT_EQ(names->frameOwner->width, list - 30);
  EXPECT_EQ(strip.width, stripWidth + 30);
  EXPECT_FALSE(names->DragSidebarEdge(-(sidebar + 30 - 16)));
  EXPECT_TRUE(names->DragSidebarEdge(-(sidebar + 30 - 17)));
  EXPECT_EQ(names->navigator->width, 17);
}

TEST_F(ListWindowTest, AccountsAndTransactionsOpenOnceAndFollowChangeNotices) {
  CTabbedFileList* accounts = Open(12503);
  ASSERT_NE(accounts, nullptr);
  EXPECT_GT(accounts->frameOwner->list->Rows(), 10);
  EXPECT_EQ(FindListWindow(0), accounts);
  CTabbedFileList* transactions = Open(2007);
  ASSERT_NE(transactions, nullptr);
  EXPECT_GT(transactions->frameOwner->list->Rows(), 50);
  EXPECT_TRUE(OpenListWindow(2007));
  EXPECT_EQ(OpenedListWindow(2007), transactions);
  // The Payments tab narrows, a notice of the table refreshes within the tab.
  transactions->SelectTab(5900);
  const std::int32_t payments = transactions->frameOwner->list->Rows();
  EXPECT_GT(payments, 0);
  EXPECT_LT(payments, transactions->Record()->Selection()->TableRecordCount());
  NotifyTablesChanged({5});
  EXPECT_EQ(transactions->frameOwner->list->Rows(), payments);
  EXPECT_EQ(transactions->currentTabCommand, 5900);
  // Closing forgets the window.
  transactions->Close(false);
  EXPECT_EQ(OpenedListWindow(2007), nullptr);
  EXPECT_FALSE(IsListWindowCommand(12345));
}

TEST_F(ListWindowTest, ARightClickOnARowOffersCopySelectAllAndPrint) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  host.Click(At(list, 20, 5));                // the first row
  host.Click(At(list, 20, 5), 2);             // the right button: the menu comes after the click
  ws.RunUntilIdle();
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);                        // Copy, after the names' own Print Statements
  application.RunChores();
  // The highlighted name alone, as the names export writes it after its headings.
  const std::string copied = clipboard.GetText().value_or("");
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2) << copied;
  ASSERT_TRUE(list.LoadRow(list.selection.First()));
  EXPECT_NE(copied.find("\n" + list.Record()->GetFieldString(4) + "\t"), std::string::npos) << copied;
}

TEST_F(ListWindowTest, ThePointerRestingOnTheHeadingsShowsTheirHelpThenATip) {
  PreferencesOf(*gGlobal).SetBoolean(30, true);  // tool tips on
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  const Point over = At(*names->frameOwner->heading, 30, 5);
  std::uint32_t ticks = 0;
  for (; ticks < 80 && !CurrentToolTip(); ++ticks) {
    host.MouseMove(over);
    ws.RunUntilIdle();
    const std::uint32_t next = ws.TickCount() + 1;
    while (ws.TickCount() < next) host.AdvanceClock(1);
  }
  ASSERT_NE(CurrentToolTip(), nullptr);
  EXPECT_GE(ticks, 50u);
  auto* tip = dynamic_cast<CToolTipPane*>(static_cast<CView*>(CurrentToolTip()->window->subviews->ItemAt(1)));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text, "Column Heading");
  // Onto the rows, which have no help: the tip goes.
  host.MouseMove(At(*names->frameOwner->list, 30, 5));
  ws.RunUntilIdle();
  EXPECT_EQ(CurrentToolTip(), nullptr);
}
