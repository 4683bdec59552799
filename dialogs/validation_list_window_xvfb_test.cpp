// The built program on an X display: Show > Validation Lists opens the Validation Lists
// window on its "Lists" row; the sidebar's plus button opens the Validation Item window,
// which asks for a new list's name, and its action button's "Delete List..." deletes the
// chosen list; Edit > New Record (Ctrl+N) files an item under the chosen list. After File >
// Exit the document holds what was saved and the command-line shell's diagnose is clean.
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

// Under "Lists" New Record names nothing (lists are named with the sidebar's plus); with a
// list chosen it opens the Validation Item window for an item of that list.
TEST_F(ValidationListsOnDisplayTest, NewRecordFilesAnItemUnderTheChosenList) {
  CRunningProgram program;
  Window frame = 0;
  ASSERT_NO_FATAL_FAILURE(OpenValidationLists(program, frame));
  Keys({"ctrl+n"});
  EXPECT_FALSE(Within(std::chrono::seconds(3), [&] { return FindByTitle(display, "Validation Item") != 0; }))
      << "New Record under Lists opened a window";
  // The plus names "Regions", which the sidebar then shows chosen.
  ASSERT_TRUE(ClickAt(33, 552)());
  ASSERT_NE(WaitForWindow("Validation Item"), 0u) << "the plus button opened no Validation Item window";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Regions"}));
  EXPECT_TRUE(ChangesAfter(frame, ClickInCentredWindow("Validation Item", 778, 434), desktop, 2000))
      << "OK did not close the Validation Item window";
  Keys({"ctrl+n"});
  ASSERT_NE(WaitForWindow("Validation Item"), 0u) << "New Record under Regions opened no window";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "North"}));
  if (const char* keep = std::getenv("BV_VALIDATION_SHOT")) RunOracle({"import", "-window", "root", keep});
  EXPECT_TRUE(ChangesAfter(frame, ClickInCentredWindow("Validation Item", 778, 434), desktop, 2000))
      << "OK did not close the Validation Item window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> item = posting_books::FindByText(kListsTable, ListsFields::Item, "North");
  ASSERT_EQ(item->Selection()->Count(), 1);
  ASSERT_TRUE(item->LoadAt(0));
  EXPECT_EQ(posting_records::ShortText(*item, ListsFields::ListID), "Regions");
  CloseDocument(false);
}

// The toolbar draws its tools from the first as the list's commands leave them: under
// "Lists" New is grey and Print and Columns are not; a click in the list, after which the
// tools follow the list's state, changes nothing there.
TEST_F(ValidationListsOnDisplayTest, TheToolbarShowsTheListsCommandsFromTheFirstDraw) {
  CRunningProgram program;
  Window frame = 0;
  ASSERT_NO_FATAL_FAILURE(OpenValidationLists(program, frame));
  program_on_display::WaitUntilDrawn(frame);
  const Rect tools{185, 60, 580, 125};  // New to Columns, in the frame
  KeepScreenshot("BV_VALIDATION_SHOTS", frame, "validation_lists_first_draw");
  EXPECT_FALSE(ChangesAfter(frame, ClickAt(392, 378), tools, 20, std::chrono::seconds(5)))
      << "the tools changed once the list was clicked: the first draw did not show the list's commands";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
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
