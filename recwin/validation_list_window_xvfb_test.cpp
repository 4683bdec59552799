// The built program on an X display: Show > Validation Lists opens the Validation Lists
// window on its "Lists" row; Edit > New Record (Ctrl+N) opens the Validation Item window,
// which asks for a new list's name; the name typed and OK save the list. After File > Exit
// the document holds the list and the command-line shell's diagnose is clean. The sidebar's
// plus button names lists the same way, and its action button's "Delete List..." deletes
// the chosen one.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

const Rect desktop{20, 60, 980, 640};

class ValidationListsOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Starts the program on the sample and opens Show > Validation Lists from its keys.
  void OpenValidationLists(CRunningProgram& program, Window& frame) {
    frame = StartOnSample(program);
    ASSERT_NE(frame, 0u);
    EXPECT_TRUE(ChangesAfter(frame, [this] { Keys({"alt+h", "v"}); return !HasFailure(); }, desktop, 20000))
        << "the Validation Lists window did not open";
  }
};

TEST_F(ValidationListsOnDisplayTest, ANewListIsNamedFromTheMenus) {
  CRunningProgram program;
  Window frame = 0;
  ASSERT_NO_FATAL_FAILURE(OpenValidationLists(program, frame));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+n"}));
  ASSERT_NE(WaitForWindow("Validation Item"), 0u) << "the Validation Item window did not open";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Regions"}));
  if (const char* keep = std::getenv("BV_VALIDATION_SHOT")) RunOracle({"import", "-window", "root", keep});
  EXPECT_TRUE(ChangesAfter(frame, ClickInCentredWindow("Validation Item", 778, 434), desktop, 2000))
      << "OK did not close the Validation Item window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> list = posting_books::FindByText(kListsTable, ListsFields::Item, "Regions");
  ASSERT_EQ(list->Selection()->Count(), 1);
  ASSERT_TRUE(list->LoadAt(0));
  EXPECT_EQ(posting_records::ShortText(*list, ListsFields::ListID), "Lists");
  CloseDocument(false);
}

TEST_F(ValidationListsOnDisplayTest, TheSidebarPlusNamesListsAndItsMenuDeletesOne) {
  CRunningProgram program;
  Window frame = 0;
  ASSERT_NO_FATAL_FAILURE(OpenValidationLists(program, frame));
  // The strip at the sidebar's foot: plus, then the action button.
  const Point plus{33, 552}, action{63, 552};
  for (const char* name : {"Regions", "Areas"}) {
    ASSERT_TRUE(ClickAt(plus.x, plus.y)());
    ASSERT_NE(WaitForWindow("Validation Item"), 0u) << "the plus button opened no Validation Item window";
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", name}));
    EXPECT_TRUE(ChangesAfter(frame, ClickInCentredWindow("Validation Item", 778, 434), desktop, 2000))
        << name << ": OK did not close the window";
  }
  KeepScreenshot("BV_VALIDATION_SHOTS", frame, "validation_lists_sidebar");
  // "Areas", the list just named, is chosen: the menu deletes it after the question.
  ASSERT_TRUE(ClickAt(action.x, action.y)());
  Keys({"Down", "Return"});
  ASSERT_NO_FATAL_FAILURE(AnswerAlert());

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  EXPECT_EQ(posting_books::FindByText(kListsTable, ListsFields::Item, "Regions")->Selection()->Count(), 1);
  EXPECT_EQ(posting_books::FindByText(kListsTable, ListsFields::Item, "Areas")->Selection()->Count(), 0);
  CloseDocument(false);
}

}  // namespace
