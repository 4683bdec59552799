// The built program on an X display: File > Import > Names... asks for the text file with the
// Open dialog and shows it in the Import Field Order window; OK checks it in the import
// progress window and Import writes it. With Skip Bad Records ticked, Return from the source
// list imports at once: the good names are written, the bad line is left out. After File >
// Exit the document checks clean and the names are there.
#include <fstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

using namespace program_on_display;

namespace {

class ImportConfigurationOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(ImportConfigurationOnDisplayTest, FileImportNamesImportsThroughTheFieldOrderWindow) {
  const std::string names = home + "/names.txt";
  std::ofstream(names) << "Code\tName\nFIELDONE\tField Order One Ltd\nFIELDTWO\tField Order Two Ltd\n";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // File > Import (the fifth choosable item from the bottom: Export... is off without a list) > Names...
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "n"});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please select a text file", names));
  const Window window = WaitForWindow("Import Field Order");
  ASSERT_NE(window, 0u) << "the Import Field Order window did not show";
  ASSERT_TRUE(ClickInForm(window, 700, 473));  // OK
  ASSERT_TRUE(AnswerImportProgress(display, true)) << "the import progress window did not show, or did not close";
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Import Field Order") == 0; }))
      << "the Import Field Order window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  for (const char* code : {"FIELDONE", "FIELDTWO"})
    EXPECT_EQ(posting_books::FindByText(kNameTable, NameFields::Code, code)->GetFieldString(NameFields::Code), code);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(ImportConfigurationOnDisplayTest, SkipBadRecordsAndReturnFromTheSourceListImportTheGoodNames) {
  const std::string names = home + "/mixed.txt";
  std::ofstream(names) << "Code\tName\nSKIPXONE\tSkip X One Ltd\n\tNo Code Ltd\nSKIPXTWO\tSkip X Two Ltd\n";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "n"});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please select a text file", names));
  const Window window = WaitForWindow("Import Field Order");
  ASSERT_NE(window, 0u) << "the Import Field Order window did not show";
  ASSERT_TRUE(ClickInForm(window, 145, 473));  // Skip Bad Records
  ASSERT_TRUE(ClickInForm(window, 100, 150));  // the source list takes the focus
  Keys({"Return"});
  // One pass: the window shows the rejects; Escape closes it.
  ASSERT_TRUE(AnswerImportProgress(display, false)) << "Return did not press OK, or the progress window did not close";
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Import Field Order") == 0; }))
      << "the Import Field Order window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  for (const char* code : {"SKIPXONE", "SKIPXTWO"}) {
    const auto name = posting_books::FindByText(kNameTable, NameFields::Code, code);
    ASSERT_TRUE(name) << code;
    EXPECT_EQ(name->GetFieldString(NameFields::Code), code);
  }
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
