/*
 * Checks how posted messages, input, painting and timers reach window procedures. The tests make
 * windows with Make, script the user through host, attach handlers with On, then pump messages by
 * RunUntilIdle, RunLoop or a loop of their own and compare what arrived and in what order. Time is
 * virtual: it moves by AdvanceClock or while GetMessage waits for a timer. Handlers run inside the
 * pumping call, which lets a test gather results in its local variables.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/window/window_system.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

namespace {

// The program's main loop: runs until WM_QUIT or until nothing can come any more.
int RunLoop(CWindowSystem& ws) {
  Msg msg;
  int got;
  // GetMessage answers above 0 for a message, 0 for WM_QUIT and -1 when nothing can come; the
  // callers tell the last two apart by the result.
  while ((got = ws.GetMessage(msg)) > 0) {
    ws.TranslateMessage(msg);
    ws.DispatchMessage(msg);
  }
  return got;
}

}  // namespace

TEST_F(WindowTest, GetMessageAnswersPostedThenInputThenQuitThenPaintThenTimers) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.RunUntilIdle();  // the first paint
  ws.SetTimer(main, 1, 10);
  // The 10 ms timer is already 40 ms overdue when the rest is queued, and still comes last.
  host.AdvanceClock(50);
  ws.InvalidateRect(main, nullptr, false);
  host.Click({5, 5});
  ws.PostMessage(main, WM_USER, 0, 0);
  ws.PostQuitMessage(3);
  std::vector<std::uint32_t> order;
  Msg msg;
  for (int i = 0; i < 6; ++i) {
    ASSERT_GE(ws.GetMessage(msg), 0);
    order.push_back(msg.message);
    // WM_PAINT has to be dispatched: a window left invalid would, as in Win32, be asked to paint
    // again and the timer would not get its turn.
    if (msg.message != WM_QUIT) ws.DispatchMessage(msg);
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{WM_USER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST_F(WindowTest, ALoopWithNothingThatCanComeEndsInsteadOfHanging) {
  Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  EXPECT_EQ(RunLoop(ws), -1);
  // The same loop can run again after -1 and now ends by WM_QUIT with 0.
  ws.PostQuitMessage(0);
  EXPECT_EQ(RunLoop(ws), 0);
}

TEST_F(WindowTest, TimersRunOnTheVirtualClock) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  std::vector<std::pair<std::uint32_t, std::uint32_t>> fired;  // clock, message time
  int count = 0;
  On(main, WM_TIMER, [&](Hwnd h, WParam id, LParam) {
    fired.push_back({ws.Milliseconds(), ws.GetMessageTime()});
    // After the third tick no timer is left, which is what lets RunLoop end with -1.
    if (++count == 3) ws.KillTimer(h, id);
    return 0;
  });
  EXPECT_EQ(ws.SetTimer(main, 7, 340), 7u);
  // Nobody advances the clock here: the wait in GetMessage carries it to each due time, 340, 680
  // and 1020 ms, or 20, 40 and 60 ticks of 17 ms.
  EXPECT_EQ(RunLoop(ws), -1);
  // Ticks are milliseconds / 17.
  EXPECT_EQ(fired, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{340, 20}, {680, 40}, {1020, 60}}));
  EXPECT_EQ(ws.TickCount(), 60u);

  // A late timer fires once, and again an interval after that.
  ws.SetTimer(main, 8, 100);
  // Ten intervals go by, yet one WM_TIMER comes, at 2020 ms; the next is due at 2120, so 99 ms
  // more are too few and 1 further ms brings it. count is past 3 by now, so the handler does not
  // kill this timer.
  host.AdvanceClock(1000);
  ws.RunUntilIdle();
  EXPECT_EQ(fired.size(), 4u);
  host.AdvanceClock(99);
  ws.RunUntilIdle();
  EXPECT_EQ(fired.size(), 4u);
  host.AdvanceClock(1);
  ws.RunUntilIdle();
  EXPECT_EQ(fired.size(), 5u);
  // A timer procedure runs instead of the window procedure; a destroyed window's timers stop.
  int procRuns = 0;
  ws.SetTimer(main, 9, 10, [&](CWindowSystem&, Hwnd, std::uintptr_t id, std::uint32_t) { procRuns += id == 9; });
  host.AdvanceClock(10);
  ws.RunUntilIdle();
  EXPECT_EQ(procRuns, 1);
  ws.DestroyWindow(main);
  host.AdvanceClock(1000);
  EXPECT_EQ(ws.RunUntilIdle(), 0);
}

TEST_F(WindowTest, KeysBecomeCharactersAndSystemKeys) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  TraceOnly({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_CLOSE, WM_DESTROY});
  TakeTrace();
  std::vector<WParam> chars;
  On(main, WM_CHAR, [&](Hwnd, WParam w, LParam) { chars.push_back(w); return 0; });
  host.Key('A', 'a');
  host.Key(VK_RETURN, '\r');
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_KEYDOWN", "main WM_CHAR", "main WM_KEYUP", "main WM_KEYDOWN", "main WM_CHAR",
                                "main WM_KEYUP"}));
  EXPECT_EQ(chars, (std::vector<WParam>{'a', '\r'}));

  // With Alt held: system keys; Alt+F4 closes the window through its default procedure.
  host.KeyDown(VK_MENU);
  host.Key('F', 'f');
  host.KeyDown(VK_F4);
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_SYSKEYDOWN", "main WM_SYSKEYDOWN", "main WM_SYSCHAR", "main WM_SYSKEYUP",
                                "main WM_SYSKEYDOWN", "main WM_CLOSE", "main WM_DESTROY"}));
  EXPECT_FALSE(ws.IsWindow(main));
}

TEST_F(WindowTest, KeyStateIsTheStateAtHandlingTime) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  // Both start as the opposite of what is expected, so a handler that never ran would fail the
  // test.
  bool shiftThen = false, shiftNow = true;
  WParam flags = 0;
  On(main, WM_LBUTTONDOWN, [&](Hwnd, WParam w, LParam) {
    shiftThen = ws.GetKeyState(VK_SHIFT) < 0;
    shiftNow = ws.GetAsyncKeyState(VK_SHIFT) < 0;
    flags = w;
    return 0;
  });
  host.KeyDown(VK_SHIFT);
  host.MouseDown({10, 10});
  // Shift goes up before any message is handled. GetKeyState keeps step with the message in hand
  // and still sees it down; GetAsyncKeyState tells the state of the moment.
  host.KeyUp(VK_SHIFT);
  ws.RunUntilIdle();
  EXPECT_TRUE(shiftThen);
  EXPECT_FALSE(shiftNow) << "the key was already up when the press was handled";
  EXPECT_EQ(flags, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(ws.GetKeyState(VK_SHIFT) & 0x8000, 0);
}

// A filtered look ahead routes all waiting input at once (as a handler looking for Escape
// does); the keys handled after it still see the modifiers of the keys handled before them.
TEST_F(WindowTest, KeyStateFollowsTheKeysHandledNotTheKeysLookedAhead) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.SetFocus(main);
  std::vector<std::string> seen;
  On(main, WM_KEYDOWN, [&](Hwnd, WParam key, LParam) {
    Msg ahead;
    // Nothing matches the filter, as no button is pressed; the call is here for its side effect of
    // routing the waiting keys.
    ws.PeekMessage(ahead, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, false);
    const bool shift = ws.GetKeyState(VK_SHIFT) < 0, control = ws.GetKeyState(VK_CONTROL) < 0;
    seen.push_back(std::to_string(key) + (shift ? "S" : "") + (control ? "C" : ""));
    return 0;
  });
  host.KeyDown(VK_SHIFT);
  host.Key(VK_DOWN);
  host.KeyUp(VK_SHIFT);
  host.KeyDown(VK_CONTROL);
  host.Key(VK_RIGHT);
  host.KeyUp(VK_CONTROL);
  host.Key(VK_DOWN);
  ws.RunUntilIdle();
  const std::string shift = std::to_string(VK_SHIFT), control = std::to_string(VK_CONTROL);
  const std::string down = std::to_string(VK_DOWN), right = std::to_string(VK_RIGHT);
  // A modifier's own press already counts for itself, hence the S after Shift; the last Down comes
  // after both releases and carries no letter.
  EXPECT_EQ(seen, (std::vector<std::string>{shift + "S", down + "S", control + "C", right + "C", down}));
  EXPECT_EQ(ws.GetKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_EQ(ws.GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(WindowTest, AModalLoopInsideAClickHandlerReturnsToTheOuterLoopIntact) {
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  TraceOnly({WM_LBUTTONDOWN, WM_USER, WM_DESTROY});
  TakeTrace();
  Hwnd dialog = 0;
  int opened = 0;
  On(main, WM_LBUTTONDOWN, [&](Hwnd h, WParam, LParam) {
    // The click at (70, 70) comes here a second time and must not open another dialog; it only
    // raises opened to 2.
    if (opened++ > 0) return 0;
    // A modal window: its owner is disabled while its own loop runs.
    ws.PostMessage(h, WM_USER, 0, 0);  // posted before the loop: the inner loop delivers it
    dialog = Make("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, {400, 300, 600, 400}, h);
    ws.EnableWindow(h, false);
    Msg msg;
    // The window is tested before the fetch: once a dispatch has destroyed the dialog, another
    // GetMessage would take the click that belongs to the outer loop.
    while (ws.IsWindow(dialog) && ws.GetMessage(msg) > 0) {
      ws.TranslateMessage(msg);
      ws.DispatchMessage(msg);
    }
    ws.EnableWindow(h, true);
    ws.SetActiveWindow(h);
    return 0;
  });
  // Window 0 hangs the handler on every window, so it has to pick out the dialog itself.
  On(0, WM_LBUTTONUP, [&](Hwnd h, WParam, LParam) {
    if (h == dialog) ws.DestroyWindow(h);
    return 0;
  });
  host.Click({50, 50});    // opens the dialogue
  host.Click({60, 60});    // on the disabled owner: nothing
  host.Click({450, 350});  // on the dialogue: closes it
  host.Click({70, 70});    // the outer loop has the owner again
  EXPECT_EQ(RunLoop(ws), -1);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_LBUTTONDOWN", "main WM_USER", "dialog WM_LBUTTONDOWN", "dialog WM_DESTROY",
                                "main WM_LBUTTONDOWN"}));
  EXPECT_EQ(opened, 2);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(ws.GetActiveWindow(), main);
}

TEST_F(WindowTest, CaptureTakesTheMouseAcrossWindows) {
  const Hwnd a = Make("a", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  const Hwnd b = Make("b", WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  std::vector<std::string> seen;
  const auto log = [&](const char* what) {
    // The label is copied, as it is a parameter of log and gone by the time the handler runs; seen
    // outlives the pumping and is held by reference.
    return [&, what](Hwnd h, WParam, LParam l) {
      seen.push_back(NameOf(h) + " " + what + " " + std::to_string(XFromLParam(l)));
      return 0;
    };
  };
  On(0, WM_MOUSEMOVE, log("move"));
  On(a, WM_LBUTTONDOWN, [&](Hwnd h, WParam, LParam) { ws.SetCapture(h); return 0; });
  On(0, WM_LBUTTONUP, [&](Hwnd h, WParam w, LParam l) {
    ws.ReleaseCapture();
    return log("up")(h, w, l);
  });
  host.MouseDown({10, 10});
  host.MouseMove({250, 10});
  host.MouseUp({250, 10});
  host.MouseMove({260, 10});
  ws.RunUntilIdle();
  // The move to 250 lies over b but goes to a, which holds the capture; after the release 260 goes
  // to b, in its own client coordinates: 260 - 200 = 60.
  EXPECT_EQ(seen, (Trace{"a move 250", "a up 250", "b move 60"}));
  (void)b;
}

TEST_F(WindowTest, InputGoesToTheWindowsThatMayTakeIt) {
  const Hwnd back = Make("back", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 400});
  const Hwnd panel = Make("panel", WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, back);
  const Hwnd front = Make("front", WS_POPUP | WS_VISIBLE, {300, 300, 500, 500});
  TraceOnly({WM_LBUTTONDOWN, WM_ACTIVATE, WM_MOUSEWHEEL});
  std::vector<WParam> activations;
  On(back, WM_ACTIVATE, [&](Hwnd h, WParam w, LParam l) {
    activations.push_back(LowWord(w));
    // Passed on because the default procedure gives an activated window the focus, as in Win32;
    // the first wheel message needs back to have it.
    return ws.DefWindowProc(h, WM_ACTIVATE, w, l);
  });
  TakeTrace();
  // A click on an inactive window activates it by click, then reaches the child under it.
  host.Click({20, 50});
  // The wheel goes to the focus window; unanswered, it climbs to the parent.
  host.Wheel({0, 0}, -120);
  ws.RunUntilIdle();
  ws.SetFocus(panel);
  host.Wheel({0, 0}, 120);
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), (Trace{"front WM_ACTIVATE", "back WM_ACTIVATE", "panel WM_LBUTTONDOWN", "back WM_MOUSEWHEEL",
                                "panel WM_MOUSEWHEEL", "back WM_MOUSEWHEEL"}));
  EXPECT_EQ(activations, (std::vector<WParam>{WA_CLICKACTIVE}));
  // A click on the frame is no client click; on a disabled window nothing happens.
  ws.EnableWindow(front, false);
  // The first point lies in front, now disabled, and the second on the frame of back, which is
  // active already, so not even WM_ACTIVATE is sent.
  host.Click({450, 450});
  host.Click({2, 2});
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), Trace{});
}

TEST_F(WindowTest, MessagesPostedFromOtherThreadsArriveInOrder) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  std::vector<WParam> got;
  // Runs on the thread that pumps, not on the one that posts, so got is touched by one thread and
  // needs no lock.
  On(main, WM_USER, [&](Hwnd, WParam w, LParam) { got.push_back(w); return 0; });
  std::thread worker([&] {
    for (WParam i = 0; i < 500; ++i) ws.PostMessage(main, WM_USER, i, 0);
  });
  while (got.size() < 500) ws.RunUntilIdle();
  worker.join();
  ASSERT_EQ(got.size(), 500u);
  for (WParam i = 0; i < 500; ++i) ASSERT_EQ(got[i], i);
}

TEST_F(WindowTest, PeekMessageFiltersWithoutDisturbingTheRest) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.RunUntilIdle();
  ws.PostMessage(main, WM_USER, 1, 0);
  ws.PostMessage(main, WM_COMMAND, 2, 0);
  host.Click({5, 5});
  Msg msg;
  // A command is taken back from the queue past the messages before it.
  ASSERT_TRUE(ws.PeekMessage(msg, main, WM_COMMAND, WM_COMMAND, true));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(ws.PeekMessage(msg, main, WM_COMMAND, WM_COMMAND, false));
  ASSERT_TRUE(ws.PeekMessage(msg, 0, WM_LBUTTONUP, WM_LBUTTONUP, false));
  std::vector<std::uint32_t> rest;
  while (ws.PeekMessage(msg, 0, 0, 0, true)) rest.push_back(msg.message);
  EXPECT_EQ(rest, (std::vector<std::uint32_t>{WM_USER, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowTest, AFilteredLoopDoesNotWaitForTimersItWillNeverTake) {
  const Hwnd a = Make("a", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  const Hwnd b = Make("b", WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  ws.RunUntilIdle();
  ws.SetTimer(b, 1, 50);
  host.AdvanceClock(100);
  Msg msg;
  // The filter leaves b's timer pending instead of dropping it, as the next call shows.
  EXPECT_EQ(ws.GetMessage(msg, a), -1) << "b's due timer is not a's";
  EXPECT_EQ(ws.GetMessage(msg, b), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
}
