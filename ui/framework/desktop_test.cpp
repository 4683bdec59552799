// Windows on the desktop: staggering, size limits and rows, titles, the header's kind,
// and which window is active as windows are selected and hidden.
#include "ui/framework/desktop.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/x_window.h"

namespace {

class CFormDirector : public CDirector {};

// Tells when it is deleted.
class CWatchedDirector : public CDirector {
 public:
  // The flag is held by reference and written from the destructor, so the bool passed in must
  // outlive the director.
  explicit CWatchedDirector(bool& deleted) : mDeleted(deleted) {}
  ~CWatchedDirector() override { mDeleted = true; }

 private:
  bool& mDeleted;
};

}  // namespace

class DesktopTest : public FrameworkTest {
 protected:
  // Builds a director and its window in the order they need: Init joins the application's list and
  // sets the director's window to null, so the window is assigned after it, and CreateXWindow
  // comes last with both in place. Callers get only the window; the director stays on the
  // application's list.
  CXWindow* MakeXWindow(FormHeader header) {
    auto* director = new CFormDirector;
    director->Init(&application);
    auto* window = new CXWindow;
    director->window = window;
    CreateXWindow(window, false, director, header);
    return window;
  }
  // The bounds are left, top, right, bottom: 400 - 100 by 300 - 100 gives the 300 by 200 client
  // area the tests expect.
  FormHeader Header(std::int16_t kind, std::int16_t flags) {
    FormHeader h;
    h.name = "F_TEST";
    h.title = "Test";
    h.bounds = {100, 100, 400, 300};
    h.kind = kind;
    h.flags = flags;
    return h;
  }
  // GetWindowRect answers in screen coordinates; converting to the MDI client's makes the place
  // independent of where the frame window stands.
  Point PlaceOf(CWindow* window) {
    const Rect r = ws.GetWindowRect(window->hwnd);
    return ws.ScreenToClient(gDesktop->mdiClient, {r.left, r.top});
  }
};

// Each step adds (8, 22). The sixth window starts again at (8, 26) and the tenth reaches (40,
// 114); the eleventh returns to the same (8, 26), so later groups do not drift further.
TEST_F(DesktopTest, TheSixthAndEleventhStaggeredWindowsStartAGroupAt8And26) {
  const Point expected[] = {{0, 0}, {8, 22}, {16, 44}, {24, 66}, {32, 88}, {8, 26}, {16, 48}, {24, 70},
                            {32, 92}, {40, 114}, {8, 26}};
  for (const Point& place : expected) {
    CTestDirector* director = CTestDirector::Make(&application);
    StaggerWindow(director->window);
    EXPECT_EQ(PlaceOf(director->window), place);
  }
  // The count runs on through the groups: it is the number of windows placed, not the position
  // within a group.
  EXPECT_EQ(decorator.count, 11);
}

TEST_F(DesktopTest, AHeaderOfKind2053MakesADialogFrameWindow) {
  // 2053 is 2048 + 5, and the window is expected to keep just the 5 as its kind.
  FormHeader header = Header(2053, 0x01);
  CXWindow* window = MakeXWindow(header);
  EXPECT_EQ(window->kind, 5);
  EXPECT_TRUE(window->mdiChild);
  EXPECT_TRUE(window->closable);
  EXPECT_FALSE(window->resizable);
  EXPECT_EQ(ws.GetStyle(window->hwnd) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  EXPECT_EQ(ws.GetClientRect(window->hwnd), (Rect{0, 0, 300, 200}));
  // The opposite case to the window above: flag 0x04 without 0x01 gives a sizing border but no
  // close box or system menu. The other tests pass 0x05, which sets both bits.
  CXWindow* noClose = MakeXWindow(Header(8, 0x04));
  EXPECT_FALSE(noClose->closable);
  EXPECT_EQ(ws.GetStyle(noClose->hwnd) & WS_SYSMENU, 0u);
  EXPECT_NE(ws.GetStyle(noClose->hwnd) & WS_THICKFRAME, 0u);
}

TEST_F(DesktopTest, BoundsStayWithinTheLimitsAndSnapToRows) {
  CXWindow* window = MakeXWindow(Header(8, 0x05));
  // Smallest width and height, then largest: a request of 20 by 20 is raised to 100 by 50, and
  // 9000 by 9000 is cut to 600 by 400.
  window->SetSizeRect(100, 50, 600, 400);
  window->SetBounds(20, 20);
  EXPECT_EQ(ws.GetClientRect(window->hwnd), (Rect{0, 0, 100, 50}));
  window->SetBounds(9000, 9000);
  EXPECT_EQ(ws.GetClientRect(window->hwnd), (Rect{0, 0, 600, 400}));
  window->rowHeight = 20;
  window->rowOffset = 7;
  window->SetBounds(300, 100);
  // Heights must be 7 plus a multiple of 20. The 100 asked for lies between 87 (four rows) and 107
  // (five rows), and the window takes 107.
  EXPECT_EQ(ws.GetClientRect(window->hwnd).Height(), 107);
}

// Zoomed without an ideal size (5000 pixels square wanted), a window fills the MDI client's
// area and reaches no further past it; a window with an ideal size that fits keeps it.
TEST_F(DesktopTest, AZoomedWindowStaysInsideTheClientArea) {
  CXWindow* window = MakeXWindow(Header(8, 0x05));
  // The limits are set very wide so that the MDI client's area, not the largest size, decides the
  // zoomed bounds.
  window->SetSizeRect(100, 50, 7680, 4800);
  window->Zoom();
  const Rect client = ws.GetClientRect(gDesktop->mdiClient);
  const Rect r = ws.GetWindowRect(window->hwnd);
  const Point at = ws.ScreenToClient(gDesktop->mdiClient, {r.left, r.top});
  // The outer rectangle is compared, so the window's borders must lie inside the client area too.
  EXPECT_EQ((Rect{at.x, at.y, at.x + r.Width(), at.y + r.Height()}), client);
  CXWindow* ideal = MakeXWindow(Header(8, 0x05));
  ideal->SetSizeRect(100, 50, 7680, 4800);
  // The top of -1 must not add to the height: the client area is expected to be 180 high, not 181.
  ideal->idealSize = [](CXWindow*, Rect& wanted) { wanted = {0, -1, 320, 180}; };
  ideal->Zoom();
  EXPECT_EQ(ws.GetClientRect(ideal->hwnd), (Rect{0, 0, 320, 180}));
}

TEST_F(DesktopTest, TheModifiedMarkIsAddedOnceAndRemovedOnlyWhenThere) {
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  CWindow::SetTitle(window, "Invoice");
  CWindow::SetModifiedMark(window, true);
  // A second call with true must leave a single mark. The mark is a space and a bullet (three
  // bytes in UTF-8), and removing it takes the space as well.
  CWindow::SetModifiedMark(window, true);
  EXPECT_EQ(CWindow::GetTitle(window), "Invoice \xE2\x80\xA2");
  CWindow::SetModifiedMark(window, false);
  EXPECT_EQ(CWindow::GetTitle(window), "Invoice");
  CWindow::SetTitleFromFileSpec(window, "/home/a/Reports/Aged Debtors.crep", false);
  EXPECT_EQ(CWindow::GetTitle(window), "Aged Debtors.crep");
}

TEST_F(DesktopTest, SelectingAndHidingMoveTheActiveWindow) {
  CTestDirector* first = CTestDirector::Make(&application);
  CTestDirector* second = CTestDirector::Make(&application);
  CWindow::Select(first->window);
  CWindow::Select(second->window);
  EXPECT_EQ(gDesktop->activeWindow, second->window);
  EXPECT_TRUE(second->active);
  EXPECT_FALSE(first->active);
  // IndexOf counts from 1, so 1 means the front of the list.
  EXPECT_EQ(gDesktop->normalWindows.IndexOf(second->window), 1);
  // Hiding the active window hands activation to the other shown window; once that is hidden too,
  // no window is active.
  second->window->Hide();
  EXPECT_EQ(gDesktop->activeWindow, first->window);
  EXPECT_TRUE(first->active);
  first->window->Hide();
  EXPECT_EQ(gDesktop->activeWindow, nullptr);
  CWindow stray;  // in neither list: selecting it does nothing
  gDesktop->SelectWindow(&stray);
  EXPECT_EQ(gDesktop->activeWindow, nullptr);
}

TEST_F(DesktopTest, APressWithinFivePixelsIsNearTheLastClick) {
  // The points differ by 4 on both axes, which is near; a difference of 5 on one axis is already
  // too far, so the limit itself is excluded.
  EXPECT_TRUE(gDesktop->IsNearLastClick({10, 10}, {14, 6}));
  EXPECT_FALSE(gDesktop->IsNearLastClick({10, 10}, {15, 10}));
}

// Whatever a test or the program leaves open goes with the desktop: the windows and their
// directors, none left on the application's list.
TEST_F(DesktopTest, DisposingTheDesktopDisposesTheWindowsLeftOpenWithTheirDirectors) {
  bool deleted = false;
  auto* watched = new CWatchedDirector(deleted);
  watched->Init(&application);
  watched->window = new CWindow;
  CWindow::InitPlain(watched->window, watched);
  CWindow::Select(watched->window);
  MakeXWindow(Header(0, 0));
  // Both directors joined the list through Init, so the later count of 0 shows that they left it
  // and not that they were never there.
  ASSERT_EQ(application.directors.Count(), 2);

  gDesktop->Dispose();
  // The pointer must not outlive the disposed desktop, so it is cleared before anything else can
  // read it.
  gDesktop = nullptr;
  EXPECT_TRUE(deleted);
  EXPECT_EQ(application.directors.Count(), 0);
}
