// The Errors window of the built program on an X display: a layout in the sample's custom
// forms folder whose calculated field names nothing known is test-printed from the Reports
// menu's "Test Form..." with the sample's records; after the preview the Errors window lists
// the field's errors, and Escape closes it. File > Exit ends the program.
#include "dialogs/form_errors_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "forms/form_print_test_util.h"
#include "storage/plugin_folders.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

TEST_F(ProgramOnDisplayTest, ATestPrintListsTheErrorsOfItsCalculations) {
  const std::string forms = data + "/" + kCustomPlugInsName + "/Forms";
  std::filesystem::create_directories(forms);
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(form_test::Text("Invoice"));
  layout.sections[0].push_back(form_test::Field("", "NoSuchName + 1"));
  form_test::WriteLayoutFile(forms + "/0 Broken.invc", layout);

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+r", "t"});
  ASSERT_NE(WaitForWindow("Test Form..."), 0u) << "the Test Form window did not open";
  Keys({"Return"});  // the sample's records, to the preview
  const Window errors = WaitForWindow("Errors");
  ASSERT_NE(errors, 0u) << "the errors of the layout were not listed";
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Errors") == 0; }))
      << "Escape did not close the window";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}
