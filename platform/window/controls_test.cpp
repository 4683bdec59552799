#include "platform/window/controls.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/window/clipboard.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

// A dialog-like parent holding controls; every notification it receives is traced as
// "id:code" (WM_COMMAND), "id:N<code>" (WM_NOTIFY) or "H<code>,<pos>" / "V..." (scrolls).
class ControlsTest : public WindowTest {
 protected:
  ControlsTest() {
    parent = Make("parent", WS_POPUP | WS_VISIBLE, {0, 0, 600, 400});
    On(parent, WM_COMMAND, [this](Hwnd, WParam w, LParam) {
      notes.push_back(std::to_string(LowWord(w)) + ":" + std::to_string(HighWord(w)));
      return 0;
    });
    On(parent, WM_NOTIFY, [this](Hwnd, WParam w, LParam l) {
      const auto* header = reinterpret_cast<const NotifyHeader*>(l);
      notes.push_back(std::to_string(w) + ":N" + std::to_string(header->code));
      if (header->code == TCN_SELCHANGING) return refuseTabChange ? 1 : 0;
      if (header->code == MCN_SELCHANGE) picked = reinterpret_cast<const NmSelChange*>(l)->selStart;
      return 0;
    });
    for (std::uint32_t m : {WM_HSCROLL, WM_VSCROLL})
      On(parent, m, [this, m](Hwnd, WParam w, LParam) {
        notes.push_back((m == WM_HSCROLL ? "H" : "V") + std::to_string(LowWord(w)) + "," +
                        std::to_string(static_cast<std::int16_t>(HighWord(w))));
        return 0;
      });
    ws.RunUntilIdle();
  }

  Hwnd Control(const char* cls, std::string_view text, std::uint32_t style, Rect r, int id) {
    const Hwnd h = controls.Create(cls, text, style, r, parent, id);
    ws.RunUntilIdle();
    return h;
  }
  void Run() {
    ws.RunUntilIdle();
    Msg m;
    while (ws.GetMessage(m) > 0) {
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
  }
  Trace Notes() { return std::exchange(notes, {}); }
  void Type(std::string_view text) {
    for (char c : text) host.Key(std::toupper(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
  }
  void Ctrl(char letter) {
    host.KeyDown(VK_CONTROL);
    host.Key(letter, static_cast<std::uint32_t>(letter - 'A' + 1));
    host.KeyUp(VK_CONTROL);
  }
  LResult Send(Hwnd h, std::uint32_t m, WParam w = 0, LParam l = 0) { return ws.SendMessage(h, m, w, l); }

  CMemoryClipboard clipboard;
  CControls controls{ws, clipboard};
  Hwnd parent = 0;
  Trace notes;
  bool refuseTabChange = false;
  SystemTime picked;
};

TEST_F(ControlsTest, ButtonsClickCheckAndGroupRadios) {
  const Hwnd push = Control("BUTTON", "&Go", BS_DEFPUSHBUTTON, {10, 10, 96, 32}, 1);
  const Hwnd check = Control("BUTTON", "Posted", BS_AUTOCHECKBOX, {10, 40, 120, 60}, 2);
  const Hwnd cash = Control("BUTTON", "Cash", BS_AUTORADIOBUTTON | WS_GROUP, {10, 70, 120, 90}, 3);
  const Hwnd card = Control("BUTTON", "Card", BS_AUTORADIOBUTTON, {10, 90, 120, 110}, 4);
  const Hwnd other = Control("BUTTON", "Other group", BS_AUTORADIOBUTTON | WS_GROUP, {10, 110, 120, 130}, 5);
  Send(other, BM_SETCHECK, BST_CHECKED);
  host.Click({20, 20});
  host.Click({15, 50});
  host.Click({15, 80});
  host.Click({15, 100});
  host.MouseDown({20, 20});
  host.MouseUp({300, 300});  // released outside: no click
  Run();
  EXPECT_EQ(Notes(), (Trace{"1:0", "2:0", "3:0", "4:0"}));
  EXPECT_EQ(Send(check, BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(Send(cash, BM_GETCHECK), BST_UNCHECKED);
  EXPECT_EQ(Send(card, BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(Send(other, BM_GETCHECK), BST_CHECKED);  // another group keeps its choice
  // Space clicks the focused button; a disabled one takes no clicks.
  ws.SetFocus(check);
  host.Key(VK_SPACE, ' ');
  ws.EnableWindow(push, false);
  host.Click({20, 20});
  Run();
  EXPECT_EQ(Notes(), (Trace{"2:0"}));
  EXPECT_EQ(Send(check, BM_GETCHECK), BST_UNCHECKED);
}

// Typing, selecting, copying, pasting and one level of undo in an edit field; every
// change sends EN_CHANGE, and a read-only field refuses them.
TEST_F(ControlsTest, EditTypesCopiesPastesAndUndoes) {
  const Hwnd edit = Control("EDIT", "", 0, {10, 10, 200, 32}, 7);
  ws.SetFocus(edit);
  Notes();
  Type("12.5");
  Run();
  EXPECT_EQ(ws.GetWindowText(edit), "12.5");
  EXPECT_EQ(Notes(), (Trace(4, "7:768")));
  Ctrl('A');
  Ctrl('C');
  host.Key(VK_END);
  Ctrl('V');
  Run();
  EXPECT_EQ(clipboard.GetText(), "12.5");
  EXPECT_EQ(ws.GetWindowText(edit), "12.512.5");
  Ctrl('Z');
  Run();
  EXPECT_EQ(ws.GetWindowText(edit), "12.5");
  Ctrl('Z');  // undoing the undo redoes
  Run();
  EXPECT_EQ(ws.GetWindowText(edit), "12.512.5");
  host.Key(VK_BACK, 8);
  host.Key(VK_HOME);
  host.Key(VK_DELETE);
  host.KeyDown(VK_SHIFT);
  host.Key(VK_RIGHT);
  host.Key(VK_RIGHT);
  host.KeyUp(VK_SHIFT);
  Ctrl('X');
  Run();
  EXPECT_EQ(ws.GetWindowText(edit), "512.");
  EXPECT_EQ(clipboard.GetText(), "2.");

  // A pasted line break ends a single-line paste; the limit cuts with EN_MAXTEXT.
  Send(edit, EM_SETSEL, 0, -1);
  clipboard.SetText("first\nsecond");
  Send(edit, WM_PASTE);
  EXPECT_EQ(ws.GetWindowText(edit), "first");
  Send(edit, EM_LIMITTEXT, 7);
  Notes();
  Send(edit, EM_REPLACESEL, 1, reinterpret_cast<LParam>("xyz"));
  EXPECT_EQ(ws.GetWindowText(edit), "firstxy");
  EXPECT_EQ(Notes(), (Trace{"7:768", "7:1281"}));
  Send(edit, EM_SETREADONLY, 1);
  Type("q");
  Ctrl('Z');
  Run();
  EXPECT_EQ(ws.GetWindowText(edit), "firstxy");
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ControlsTest, MultiLineAndPasswordFields) {
  const Hwnd memo = Control("EDIT", "", ES_MULTILINE | ES_WANTRETURN, {10, 10, 300, 100}, 8);
  ws.SetFocus(memo);
  Type("ab");
  host.Key(VK_RETURN, 13);
  Type("cd");
  host.Key(VK_UP);
  Type("X");
  Run();
  EXPECT_EQ(ws.GetWindowText(memo), "abX\ncd");
  EXPECT_EQ(Send(memo, EM_GETLINECOUNT), 2);

  const Hwnd secret = Control("EDIT", "", ES_PASSWORD, {10, 110, 200, 132}, 9);
  ws.SetFocus(secret);
  clipboard.SetText("untouched");
  Type("pw");
  Ctrl('A');
  Ctrl('C');
  Run();
  EXPECT_EQ(ws.GetWindowText(secret), "pw");
  EXPECT_EQ(clipboard.GetText(), "untouched");  // a password is never copied
  ImageSurface& image = *ws.GetWindowImage(parent);
  int dark = 0;  // the two stars are drawn
  for (int y = 112; y < 130; ++y)
    for (int x = 12; x < 40; ++x) dark += (image.Pixel(x, y) & 0xFF) < 0x80;
  EXPECT_GT(dark, 4);
}

TEST_F(ControlsTest, StyleRunsColourTheTextUntilItIsSetAgain) {
  const Hwnd code = Control("EDIT", "", ES_MULTILINE | ES_WANTRETURN, {10, 10, 300, 60}, 12);
  // Red pixels in the columns of x0 .. x1 of the first line.
  const auto red = [&](int x0, int x1) {
    Run();
    ImageSurface& image = *ws.GetWindowImage(parent);
    int count = 0;
    for (int y = 12; y < 30; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = image.Pixel(x, y);
        count += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
      }
    return count;
  };
  ws.SetWindowText(code, "MMMM WWWW\n");
  const std::vector<EditStyleRun> runs = {{5, 9, RGB(220, 0, 0)}, {0, 2, RGB(0, 0, 200)}};
  Send(code, EM_SETSTYLERUNS, 0, reinterpret_cast<LParam>(&runs));
  const int second = red(60, 120);
  EXPECT_GT(second, 20) << "the run from byte 5 is red";
  EXPECT_EQ(red(12, 50), 0) << "the first word is blue and black";
  ws.SetFocus(code);
  Type("x");  // a typed change keeps the runs
  EXPECT_GT(red(60, 130), 20);
  ws.SetWindowText(code, "MMMM WWWW");  // text from outside drops them
  EXPECT_EQ(red(12, 130), 0);
  // A run that ends inside a character ("\xC3\xA9" is one) colours the whole character.
  const std::vector<EditStyleRun> cut = {{0, 1, RGB(220, 0, 0)}};
  ws.SetWindowText(code, "\xC3\x89\xC3\x89\xC3\x89 W");
  Send(code, EM_SETSTYLERUNS, 0, reinterpret_cast<LParam>(&cut));
  EXPECT_GT(red(12, 40), 5);
  Send(code, EM_SETSTYLERUNS, 0, 0);
  EXPECT_EQ(red(12, 130), 0) << "null clears the runs";
}

TEST_F(ControlsTest, ListBoxSelectsByKeysAndClicks) {
  const Hwnd list = Control("LISTBOX", "", LBS_NOTIFY, {10, 10, 200, 74}, 11);
  for (const char* line : {"Cash", "Cheque", "Card", "Transfer", "Other"})
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(line));
  EXPECT_EQ(Send(list, LB_GETCOUNT), 5);
  EXPECT_EQ(Send(list, LB_FINDSTRING, static_cast<WParam>(-1), reinterpret_cast<LParam>("ca")), 0);
  EXPECT_EQ(Send(list, LB_FINDSTRING, 0, reinterpret_cast<LParam>("ca")), 2);
  Send(list, LB_SETITEMDATA, 3, 42);
  ws.SetFocus(list);
  Notes();
  host.Key(VK_DOWN);
  host.Key(VK_END);
  host.Key('T');
  host.Click({20, 10 + 16 + 4});  // the second visible line
  host.Click({20, 10 + 16 + 4}, 1, 100);  // again, soon: a double click
  Run();
  EXPECT_EQ(Notes(), (Trace{"11:1", "11:1", "11:1", "11:1", "11:2"}));
  const int selected = static_cast<int>(Send(list, LB_GETCURSEL));
  std::string text;
  Send(list, LB_GETTEXT, static_cast<WParam>(selected), reinterpret_cast<LParam>(&text));
  // Down, End, "T" (the next line starting so, after "Other": "Transfer"), then the
  // second visible line: End scrolled the four shown lines to start at "Cheque".
  EXPECT_EQ(text, "Card");
  EXPECT_EQ(Send(list, LB_GETITEMDATA, 3), 42);
  EXPECT_EQ(Send(list, LB_DELETESTRING, 9), -1);
}

// A drop-down list: keys and clicks in the open list end with SELENDOK (and SELCHANGE
// when the line changed) or SELENDCANCEL, CLOSEUP after both; closed, Down moves.
TEST_F(ControlsTest, ComboBoxDropDownEndsWithOkOrCancel) {
  const Hwnd combo = Control("COMBOBOX", "", CBS_DROPDOWNLIST, {10, 10, 200, 32}, 12);
  for (const char* line : {"Cash", "Cheque", "Card"}) Send(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(line));
  Send(combo, CB_SETCURSEL, 0);
  ws.SetFocus(combo);
  Notes();
  host.Key(VK_F4);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  Run();
  EXPECT_EQ(Notes(), (Trace{"12:7", "12:9", "12:1", "12:8"}));
  EXPECT_EQ(Send(combo, CB_GETCURSEL), 1);
  host.KeyDown(VK_MENU);
  host.Key(VK_DOWN);
  host.KeyUp(VK_MENU);
  host.Key(VK_DOWN);
  host.Key(VK_ESCAPE);
  Run();
  EXPECT_EQ(Notes(), (Trace{"12:7", "12:10", "12:8"}));
  EXPECT_EQ(Send(combo, CB_GETCURSEL), 1);
  host.Key(VK_DOWN);
  host.Click({20, 20});                  // opens: the list lies below, 16-pixel lines
  host.Click({20, 32 + 1 + 8});          // the first line
  Run();
  EXPECT_EQ(Notes(), (Trace{"12:1", "12:7", "12:9", "12:1", "12:8"}));
  EXPECT_EQ(Send(combo, CB_GETCURSEL), 0);
  EXPECT_EQ(Send(combo, CB_GETDROPPEDSTATE), 0);
  std::string text;
  Send(combo, CB_GETLBTEXT, 2, reinterpret_cast<LParam>(&text));
  EXPECT_EQ(text, "Card");
}

TEST_F(ControlsTest, ScrollBarsReportAndSlidersMove) {
  const Hwnd bar = Control("SCROLLBAR", "", SBS_VERT, {500, 0, 517, 200}, 13);
  ScrollInfo info{0, 99, 10, 50};
  Send(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LParam>(&info));
  host.Click({505, 5});     // up arrow
  host.Click({505, 195});   // down arrow
  host.Click({505, 20});    // track above the thumb
  Run();
  EXPECT_EQ(Notes(), (Trace{"V0,49", "V8,50", "V1,51", "V8,50", "V2,40", "V8,50"}));
  EXPECT_EQ(Send(bar, SBM_GETPOS), 50);  // the parent moves a scroll bar, not the bar

  const Hwnd slider = Control("msctls_trackbar32", "", 0, {10, 300, 210, 330}, 14);
  Send(slider, TBM_SETRANGE, 1, MakeLParam(0, 10));
  Send(slider, TBM_SETPOS, 1, 4);
  ws.SetFocus(slider);
  host.Key(VK_RIGHT);
  host.Key(VK_END);
  host.Key(VK_RIGHT);
  Run();
  EXPECT_EQ(Notes(), (Trace{"H1,5", "H8,5", "H7,10", "H8,10", "H1,10", "H8,10"}));
  EXPECT_EQ(Send(slider, TBM_GETPOS), 10);
  host.MouseDown({10 + 200 - 5, 315});  // the thumb at the far end
  host.MouseMove({10 + 5, 315});
  host.MouseUp({10 + 5, 315});
  Run();
  EXPECT_EQ(Send(slider, TBM_GETPOS), 0);
}

// Past 32767 the message's word no longer holds the thumb's place; the bar's track
// position does, while the drag lasts, and a program's SBM_SETSCROLLINFO leaves it alone.
// Ticks: one for each position of the range, along the top edge with TBS_TOP (the
// bottom otherwise), none without TBS_AUTOTICKS.
// WM_PRINTCLIENT: a hidden push button paints its edges and title into the context it is
// given, where that context's window origin puts it, and leaves no picture of its own;
// without a context it paints nothing.
TEST_F(ControlsTest, PrintClientPaintsAHiddenControlIntoTheGivenContext) {
  ws.KeepDrawnTexts(true);
  const Hwnd button = Control("BUTTON", "Printed", BS_PUSHBUTTON, {10, 10, 110, 34}, 7);
  ws.ShowWindow(button, SW_HIDE);
  Run();
  const auto printedAt = [&]() -> std::optional<Rect> {
    for (const DrawnText& drawn : ws.GetDrawnTexts(parent))
      if (drawn.text == "Printed") return drawn.rect;
    return std::nullopt;
  };
  EXPECT_FALSE(printedAt()) << "a hidden button paints nothing of itself";
  Send(button, WM_PRINTCLIENT, 0, 0);
  EXPECT_FALSE(printedAt());

  CWindowDC* dc = ws.GetDC(parent);
  ASSERT_NE(dc, nullptr);
  dc->SetWindowOrg({-200, -150});
  Send(button, WM_PRINTCLIENT, reinterpret_cast<WParam>(dc), 0);
  dc->SetWindowOrg({0, 0});
  const std::optional<Rect> at = printedAt();
  ASSERT_TRUE(at);
  EXPECT_GE(at->left, 200);
  EXPECT_LT(at->right, 300);
  EXPECT_GE(at->top, 150);
  EXPECT_LT(at->bottom, 174);
  ImageSurface& image = *ws.GetWindowImage(parent);
  const std::uint32_t face = image.Pixel(203, 160);
  EXPECT_EQ(image.Pixel(296, 160), face) << "the face at both ends";
  EXPECT_TRUE(image.Pixel(200, 160) != face || image.Pixel(201, 160) != face) << "the button's edge at its left";
}

TEST_F(ControlsTest, SlidersDrawATickForEachPosition) {
  // The ticks in the rows y0 .. y1 of a slider 200 wide at (10, y): runs of dark columns.
  const auto ticks = [&](int y0, int y1) {
    Run();
    ImageSurface& image = *ws.GetWindowImage(parent);
    int runs = 0;
    bool inRun = false;
    for (int x = 10; x < 210; ++x) {
      bool dark = false;
      for (int y = y0; y < y1; ++y) dark = dark || (image.Pixel(x, y) & 0xFF) < 0x40;
      runs += dark && !inRun;
      inRun = dark;
    }
    return runs;
  };
  const struct {
    std::uint32_t style;
    int top, bottom;  // ticks at the top edge, at the bottom edge
  } cases[] = {{TBS_AUTOTICKS | TBS_TOP, 7, 0}, {TBS_AUTOTICKS, 0, 7}, {0, 0, 0}};
  int y = 10;
  for (const auto& c : cases) {
    const Hwnd slider = Control("msctls_trackbar32", "", c.style, {10, y, 210, y + 28}, 20 + y);
    Send(slider, TBM_SETRANGE, 1, MakeLParam(1, 7));
    Send(slider, TBM_SETPOS, 1, 1);
    EXPECT_EQ(ticks(y + 1, y + 4), c.top) << c.style;
    EXPECT_EQ(ticks(y + 24, y + 27), c.bottom) << c.style;
    y += 40;
  }
}

TEST_F(ControlsTest, ScrollBarKeepsTheWholeTrackPositionWhileDragged) {
  const Hwnd bar = Control("SCROLLBAR", "", SBS_VERT, {500, 0, 517, 200}, 13);
  ScrollInfo info{0, 39999, 100, 0};
  Send(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LParam>(&info));
  const auto read = [&] {
    ScrollInfo out;
    EXPECT_EQ(Send(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LParam>(&out)), 1);
    return out;
  };
  host.MouseDown({505, 20});  // the thumb, below the up arrow
  EXPECT_EQ(read().trackPos, 0);
  host.MouseMove({505, 400});  // past the end: the last place that leaves a page showing
  Run();
  EXPECT_EQ(read().trackPos, 39900);
  EXPECT_EQ(read().pos, 0);  // the parent moves a scroll bar, not the bar
  ScrollInfo moved{0, 39999, 100, 39900, 7};
  Send(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LParam>(&moved));
  EXPECT_EQ(read().trackPos, 39900);
  host.MouseUp({505, 400});
  Run();
  EXPECT_EQ(read().trackPos, 39900);  // let go: the position, which the parent set there
  moved.pos = 12;
  Send(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LParam>(&moved));
  EXPECT_EQ(read().trackPos, 12);
  EXPECT_EQ(Send(bar, SBM_GETSCROLLINFO, 0, 0), 0);
}

// The track between a scroll bar's arrows shows the thumb while the bar is enabled; a
// disabled bar (nothing to scroll: an empty list's) draws a bare track, whatever its range.
TEST_F(ControlsTest, ADisabledScrollBarDrawsNoThumb) {
  const Hwnd bar = Control("SCROLLBAR", "", SBS_VERT, {500, 0, 517, 200}, 13);
  const auto bareTrack = [&] {
    Run();
    ImageSurface& image = *ws.GetWindowImage(parent);
    for (int y = 17; y < 183; ++y)
      if (image.Pixel(508, y) != image.Pixel(508, 182)) return false;
    return true;
  };
  const struct {
    ScrollInfo info;
    bool enabled, bare;
  } cases[] = {
      {{0, 99, 10, 0}, true, false}, {{0, 99, 10, 0}, false, true},  {{0, 0, 10, 0}, false, true},
      {{0, 99, 10, 40}, false, true}, {{0, 99, 10, 40}, true, false},
  };
  for (const auto& c : cases) {
    ScrollInfo info = c.info;
    Send(bar, SBM_SETSCROLLINFO, 0, reinterpret_cast<LParam>(&info));
    ws.EnableWindow(bar, c.enabled);
    EXPECT_EQ(bareTrack(), c.bare) << c.info.max << " " << c.info.pos << " enabled " << c.enabled;
  }
}

TEST_F(ControlsTest, TabsAskBeforeChanging) {
  const Hwnd tabs = Control("SysTabControl32", "", 0, {10, 10, 400, 200}, 15);
  for (const char* title : {"General", "Tax", "Notes"})
    Send(tabs, TCM_INSERTITEM, static_cast<WParam>(Send(tabs, TCM_GETITEMCOUNT)), reinterpret_cast<LParam>(title));
  EXPECT_EQ(Send(tabs, TCM_GETCURSEL), 0);
  ws.SetFocus(tabs);
  host.Key(VK_RIGHT);
  Run();
  EXPECT_EQ(Notes(), (Trace{"15:N-552", "15:N-551"}));
  EXPECT_EQ(Send(tabs, TCM_GETCURSEL), 1);
  refuseTabChange = true;
  host.Key(VK_RIGHT);
  Run();
  EXPECT_EQ(Notes(), (Trace{"15:N-552"}));
  EXPECT_EQ(Send(tabs, TCM_GETCURSEL), 1);
}

// The calendar keeps inside its range, which never passes 1904 .. 6 February 2040.
TEST_F(ControlsTest, MonthCalendarStaysInsideItsRange) {
  const Hwnd cal = Control("SysMonthCal32", "", 0, {10, 10, 220, 150}, 16);
  SystemTime range[2];
  Send(cal, MCM_GETRANGE, 0, reinterpret_cast<LParam>(range));
  EXPECT_EQ(range[0], (SystemTime{1904, 1, 0, 1}));
  EXPECT_EQ(range[1], (SystemTime{2040, 2, 0, 6}));
  const SystemTime wide[2] = {{1800, 1, 0, 1}, {2100, 1, 0, 1}};
  Send(cal, MCM_SETRANGE, 3, reinterpret_cast<LParam>(wide));
  Send(cal, MCM_GETRANGE, 0, reinterpret_cast<LParam>(range));
  EXPECT_EQ(range[1], (SystemTime{2040, 2, 0, 6}));
  SystemTime day{2040, 2, 0, 7};
  EXPECT_EQ(Send(cal, MCM_SETCURSEL, 0, reinterpret_cast<LParam>(&day)), 0);
  day = {2000, 1, 0, 31};
  EXPECT_EQ(Send(cal, MCM_SETCURSEL, 0, reinterpret_cast<LParam>(&day)), 1);
  ws.SetFocus(cal);
  host.Key(VK_NEXT);
  Run();
  EXPECT_EQ(Notes(), (Trace{"16:N-749"}));
  EXPECT_EQ(picked, (SystemTime{2000, 2, 0, 29}));  // a leap February
  // 1 February 2000 was a Tuesday: the grid starts on Sunday 30 January, so row 0,
  // column 3 is 2 February.
  host.Click({10 + 3 * 30 + 5, 10 + 20 + 16 + 5});
  Run();
  EXPECT_EQ(picked, (SystemTime{2000, 2, 3, 2}));
  day = {2040, 2, 0, 6};
  Send(cal, MCM_SETCURSEL, 0, reinterpret_cast<LParam>(&day));
  host.Key(VK_RIGHT);
  Run();
  Send(cal, MCM_GETCURSEL, 0, reinterpret_cast<LParam>(&day));
  EXPECT_EQ(day, (SystemTime{2040, 2, 0, 6}));
}
