#include <gtest/gtest.h>

#include <map>

#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

namespace {

std::uint32_t Argb(ColourRef c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

class PaintingTest : public WindowTest {
 protected:
  // Paints record what BeginPaint gave them and fill the client black.
  void RecordPaints(Hwnd h) {
    On(h, WM_PAINT, [this](Hwnd w, WParam, LParam) {
      PaintStruct ps;
      ws.BeginPaint(w, ps);
      paints.push_back(ps);
      ps.dc->FillRect(ws.GetClientRect(w), 0);
      ws.EndPaint(w, ps);
      return 0;
    });
  }
  std::vector<PaintStruct> paints;
};

TEST_F(PaintingTest, ShowingAWindowPaintsItOnceFrameAndBackgroundFirst) {
  TraceOnly({WM_PAINT, WM_NCPAINT, WM_ERASEBKGND});
  const Hwnd main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 100});
  EXPECT_EQ(ws.RunUntilIdle(), 1);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_PAINT", "main WM_NCPAINT", "main WM_ERASEBKGND"}));
  EXPECT_EQ(ws.RunUntilIdle(), 0);
  // The default erase filled the client with the class background; the frame is drawn.
  ImageSurface& image = *ws.GetWindowImage(main);
  EXPECT_EQ(image.Pixel(50, 50), Argb(ws.GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(image.Pixel(1, 50), Argb(ws.GetSysColor(COLOR_ACTIVEBORDER)));
  EXPECT_EQ(image.Pixel(50, 20), Argb(ws.GetSysColor(COLOR_ACTIVECAPTION)));
  // The host shows what was painted, where the window is.
  auto screen = host.Screenshot();
  EXPECT_EQ(screen->Pixel(50, 50), Argb(ws.GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(screen->Pixel(250, 50), 0xFF000000u);
}

TEST_F(PaintingTest, InvalidRegionsGatherIntoOnePaint) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.RunUntilIdle();
  RecordPaints(main);
  const Rect a{10, 10, 20, 20}, b{50, 60, 70, 65};
  ws.InvalidateRect(main, &a, false);
  ws.InvalidateRect(main, &b, false);
  ws.RunUntilIdle();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].rcPaint, (Rect{10, 10, 70, 65}));
  EXPECT_EQ(paints[0].region.Area(), 100 + 100);
  EXPECT_FALSE(paints[0].erase);
  // Only the region was painted over.
  ImageSurface& image = *ws.GetWindowImage(main);
  EXPECT_EQ(image.Pixel(15, 15), 0xFF000000u);
  EXPECT_EQ(image.Pixel(30, 30), Argb(ws.GetSysColor(COLOR_BTNFACE)));

  // Validated parts are not painted; a window that answers WM_ERASEBKGND with 0 erases itself.
  On(main, WM_ERASEBKGND, [](Hwnd, WParam, LParam) { return 0; });
  ws.InvalidateRect(main, &a, true);
  ws.InvalidateRect(main, &b, false);
  ws.ValidateRect(main, &b);
  ws.RunUntilIdle();
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[1].rcPaint, a);
  EXPECT_TRUE(paints[1].erase);
  ws.ValidateRect(main, nullptr);
  EXPECT_EQ(ws.RunUntilIdle(), 0);
}

TEST_F(PaintingTest, ParentsPaintBeforeChildrenAndClipChildrenOnlyWhenAsked) {
  const Hwnd plain = Make("plain", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  const Hwnd inPlain = Make("inPlain", WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, plain);
  const Hwnd clipping = Make("clipping", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {200, 0, 300, 100});
  const Hwnd inClipping = Make("inClipping", WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, clipping);
  ws.RunUntilIdle();
  TraceOnly({WM_PAINT});
  TakeTrace();
  for (Hwnd h : {plain, inPlain, clipping, inClipping}) RecordPaints(h);
  ws.InvalidateRect(plain, nullptr, true);
  ws.InvalidateRect(clipping, nullptr, true);
  ws.RunUntilIdle();
  // The clipping parent leaves its child alone, and cannot paint over it.
  EXPECT_EQ(TakeTrace(), (Trace{"clipping WM_PAINT", "plain WM_PAINT", "inPlain WM_PAINT"}));
  EXPECT_EQ(ws.GetWindowImage(clipping)->Pixel(20, 20), Argb(ws.GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ws.GetWindowImage(clipping)->Pixel(5, 5), 0xFF000000u);

  // Moving a child repaints it and the part of its parent it left.
  paints.clear();
  ws.SetWindowPos(inPlain, 0, 50, 50, 20, 20, SWP_NOZORDER);
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), (Trace{"plain WM_PAINT", "inPlain WM_PAINT"}));
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[0].rcPaint, (Rect{10, 10, 30, 30}));
  EXPECT_EQ(paints[1].rcPaint, (Rect{0, 0, 20, 20}));
}

// A control's new text is painted at once, focused or not; the same text paints nothing.
TEST_F(PaintingTest, NewTextRepaintsAControl) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  const Hwnd field = Make("field", WS_CHILD | WS_VISIBLE, {10, 10, 60, 30}, main);
  ws.RunUntilIdle();
  TraceOnly({WM_PAINT});
  TakeTrace();
  ws.SetWindowText(field, "5200");
  ws.RunUntilIdle();
  EXPECT_EQ(TakeTrace(), (Trace{"field WM_PAINT"}));
  ws.SetWindowText(field, "5200");
  ws.RunUntilIdle();
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(PaintingTest, GrowingPaintsOnlyTheNewPartUnlessTheClassRedrawsOnSize) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  RecordPaints(main);
  ws.RunUntilIdle();
  paints.clear();
  ws.SetWindowPos(main, 0, 0, 0, 120, 100, SWP_NOZORDER | SWP_NOMOVE);
  ws.RunUntilIdle();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].rcPaint, (Rect{100, 0, 120, 100}));
  EXPECT_EQ(ws.GetWindowImage(main)->Width(), 120);
  EXPECT_EQ(ws.GetWindowImage(main)->Pixel(50, 50), 0xFF000000u) << "the old pixels stay";

  WindowClass redraw;
  redraw.name = "Redraw";
  redraw.style = CS_HREDRAW | CS_VREDRAW;
  redraw.proc = [](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam w, LParam l) { return ws.DefWindowProc(h, m, w, l); };
  ASSERT_TRUE(ws.RegisterClass(redraw));
  EXPECT_FALSE(ws.RegisterClass(redraw)) << "a class name is registered once, in any letter case";
  CreateParams p;
  p.className = "redraw";
  p.style = WS_POPUP | WS_VISIBLE;
  p.x = p.y = 0;
  p.cx = p.cy = 50;
  const Hwnd other = ws.CreateWindowEx(p);
  ws.RunUntilIdle();
  ws.SetWindowPos(other, 0, 0, 0, 60, 50, SWP_NOZORDER | SWP_NOMOVE);
  CRegion update;
  EXPECT_EQ(ws.GetUpdateRgn(other, update, false), SIMPLEREGION);
  EXPECT_EQ(update.Bounds(), (Rect{0, 0, 60, 50}));
}

TEST_F(PaintingTest, GetUpdateRgnWithEraseErasesAndKeepsTheRegion) {
  const Hwnd main = Make("main", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.RunUntilIdle();
  TraceOnly({WM_ERASEBKGND});
  TakeTrace();
  const Rect a{0, 0, 10, 10}, b{20, 20, 30, 30};
  ws.InvalidateRect(main, &a, true);
  ws.InvalidateRect(main, &b, true);
  CRegion update;
  EXPECT_EQ(ws.GetUpdateRgn(main, update, true), COMPLEXREGION);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_ERASEBKGND"}));
  EXPECT_EQ(update.Area(), 200);
  // Erased once: the paint that follows does not erase again.
  EXPECT_EQ(ws.RunUntilIdle(), 1);
  EXPECT_EQ(TakeTrace(), Trace{});
  EXPECT_EQ(ws.GetUpdateRgn(main, update, true), NULLREGION);
}

TEST_F(PaintingTest, AFramedWindowWithAChildMatchesItsGoldenPicture) {
  const Hwnd main = Make("main", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {0, 0, 64, 48}, 0, 0);
  const Hwnd pane = Make("pane", WS_CHILD | WS_BORDER | WS_VISIBLE, {6, 4, 40, 16}, main);
  On(pane, WM_PAINT, [this](Hwnd h, WParam, LParam) {
    PaintStruct ps;
    CWindowDC* dc = ws.BeginPaint(h, ps);
    dc->FillRect(ws.GetClientRect(h), ws.GetSysColor(COLOR_WINDOW));
    PenSpec pen;
    pen.width = 2;
    pen.colour = ws.GetSysColor(COLOR_HIGHLIGHT);
    dc->SelectPen(pen);
    dc->MoveTo({2, 6});
    dc->LineTo({30, 6});
    ws.EndPaint(h, ps);
    return 0;
  });
  ws.RunUntilIdle();
  ExpectGolden(*ws.GetWindowImage(main), "framed_window");
  // Inactive, the frame changes colour and nothing else.
  Make("other", WS_POPUP | WS_VISIBLE, {500, 500, 510, 510});
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetWindowImage(main)->Pixel(58, 10), Argb(ws.GetSysColor(COLOR_INACTIVECAPTION)));
  (void)pane;
}

TEST_F(PaintingTest, TheCaptionShowsTheTitleAboveTheMenuBandCutBeforeTheFrame) {
  const Hwnd main = Make("Sales Ledger Overview", WS_CAPTION | WS_VISIBLE, {0, 0, 60, 60}, 0, 0);
  ws.SetMenuBand(main, 12);
  ws.RunUntilIdle();
  ImageSurface& image = *ws.GetWindowImage(main);
  const int border = GetSysMetricValue(SM_CXDLGFRAME), caption = GetSysMetricValue(SM_CYCAPTION);
  const std::uint32_t captionColour = Argb(ws.GetSysColor(COLOR_ACTIVECAPTION));
  // The strip under the top border is the caption; the band below it is not.
  EXPECT_EQ(image.Pixel(border, border), captionColour);
  EXPECT_NE(image.Pixel(border, border + caption + 2), captionColour);
  auto inked = [&](int left, int right) {
    for (int y = border; y < border + caption; ++y)
      for (int x = left; x < right; ++x)
        if (image.Pixel(x, y) != captionColour) return true;
    return false;
  };
  EXPECT_TRUE(inked(border, 60 - border - 4));  // the title
  EXPECT_FALSE(inked(60 - border - 4, 60 - border));  // a long title stops short of the frame
  // A new title redraws the caption.
  ws.SetWindowText(main, "");
  ws.RunUntilIdle();
  EXPECT_FALSE(inked(border, 60 - border));
}

// A display that keeps its own copy of each window and takes from each present only the
// rectangle it names, as the desktop host does.
class DirtyCopyHost : public CHeadlessHost {
 public:
  void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) override {
    CHeadlessHost::Present(top, windowRect, pixels, dirty);
    for (int y = dirty.top; y < dirty.bottom; ++y)
      for (int x = dirty.left; x < dirty.right; ++x) shownPixels[top][{x, y}] = pixels.Pixel(x, y);
    area[top] += static_cast<long long>(dirty.Width()) * dirty.Height();
  }
  std::map<Hwnd, std::map<std::pair<int, int>, std::uint32_t>> shownPixels;
  std::map<Hwnd, long long> area;
};

// Presenting only what changed leaves the display's copy equal to the window's image after
// painting, drawing outside a paint, scrolling, moving a child and resizing, as presenting
// the whole image does; and it names less than the whole for a small change.
TEST(PresentChangedOnly, TheDisplaysCopyEqualsTheImageEitherWay) {
  for (const bool changedOnly : {true, false}) {
    DirtyCopyHost host;
    CWindowSystem ws(host);
    ws.SetPresentChangedOnly(changedOnly);
    WindowClass plain;
    plain.name = "Plain";
    plain.background = COLOR_WINDOW + 1;
    plain.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m != WM_PAINT) return w.DefWindowProc(h, m, wp, lp);
      PaintStruct ps;
      CWindowDC* dc = w.BeginPaint(h, ps);
      dc->FillRect({5, 5, 40, 30}, RGB(200, 30, 30));
      dc->TextOut({8, 8}, "Paid");
      w.EndPaint(h, ps);
      return 0;
    };
    ws.RegisterClass(plain);
    CreateParams p;
    p.className = "Plain";
    p.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    p.x = 10;
    p.y = 10;
    p.cx = 300;
    p.cy = 200;
    const Hwnd main = ws.CreateWindowEx(p);
    p.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    p.parent = main;
    p.x = p.y = 50;
    p.cx = p.cy = 60;
    const Hwnd child = ws.CreateWindowEx(p);
    ws.RunUntilIdle();
    const long long shown = host.area[main];
    const Rect small{60, 60, 70, 70};
    ws.InvalidateRect(child, &small, true);
    ws.RunUntilIdle();
    if (changedOnly) EXPECT_LT(host.area[main] - shown, 300LL * 200 / 10) << "a small change named the whole window";
    ws.GetDC(main)->FillRect({200, 100, 220, 120}, RGB(0, 0, 255));  // outside a paint
    ws.GetDC(main)->ScrollDC(0, 5, {0, 0, 100, 100}, {0, 0, 100, 100});
    ws.MoveWindow(child, 120, 40, 60, 60, true);
    ws.RunUntilIdle();
    ws.MoveWindow(main, 10, 10, 340, 220, true);
    ws.RunUntilIdle();
    ImageSurface& image = *ws.GetWindowImage(main);
    int differing = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const auto found = host.shownPixels[main].find({x, y});
        differing += found == host.shownPixels[main].end() || found->second != image.Pixel(x, y);
      }
    EXPECT_EQ(differing, 0) << (changedOnly ? "changed only" : "whole");
    // The headless host's own screen, which takes only the dirty rectangle from a present
    // of an image it has, shows the same.
    const std::unique_ptr<ImageSurface> screen = host.Screenshot();
    const Rect at = ws.GetWindowRect(main);
    differing = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        differing += screen->Pixel(at.left + x, at.top + y) != (image.Pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(differing, 0) << "the headless screen, " << (changedOnly ? "changed only" : "whole");
  }
}
