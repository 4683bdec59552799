/*
 * Runs the dialogs against the headless UI port, which records each alert and gives back the
 * answers that a test queues. Function pointers stand in for the colour picker and the beep, and
 * they work through variables at namespace scope. The port, the hooks, the headless flag and the
 * alert parameters are shared by the process, so the fixture puts them back after each test.
 */
#include "foundation/dialog_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/app_flags.h"
#include "foundation/param_text.h"
#include "platform/progress.h"
#include "platform/ui_port.h"

namespace {

class DialogUtilsTest : public testing::Test {
 protected:
  void SetUp() override { TheHeadlessUIPort().Reset(); }
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    HeadlessFlag = false;
    SetColourPickerRunner(nullptr);
    SetBeepHook(nullptr);
    ClearAlertParameters();
  }
  // There must be a recorded alert before this is called, since back() on an empty list is
  // undefined.
  const AlertRequest& LastAlert() { return TheHeadlessUIPort().Alerts().back(); }
};

TEST_F(DialogUtilsTest, ConfirmDeleteItemsAsksWithNameAndReason) {
  struct Case {
    int kind, busy, deletable;
    const char* message;
  };
  // The cases cover both reasons (busy 1 and 2), the three plural endings and the singular: kind
  // 16 with one record in all stays "Account".
  const Case cases[] = {
      {1, 2, 3,
       "2 of the selected Transactions cannot be deleted because they have been posted or the records are busy. "
       "Do you want to delete the remaining 3?"},
      {1, 1, 1,
       "1 of the selected Transactions cannot be deleted because it has been posted or the records are busy. "
       "Do you want to delete the remaining 1?"},
      {10, 0, 4, "Are you sure you want to delete the selected Categories?"},
      {43, 0, 2, "Are you sure you want to delete the selected Currencies?"},
      {16, 0, 1, "Are you sure you want to delete the selected Account?"},
      {0, 0, 5, "Are you sure you want to delete the selected items?"},
      {0, 2, 1,
       "2 of the selected items cannot be deleted because the records are busy. Do you want to delete the remaining 1?"},
  };
  for (const Case& c : cases) {
    // Each round queues its own answer, as one answer serves one alert.
    TheHeadlessUIPort().QueueAnswer(1);
    EXPECT_TRUE(ConfirmDeleteItems(c.kind, c.busy, c.deletable)) << c.message;
    EXPECT_EQ(LastAlert().message, c.message);
    EXPECT_EQ(LastAlert().buttons, (std::vector<std::string>{"Delete", "Don't Delete"}));
  }
  // One answer is queued for two calls: the first takes the 2, "Don't Delete", and the second
  // finds none.
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(ConfirmDeleteItems(10, 0, 1));
  EXPECT_FALSE(ConfirmDeleteItems(10, 0, 1));  // headless without an answer: not deleted
}

TEST_F(DialogUtilsTest, ConfirmDeleteItemsRefusesWhenNothingIsDeletable) {
  // The queued 1 would mean "Delete" to the question, so the false below comes from the deletable
  // count and not from the answer.
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_FALSE(ConfirmDeleteItems(10, 3, 0));
  EXPECT_EQ(LastAlert().message, "The selected Categories cannot be deleted because they are in use or the records are busy");
  // Kind 1 is the third argument of DoAlert in the refusal; the question passes 0 there.
  EXPECT_EQ(LastAlert().kind, 1);
  EXPECT_FALSE(ConfirmDeleteItems(0, 1, 0));
  EXPECT_EQ(LastAlert().message, "The selected items cannot be deleted because the records are busy");
}

// A ColourPickerRunner is a plain function pointer and can't carry state, so a test sets the
// colour and the result here before the call.
std::uint32_t sPicked = 0;
ColourPickerResult sAnswer = ColourPickerResult::kCancelled;
ColourPickerResult Picker(std::uint32_t& colour) {
  // The colour is written whatever the result, which lets the test see that a cancelled choice
  // does not reach the caller.
  colour = sPicked;
  return sAnswer;
}
// At namespace scope the counter needs no capture, so a lambda that raises it still converts to a
// BeepHook.
int sBeeps = 0;

TEST_F(DialogUtilsTest, ChooseColourStoresOnlyAnAcceptedColour) {
  sBeeps = 0;
  std::uint32_t colour = 0x0000FF;
  // The first byte, 0x0b, is the length: "Pick a fill" has 11 characters.
  const unsigned char prompt[] = "\x0bPick a fill";
  EXPECT_FALSE(ChooseColour(&colour, prompt));  // no picker installed
  EXPECT_EQ(colour, 0x0000FFu);
  // The prompt has become parameter ^0 although the call failed for want of a picker.
  Handle shown = AlertParameter(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(*shown + 1, 11), "Pick a fill");

  SetColourPickerRunner(Picker);
  sPicked = 0x123456;
  sAnswer = ColourPickerResult::kCancelled;
  EXPECT_FALSE(ChooseColour(&colour, nullptr));
  EXPECT_EQ(colour, 0x0000FFu);  // cancelled: untouched
  SetBeepHook([] { ++sBeeps; });
  sAnswer = ColourPickerResult::kNoRoom;
  EXPECT_FALSE(ChooseColour(&colour, nullptr));
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(sBeeps, 1);
  sAnswer = ColourPickerResult::kAccepted;
  EXPECT_TRUE(ChooseColour(&colour, nullptr));
  EXPECT_EQ(colour, 0x123456u);

  // The picker is still installed and would accept 0x654321, so the unchanged colour shows that
  // the flag alone stops it.
  HeadlessFlag = true;
  sPicked = 0x654321;
  EXPECT_FALSE(ChooseColour(&colour, nullptr));
  EXPECT_EQ(colour, 0x123456u);
}

TEST_F(DialogUtilsTest, SysBeepIsSilentWhenHeadless) {
  sBeeps = 0;
  SetBeepHook([] { ++sBeeps; });
  SysBeep();
  HeadlessFlag = true;
  SysBeep();
  EXPECT_EQ(sBeeps, 1);
}

TEST_F(DialogUtilsTest, ProgressMessagesFillTheAlertParameters) {
  // The literal is in two parts because a hex escape takes every hex digit that follows:
  // "\x05Books" would read the B as part of the number.
  const unsigned char name[] = "\x05" "Books";
  ParamText(name, nullptr, nullptr, nullptr);
  EXPECT_EQ(ProgressMessageText(3), "Transmogrifying Books\xE2\x80\xA6");
  EXPECT_EQ(ProgressMessageText(5), "Reindexing\xE2\x80\xA6");
  // An index beyond the list gives an empty text and no failure.
  EXPECT_EQ(ProgressMessageText(9999), "");

  InstallProgressMessages();
  StartProgress(4, 10, 1);
  EXPECT_EQ(gProgress->MessageText(), "Freeing Index Pages\xE2\x80\xA6");
  EndProgress();
  // TearDown does not reset the message source, so the test removes it itself.
  SetProgressMessageSource(nullptr);
}

}  // namespace
