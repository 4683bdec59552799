// The forms designer's in-place text editor on the headless host, typed into as a user
// does: it fits its height to its lines (3 lines of 14 pixels make 49), Return types a
// line end and grows it, Backspace shrinks it, no lower than it was when the editing
// began, Enter asks to end the editing, and a text beginning with "=" is kept
// as typed.
#include "controls/stretchy_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/framework/framework_test_fixture.h"

namespace {

// Keeps the commands the editor sends.
class CRecorder : public CBureaucrat {
 public:
  void DoCommand(std::int32_t command, std::int32_t = 0, std::int32_t = 0) override {
    if (command == kStretchyResized || command == kStretchyEndEditing) commands.push_back(command);
  }
  std::vector<std::int32_t> commands;
};

}  // namespace

class StretchyTextTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    recorder.supervisor = director;
    ws.ShowWindow(director->window->hwnd, SW_SHOWNORMAL);
    editor = new CStretchyText;
    editor->InitStretchy(director->window, &recorder, {20, 20, 220, 40}, 'L', 4000, "Tax Invoice");
    ws.RunUntilIdle();
  }
  void TearDown() override {
    director->Dispose();
    FrameworkTest::TearDown();
  }
  void Key(int vk, std::uint32_t character) {
    host.Key(vk, character);
    ws.RunUntilIdle();
  }
  CTestDirector* director = nullptr;
  CRecorder recorder;
  CStretchyText* editor = nullptr;
};

TEST_F(StretchyTextTest, TheHeightFollowsTheLines) {
  editor->lineHeight = 14;
  editor->SetText("one\rtwo\rthree");
  editor->AdjustToText();
  EXPECT_EQ(editor->LineCount(), 3);
  EXPECT_EQ(editor->height, 49);
  ASSERT_FALSE(recorder.commands.empty());
  EXPECT_EQ(recorder.commands.back(), kStretchyResized);

  // Return at the end types a fourth line and grows the editor; Backspace takes it back.
  editor->SetSelection(1000, 1000);
  recorder.commands.clear();
  Key(VK_RETURN, 13);
  EXPECT_EQ(editor->GetText(), "one\rtwo\rthree\r");
  EXPECT_EQ(editor->height, 4 * 14 + 7);
  EXPECT_EQ(recorder.commands, std::vector<std::int32_t>{kStretchyResized});
  Key(VK_BACK, 8);
  EXPECT_EQ(editor->GetText(), "one\rtwo\rthree");
  EXPECT_EQ(editor->height, 49);
}

TEST_F(StretchyTextTest, AFrameTallerThanItsTextShrinksNoLowerThanItWas) {
  director->Dispose();
  director = CTestDirector::Make(&application);
  recorder.supervisor = director;
  ws.ShowWindow(director->window->hwnd, SW_SHOWNORMAL);
  editor = new CStretchyText;
  editor->InitStretchy(director->window, &recorder, {20, 20, 220, 120}, 'L', 4000, "Tax");
  editor->lineHeight = 14;
  editor->SetSelection(1000, 1000);
  recorder.commands.clear();
  Key('X', 'x');
  EXPECT_EQ(editor->height, 100) << "one line in a frame drawn 100 high";
  EXPECT_TRUE(recorder.commands.empty());
  for (int i = 0; i < 6; ++i) Key(VK_RETURN, 13);
  EXPECT_EQ(editor->height, 7 * 14 + 7) << "seven lines outgrow it";
  Key(VK_BACK, 8);
  EXPECT_EQ(editor->height, 100);
}

TEST_F(StretchyTextTest, EnterAsksToEndAndFormulasStayAsTyped) {
  editor->SetText("=2*3");
  recorder.commands.clear();
  Key(0, 3);  // Enter
  EXPECT_EQ(recorder.commands, std::vector<std::int32_t>{kStretchyEndEditing});
  EXPECT_TRUE(editor->FinishEditing());
  EXPECT_EQ(editor->GetText(), "=2*3") << "an item's expression is printed, never worked out here";
}

TEST_F(StretchyTextTest, TheLineHeightFollowsTheFontAtTheZoom) {
  editor->SetFont("DejaVu Sans", 12, 1, 0);
  const std::int32_t single = editor->lineHeight;
  EXPECT_GT(single, 10);
  editor->SetFont("DejaVu Sans", 12, 2, 0);
  EXPECT_NEAR(editor->lineHeight, 2 * single, 2);
  EXPECT_EQ(editor->height, editor->lineHeight + 7) << "one line";
}
