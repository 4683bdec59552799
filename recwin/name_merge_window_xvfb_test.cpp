// The built program on an X display: Show > Names (Ctrl+2), a click highlights ALPINE (a
// customer with transactions) and Edit > Delete Records (Ctrl+Shift+D) runs the Delete &
// Merge window with its code field focused; BAYSIDE typed names the target, Merge merges
// and the list deletes ALPINE. After File > Exit the document holds no ALPINE, its
// transactions are BAYSIDE's, the command-line shell's diagnose is clean and the trial
// balance zero.
#include <cstdlib>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class NameMergeOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The screen as a picture, when the variable names a file for it.
  static void Shot(const char* variable) {
    if (const char* keep = std::getenv(variable)) RunOracle({"import", "-window", "root", keep});
  }
};

TEST_F(NameMergeOnDisplayTest, ANameInUseIsMergedFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, key("ctrl+2"), desktop, 50000)) << "the Names list did not open";
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, ClickAt(209, 181), desktop, 500)) << "ALPINE was not highlighted";
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, key("ctrl+shift+d"), desktop, 20000))
      << "the Delete & Merge window did not open";
  // The window is a window of its own with the code field focused: the events go in order.
  ASSERT_TRUE(XdoTool({"type", "--delay", "60", "bayside"}));  // typed in upper case
  Shot("BV_NAMEMERGE_SHOT1");
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(frame, ClickInCentredWindow("Delete & Merge", 911, 591), desktop, 20000)) << "Merge did not close the window";
  Shot("BV_NAMEMERGE_SHOT2");

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  EXPECT_EQ(posting_records::SelectText(*name, NameFields::Code, "ALPINE"), 0) << "ALPINE was deleted";
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  EXPECT_EQ(posting_records::SelectText(*trans, TransactionFields::NameCode, "ALPINE"), 0);
  EXPECT_EQ(posting_records::SelectText(*trans, TransactionFields::NameCode, "BAYSIDE"), 36);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
