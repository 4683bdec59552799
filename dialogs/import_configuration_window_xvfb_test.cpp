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

class ImportConfigurationOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Writes the names file, starts the program on the sample and opens File > Import (the fifth
  // choosable item from the bottom: Export... is off without a list) > Names... on it: the
  // Import Field Order window, 0 when it never showed.
  Window OpenNamesImport(CRunningProgram& program, Window& frame, const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
    frame = StartOnSample(program);
    if (frame == 0) return 0;
    Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "n"});
    AnswerFileDialog("Please select a text file", file);
    return WaitForWindow("Import Field Order");
  }
};

TEST_F(ImportConfigurationOnDisplayTest, FileImportNamesImportsThroughTheFieldOrderWindow) {
  CRunningProgram program;
  Window frame = 0;
  const Window window = OpenNamesImport(program, frame, home + "/names.txt",
                                        "Code\tName\nFIELDONE\tField Order One Ltd\nFIELDTWO\tField Order Two Ltd\n");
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
  CRunningProgram program;
  Window frame = 0;
  const Window window = OpenNamesImport(program, frame, home + "/mixed.txt",
                                        "Code\tName\nSKIPXONE\tSkip X One Ltd\n\tNo Code Ltd\nSKIPXTWO\tSkip X Two Ltd\n");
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
