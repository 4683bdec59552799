// The Import Field Order window on the headless host over the sample: File > Import > Names...
// asks for the file and shows it beside the names map; Options... opens the general options,
// whose Update if Exists goes into the map; OK saves the map as the table's and imports in the
// progress window, where Go Back returns to this window; the names written update on the next
// import; the Transactions options window edits the tolerance and key field.
#include "dialogs/import_configuration_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/import_configuration.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/import_print.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "output/print_options.h"
#include "platform/testing/run_tool.h"
#include "server/document_files.h"
#include "controls/popup.h"
#include "import/import_payments.h"
#include "dialogs/import_map_options.h"
#include "dialogs/import_options_window.h"
#include "dialogs/import_use_value_window.h"
#include "ui/framework/pane.h"
#include "dialogs/import_window_test_fixture.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "storage/plugin_folders.h"
#include "records/schema_tables.h"

namespace {

class ImportConfigurationWindowTest : public import_test::ImportWindowTest {
 protected:
  void TearDown() override {
    SaveImportMap(BuildDefaultImportMap(kNameTable), kNameTable);
    SaveImportMap(BuildDefaultImportMap(kTransactionTable), kTransactionTable);
    ImportWindowTest::TearDown();
  }
  // File > Import > Names... over the chosen file: act gets the window once it is open.
  bool RunNames(const std::function<void(CConfigImport&)>& act) {
    WhenFormOpens(kImportConfigurationForm, 9, [act](CForm& form) { act(static_cast<CConfigImport&>(form)); });
    return RunImportConfiguration(ImportCommandTable(6404));
  }
};

TEST_F(ImportConfigurationWindowTest, OptionsGoIntoTheSavedMapAndOKImports) {
  EXPECT_EQ(ImportCommandTable(6403), kTransactionTable);
  EXPECT_EQ(ImportCommandTable(6410), kPaymentsTable);
  EXPECT_EQ(ImportCommandTable(6401), -1);
  import_test::ChosenFile() = Write("names.txt", "Code\tName\nCFGONE\tConfigured One Ltd\nCFGTWO\tConfigured Two Ltd\n");
  // Update if Exists, chosen in the options window.
  WhenFormOpens(kImportGeneralOptionsForm, 8, [](CForm& options) {
    EXPECT_FALSE(options.IsSet(CImportGenOptions::C_UPDATE));
    options.SetChecked(CImportGenOptions::C_UPDATE, true);
    options.HitDefaultButton();
  });
  // Go Back after the check returns to this window; OK again imports.
  AnswerProgress({CImportProgress::B_BACK, CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  std::string shown;
  bool stayed = false;
  EXPECT_TRUE(RunNames([&](CConfigImport& window) {
    shown = window.GetTextString(CConfigImport::T_RECNUM) + " " + window.GetTextString(CConfigImport::T_SRCNAME);
    window.ItemHit(CConfigImport::B_NEXT);
    shown += " / " + window.GetTextString(CConfigImport::T_RECNUM);
    window.ItemHit(CConfigImport::B_OPTION);
    window.HitDefaultButton();

    stayed = window.window != nullptr;
    window.HitDefaultButton();
  }));
  EXPECT_TRUE(stayed) << "Go Back closed the window";
  EXPECT_EQ(shown, "Record 1 \xE2\x80\x9Cnames.txt\xE2\x80\x9D / Record 2");
  ASSERT_EQ(progressSeen.size(), 3u);
  EXPECT_EQ(progressSeen[2], "Done. Click Close to finish. | created: 2; updated: 0\r\n");
  EXPECT_NE(OpenImportMapList(kNameTable, false).options & kMapUpdateIfExists, 0) << "the option was not kept";

  // The saved map's Update if Exists: the same codes now update.
  import_test::ChosenFile() = Write("renamed.txt", "Code\tName\nCFGONE\tRenamed One Ltd\n");
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_TRUE(RunNames([](CConfigImport& window) { window.HitDefaultButton(); }));
  ASSERT_EQ(progressSeen.size(), 2u);
  EXPECT_EQ(progressSeen[1], "Done. Click Close to finish. | created: 0; updated: 1\r\n");
  EXPECT_EQ(posting_books::FindByText(kNameTable, NameFields::Code, "CFGONE")->GetFieldString(NameFields::Name),
            "Renamed One Ltd");
  ExpectSoundBooks();
}

// Return with the focus in the source list presses OK; with Skip Bad Records ticked the
// progress window imports at once in one pass: the good names written, the bad line kept in
// the rejects file, which the Rejects button offers.
TEST_F(ImportConfigurationWindowTest, ReturnFromTheListImportsAndSkipBadRecordsImportsInOnePass) {
  std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
  import_test::ChosenFile() = Write("mixed.txt", "Code\tName\nSKIPONE\tSkip One Ltd\n\tNo Code Ltd\nSKIPTWO\tSkip Two Ltd\n");
  bool rejectsShown = false;
  std::string seen;
  ws.SetTimer(frame, kProgressTimer, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    CImportProgress* progress = nullptr;
    for (CBureaucrat* b = gGopher; b && !progress; b = b->supervisor) progress = dynamic_cast<CImportProgress*>(b);
    if (!progress) return;
    w.KillTimer(frame, kProgressTimer);
    rejectsShown = progress->GetPane(CImportProgress::B_REJECTS)->shown;
    seen = progress->GetTextString(CImportProgress::T_PROMPT, 1000) + " | " +
           progress->GetTextString(CImportProgress::L_ERRS, 20000);
    progress->ItemHit(CImportProgress::B_DONE);
  });
  // Should Return not press OK, the window is cancelled after a while and the test fails.
  constexpr std::uintptr_t kReturnTimer = 40;
  ws.SetTimer(frame, kReturnTimer, 3000, [](CWindowSystem& w, Hwnd hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(hwnd, kReturnTimer);
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* window = dynamic_cast<CConfigImport*>(b)) return window->CancelAndClose();
  });
  EXPECT_TRUE(RunNames([&](CConfigImport& window) {
    window.SetChecked(CConfigImport::C_SKIP, true);
    window.ItemHit(CConfigImport::C_SKIP);
    window.GetPane(CConfigImport::L_SOURCE)->BecomeTarget();
    host.Key(VK_RETURN, '\r', 10);
  })) << "Return in the source list did not press OK";
  ws.KillTimer(frame, kReturnTimer);
  EXPECT_EQ(seen,
            "Some records were rejected and written to file 'BV Import Rejected Records.txt'. Click 'Rejects' to show "
            "the rejects file. | Line 2: Name code missing.\r\ncreated: 2; updated: 0; rejected: 1\r\n");
  EXPECT_TRUE(rejectsShown);
  for (const char* code : {"SKIPONE", "SKIPTWO"})
    EXPECT_TRUE(posting_books::FindByText(kNameTable, NameFields::Code, code)) << code;
  ExpectSoundBooks();
}

TEST_F(ImportConfigurationWindowTest, TheTransactionsOptionsWindowEditsToleranceKeyAndSigns) {
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  map.options = kMapSkipBadRecords;
  RunAnswering<CImportOptions>(
      [](CImportOptions& options) {
        EXPECT_TRUE(options.IsSet(CImportOptions::R_NOKEY));
        options.SetFloat(CImportOptions::E_SLOP, 0.05);
        options.SelectRadio(CImportOptions::R_INNEG);
        options.SetChecked(CImportOptions::C_CREATE, true);
        options.SelectRadio(CImportOptions::R_DENORMAL);
        options.ItemHit(CImportOptions::R_DENORMAL);
        options.SetPopupText(CImportOptions::M_KEY, "_7");
      },
      VK_RETURN, [&] { return RunImportOptionsWindow(map); });
  EXPECT_EQ(map.roundingTolerance, 5);
  EXPECT_EQ(map.keyField, -7);
  EXPECT_EQ(map.options, kMapSkipBadRecords | kMapReceiptsNegative | kMapCreateNames);

  // Cancel leaves the map as it was.
  const CMapList before = map;
  RunAnswering<CImportOptions>([](CImportOptions& options) { options.SetFloat(CImportOptions::E_SLOP, 1); }, VK_ESCAPE,
                               [&] { return RunImportOptionsWindow(map); });
  EXPECT_EQ(map, before);
}

// Load... takes a map file of the table in place of the map, with its format; another
// table's map is refused with an alert and the map stays; Save... writes the map as shown.
TEST_F(ImportConfigurationWindowTest, LoadAndSaveMapFiles) {
  CMapList commas = BuildDefaultImportMap(kNameTable);
  commas.format = kFormatCommas;
  commas.options = kMapUpdateIfExists;
  const std::string commasPath = books.folder + "/commas.impo", otherPath = books.folder + "/other.impo";
  ASSERT_EQ(WriteImportMap(commas, commasPath), noErr);
  ASSERT_EQ(WriteImportMap(BuildDefaultImportMap(kTransactionTable), otherPath), noErr);
  static std::string savedPath;
  savedPath = books.folder + "/saved.impo";
  TextFileDialogs dialogs;
  dialogs.askOpen = import_test::AnswerOpen;
  dialogs.askSave = [](CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
    return spec.SetPath(savedPath.c_str());
  };
  SetTextFileDialogs(&dialogs);
  import_test::ChosenFile() = Write("names.txt", "Code,Name\nLOADONE,Load One Ltd\n");
  std::vector<std::string> seen;
  EXPECT_FALSE(RunNames([&](CConfigImport& window) {
    import_test::ChosenFile() = otherPath;
    window.ItemHit(CConfigImport::B_LOAD);
    seen.push_back(LastAlert());
    seen.push_back(std::to_string(window.GetPopupItem(CConfigImport::M_KIND)));
    import_test::ChosenFile() = commasPath;
    window.ItemHit(CConfigImport::B_LOAD);
    seen.push_back(std::to_string(window.GetPopupItem(CConfigImport::M_KIND)) + " " +
                   window.GetTextString(CConfigImport::T_RECNUM));
    window.ItemHit(CConfigImport::B_SAVE);
    window.CancelAndClose();
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "That import map is for a different file. It cannot be used for importing into the Name file. | ",
                      "2", "3 Record 1"}));
  CMapList saved;
  ASSERT_EQ(LoadImportMap(saved, savedPath, kNameTable), noErr);
  EXPECT_EQ(saved.format, kFormatCommas);
  EXPECT_EQ(saved.options, kMapUpdateIfExists);
  EXPECT_EQ(OpenImportMapList(kNameTable, false).format, kFormatTabsWithNames) << "Cancel saved the table's map";
}

// Quick Load offers Default and the table's maps of the Import Maps folders (neither the
// table's own map nor another table's), and loads the one chosen.
TEST_F(ImportConfigurationWindowTest, QuickLoadOffersTheTablesMapsAndLoadsTheChosenOne) {
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  const std::string folder = PlugInFolderSpec(PlugInFolder::CustomImportMaps).GetPathString();
  CMapList commas = BuildDefaultImportMap(kNameTable);
  commas.format = kFormatCommas;
  ASSERT_EQ(WriteImportMap(commas, folder + "/B Commas.impo"), noErr);
  ASSERT_EQ(WriteImportMap(BuildDefaultImportMap(kTransactionTable), folder + "/A Transactions.impo"), noErr);
  ASSERT_FALSE(SaveImportMap(BuildDefaultImportMap(kNameTable), kNameTable).empty());
  import_test::ChosenFile() = Write("names.txt", "Code\tName\nQUICK\tQuick Ltd\n");
  std::vector<std::string> lines;
  std::string formats;
  EXPECT_FALSE(RunNames([&](CConfigImport& window) {
    lines = window.QuickLoadLines();
    window.QuickLoad(3);
    formats = std::to_string(window.GetPopupItem(CConfigImport::M_KIND));
    window.QuickLoad(1);
    formats += std::to_string(window.GetPopupItem(CConfigImport::M_KIND));
    window.CancelAndClose();
  }));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), (std::vector<std::string>{"Default", "(-", "B Commas"}));
  for (const std::string& line : lines) {
    EXPECT_NE(line, "A Transactions");
    EXPECT_NE(line, "Import Map (Name)");
  }
  EXPECT_EQ(formats, "32") << "the chosen map's commas, then the default map's names line";
  std::filesystem::remove(folder + "/B Commas.impo");
  std::filesystem::remove(folder + "/A Transactions.impo");
}

// A double click on a row's Use Value opens the Use Value window on its entry; the value
// chosen goes into the map OK saves and imports.
TEST_F(ImportConfigurationWindowTest, ADoubleClickOnUseValueSetsTheEntrysValue) {
  import_test::ChosenFile() = Write("names.txt", "Code\tName\nDOUBLEONE\tFrom The File Ltd\n");
  // The table's map uses a value in its third row (a row taking its column has none to set).
  CMapList map = BuildDefaultImportMap(kNameTable);
  const std::size_t row = 2;
  map.entries[row].kind = kMapWorkItOut;
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  ASSERT_FALSE(SaveImportMap(map, kNameTable).empty());
  const std::int16_t field = map.entries[row].field;
  WhenFormOpens(kImportUseValueForm, 10, [](CForm& form) {
    form.SelectRadio(CImpFieldForm::R_VALUE);
    form.SetTextString(CImpFieldForm::E_VALUE, "DBL");
    form.HitDefaultButton();
  });
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_TRUE(RunNames([&](CConfigImport& window) {
    CPane& map = *window.GetPane(CConfigImport::L_DEST);
    const Point at = map.LocalToScreen({map.frame.left + 17 + 120 + 10, map.frame.top + 18 * std::int32_t(row) + 6});
    host.Click(at, 1, 5);
    host.Click(at, 1, 5);
    // After the Use Value window: OK.
    ws.SetTimer(frame, 41, 200, [&window](CWindowSystem& w, Hwnd hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(hwnd, 41);
      window.HitDefaultButton();
    });
  }));
  const CMapList saved = OpenImportMapList(kNameTable, false);
  EXPECT_EQ(saved.entries[row].kind, kMapFixedValue);
  EXPECT_EQ(saved.entries[row].text, "DBL");
  EXPECT_EQ(posting_books::FindByText(kNameTable, NameFields::Code, "DOUBLEONE")->GetFieldString(field), "DBL")
      << ImportFieldName(kNameTable, field);
  ExpectSoundBooks();
}

// The payments options window: invoice matching, credit handling and the key field (fields
// only, no source columns); Skip Bad Records and the other bits stay; Cancel changes nothing.
TEST_F(ImportConfigurationWindowTest, ThePaymentsOptionsWindowEditsMatchingCreditsAndKey) {
  EXPECT_TRUE(HasImportOptionsWindow(kPaymentsTable));
  CMapList map = BuildDefaultImportMap(kPaymentsTable);
  map.options = kMapSkipBadRecords | kMapMatchOrderNumber | kMapMatchInvoiceNumber | kMapIgnoreCredits;
  std::string before;
  RunAnswering<CImportPayOptions>(
      [&](CImportPayOptions& options) {
        before = std::to_string(options.IsSet(CImportPayOptions::C_ORDER)) +
                 std::to_string(options.IsSet(CImportPayOptions::C_INVNUM)) +
                 std::to_string(options.GetPopupItem(CImportPayOptions::M_DISTRIBMETH)) +
                 std::to_string(options.GetPane(CImportPayOptions::M_KEY)->shown) +
                 std::to_string(options.GetPane(CImportPayOptions::T_NOKEY)->shown);
        EXPECT_EQ(static_cast<CPopup*>(options.GetPane(CImportPayOptions::M_KEY))->FindItem("_1"), 0);
        options.SetChecked(CImportPayOptions::C_ORDER, false);
        options.SetPopupItem(CImportPayOptions::M_DISTRIBMETH, 2);  // Strict top-down
        options.SelectRadio(CImportPayOptions::R_DENORMAL);
        options.ItemHit(CImportPayOptions::R_DENORMAL);
        EXPECT_TRUE(options.GetPane(CImportPayOptions::M_KEY)->shown);
        EXPECT_FALSE(options.GetPane(CImportPayOptions::T_NOKEY)->shown);
        options.SetPopupText(CImportPayOptions::M_KEY, "OurRef");
      },
      VK_RETURN, [&] { return RunImportOptionsWindow(map); });
  EXPECT_EQ(before, "11301") << "order, invoice, Ignore credits, key hidden, note shown";
  EXPECT_EQ(map.options, kMapSkipBadRecords | kMapMatchInvoiceNumber | kMapStrictTopDown);
  EXPECT_EQ(map.keyField, 12) << "OurRef is the map's twelfth entry";

  const CMapList kept = map;
  RunAnswering<CImportPayOptions>(
      [](CImportPayOptions& options) {
        EXPECT_EQ(options.GetPopupText(CImportPayOptions::M_KEY), "OurRef");
        options.SelectRadio(CImportPayOptions::R_NOKEY);
      },
      VK_ESCAPE, [&] { return RunImportOptionsWindow(map); });
  EXPECT_EQ(map, kept);
}

// The map pane by the pointer: a press on a row's destination field carried down to another
// row (the rows scrolling on at the last one shown) swaps the two; a press in the first column
// switches the row to a value and the pointer carried over further rows switches them too,
// a second press switches it back. OK imports each column into the field it was put beside,
// and Print writes the map's description.
TEST_F(ImportConfigurationWindowTest, RowsAreSwappedAndSwitchedByThePointerAndTheMapPrints) {
  ASSERT_TRUE(HaveTool("pdftotext"));
  const std::string printed = PrintsToPDF(kImportMapPrintOptions, "Import Map");
  import_test::ChosenFile() = Write("typed.txt", "Code\tName\tCustomerType\nDRAGONE\tDragged One Ltd\t1\n");
  const std::int16_t contact = NameFields::Contact, customerType = NameFields::CustomerType;
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  std::string rows;
  // The screen point of a cell of the map pane: the take-column mark (0) or the field (1).
  const auto at = [](CConfigImport& window, std::int32_t column, std::int32_t row) {
    auto& list = dynamic_cast<CEditCList&>(*window.GetPane(CConfigImport::L_DEST));
    return list.LocalToScreen(
        Point{list.frame.left + (column == 0 ? 8 : 17 + 10), list.frame.top + 18 * (row - list.firstVisibleRow) + 9});
  };
  EXPECT_TRUE(RunNames([&](CConfigImport& window) {
    // Contact (row 3) down to CustomerType (row 19).
    host.MouseDown(at(window, 1, 2), 1, 5);
    for (std::int32_t row = 3; row <= 17; ++row) host.MouseMove(at(window, 1, std::min(row, 15)), 5);
    host.MouseUp(at(window, 1, 15), 1, 5);
    // Position, Address1 and Address2 switched to values; Position back again (presses apart
    // by more than a double click's time).
    ws.SetTimer(frame, 42, 300, [&, form = &window](CWindowSystem& w, Hwnd hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(hwnd, 42);
      dynamic_cast<CEditCList&>(*form->GetPane(CConfigImport::L_DEST)).firstVisibleRow = 0;
      host.MouseDown(at(*form, 0, 3), 1, 1000);
      host.MouseMove(at(*form, 0, 4), 5);
      host.MouseMove(at(*form, 0, 5), 5);
      host.MouseUp(at(*form, 0, 5), 1, 5);
      host.Click(at(*form, 0, 3), 1, 1000);
      ws.SetTimer(frame, 43, 2500, [&, form](CWindowSystem& w2, Hwnd hwnd2, std::uintptr_t, std::uint32_t) {
        w2.KillTimer(hwnd2, 43);
        auto& shown = dynamic_cast<CEditCList&>(*form->GetPane(CConfigImport::L_DEST));
        for (std::int32_t row = 2; row <= 5; ++row) rows += shown.GetText(row, 0) + shown.GetText(row, 1) + " ";
        form->DoCommand(kPrintCommand);
        form->HitDefaultButton();
      });
    });
  }));
  EXPECT_EQ(rows, "\xE2\x86\x92" "CustomerType \xE2\x86\x92" "Position \xE2\x80\x93" "Address1 \xE2\x80\x93" "Address2 ");
  const CMapList saved = OpenImportMapList(kNameTable, false);
  EXPECT_EQ(saved.entries[2].field, customerType);
  EXPECT_EQ(saved.entries[18].field, contact);
  Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "DRAGONE");
  ASSERT_TRUE(name);
  EXPECT_EQ(RawField16(*name, customerType), 1);
  EXPECT_EQ(name->GetFieldString(contact), "");
  const std::string text = RunOracle({"pdftotext", "-layout", printed, "-"}).value_or("");
  EXPECT_NE(text.find("Import map for Name"), std::string::npos) << text;
  EXPECT_NE(text.find("3 CustomerType ->CustomerType"), std::string::npos) << text;
  EXPECT_NE(text.find("Options:"), std::string::npos) << text;
  std::filesystem::remove(printed);
  ExpectSoundBooks();
}

}  // namespace
