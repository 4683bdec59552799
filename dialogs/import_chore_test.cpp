// The import chore on the headless host over the sample: names dropped on the Names window
// or pasted there (text, or a file named by an uri-list) arrive on the chore's round of the
// loop, are checked and imported in the import progress window and show in the list; a file
// with a bad line is refused there naming that line and writes nothing, and Go Back checks
// it again; Shift on the transactions shows the file in the Import Field Order window, then
// imports payments on invoices, which allocate and post
// with the books sound; a list of a table nothing imports into refuses drops and paste.
#include "dialogs/import_chore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/document_diagnostics.h"
#include "import/import_source.h"
#include "dialogs/file_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/import_configuration_window.h"
#include "dialogs/import_print.h"
#include "dialogs/list_print.h"
#include "output/print_options.h"
#include "platform/testing/run_tool.h"
#include "server/document_files.h"
#include "dialogs/import_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "platform/window/drag_drop.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/drop_target.h"

namespace {

constexpr std::int32_t kNamesList = 12514, kDepartmentsList = 12504, kTransactionsList = 2007;
const std::string kNamesHeading = "Code\tName\tCustomerType\n";

class ImportChoreTest : public import_test::ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDropTargets(&drops);
    SetListClipboard(&clipboard);
    // These drops import at once; the Import Field Order window first is tested apart.
    SetImportAsksEveryTime(false);
  }
  void TearDown() override {
    ImportWindowTest::TearDown();
    SetListClipboard(nullptr);
    InstallDropTargets(nullptr);
  }
  CTabbedFileList* Open(std::int32_t command) {
    EXPECT_TRUE(OpenListWindow(command)) << command;
    ws.RunUntilIdle();
    return OpenedListWindow(command);
  }
  // A drag of data over the middle of the list window and its drop: the effects answered.
  std::pair<std::uint32_t, std::uint32_t> DropOn(CFileList& list, const DropData& data) {
    const Point at = ws.ClientToScreen(list.window->hwnd, {300, 200});
    const std::uint32_t entered = drops.DragEnter(data, at, 0);
    if (entered == DROPEFFECT_NONE) {
      drops.DragLeave();
      return {entered, DROPEFFECT_NONE};
    }
    return {entered, drops.Drop(at, 0)};
  }
  static std::int32_t Count(std::int16_t table) {
    CSelection* all = NewSelection(table);
    all->SelectAll();
    const std::int32_t count = all->Count();
    all->Dispose();
    return count;
  }

  CDragDrop drops{ws};
  CMemoryClipboard clipboard;
};

}  // namespace

TEST_F(ImportChoreTest, ADroppedFileImportsOnTheChoresRoundAndABadLineWritesNothing) {
  CTabbedFileList* names = Open(kNamesList);
  ASSERT_NE(names, nullptr);
  const std::int32_t before = Count(kNameTable);
  const std::int32_t rowsBefore = names->frameOwner->list->Rows();

  // A file whose second line has no code: refused naming the line, nothing written.
  const std::string bad = Write("bad names.txt", kNamesHeading + "NEWCO\tNew Customer Ltd\t2\n\tNo code\t2\n");
  EXPECT_EQ(DropOn(*names, {{bad}, {}, {}}), std::make_pair(DROPEFFECT_COPY, DROPEFFECT_COPY));
  EXPECT_EQ(Count(kNameTable), before) << "the drop itself imports nothing";
  // Go Back checks the file again; Close ends.
  AnswerProgress({CImportProgress::B_BACK, CImportProgress::B_DONE});
  EXPECT_EQ(application.RunChores(), 1);
  EXPECT_EQ(Count(kNameTable), before) << "the refused file wrote a record";
  const std::string refused = "There were errors in the data. It cannot be imported. | Line 2: Name code missing.";
  ASSERT_EQ(progressSeen.size(), 2u);
  for (const std::string& seen : progressSeen) EXPECT_EQ(seen.rfind(refused, 0), 0u) << seen;

  // The good file: checked, then imported on Import; both names arrive and the window shows them.
  const std::string good =
      Write("names.txt", kNamesHeading + "NEWCO\tNew Customer Ltd\t2\nOTHERCO\tOther Customer Ltd\t2\n");
  DropOn(*names, {{good}, {}, {}});
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_EQ(application.RunChores(), 1);
  EXPECT_EQ(progressSeen, (std::vector<std::string>{
                              "There are no errors in the data. You may click Import to begin the import. | ",
                              "Done. Click Close to finish. | created: 2; updated: 0\r\n"}));
  EXPECT_EQ(Count(kNameTable), before + 2);
  ws.RunUntilIdle();
  EXPECT_EQ(names->frameOwner->list->Rows(), rowsBefore + 2);
  ExpectSoundBooks();
}

TEST_F(ImportChoreTest, PastedTextOrFilesImportAndAListNothingImportsIntoRefuses) {
  CTabbedFileList* names = Open(kNamesList);
  ASSERT_NE(names, nullptr);
  const std::int32_t before = Count(kNameTable);
  // Text on the clipboard: Edit > Paste imports it.
  clipboard.SetText(kNamesHeading + "PASTED\tPasted Customer Ltd\t2\n");
  names->UpdateMenus();
  names->DoCommand(kPasteImportCommand);
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_EQ(application.RunChores(), 1);
  ASSERT_EQ(progressSeen.size(), 2u);
  EXPECT_EQ(progressSeen[1], "Done. Click Close to finish. | created: 1; updated: 0\r\n");
  // Files copied in a file manager (an uri-list), and text that only names files.
  const std::string one = Write("one.txt", kNamesHeading + "FILE1\tFirst File Ltd\t2\n");
  const std::string two = Write("two.txt", kNamesHeading + "FILE2\tSecond File Ltd\t2\n");
  clipboard.Clear();
  clipboard.SetData(kFileListClipFormat, "file://" + one + "\r\n");
  names->DoCommand(kPasteImportCommand);
  clipboard.SetText("# copied\nfile://" + two + "\n");
  names->DoCommand(kPasteImportCommand);
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE, CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_EQ(application.RunChores(), 2);
  EXPECT_EQ(Count(kNameTable), before + 3);

  // Departments: nothing imports into them; the window takes no drop.
  CTabbedFileList* departments = Open(kDepartmentsList);
  ASSERT_NE(departments, nullptr);
  EXPECT_EQ(DropOn(*departments, {{one}, {}, {}}).first, DROPEFFECT_NONE);
  departments->DoCommand(kPasteImportCommand);
  EXPECT_EQ(application.RunChores(), 0);
  ExpectSoundBooks();
}

TEST_F(ImportChoreTest, SourcesAreRoutedByTableShiftAndContent) {
  EXPECT_EQ(ImportTableOfDrop(kTransactionTable, true), kPaymentsTable);
  EXPECT_EQ(ImportTableOfDrop(kTransactionTable, false), kTransactionTable);
  EXPECT_EQ(ImportTableOfDrop(kNameTable, true), kNameTable);
  const struct {
    const char* what;
    std::vector<ImportChoreSource> sources;
    std::size_t count;
    const char* firstName;
  } pastes[] = {
      {"text", SourcesOfPaste("", "A\tB\n"), 1, "the pasted text"},
      {"an uri-list", SourcesOfPaste("file:///tmp/a.txt\nfile:///tmp/b%20c.txt\n", "ignored"), 2, "a.txt"},
      {"text naming files", SourcesOfPaste("", "file:///tmp/b%20c.txt\r\n"), 1, "b c.txt"},
      {"text holding a file line among others", SourcesOfPaste("", "file:///tmp/a.txt\nA\tB\n"), 1, "the pasted text"},
      {"nothing", SourcesOfPaste("", ""), 0, ""},
  };
  for (const auto& c : pastes) {
    ASSERT_EQ(c.sources.size(), c.count) << c.what;
    if (c.count > 0) {
      EXPECT_EQ(c.sources.front().Name(), c.firstName) << c.what;
    }
  }
  EXPECT_EQ(SourcesOfDrop({"/a", "/b"}, "text").size(), 2u);

  // Shift on the transactions: payments on invoices, allocated and posted.
  CTabbedFileList* transactions = Open(kTransactionsList);
  ASSERT_NE(transactions, nullptr);
  const std::string payments =
      Write("payments.txt", "Name\tInvoice\tAmount\tDate\tAnalysis\tDescription\tGross\tType\tBank\n"
                            "ALPINE\tINV1031\t1000\t10/01/2025\t\tPart\t1000\tCR\tBANK1\n");
  const std::int32_t before = Count(kTransactionTable);
  CImportChore chore(kTransactionTable, {payments, {}}, true);
  // Shift opens the Import Field Order window on the file first.
  std::string source;
  WhenFormOpens(kImportConfigurationForm, 9, [&](CForm& window) {
    source = window.GetTextString(CConfigImport::T_SRCNAME);
    window.HitDefaultButton();
  });
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  chore.Perform();
  EXPECT_EQ(source, "\xE2\x80\x9Cpayments.txt\xE2\x80\x9D");
  ASSERT_EQ(progressSeen.size(), 2u);
  EXPECT_EQ(progressSeen[1], "Done. Click Close to finish. | created: 1; updated: 0\r\n");
  EXPECT_EQ(Count(kTransactionTable), before + 1);
  // A table nothing imports into refuses any source.
  EXPECT_EQ(ImportIntoTable(kDepartmentTable, {{}, "A\tB\n"}).error, kCannotImportHere);
  ExpectSoundBooks();
}

// With the document's setting to ask every time, a drop without Shift opens the Import Field
// Order window first, whose Ask Every Time shows the setting and changes it: cleared there,
// the next drop imports at once.
TEST_F(ImportChoreTest, AskEveryTimeOpensTheImportFieldOrderWindowFirst) {
  SetImportAsksEveryTime(true);
  CTabbedFileList* names = Open(kNamesList);
  ASSERT_NE(names, nullptr);
  const std::int32_t before = Count(kNameTable);
  const std::string file = Write("asked.txt", kNamesHeading + "ASKEDCO\tAsked Customer Ltd\t2\n");
  int opened = 0;
  bool shownOn = false;
  WhenFormOpens(kImportConfigurationForm, 9, [&](CForm& window) {
    ++opened;
    shownOn = window.IsSet(CConfigImport::C_ASK);
    window.SetChecked(CConfigImport::C_ASK, false);
    window.ItemHit(CConfigImport::C_ASK);
    window.CancelAndClose();
  });
  DropOn(*names, {{file}, {}, {}});
  EXPECT_EQ(application.RunChores(), 1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(shownOn);
  EXPECT_FALSE(ImportAsksEveryTime()) << "the window's Ask Every Time was not kept";
  EXPECT_EQ(Count(kNameTable), before) << "Cancel imported";

  // The next drop imports at once; Print prints the progress window's messages.
  ws.KillTimer(frame, 9);
  const std::string printed = PrintsToPDF(kImportProgressPrintOptions, "Import");
  DropOn(*names, {{file}, {}, {}});
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_PRINT, CImportProgress::B_DONE});
  EXPECT_EQ(application.RunChores(), 1);
  EXPECT_EQ(opened, 1) << "the window opened again";
  EXPECT_EQ(Count(kNameTable), before + 1);
  EXPECT_NE(RunOracle({"pdftotext", printed, "-"}).value_or("").find("created: 1; updated: 0"), std::string::npos);
  std::filesystem::remove(printed);
  ExpectSoundBooks();
}
