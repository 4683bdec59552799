// The built program on an X display makes a Form Group from its own menus: File > New >
// Custom Form... with Multi-Page Form Group checked opens "Untitled Form Group"; a double
// click adds the standard Invoice, "Ins Pause" a pause, another double click the Remittance
// Advice; File > Save Form Group asks for the file. After the program quits the file is a
// Form Group of those three members, and the sample checks clean.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_on_display_test_fixture.h"
#include "forms/form_group_file.h"

using namespace program_on_display;

namespace {

class MetaFormOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The Form Group window is a document window inside the frame, its form's top left at
  // this place of the frame (the first document window's place).
  static constexpr int kFormLeft = 10, kFormTop = 53;
  static bool ClickGroup(Window frame, int x, int y, int clicks = 1) {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), std::to_string(kFormLeft + x),
                    std::to_string(kFormTop + y), "click", "--repeat", std::to_string(clicks), "1"});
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
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "New Custom Form") == 0; }));

  // "Untitled Form Group" in the frame; the forms list's rows are 17 high from its top at 52.
  const Rect members{kFormLeft + 332, kFormTop + 52, kFormLeft + 548, kFormTop + 120};
  ASSERT_TRUE(ChangesAfter(frame, [&] { return ClickGroup(frame, 60, 52 + 8, 2); }, members, 20))
      << "a double click on Invoice.invc adds it";
  ASSERT_TRUE(ClickGroup(frame, 277, 191));      // Ins Pause
  ASSERT_TRUE(ClickGroup(frame, 60, 52 + 25, 2));  // Remittance Advice.invc
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "form_group");
  const std::string path = home + "/Pack.invc";
  Keys({"ctrl+s"});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Form Group As:", path));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return std::filesystem::exists(path); })) << "the group is saved";

  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
  FormGroup saved;
  ASSERT_TRUE(ReadFormGroupFile(path, saved));
  EXPECT_EQ(saved.members, (std::vector<std::string>{"Invoice.invc", "#", "Remittance Advice.invc"}));
}

}  // namespace
