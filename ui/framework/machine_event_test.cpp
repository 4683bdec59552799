// Events as navigation codes and modifier tests: key-down events by their virtual key,
// Enter as a character, other events by the keys held down now; mouse events carry their
// own modifier flags.
#include "ui/framework/machine_event.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"

namespace {

CMachineEvent EventOf(std::uint32_t message, WParam wParam) {
  CMachineEvent event;
  event.message = message;
  event.wParam = wParam;
  event.kind = message == WM_KEYDOWN || message == WM_CHAR ? CMachineEvent::kKey
               : message == WM_LBUTTONDOWN                  ? CMachineEvent::kMouse
                                                            : CMachineEvent::kOther;
  return event;
}

class MachineEventTest : public FrameworkTest {};

}  // namespace

TEST_F(MachineEventTest, KeyEventsMapToNavigationCodes) {
  const struct {
    std::uint32_t message;
    WParam key;
    NavigationCode code;
  } cases[] = {
      {WM_KEYDOWN, VK_TAB, kTabKey},      {WM_KEYDOWN, VK_RETURN, kReturnKey}, {WM_KEYDOWN, VK_ESCAPE, kEscapeKey},
      {WM_KEYDOWN, VK_CLEAR, kClearKey},  {WM_KEYDOWN, VK_PRIOR, kPageUpKey},  {WM_KEYDOWN, VK_NEXT, kPageDownKey},
      {WM_KEYDOWN, VK_HOME, kHomeKey},    {WM_KEYDOWN, VK_END, kEndKey},       {WM_KEYDOWN, VK_HELP, kHelpKey},
      {WM_KEYDOWN, 'A', kNoNavigation},   {WM_CHAR, 3, kEnterKey},             {WM_CHAR, 'a', kNoNavigation},
  };
  for (const auto& c : cases) EXPECT_EQ(MapKeyEvent(EventOf(c.message, c.key)), c.code) << c.message << " " << c.key;
}

TEST_F(MachineEventTest, OtherEventsReadTheKeysHeldNowAndMouseEventsTheirFlags) {
  const CMachineEvent click = EventOf(WM_LBUTTONDOWN, MK_SHIFT | MK_RBUTTON);
  EXPECT_EQ(MapKeyEvent(click), kNoNavigation);
  host.KeyDown(VK_ESCAPE);
  ws.RunUntilIdle();
  EXPECT_EQ(MapKeyEvent(click), kEscapeKey);
  host.KeyUp(VK_ESCAPE);
  ws.RunUntilIdle();
  EXPECT_TRUE(IsModifierDown(click, 1));
  EXPECT_TRUE(IsModifierDown(click, 8));
  EXPECT_FALSE(IsModifierDown(click, 4));
  EXPECT_FALSE(IsModifierDown(EventOf(WM_PAINT, 0), 1));
  host.KeyDown(VK_CONTROL);
  ws.RunUntilIdle();
  EXPECT_TRUE(IsModifierDown(EventOf(WM_KEYDOWN, 'A'), 2));
  host.KeyUp(VK_CONTROL);
  ws.RunUntilIdle();
}

// A key handled after later input has arrived (Shift already released) still has the Shift
// that was down when it was pressed.
TEST_F(MachineEventTest, KeyEventsKeepTheModifiersOfTheirMoment) {
  host.KeyDown(VK_SHIFT);
  host.Key(VK_DOWN);
  host.KeyUp(VK_SHIFT);
  std::vector<bool> shifted;
  Msg msg;
  while (ws.PeekMessage(msg, 0, WM_KEYDOWN, WM_KEYUP, true))
    if (msg.message == WM_KEYDOWN) shifted.push_back(IsModifierDown(CMachineEvent::From(msg), 1));
  EXPECT_EQ(shifted, (std::vector<bool>{true, true}));
  EXPECT_FALSE(IsModifierDown(EventOf(WM_KEYDOWN, VK_DOWN), 1)) << "after the release";
}
