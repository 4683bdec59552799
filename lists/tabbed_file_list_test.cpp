// The tabbed list windows on the headless host over the sample: the Names, Accounts and
// Transactions windows open from their Show commands showing the sample's records while
// reading only the rows they draw, sort by a heading, type ahead, change tabs from the
// navigator, copy rows as text, print as a report to PDF (read back with pdftotext) and
// follow change notices.
#include "lists/tabbed_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/form_items.h"
#include "documents/document_test_util.h"
#include "lists/cell_text.h"
#include "lists/code_cache.h"
#include "lists/hier_list_pane.h"
#include "lists/list_print.h"
#include "lists/list_test_books.h"
#include "lists/sample_window_test_fixture.h"
#include "lists/rec_list.h"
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

  // Select All, Copy: the rows as tab-separated text.
  names->frameOwner->list->DoCommand(kSelectAllCommand);
  list.DoCommand(kCopyCommand);
  const std::string copied = clipboard.GetText().value_or("");
  EXPECT_EQ(copied, list.RowsText(false));
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), list.Rows());
  ASSERT_TRUE(list.LoadRow(0));
  EXPECT_NE(copied.find(list.Record()->GetFieldString(4) + "\t"), std::string::npos);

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
  const std::string highlighted = list.RowsText(true);
  EXPECT_EQ(std::count(highlighted.begin(), highlighted.end(), '\n'), 1);
  EXPECT_EQ(clipboard.GetText().value_or(""), highlighted);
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
