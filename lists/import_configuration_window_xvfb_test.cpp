// The built program on an X display: File > Import > Names... asks for the text file with the
// Open dialog and shows it in the Import Field Order window; OK checks it in the import
// progress window and Import writes it. After File > Exit the document checks clean and the
// names are there.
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

}  // namespace
