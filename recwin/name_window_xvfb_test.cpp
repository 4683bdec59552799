// The built program on an X display: Show > Names (Ctrl+2) opens the Names list, Edit >
// New Record (Ctrl+N) the Name window; a code and a name typed, the Contacts tab chosen
// with a click, a person added and named, and OK save the name and close the window. After
// File > Exit the document holds the name with its contact person and the command-line
// shell's diagnose is clean.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class NameWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The screen as a picture, when the variable names a file for it.
  static void Shot(const char* variable) {
    if (const char* keep = std::getenv(variable)) RunOracle({"import", "-window", "root", keep});
  }
};

TEST_F(NameWindowOnDisplayTest, ANameEnteredFromTheMenusIsSavedWithItsContact) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, key("ctrl+2"), desktop, 50000)) << "the Names list did not open";
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, key("ctrl+n"), desktop, 20000)) << "the Name window did not open";
  // The code field has the focus: the code, then the name.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "XVFBNAME"}));
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Display Name Ltd"}));
  // The Contacts tab, Add, a person's name typed, then OK.
  // The window's client area on the screen: centred across the work area, a third of the
  // free height down.
  const int left = 290, top = 156;
  ASSERT_TRUE(ClickAt(left + 378, top + 110)());
  ASSERT_TRUE(ClickAt(left + 74, top + 336)());
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Xena Contact"}));
  Shot("BV_NAMEWIN_SHOT1");
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, ClickAt(left + 635, top + 525), desktop, 20000)) << "OK did not close the Name window";
  Shot("BV_NAMEWIN_SHOT2");

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "XVFBNAME");
  ASSERT_EQ(name->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*name, NameFields::Name), "Display Name Ltd");
  EXPECT_EQ(posting_records::ShortText(*name, NameFields::Contact), "Xena Contact");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
