// The built program on an X display: Shift+Alt+4 opens a new sales invoice in the
// transaction window; a debtor, a description and two account lines typed into the grid
// (the tax code, tax and gross follow each account and net) and OK save it; Show >
// Transactions (Ctrl+T) and Edit > Modify Records (Ctrl+M) open a stored transaction in the
// same window, and File > Exit ends the program. The saved document then holds the
// invoice with its lines and its books check clean with the command-line shell's diagnose.
// A sales invoice of two of the sample's items, with Post (Ctrl+K) and Print (Ctrl+[) on,
// is saved, posted and printed on the standard invoice form; the shell's GetBalance and
// ProductSOHForLocation then show the ledgers and the stock moved by exactly its amounts.
// Edit > Transaction Layout > Show Analysis Fields shows the department field; a new
// department typed into it moves the invoice's item lines to its sales ledger, where the
// saved and posted invoice lands.
// On a document that tracks W100 by serial number, "@" typed into a line's Serial/Batch
// cell opens Choose Serial/Batch; All lists the numbers in stock and Use puts the one
// highlighted on the line, which the posted invoice keeps.
// An invoice saved with its Deposit box checked is posted and the Receive Deposit window
// takes part of it as a receipt allocated to the invoice.
// A sales order (Shift+Alt+7) saved to ship with its invoice opens the Process Order window,
// whose Process makes the posted invoice and completes the order.
// A quote (Shift+Alt+6) turned into a sales order by a click on its Sales Order radio shows
// as the headless window does, and OK saves it as an open order numbered from the order
// sequence.
// A payment (Shift+Alt+1) to the landlord saved with Print (Ctrl+[) ticked prints its cheque
// on the standard Cheque form, once the user confirms the cheque stationery is loaded.
// A payment described "Telecom bill" is cut over the sample's Telecom rule by Edit > Apply
// Named Allocation, as the headless window shows it, and saved with those lines.
// A receipt (Shift+Alt+2) from the debtor ALPINE shows the debtor's outstanding invoices on
// its Payment on Invoice tab; one paid in full from its Outstanding cell and 10.00 typed
// into the next are drawn as the headless window draws them, and OK saves the receipt with
// its allocations: the invoices' paid amounts rise by exactly those.
// A journal (Shift+Alt+5) turned to Make by its tab takes W100 as the item made and a
// quantity of 2.5, which keeps its fraction; the row shows as the headless window shows it.
// A document script appends a Weight column (the lines' user number) to the grid of lines
// when it builds its columns, and fills it with 7 as a line's account cell is left (its
// ExitedCell handler): the invoice saved from the display keeps 7 on its line.
// A general journal out of balance gets, from a click on its Credit total, the line that
// balances it, and is saved balanced.
// On a document with multiple currencies whose W100 is bought in US dollars, a purchase
// invoice (Shift+Alt+3) from KIWIMET takes W100's buy price converted to the home currency,
// and is saved and posted with it.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/compiler/document_scripts.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class TransactionWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  bool ChangesAfter(const std::function<bool()>& action, const Rect& area, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(frame, action, area, pixels);
  }
  bool Click(int x, int y) {
    return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(x), std::to_string(y), "click", "1"});
  }
  static bool Type(const char* text) { return XdoTool({"type", "--delay", "50", text}); }
  // The answers of the shell's expressions on the document, one a line.
  std::vector<double> Figures(const std::string& path, const std::vector<std::string>& expressions) {
    std::vector<std::string> arguments{"-e", "open file=\"" + path + "\""};
    for (const std::string& expression : expressions) {
      arguments.push_back("-e");
      arguments.push_back(expression);
    }
    std::istringstream lines(Shell(arguments));
    std::vector<double> figures;
    for (std::string line; std::getline(lines, line);) {
      char* end = nullptr;
      const double figure = std::strtod(line.c_str(), &end);
      if (end != line.c_str()) figures.push_back(figure);
    }
    return figures;
  }
  // The saved transaction's detail lines, on a record of them.
  static OwnedRecord LinesOf(CRecord& saved) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                              std::intptr_t(saved.Selection()->CurrentSequenceNumber()));
    return line;
  }
  // Shift+Alt+4 (or Shift+Alt+7, kNewSalesOrder): a sales invoice (order) to DELTA with the
  // description; Edit > Transaction Layout > Show Analysis Fields and department RETL; By Item
  // and a line of the item (W100) with the quantity.
  void EnterRetailWidgets(const char* description, const char* quantity, const char* opener = "shift+alt+4",
                          const char* item = "W100", const char* name = "DELTA") {
    EXPECT_TRUE(ChangesAfter(Press(opener), kWindow, 100000)) << "the transaction window did not open";
    ASSERT_TRUE(Type(name));
    Keys({"Tab"});
    ASSERT_TRUE(Click(478, 316));
    ASSERT_TRUE(Type(description));
    EXPECT_TRUE(ChangesAfter(
        [&] {
          Keys({"alt+e", "y", "a"});
          return true;
        },
        kHeader, 200))
        << "no analysis row";
    ASSERT_TRUE(Click(478, 347));
    ASSERT_TRUE(Type("RETL"));
    Keys({"Tab"});
    // An order has item lines only: it has no By Item tab.
    if (std::string(opener) != kNewSalesOrder && std::string(opener) != kNewQuote)
      ASSERT_TRUE(ChangesAfter([&] { return Click(316, 376); }, kRows, 50)) << "By Item did not show the item columns";
    ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 200)) << "no line was added";
    ASSERT_TRUE(Type(item));
    Keys({"Tab"});
    ASSERT_TRUE(Type(quantity));
    Keys({"Tab"});
  }
  // The pixels of the areas of the golden (headless) picture that the window shows
  // otherwise, once they agree or 30 seconds have passed; -1 when they cannot be placed.
  int DifferingFromGoldenWithin(ImageSurface& golden, const std::vector<Rect>& areas) {
    return SettlesToGolden(frame, golden, areas, {500, 80});
  }
  // Answers each alert and PDF save dialog that shows, once it has drawn, with its default
  // button (Return), until done() holds and none shows any more; false when done() did not
  // come within a minute. A window that shows as another closes asks for the keys; on a
  // loaded machine the manager may still give them to the window left behind, so a click in
  // its margin gives them to it first, as a user would.
  bool AnswerWithReturnUntil(const std::function<bool()>& done) {
    const auto asking = [&] {
      for (const char* title : {"Brantovale", "Please name the PDF file"})
        if (const Window window = FindByTitle(display, title)) return window;
      return Window(0);
    };
    return Within(std::chrono::seconds(60), [&] {
      const Window window = asking();
      if (!window) return done() && !Within(std::chrono::seconds(2), [&] { return asking() != 0; });
      WaitUntilDrawn(window);
      ClickInForm(window, 5, 5);
      Keys({"Return"});
      Within(std::chrono::seconds(10), [&] { return FindByTitle(display, TitleOf(display, window)) != window; });
      return false;
    });
  }
  // The file of the user's documents (or HOME) whose name begins so and ends in ".pdf"; ""
  // when there is none.
  std::string PrintedPdf(const std::string& prefix) const {
    for (const char* folder : {"/Documents", ""})
      if (std::filesystem::is_directory(home + folder))
        for (const auto& entry : std::filesystem::directory_iterator(home + folder))
          if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".pdf")
            return entry.path().string();
    return "";
  }
  static constexpr char kNewSalesOrder[] = "shift+alt+7", kNewQuote[] = "shift+alt+6";
  static std::function<bool()> Press(const char* name) {
    return [name] { return XdoTool({"key", "--clearmodifiers", name}); };
  }
  // FORMs of the windows the transaction window opens.
  static constexpr std::int16_t kChoicesForm = 13223, kSerialChooserForm = 3015, kDepositForm = 29925,
                                kProcessOrderForm = 19002;
  // Areas of the frame's client area.
  static constexpr Rect kWindow{192, 119, 1072, 749}, kHeader{192, 314, 752, 364}, kRows{198, 404, 1067, 444};
  Window frame = 0;
};

TEST_F(TransactionWindowOnDisplayTest, ASalesInvoiceEnteredFromTheMenusIsSavedWithItsLines) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  const Rect window{192, 119, 1072, 749};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  // Shift+Alt+4: a new sales invoice; the debtor field has the focus.
  EXPECT_TRUE(ChangesAfter(key("shift+alt+4"), window, 100000)) << "the transaction window did not open";
  ASSERT_TRUE(Type("DELTA"));
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Display entry"));
  // Two lines: account, description and net; Tab leaves each cell.
  const Rect rows{198, 404, 1067, 444};
  static const std::array<std::array<const char*, 3>, 2> kLines = {{{"4000", "Widgets", "100"}, {"4100", "Freight", "20"}}};
  for (const auto& line : kLines) {
    // Add Line: the new line shows (highlighted, its first cell open) before anything is typed.
    ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, rows, 200)) << "no line was added";
    for (const char* cell : line) {
      ASSERT_TRUE(Type(cell));
      Keys({"Tab"});
    }
  }
  if (const char* keep = std::getenv("BV_TRNENTRY_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(frame);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }
  // OK saves the invoice and closes the window.
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, window, 50000)) << "the window did not close";

  // Show > Transactions, a transaction highlighted, Edit > Modify Records: it shows in the window.
  const Rect desktop{12, 49, 772, 529};
  EXPECT_TRUE(ChangesAfter(key("ctrl+t"), desktop, 50000)) << "the Transactions list did not open";
  // Its first transaction, below the list's toolbar and column titles (the list at the
  // stagger's second place, the Navigator at the first).
  EXPECT_TRUE(ChangesAfter([&] { return Click(260, 172); }, Rect{190, 130, 780, 180}, 20))
      << "the first transaction was not highlighted";
  EXPECT_TRUE(ChangesAfter(key("ctrl+m"), window, 50000)) << "the transaction did not open";
  EXPECT_TRUE(ChangesAfter(key("Escape"), window, 50000)) << "Escape did not close it";

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  MenuKeys("alt+f", {"Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::string report = Shell({"-e", "open file=\"" + path + "\"", "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
  EXPECT_NE(report.find("Transactions OK"), std::string::npos) << report;

  InstallProgramServices();
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Display entry");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type), "DII");
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::NameCode), "DELTA");
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), 138.00, 0.001);
  EXPECT_NEAR(saved->GetNumber(TransactionFields::TaxAmount), 18.00, 0.001);
  Owned<CSelection> detail(NewSelection(kDetailTable));
  detail->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                 std::intptr_t(saved->Selection()->CurrentSequenceNumber()));
  EXPECT_GE(detail->Count(), 4);  // two lines, the debtor control line and the tax line
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionWindowOnDisplayTest, AnItemInvoiceIsSavedPostedAndPrintedFromTheKeys) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::vector<std::string> figures = {"=GetBalance(\"AccountCode = \\\"ACCREC\\\"\", CurrentPer)",
                                            "=GetBalance(\"AccountCode = \\\"4200\\\"\", CurrentPer)",
                                            "=GetBalance(\"1\", CurrentPer)",
                                            "=ProductSOHForLocation(\"W100\")",
                                            "=ProductSOHForLocation(\"W150\")"};
  ASSERT_NO_FATAL_FAILURE(MakeSample());
  const std::vector<double> before = Figures(path, figures);
  ASSERT_EQ(before.size(), figures.size());

  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {path})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  const Rect window{192, 119, 1072, 749};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };
  EXPECT_TRUE(ChangesAfter(key("shift+alt+4"), window, 100000)) << "the transaction window did not open";
  ASSERT_TRUE(Type("DELTA"));
  Keys({"Tab"});
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Two widgets"));
  // By Item, then a line for each item: its code and quantity.
  const Rect rows{198, 404, 1067, 444};
  ASSERT_TRUE(ChangesAfter([&] { return Click(316, 376); }, rows, 50)) << "By Item did not show the item columns";
  static const std::array<std::array<const char*, 2>, 2> kLines = {{{"W100", "2"}, {"W150", "1"}}};
  for (const auto& line : kLines) {
    ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, rows, 200)) << "no line was added";
    // The item's sales account is split by department: the window asks which (Choose... its
    // default button), the Choices window lists the departments, and Retail, the first, is
    // picked and used.
    ASSERT_TRUE(Type(line[0]));
    Keys({"Tab"});
    ASSERT_NO_FATAL_FAILURE(AnswerAlert()) << "no department question";
    const Window choices = WaitForWindow("Choices");
    ASSERT_NE(choices, 0u) << "no department list";
    ASSERT_TRUE(ProgramOnDisplayTest::ChangesAfter(
        choices, [&] { return ClickFormListRow(choices, kChoicesForm, "L_LIST", 0); }, {0, 0, 500, 60}, 20))
        << "no department highlighted";
    ASSERT_TRUE(ChangesAfter([&] { return ClickFormItem(choices, kChoicesForm, "B_OK"); }, rows, 200))
        << "the item line did not fill";
    ASSERT_TRUE(Type(line[1]));
    Keys({"Tab"});
  }
  // Command > Post Transactions (Ctrl+K) and Print Invoices (Ctrl+[) turn on Post and Print.
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter(key("ctrl+k"), toggles, 5)) << "Post did not turn on";
  EXPECT_TRUE(ChangesAfter(key("ctrl+bracketleft"), toggles, 5)) << "Print did not turn on";
  if (const char* keep = std::getenv("BV_TRNENTRY_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(frame);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, window, 50000)) << "the window did not close";
  // The print asks where the PDF goes (Return saves it under the name offered, in the
  // user's documents) and then says where it went (Return closes the note).
  EXPECT_TRUE(AnswerWithReturnUntil([&] { return !PrintedPdf("Invoice ").empty(); })) << "no invoice was printed";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);

  // 2 × 12.50 + 18.00 = 43.00 and 6.45 GST: the debtors up by the gross, sales down by the
  // net, the books still balanced, three widgets gone.
  const std::vector<double> after = Figures(path, figures);
  ASSERT_EQ(after.size(), figures.size());
  EXPECT_NEAR(after[0] - before[0], 49.45, 0.005);
  EXPECT_NEAR(after[1] - before[1], -43.00, 0.005);
  EXPECT_NEAR(after[2], 0, 0.005);
  EXPECT_NEAR(after[3] - before[3], -2, 0.0001);
  EXPECT_NEAR(after[4] - before[4], -1, 0.0001);

  // The invoice printed on the standard form into the user's documents.
  const std::string printed = PrintedPdf("Invoice ");
  ASSERT_FALSE(printed.empty()) << "no invoice was printed";
  if (HaveTool("pdftotext")) {
    const std::string text = RunOracle({"pdftotext", "-layout", printed, "-"}).value_or("");
    for (const char* wanted : {"Widget 100 mm", "Widget 150 mm", "49.45"})
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  }
}

TEST_F(TransactionWindowOnDisplayTest, ADepartmentTypedAfterTheLinesMovesThemToItsLedger) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect window = kWindow;
  auto key = Press;
  // Department RETL, then a line of two W100 on its retail sales ledger.
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Moved to wholesale", "2"));
  // The department changed to WHOL after the lines: they follow it.
  ASSERT_TRUE(Click(478, 347));
  Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  ASSERT_TRUE(Type("WHOL"));
  Keys({"Tab"});
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "department");
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter(key("ctrl+k"), toggles, 5)) << "Post did not turn on";
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, window, 50000)) << "the window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Moved to wholesale");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Salesperson), "WHOL");
  EXPECT_TRUE(static_cast<CTransaction&>(*saved).IsPosted());
  // The item line on the wholesale sales ledger.
  OwnedRecord line = LinesOf(*saved);
  std::vector<std::string> accounts;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
    if (line->LoadAt(i) && posting_records::ShortText(*line, DetailFields::StockCode) == "W100")
      accounts.push_back(posting_records::ShortText(*line, DetailFields::Account));
  EXPECT_EQ(accounts, std::vector<std::string>{"4200-WHOL"});
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionWindowOnDisplayTest, AnAtInTheSerialCellChoosesANumberInStock) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  // W100 tracked by serial number, two of them in stock at the default location.
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [] {
    gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, true);
    gGlobal->WriteArea(kGeneralBlockArea);
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
    ASSERT_TRUE(product->LoadWithLock());
    SetField32(*product, ProductFields::Flags, RawField32(*product, ProductFields::Flags) | kProductSerialTracked);
    ASSERT_EQ(product->Write(), noErr);
    for (const char* serial : {"SN1", "SN2"}) {
      OwnedRecord held = NewRecordOnSelection(kInventoryTable);
      held->Clear();
      SetField32(*held, InventoryFields::ProductSeq, static_cast<CProduct&>(*product).InventoryLink());
      SetTextField(*held, InventoryFields::Identifier, serial);
      SetDoubleField(*held, InventoryFields::Qty, 1);
      ASSERT_EQ(held->Write(), noErr);
    }
  }));
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {path})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  const Rect window = kWindow, rows = kRows;
  auto key = Press;
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Chosen serial", "1"));
  // "@" in the Serial/Batch cell: the chooser opens over the window on the line's
  // (default) location and lists both numbers; SN2 highlighted and used fills the cell.
  ASSERT_TRUE(Click(1015, 418));
  ASSERT_TRUE(Type("@"));
  Keys({"Tab"});
  const Window chooser = WaitForWindow("Choose Serial/Batch for W100");
  ASSERT_NE(chooser, 0u) << "no Choose Serial/Batch";
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(
      chooser, [&] { return ClickFormListRow(chooser, kSerialChooserForm, "L_LIST", 1); }, {0, 36, 400, 110}, 20))
      << "SN2 was not highlighted";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", chooser, "serial-chooser");
  ASSERT_TRUE(ChangesAfter([&] { return ClickFormItem(chooser, kSerialChooserForm, "B_OK"); }, rows, 20))
      << "the line did not take the number";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "serial-chosen");
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter(key("ctrl+k"), toggles, 5)) << "Post did not turn on";
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, window, 50000)) << "the window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Chosen serial");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_TRUE(static_cast<CTransaction&>(*saved).IsPosted());
  OwnedRecord line = LinesOf(*saved);
  std::vector<std::string> serials;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
    if (line->LoadAt(i) && posting_records::ShortText(*line, DetailFields::StockCode) == "W100")
      serials.push_back(posting_records::ShortText(*line, DetailFields::SerialNumber));
  EXPECT_EQ(serials, std::vector<std::string>{"SN2"});
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionWindowOnDisplayTest, AScriptsColumnOfTheLinesIsFilledAsACellIsLeftAndSaved) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [] {
    ASSERT_TRUE(StoreDocumentScript("Weights",
                                    "on TweakColumnList(w, l, name)\n"
                                    "  AppendColumnToStdEditList(l, \"Detail.UserNum\", \"Weight|60|R|w\")\n"
                                    "end\n"
                                    "on ExitedCell(w, l, row, column, text)\n"
                                    "  if column = 0\n"
                                    "    SetListField(l, row, \"Weight\", \"7\")\n"
                                    "  endif\n"
                                    "end\n",
                                    true));
  }));
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {path})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+4"), kWindow, 100000)) << "the transaction window did not open";
  ASSERT_TRUE(Type("DELTA"));
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Weighed on display"));
  ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 200)) << "no line was added";
  for (const char* cell : {"4000", "Widgets", "100"}) {
    ASSERT_TRUE(Type(cell));
    Keys({"Tab"});
  }
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "script-column");
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, kWindow, 50000)) << "the window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Weighed on display");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  OwnedRecord line = LinesOf(*saved);
  std::vector<double> weights;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
    if (line->LoadAt(i) && posting_records::ShortText(*line, DetailFields::Account).rfind("4000", 0) == 0)
      weights.push_back(line->GetNumber(DetailFields::UserNum));
  EXPECT_EQ(weights, std::vector<double>{7});
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionWindowOnDisplayTest, AnInvoiceSavedWithItsDepositBoxTakesTheDepositAsAReceipt) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Deposit taken", "2"));
  // The Deposit box sets Post; OK posts the invoice and opens Receive Deposit over it with the
  // amount field focused: 10.00 typed and OK take the deposit.
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter([&] { return Click(647, 649); }, toggles, 5)) << "the Deposit box did not set Post";
  ASSERT_TRUE(Click(1029, 725));
  const Window deposit = WaitForWindow("Receive Deposit");
  ASSERT_NE(deposit, 0u) << "Receive Deposit did not open";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", deposit, "deposit");
  Keys({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  ASSERT_TRUE(Type("10.00"));
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", deposit, "deposit-typed");
  EXPECT_TRUE(ChangesAfter([&] { return ClickFormItem(deposit, kDepositForm, "B_OK"); }, kWindow, 50000))
      << "the windows did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Deposit taken");
  ASSERT_EQ(invoice->Selection()->Count(), 1);
  EXPECT_TRUE(static_cast<CTransaction&>(*invoice).IsPosted());
  EXPECT_NEAR(invoice->GetNumber(TransactionFields::AmtPaid), 10, 0.005);
  Owned<CRecord> receipt = posting_books::FindByText(kTransactionTable, TransactionFields::Description,
                                                     posting_records::ShortText(*invoice, TransactionFields::OurRef));
  ASSERT_EQ(receipt->Selection()->Count(), 1) << "the receipt names the invoice it pays";
  EXPECT_EQ(posting_records::ShortText(*receipt, TransactionFields::Type), "CRD");
  EXPECT_NEAR(receipt->GetNumber(TransactionFields::Gross), 10, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+7: a sales order for two fittings, shipped with its invoice: OK opens the Process
// Order window over it, whose Process makes the posted invoice and completes the order.
TEST_F(TransactionWindowOnDisplayTest, ASalesOrderIsShippedThroughTheProcessOrderWindow) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Ordered and shipped", "2", kNewSalesOrder, "FITTING"));
  const Window root = DefaultRootWindow(display);
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", root, "order");
  ASSERT_TRUE(Type("2"));  // the Ship cell follows the ordered quantity
  Keys({"Tab"});
  // The process popup: "Ship goods with invoice", its last entry.
  const Rect popupMenu{700, 310, 960, 400};
  ASSERT_TRUE(ProgramOnDisplayTest::ChangesAfter(root, [&] { return Click(823, 275); }, popupMenu, 500))
      << "the process popup did not open";
  ASSERT_TRUE(ClickAt(769, 384)());
  ASSERT_TRUE(Click(1029, 725));
  const Window process = WaitForWindow("Process Order");
  ASSERT_NE(process, 0u) << "Process Order did not open";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", root, "process-order");
  // Process (a first click may only close the calendar the focused date field shows).
  const auto processed = [&] {
    return Within(std::chrono::seconds(30), [&] {
      ClickFormItem(process, kProcessOrderForm, "B_OK");
      return Within(std::chrono::seconds(3), [&] { return FindByTitle(display, "Process Order") == 0; });
    });
  };
  EXPECT_TRUE(ChangesAfter(processed, kWindow, 50000)) << "the windows did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> both = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Ordered and shipped");
  std::map<std::string, bool> types;
  for (std::int32_t i = 0; i < both->Selection()->Count(); ++i) {
    ASSERT_TRUE(both->LoadAt(i));
    types[posting_records::ShortText(*both, TransactionFields::Type)] = static_cast<CTransaction&>(*both).IsPosted();
  }
  EXPECT_EQ(types.count("SOC"), 1u) << "the order is complete; " << testing::PrintToString(types);
  ASSERT_EQ(types.count("DII") + types.count("DIC"), 1u) << "the invoice was made";
  EXPECT_TRUE(types.count("DII") ? types["DII"] : types["DIC"]) << "and posted";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+6: a quote for three fittings; a click on Sales Order makes it an order, which OK
// saves as an open order with the next order number.
TEST_F(TransactionWindowOnDisplayTest, AQuoteSwitchedToAnOrderByItsRadioIsSavedAsAnOrder) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/trnentry/golden/quote_switched_to_order.png");
  ASSERT_NE(golden, nullptr);
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Quote made an order", "3", kNewQuote, "FITTING"));
  // R_SALE, right of the description.
  ASSERT_TRUE(ChangesAfter([&] { return Click(798, 303); }, kWindow, 500)) << "the radio did not switch the quote";
  const Window root = DefaultRootWindow(display);
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", root, "quote-switched");
  // The radios and the order's process popup as the headless window shows them, once the
  // display has drawn them all (the popup may follow the radios). Places of the golden
  // picture: in the caption; the process popup and the radios' buttons (the focused radio's
  // title is drawn highlighted on the display only).
  const int differing =
      DifferingFromGoldenWithin(*golden, {Rect{575, 220, 810, 239}, Rect{578, 251, 593, 267}, Rect{662, 251, 678, 267}});
  EXPECT_EQ(differing, 0) << "the window differs from the headless picture";
  EXPECT_TRUE(ChangesAfter(ClickAt(1037, 756), kWindow, 50000)) << "OK did not close the window";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Quote made an order");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type), "SOI");
  // Numbered from the order sequence, which has moved on past it.
  const std::string reference = posting_records::ShortText(*saved, TransactionFields::OurRef);
  std::string next;
  ReadReferenceSequence(RefCode("SO"), next);
  const auto number = [](const std::string& text) {
    const std::size_t digits = text.find_last_not_of("0123456789") + 1;
    return std::atol(text.c_str() + digits);
  };
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(number(next), number(reference) + 1) << reference << " then " << next;
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+1: a payment of 115.00 to LANDLORD on account 6000; Ctrl+[ ticks Print, OK saves
// it and, the stationery confirmed with Return, its cheque is printed into the documents.
TEST_F(TransactionWindowOnDisplayTest, APaymentSavedWithPrintPrintsItsCheque) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+1"), kWindow, 100000)) << "the payment window did not open";
  ASSERT_TRUE(Type("LANDLORD"));
  Keys({"Tab"});
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Cheque for storage"));
  ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 200)) << "no line was added";
  for (const char* cell : {"6000", "Storage", "100"}) {
    ASSERT_TRUE(Type(cell));
    Keys({"Tab"});
  }
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter(Press("ctrl+bracketleft"), toggles, 5)) << "Print did not turn on";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "payment-print");
  // OK: the print asks where the PDF goes (Return saves it under the name offered), the
  // stationery question shows over the window (Return answers OK), and the note of where the
  // PDF went closes with Return, each answered as it shows.
  ASSERT_TRUE(ClickAt(1037, 756)());
  EXPECT_TRUE(AnswerWithReturnUntil([&] { return !PrintedPdf("Cheque ").empty(); })) << "no cheque was printed";
  const std::string printed = PrintedPdf("Cheque ");
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  ASSERT_FALSE(printed.empty()) << "no cheque was printed";
  if (HaveTool("pdftotext")) {
    const std::string text = RunOracle({"pdftotext", "-layout", printed, "-"}).value_or("");
    for (const char* wanted : {"Harbour Properties Ltd", "115.00", "Cheque for storage"})
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  }
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Cheque for storage");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type).substr(0, 2), "CP");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+1: a payment described "Telecom bill" of 230.00; Edit > Apply Named Allocation
// (three enabled items above Transaction Layout) makes its lines from the sample's Telecom
// rule, drawn as the headless window draws them; OK saves the payment with them.
TEST_F(TransactionWindowOnDisplayTest, ApplyNamedAllocationFromTheEditMenuMakesThePaymentsLines) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/trnentry/golden/named_allocation_applied.png");
  ASSERT_NE(golden, nullptr);
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+1"), kWindow, 100000)) << "the payment window did not open";
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Telecom bill"));
  ASSERT_TRUE(Click(972, 624));
  ASSERT_TRUE(Type("230.00"));
  Keys({"Tab"});
  // Alt+E, "y" opens Transaction Layout, Left comes back to it in the Edit menu; up from it:
  // Reverse, Adjust GST Rounding, (Make Auto Allocation Rule is not offered) Apply Named
  // Allocation.
  EXPECT_TRUE(ChangesAfter(
      [&] {
        Keys({"alt+e", "y", "Left", "Up", "Up", "Up", "Return"});
        return true;
      },
      kRows, 200))
      << "no lines were made";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "named-allocation");
  // The two lines made, at their place in the golden picture.
  const int differing = DifferingFromGoldenWithin(*golden, {Rect{80, 365, 948, 400}});
  EXPECT_EQ(differing, 0) << "the lines differ from the headless picture";
  EXPECT_TRUE(ChangesAfter(ClickAt(1037, 756), kWindow, 50000)) << "OK did not close the window";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Telecom bill");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), 230, 0.005);
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                            std::intptr_t(RawField32(*saved, TransactionFields::SequenceNumber)));
  std::map<std::string, double> gross;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
    if (line->LoadAt(i)) gross[posting_records::ShortText(*line, DetailFields::Account).substr(0, 4)] += line->GetNumber(DetailFields::Gross);
  EXPECT_NEAR(gross["6300"], 184, 0.005) << testing::PrintToString(gross);
  EXPECT_NEAR(gross["6600"], 46, 0.005) << testing::PrintToString(gross);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+2: a receipt from ALPINE of 3,603.75; the Payment on Invoice tab lists INV1031
// (3,593.75) and INV1036 (6,404.06). The amount, as it is left, pays INV1031 in full and 10.00
// of INV1036: the first row and the totals show as in the headless picture, and OK saves and
// posts the receipt against both invoices.
TEST_F(TransactionWindowOnDisplayTest, AReceiptPaysInvoicesOnItsPaymentOnInvoiceTab) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/trnentry/golden/invoice_payment_grid.png");
  ASSERT_NE(golden, nullptr);
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+2"), kWindow, 100000)) << "the receipt window did not open";
  ASSERT_TRUE(Type("ALPINE"));
  const Rect grid{198, 394, 1067, 609};
  EXPECT_TRUE(ChangesAfter(Press("Tab"), grid, 200)) << "the invoices were not listed";
  ASSERT_TRUE(Click(972, 624));
  ASSERT_TRUE(Type("3603.75"));
  Keys({"Tab"});
  ASSERT_TRUE(Click(418, 377));  // the Payment on Invoice tab
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "invoice-payment");
  // The amount left filled the invoices oldest first: INV1031 paid in full (as the headless
  // test's Outstanding click pays it) and the Gross and Outstanding totals.
  const int differing = DifferingFromGoldenWithin(*golden, {Rect{80, 365, 948, 382}, Rect{530, 544, 840, 561}});
  EXPECT_EQ(differing, 0) << "the invoice grid differs from the headless picture";
  EXPECT_TRUE(ChangesAfter(ClickAt(1037, 756), kWindow, 50000)) << "OK did not close the window";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  const struct {
    const char* invoice;
    double paid;
  } invoices[] = {{"INV1031", 3593.75}, {"INV1036", 10.00}};
  for (const auto& invoice : invoices) {
    Owned<CRecord> paid = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, invoice.invoice);
    ASSERT_EQ(paid->Selection()->Count(), 1) << invoice.invoice;
    EXPECT_NEAR(paid->GetNumber(TransactionFields::AmtPaid), invoice.paid, 0.005) << invoice.invoice;
  }
  Owned<CRecord> saved =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "INV1031, INV1036");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type), "CRD");
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), 3603.75, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// Shift+Alt+5 on a document whose last journal was a Make journal: a journal that starts on
// the Make tab, W100 typed as the item made and 2.5 as its quantity, each left by Tab: the item's name shows beside them and the quantity keeps its fraction,
// drawn as in the headless picture.
TEST_F(TransactionWindowOnDisplayTest, AMakeJournalsItemAndQuantityShowAsTheHeadlessWindowDrawsThem) {
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/trnentry/golden/make_journal_header.png");
  ASSERT_NE(golden, nullptr);
  // The document's last journal was a Make journal: a new journal starts as one, its item
  // row shown without the tab being clicked.
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [] {
    gGlobal->SetChar(kCharLastJournalKind, 1);
    gGlobal->WriteArea(kCharsArea);
  }));
  CRunningProgram program;
  frame = StartOn(program, path);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+5"), kWindow, 100000)) << "the journal window did not open";
  ASSERT_TRUE(Click(319, 343));
  ASSERT_TRUE(Type("W100"));
  Keys({"Tab"});
  ASSERT_TRUE(Type("2.5"));
  Keys({"Tab"});
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "make-journal");
  const int differing = DifferingFromGoldenWithin(*golden, {Rect{79, 291, 560, 313}});
  EXPECT_EQ(differing, 0) << "the item row differs from the headless picture";
  EXPECT_TRUE(ChangesAfter(Press("Escape"), kWindow, 50000)) << "Escape did not close the journal";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

// Shift+Alt+5: a journal debiting 6000 with 80.00 and crediting 6100 with 30.00; a click on
// its Credit total in the grid's footer adds the line that credits the other 50.00, which
// takes 6100 as its account; OK saves the journal balanced.
TEST_F(TransactionWindowOnDisplayTest, AJournalsCreditTotalClickedAddsTheLineThatBalancesIt) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(Press("shift+alt+5"), kWindow, 100000)) << "the journal window did not open";
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Balanced by a click"));
  const std::vector<std::vector<const char*>> lines = {{"6000", "Rent", "80"}, {"6100", "Rent", "", "30"}};
  for (const auto& cells : lines) {
    ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 100)) << "no line was added";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (*cells[i]) ASSERT_TRUE(Type(cells[i]));
      if (i + 1 < cells.size() || cells.size() == 3) Keys({"Tab"});
    }
  }
  const Rect third{198, 442, 1067, 464};
  ASSERT_TRUE(ChangesAfter([&] { return Click(1029, 597); }, third, 50)) << "the click added no balancing line";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "journal-balanced");
  ASSERT_TRUE(Type("6100"));
  Keys({"Tab"});
  EXPECT_TRUE(ChangesAfter(ClickAt(1037, 756), kWindow, 50000)) << "OK did not close the journal";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Balanced by a click");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                            std::intptr_t(saved->Selection()->CurrentSequenceNumber()));
  double debits = 0, credits = 0;
  int balancing = 0;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    debits += line->GetNumber(DetailFields::Debit);
    credits += line->GetNumber(DetailFields::Credit);
    if (std::fabs(line->GetNumber(DetailFields::Credit) - 50) < 0.001 &&
        posting_records::ShortText(*line, DetailFields::Account).rfind("6100", 0) == 0)
      ++balancing;
  }
  EXPECT_NEAR(debits, 80, 0.001);
  EXPECT_NEAR(credits, 80, 0.001);
  EXPECT_EQ(balancing, 1);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionWindowOnDisplayTest, APurchaseInvoiceTakesAnItemsDollarBuyPriceInTheHomeCurrency) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  double buy = 0;
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [&buy] {
    gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, true);
    gGlobal->WriteArea(kGeneralBlockArea);
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
    product->ReadLocked();
    SetTextField(*product, ProductFields::BuyPriceCurrency, "USD");
    product->WriteUnlockAndEnd();
    buy = product->GetNumber(ProductFields::BuyPrice);
  }));
  ASSERT_GT(buy, 0);
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {path})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  ASSERT_NO_FATAL_FAILURE(EnterRetailWidgets("Bought in dollars", "2", "shift+alt+3", "W100", "KIWIMET"));
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "dollar-buy-price");
  const Rect toggles{482, 714, 622, 739};
  EXPECT_TRUE(ChangesAfter(Press("ctrl+k"), toggles, 5)) << "Post did not turn on";
  EXPECT_TRUE(ChangesAfter(ClickAt(1037, 756), kWindow, 50000)) << "the window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Bought in dollars");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_TRUE(static_cast<CTransaction&>(*saved).IsPosted());
  // The sample's dollar stands at 0.60.
  const double converted = std::round(buy / 0.60 * 100) / 100;
  OwnedRecord line = LinesOf(*saved);
  int items = 0;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    if (!line->LoadAt(i) || posting_records::ShortText(*line, DetailFields::StockCode) != "W100") continue;
    ++items;
    EXPECT_NEAR(line->GetNumber(DetailFields::CostPrice), converted, 0.0001);
    EXPECT_NEAR(line->GetNumber(DetailFields::Debit), 2 * converted, 0.005);
  }
  EXPECT_EQ(items, 1);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
