// Journeys of the windows' Save buttons: the About box's System Info, the Import Field
// Order's map and the Export Accounts window each write the file the save dialog names; a
// name's sticky note, a job timesheet's lines as actuals or as budgets and a list's named
// column set are kept in the document, and the books stay sound.
//
// journey: button "Brantovale" "Save"
// journey: button "Import Field Order" "Save"
// journey: button "Export Accounts" "Export"
// journey: button "Sticky Note" "Save Note"
// journey: button "Timesheet" "Save Entries as Actuals"
// journey: button "Timesheet" "Save Entries as Budgets"
// journey: button "List View Options" "Save →"
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "journeys/journey.h"

namespace fs = std::filesystem;

namespace {

class SaveButtonsJourney : public CJourney {
 protected:
  static std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  void ShowNames() {
    Choose({"Show", "Names"});
    ASSERT_TRUE(WaitForWindow("Names")) << Screen();
  }
  // Command > Job Timesheet..., for the job ALPFIT a line of 3 hours of FITTING, saved by
  // the button.
  void TimesheetSavedBy(const std::string& button) {
    Choose({"Command", "Job Timesheet..."});
    ASSERT_TRUE(WaitForWindow("Timesheet")) << Screen();
    ClickBeside("for:", 40, "Timesheet");
    Type("ALPFIT");
    Keys("Tab");
    ASSERT_TRUE(ShowsText("Alpine store fit-out", "Timesheet")) << Joined("Timesheet");
    ClickBeside("01/31/25", -80, "Timesheet");  // the first line's resource, before its date
    Type("FITTING");
    Keys("Tab");
    Type("3");
    Keys("Tab");
    Click(button, "Timesheet");
    ASSERT_TRUE(WaitUntilGone("Timesheet")) << Screen();
  }
};

// A window's Save that writes a file: the save dialog of that title answered, the file has
// what the window showed.
TEST_F(SaveButtonsJourney, EachWindowWritesTheFileTheDialogNames) {
  const std::string source = WriteTransactionImport(Home() + "/order.txt", {{{"OurRef", "SO900"}}});
  const struct Case {
    const char* window;
    std::function<void()> open;
    const char* button;
    const char* dialog;
    const char* file;
    const char* written;  // a text the file holds ("" for a file of the program's own format)
    const char* leave;    // the button that then closes the window ("" when it closed)
  } cases[] = {
      {"Brantovale",
       [this] {
         Choose({"Help", "About Brantovale..."});
         Click("System Info", "Brantovale");
       },
       "Save\u2026", "Please name the text file", "configuration.txt", "Application version: 9.2.3", "Close"},
      {"Import Field Order",
       [this, &source] {
         Choose({"File", "Import", "Transactions..."});
         AnswerFileDialog(FrontTitle(), source);
       },
       "Save\u2026", "Save settings file as:", "Orders.impo", "", "Cancel"},
      {"Export Accounts",
       [this] {
         Choose({"Show", "Accounts"});
         Choose({"File", "Export..."});
       },
       "Export\u2026", "Please name the text file", "accounts.txt", "Widget Sales", ""},
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_NO_FATAL_FAILURE(c.open());
    ASSERT_TRUE(WaitForWindow(c.window)) << Screen();
    Click(c.button, c.window);
    ASSERT_TRUE(WaitForWindow(c.dialog)) << Screen();
    const std::string path = Home() + "/" + c.file;
    AnswerFileDialog(c.dialog, path);
    ASSERT_TRUE(fs::exists(path)) << Screen();
    EXPECT_NE(Read(path).find(c.written), std::string::npos) << c.written << " in\n" << Read(path);
    if (*c.leave) Click(c.leave, c.window);
    ASSERT_TRUE(WaitUntilGone(c.window)) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A sticky note typed on EDGE's window and saved is kept against EDGE once EDGE is saved.
TEST_F(SaveButtonsJourney, ANamesStickyNoteIsKept) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ShowNames());
  DoubleClick("EDGE", "Names");
  ASSERT_TRUE(WaitForWindow("Name")) << Screen();
  Click("Sticky Note", "Name");
  ASSERT_TRUE(WaitForWindow("Sticky Note")) << Screen();
  Type("Ring before delivering");
  Click("Save Note", "Sticky Note");
  ASSERT_TRUE(WaitUntilGone("Sticky Note")) << Screen();
  // The note is stored with the name, when the name is saved.
  Click("OK", "Name");
  ASSERT_TRUE(WaitUntilGone("Name")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1("=Find(\"Stickies.Message\", \"FileNum = 10\")"), "Ring before delivering");
  ExpectSoundBooks();
}

// The same timesheet line saved once as actuals and once as budgets becomes a job sheet item
// waiting to be billed and a budget item of the job.
TEST_F(SaveButtonsJourney, TimesheetLinesAreSavedAsActualsOrAsBudgets) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(TimesheetSavedBy("Save Entries as Actuals"));
  ASSERT_NO_FATAL_FAILURE(TimesheetSavedBy("Save Entries as Budgets"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  // Two job sheet items of 3 hours at the resource's charge: pending billing, and a budget.
  const std::string found = "\"Job = `ALPFIT` and Resource = `FITTING` and Qty = 3\", 5, \",\")";
  EXPECT_EQ(Answer1("=Find(\"JobSheet.Status\", " + found), "PE,BU");
  EXPECT_EQ(Answer1("=Find(\"JobSheet.SellPrice\", " + found), "255,255");
  ExpectSoundBooks();
}

// Save → keeps the list's columns as a named collection of the Names list, offered when the
// window opens again.
TEST_F(SaveButtonsJourney, AListsColumnsAreKeptAsANamedCollection) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ShowNames());
  Click("Columns", "Names");
  Click("Customise List View...");
  ASSERT_TRUE(WaitForWindow("List View Options")) << Screen();
  Click("Save \u2192 ", "List View Options");
  ASSERT_TRUE(WaitForWindow("Script")) << Screen();
  EXPECT_TRUE(ShowsText("Name for this custom column set:", "Script")) << Screen();
  Keys("ctrl+a");
  Type("Phone list");
  Click("OK", "Script");
  ASSERT_TRUE(WaitUntilGone("Script")) << Screen();
  EXPECT_TRUE(ShowsText("Phone list", "List View Options")) << Joined("List View Options");
  Click("OK", "List View Options");
  ASSERT_TRUE(WaitUntilGone("List View Options")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ShowNames());
  Click("Columns", "Names");
  Click("Customise List View...");
  ASSERT_TRUE(WaitForWindow("List View Options")) << Screen();
  EXPECT_TRUE(ShowsText("Phone list", "List View Options")) << "kept in the document: " << Joined("List View Options");
  Click("Cancel", "List View Options");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
