// The built program on an X display makes a Form Group from its own menus: File > New >
// Custom Form... with Multi-Page Form Group checked opens "Untitled Form Group"; a double
// click adds the standard Invoice, "Ins Pause" a pause, another double click the Remittance
// Advice; File > Save Form Group asks for the file. After the program quits the file is a
// Form Group of those three members, and the sample checks clean.
#include <chrono>
#include <string>

#include "app/program_on_display_test_fixture.h"
#include "forms/form_group_file.h"

using namespace program_on_display;

namespace {

class MetaFormOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  static bool DoubleClickInForm(Window window, int x, int y) {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                    std::to_string(y + kCaption), "click", "--repeat", "2", "1"});
  }
};

TEST_F(MetaFormOnDisplayTest, AFormGroupIsMadeFromTheMenusAndSaved) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"alt+f", "n", "f"});  // File > New > Custom Form...
  const Window type = WaitForWindow("New Custom Form");
  ASSERT_NE(type, 0u) << "the New Custom Form window did not show";
  ASSERT_TRUE(ClickInForm(type, 3 + 30, 207));  // Multi-Page Form Group
  Keys({"Return"});
  const Window group = WaitForWindow("Untitled Form Group");
  ASSERT_NE(group, 0u) << "the Form Group window did not show";

  // The forms list: a row is 16 high from its top at 52.
  ASSERT_TRUE(DoubleClickInForm(group, 3 + 60, 52 + 8));   // Invoice.invc
  ASSERT_TRUE(ClickInForm(group, 3 + 277, 191));           // Ins Pause
  ASSERT_TRUE(DoubleClickInForm(group, 3 + 60, 52 + 24));  // Remittance Advice.invc
  KeepScreenshot("BV_KEEP_SCREENSHOTS", group, "form_group");
  const std::string path = home + "/Pack.invc";
  Keys({"ctrl+s"});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Form Group As:", path));
  EXPECT_NE(WaitForWindow("Pack"), 0u) << "the window takes the group's name";

  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
  FormGroup saved;
  ASSERT_TRUE(ReadFormGroupFile(path, saved));
  EXPECT_EQ(saved.members, (std::vector<std::string>{"Invoice.invc", "#", "Remittance Advice.invc"}));
}

}  // namespace
