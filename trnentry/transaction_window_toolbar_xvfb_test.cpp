// The built program on an X display: the transaction window's toolbar. Shift+Alt+4 opens a
// new sales invoice; the Fields tool's menu shows the analysis row, and Journal chosen from
// the type tool's menu makes the window a new journal, which is saved balanced from its
// two lines. A document script's Before handler gives the window a tool of its own, whose
// click runs the script's handler with the window: it describes the invoice, which OK saves.
#include <memory>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/compiler/document_scripts.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class TransactionToolbarOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  bool Click(int x, int y) const {
    return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(x), std::to_string(y), "click", "1"});
  }
  bool ChangesAfter(const std::function<bool()>& action, const Rect& area, int pixels) const {
    return ProgramOnDisplayTest::ChangesAfter(DefaultRootWindow(display), action, area, pixels);
  }
  static bool Type(const char* text) { return XdoTool({"type", "--delay", "50", text}); }
  // Shift+Alt+4: a new sales invoice; false when the window did not show.
  bool NewSalesInvoice() {
    return ProgramOnDisplayTest::ChangesAfter(
        frame, [] { return XdoTool({"key", "--clearmodifiers", "shift+alt+4"}); }, kWindow, 100000);
  }
  // The places in the frame's client area: the toolbar's type, Fields and first script
  // tools, the lines of a tool's menu (from 1) below it. The areas below are on the screen.
  static constexpr int kToolY = 167, kTypeToolX = 271, kFieldsToolX = 502, kScriptToolX = 626;
  static int MenuLineY(int line) { return 190 + 3 + 20 * (line - 1) + 10; }
  static constexpr Rect kWindow{200, 150, 1080, 780}, kHeader{200, 280, 1080, 400}, kRows{206, 435, 1075, 475};
  Window frame = 0;
};

TEST_F(TransactionToolbarOnDisplayTest, TheTypeAndFieldsMenusOfTheToolbarTurnAnInvoiceIntoAJournalThatIsSaved) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(NewSalesInvoice()) << "the transaction window did not open";
  // Fields > Show Analysis Fields: the analysis row shows under the description.
  ASSERT_TRUE(ChangesAfter([&] { return Click(kFieldsToolX, kToolY); }, {kFieldsToolX - 80, 222, kFieldsToolX + 250, 320}, 200))
      << "the Fields menu did not open";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "toolbar-fields-menu");
  EXPECT_TRUE(ChangesAfter([&] { return Click(kFieldsToolX + 40, MenuLineY(2)); }, kHeader, 200))
      << "Show Analysis Fields showed no row";
  // The type tool's menu: Journal, its fifth line.
  ASSERT_TRUE(ChangesAfter([&] { return Click(kTypeToolX, kToolY); }, {kTypeToolX - 80, 222, kTypeToolX + 250, 420}, 200))
      << "the type menu did not open";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "toolbar-type-menu");
  EXPECT_TRUE(ChangesAfter([&] { return Click(kTypeToolX, MenuLineY(5)); }, kHeader, 500))
      << "the window did not become a journal";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "toolbar-journal");

  // The journal: its description and two lines, 6000 debited and 6100 credited with 45.00.
  ASSERT_TRUE(Click(478, 316));
  ASSERT_TRUE(Type("Journal from the toolbar"));
  for (const auto& cells : {std::vector<const char*>{"6000", "Moved", "45"}, std::vector<const char*>{"6100", "Moved", "", "45"}}) {
    ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 100)) << "no line was added";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (*cells[i]) {
        ASSERT_TRUE(Type(cells[i]));
      }
      Keys({"Tab"});
    }
  }
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, kWindow, 50000)) << "OK did not close the journal";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Journal from the toolbar");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type), "JN");
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), 45, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionToolbarOnDisplayTest, AScriptsToolOnTheToolbarRunsItsHandlerWithTheWindow) {
  // A first run leaves the program's copy of the sample; the script goes into it here.
  CRunningProgram first;
  const Window firstFrame = StartOnSample(first);
  ASSERT_NE(firstFrame, 0u);
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(first, firstFrame, path));
  ASSERT_TRUE(StoreDocumentScript("Tools",
                                  "on Before(w)\n"
                                  "  InstallToolbarIcon(w, \"Describe\")\n"
                                  "end\n"
                                  "on Describe(w)\n"
                                  "  SetFieldValue(w, \"E_DESC\", \"Described by Tools\")\n"
                                  "end\n",
                                  true));
  ASSERT_TRUE(CloseDocument(true));

  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(NewSalesInvoice()) << "the transaction window did not open";
  ASSERT_TRUE(Type("DELTA"));
  Keys({"Tab"});
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "toolbar-script-tool");
  EXPECT_TRUE(ChangesAfter([&] { return Click(kScriptToolX, kToolY); }, kHeader, 100)) << "the tool described nothing";
  ASSERT_TRUE(ChangesAfter([&] { return Click(238, 624); }, kRows, 100)) << "no line was added";
  for (const char* cell : {"4000", "Widgets", "100"}) {
    ASSERT_TRUE(Type(cell));
    Keys({"Tab"});
  }
  EXPECT_TRUE(ChangesAfter([&] { return Click(1029, 725); }, kWindow, 50000)) << "OK did not close the invoice";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Described by Tools");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, TransactionFields::Type), "DII");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
