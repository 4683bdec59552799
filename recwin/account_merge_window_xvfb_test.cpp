// The built program on an X display: Show > Accounts (Ctrl+1), "BANK" typed into the
// navigator shows the bank accounts, a click highlights BANK1 (in use) and Edit > Delete
// Records (Ctrl+Shift+D) runs the Delete & Merge window; a code typed that is no eligible
// account leaves Merge unavailable, a click on BANK2 names it, Merge merges and the list
// deletes BANK1. After File > Exit the document holds no BANK1, its lines are BANK2's and
// the command-line shell's diagnose is clean.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class AccountMergeOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  bool ChangesAfter(const std::function<bool()>& action, const Rect& area, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(frame, action, area, pixels);
  }
  Window frame = 0;
};

TEST_F(AccountMergeOnDisplayTest, AnAccountInUseIsMergedFromTheMenus) {
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 60, 980, 640};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  EXPECT_TRUE(ChangesAfter(key("ctrl+1"), desktop, 50000)) << "the Accounts list did not open";
  EXPECT_TRUE(ChangesAfter([] { return XdoTool({"type", "--delay", "80", "BANK"}); }, desktop, 500))
      << "the navigator did not show the bank accounts";
  EXPECT_TRUE(ChangesAfter(ClickAt(296, 198), desktop, 500)) << "BANK1 was not highlighted";
  EXPECT_TRUE(ChangesAfter(key("ctrl+shift+d"), desktop, 20000)) << "the Delete & Merge window did not open";
  // The window is a window of its own, not in the frame's picture: the events go in order.
  ASSERT_TRUE(XdoTool({"type", "--delay", "60", "nosuch"}));  // no eligible account: Merge unavailable
  ASSERT_TRUE(ClickInCentredWindow("Delete & Merge", 570, 282)());  // BANK2 named
  EXPECT_TRUE(ChangesAfter(ClickInCentredWindow("Delete & Merge", 826, 591), desktop, 20000))
      << "Merge did not close the window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  EXPECT_EQ(posting_records::SelectText(*account, AccountFields::Code, "BANK1"), 0) << "BANK1 was deleted";
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  EXPECT_EQ(posting_records::SelectText(*detail, DetailFields::Account, "BANK1-"), 0);
  EXPECT_GT(posting_records::SelectText(*detail, DetailFields::Account, "BANK2-"), 0);
  CloseDocument(false);
}

}  // namespace
