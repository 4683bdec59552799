// The built program on an X display: Show > Off-ledger Values opens the list; Edit > New
// Record (Ctrl+N) opens the Off-Ledger window; a name typed and OK save the off-ledger.
// After File > Exit the document holds it with kind "USR" and the shell's diagnose is clean.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

using namespace program_on_display;

namespace {

using OffLedgerOnDisplayTest = ProgramOnDisplayTest;

TEST_F(OffLedgerOnDisplayTest, ANewOffLedgerIsSavedFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  EXPECT_TRUE(ChangesAfter(frame, [this] { Keys({"alt+h", "f"}); return !HasFailure(); }, desktop, 20000))
      << "the Off-ledger Values window did not open";
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+n"}));
  ASSERT_NE(WaitForWindow("Off-Ledger"), 0u) << "the Off-Ledger window did not open";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Staff"}));
  if (const char* keep = std::getenv("BV_OFFLEDGER_SHOT")) RunOracle({"import", "-window", "root", keep});
  EXPECT_TRUE(ChangesAfter(frame, ClickInCentredWindow("Off-Ledger", 761, 607), desktop, 2000))
      << "OK did not close the Off-Ledger window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> ledger = posting_books::FindByText(kOffLedgerTable, OffLedgerFields::Name, "Staff");
  ASSERT_EQ(ledger->Selection()->Count(), 1);
  ASSERT_TRUE(ledger->LoadAt(0));
  EXPECT_EQ(posting_records::ShortText(*ledger, OffLedgerFields::Kind), "USR");
  CloseDocument(false);
}

}  // namespace
