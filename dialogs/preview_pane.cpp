/*
 * Lays the preview's pages out as a column of sheets, scrolls and zooms it, paints the sheets in
 * view and turns mouse and key input into pans, zoom commands and followed links. SetZoom and
 * ChangeSize rebuild mLayout through Relayout, then give ScrollToDocument the wanted top left.
 * Painting also refills mLinks, which hit testing, hovering and key letters read, so they know the
 * links of the last paint. mFollowing freezes that list while a link is pressed or followed.
 * Sheets and links are in document pixels, while position and bounds count units of hUnit and
 * vUnit pixels.
 */
#include "dialogs/preview_pane.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "controls/scroll_pane.h"
#include "dialogs/preview_links.h"
#include "dialogs/preview_search.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "output/canvas.h"
#include "platform/drawing/graphics.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/drawn_texts.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/scroll_content.h"
#include "ui/framework/window.h"

namespace {

constexpr ColourRef kSheetFrame = RGB(127, 127, 127), kSheetShadow = RGB(192, 192, 192), kPaper = RGB(255, 255, 255);
// Scroll positions and bar values are 16-bit: the document is measured in units of
// several pixels when it is taller than this.
constexpr std::int32_t kMostUnits = 30000;
// Characters of the arrow keys.
constexpr COLORREF kHoverColour = RGBColour(0, 0, 128);
// The preview window's FORM, under whose number the links' tips are asked for.
constexpr std::int16_t kPreviewFormNumber = 7390;
// The preview window's zoom commands.
constexpr std::int32_t kZoomInCommand = 83060, kZoomOutCommand = 83061;

bool IsInertLink(const std::string& target) {
  return target.size() == 2 && target[0] == '[' && target[1] == ']';
}

}  // namespace

void CPreviewPane::InitPreviewPane(MPreviewPageSource* owner) {
  mOwner = owner;
  wantsClicks = true;
  focusLevel = 2;
  opaque = true;
  SetScrollUnits(1, 1);
}

// Works out the layout, scroll units and bounds again from the owner's paper and page count and
// from mZoom. It does not move the view, so a caller that changes the document's size follows it
// with ScrollToDocument, which clamps to the new bounds.
void CPreviewPane::Relayout() {
  Rect paper, page;
  if (mOwner) mOwner->GetPageRects(paper, page);
  mLayout = LayoutSheets(paper, mZoom, mOwner ? mOwner->PageCount() : 0);
  // A sheet narrower than the pane lies in its middle.
  if (mLayout.DocumentWidth() < width) mLayout.left = (width - mLayout.width) / 2;
  const std::int32_t tall = mLayout.DocumentHeight();
  // Rounded up so that the height in units stays within kMostUnits: 30000 pixels give a unit of 1,
  // 30001 give 2, and 75000 give 3 with bounds 25000 units tall. The floor of 1 serves an empty
  // document, as vUnit is a divisor elsewhere.
  vUnit = std::int16_t(std::max(1, (tall + kMostUnits - 1) / kMostUnits));
  hUnit = 1;
  SetBounds({0, 0, std::max<std::int32_t>(mLayout.DocumentWidth(), 1), std::max(1, (tall + vUnit - 1) / vUnit)});
}

void CPreviewPane::SetZoom(std::int16_t request, bool scroll) {
  mZoomRequest = request;
  mZoomMode = ZoomModeOf(request);
  Rect paper, page;
  if (mOwner) mOwner->GetPageRects(paper, page);
  // Without pages or paper there is nothing to fit, so mZoom stays as it was. The request and its
  // mode are already stored, and ChangeSize applies a fit mode again later.
  if (!mOwner || mOwner->PageCount() == 0 || paper.IsEmpty()) {
    Relayout();
    InvalidateRect(frame);
    return;
  }
  const float oldZoom = mZoom;
  // The frame's top left is the document pixel at the pane's corner. It and the old height are
  // read before Relayout replaces the layout; the floor of 1 prevents a division by zero after an
  // empty one.
  const Point oldTop{frame.left, frame.top};
  const std::int32_t oldTall = std::max(1, mLayout.DocumentHeight());
  mZoom = ZoomForRequest(request, mZoom, width, height, paper.Width(), paper.Height(), mFitted);
  if (mZoom < 1) mZoom = 1;
  Relayout();
  // Fit modes keep the relative place down the document; a fixed zoom keeps the document
  // point at the top left.
  Point target{0, std::int32_t(double(oldTop.y) * mLayout.DocumentHeight() / oldTall)};
  // Going from 100 to 150 per cent moves a top left of (40, 600) to (60, 900). A document that
  // fits the pane's width takes the proportional row and column 0 instead, even at a fixed zoom.
  if (mZoomMode == 0 && mLayout.DocumentWidth() > width && oldZoom > 0) {
    target = {std::int32_t(oldTop.x * mZoom / oldZoom), std::int32_t(oldTop.y * mZoom / oldZoom)};
  }
  // Without scroll the old pixel offset is kept, clamped by ScrollToDocument; fit page still uses
  // the proportional place.
  if (!scroll && mZoomMode != kZoomFitPage) target = oldTop;
  ScrollToDocument(target, false);
  InvalidateRect(frame);
}

std::int32_t CPreviewPane::CurrentPage() const { return mLayout.PageAt(position.y * vUnit, height); }

void CPreviewPane::GoToPage(std::int32_t page, double percent, bool resetHorizontal) {
  if (mLayout.pageCount <= 0) return;
  page = std::clamp(page, 1, mLayout.pageCount);
  const std::int32_t top = mLayout.TopForPage(page, percent, height) / vUnit;
  // A sheet narrower than the pane is centred and has nothing to scroll sideways, so the column
  // goes to 0. Otherwise position.x serves as pixels, since Relayout sets hUnit to 1.
  const std::int32_t h = resetHorizontal || width > mLayout.width ? 0 : position.x;
  ScrollToDocument({h, top}, true);
}

void CPreviewPane::ScrollToDocument(Point pixels, bool redraw) {
  pixels.x = std::clamp(pixels.x, 0, std::max(0, bounds.Width() * hUnit - width));
  pixels.y = std::clamp(pixels.y, 0, std::max(0, bounds.Height() * vUnit - height));
  // Rounded down to a whole unit so that position can express the place exactly: with a vUnit of
  // 3, row 1000 becomes 999 and position.y 333.
  pixels.y -= pixels.y % vUnit;
  // The distance to the target is in pixels and need not be a whole number of units, so the units
  // are 1 during the move. position switches to pixels with them, because CurrentPage, called from
  // ScrollByUnits, multiplies it by vUnit.
  const std::int16_t savedH = hUnit, savedV = vUnit;
  hUnit = vUnit = 1;
  const Point start = position;
  position = {frame.left, frame.top};
  ScrollByUnits(pixels.x - frame.left, pixels.y - frame.top, redraw, false);
  hUnit = savedH;
  vUnit = savedV;
  position = {pixels.x / hUnit, pixels.y / vUnit};
  // The bars are adjusted after the real units and position are back in place.
  if (scrollPane) {
    scrollPane->ResetScrolling();
    scrollPane->AdjustScrollBars();
  }
  if (position.y != start.y && mOwner) mOwner->SetCurrentPage(CurrentPage());
  InvalidateRect(frame);
}

void CPreviewPane::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) {
  if (dh != 0 || dv != 0) HideHover();
  // The panorama moves at most 16 bits of pixels at a time.
  const std::int32_t most = std::max(1, kMostUnits / vUnit);
  // With a vUnit of 4 a step is at most 7500 units, so 20000 units go as 7500, 7500 and 5000. The
  // whole of dh goes with the first step, and the loop runs once even for a dv of 0 so that a
  // purely sideways scroll still happens.
  std::int32_t left = dv;
  do {
    const std::int32_t step = std::clamp(left, -most, most);
    CPanorama::ScrollByUnits(dh, step, redraw, updateNow);
    dh = 0;
    left -= step;
  } while (left != 0);
  if (dv != 0 && mOwner) mOwner->SetCurrentPage(CurrentPage());
}

// The base call comes first because the zoom and the centring use the new width and height. A fit
// mode computes its zoom afresh; a fixed zoom keeps its scale and needs just the centring, the
// bounds and a clamped top left.
void CPreviewPane::ChangeSize(const Rect& delta, bool redraw) {
  CPanorama::ChangeSize(delta, redraw);
  if (mZoomMode != 0) return SetZoom(mZoomMode, true);
  Relayout();
  ScrollToDocument({frame.left, frame.top}, false);
}

void CPreviewPane::SetNavigatorGround(std::unique_ptr<ImageSurface> picture, std::int16_t opacityPercent,
                                      std::optional<COLORREF> colour) {
  mGround = true;
  mGroundPicture = std::move(picture);
  mGroundOpacity = std::clamp<std::int16_t>(opacityPercent, 0, 100);
  mGroundColour = colour;
  Refresh();
}

void CPreviewPane::ClearNavigatorGround() {
  mGround = false;
  mGroundPicture.reset();
  mGroundColour.reset();
  Refresh();
}

// Placed by the frame, so the ground stays still while the pages scroll over it. Draw and
// DrawSheet paint it into canvases of different origins, and the shift by origin makes the pieces
// join without a seam.
void CPreviewPane::PaintGround(Graphics& graphics, Point origin) {
  const double left = frame.left - origin.x, top = frame.top - origin.y;
  const double w = frame.Width(), h = frame.Height();
  cairo_t* cr = graphics.Cairo();
  cairo_save(cr);
  // A picture with no width or height falls through to the colour or the gradient, which also
  // keeps the ratios below from dividing by zero.
  if (mGroundPicture && mGroundPicture->Width() > 0 && mGroundPicture->Height() > 0) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The larger ratio covers the whole pane and lets the excess hang over: a 400 by 200 picture
    // in an 800 by 600 pane scales by 3 to 1200 by 600 and starts 200 pixels left of the pane.
    const double scale = std::max(w / mGroundPicture->Width(), h / mGroundPicture->Height());
    const double pw = mGroundPicture->Width() * scale, ph = mGroundPicture->Height() * scale;
    ImageDrawOptions options;
    options.opacity = mGroundOpacity / 100.0;
    graphics.DrawImage(*mGroundPicture, left + (w - pw) / 2, top + (h - ph) / 2, pw, ph, options);
  } else if (mGroundColour) {
    const COLORREF c = *mGroundColour;  // 0x00BBGGRR
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    cairo_paint(cr);
  } else {
    // The blend of the two colours at each stop: 0, 0.1, 0.5 and 1 at 0, 0.6, 0.8 and 1.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, top + h);
    const double stops[][2] = {{0, 0}, {0.6, 0.1}, {0.8, 0.5}, {1, 1}};
    // The second number is the share of the lower colour: at 0.8 down the pane a share of 0.5
    // gives red 217 + 19 = 236 and green 225 + 5 = 230.
    for (const auto& stop : stops)
      cairo_pattern_add_color_stop_rgb(gradient, stop[0], (217 + 38 * stop[1]) / 255.0, (225 + 10 * stop[1]) / 255.0,
                                       (240 - 39 * stop[1]) / 255.0);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this releases just the one made here.
    cairo_pattern_destroy(gradient);
  }
  cairo_restore(cr);
}

void CPreviewPane::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (const Rect ground = r.Intersect(frame); mGround && !ground.IsEmpty()) {
    std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(ground.Width(), ground.Height(), true);
    PaintGround(*canvas->GetGraphics(), {ground.left, ground.top});
    dc->DrawImage(canvas->Image(), {ground.left, ground.top});
  } else {
    dc->FillRect(r, gWindowSystem->GetSysColor(5));
  }
  if (width <= 7 || height <= 7 || !mOwner) return;
  // While a link is pressed or followed the list must survive repaints, since mPressedLink is an
  // index into it. DrawSheet then collects no links either, which would otherwise add duplicates.
  if (!mFollowing) mLinks.clear();
  const std::int32_t count = mOwner->PageCount();
  if (count <= 0) {
    dc->SelectFont(FontSpec{"Arial", 14.0, 0});
    dc->SetTextColor(0);
    const Point extent = dc->GetTextExtent(kNoOutputText);
    dc->TextOut({frame.left + (width - extent.x) / 2, frame.top + (height - extent.y) / 2}, kNoOutputText);
    return;
  }
  Rect paper, page;
  mOwner->GetPageRects(paper, page);
  if (paper.IsEmpty() || mLayout.height <= 0) return;
  const Rect area{r.left - 50, r.top - 50, r.right + 50, r.bottom + 50};
  const std::int32_t pitch = mLayout.height + kSheetGap;
  // Starts near the first sheet in view instead of walking from page 1. The estimate may fall
  // early, and the test on sheet.bottom passes over sheets that end above the frame.
  for (std::int32_t p = std::max(1, (frame.top - kSheetGap) / pitch); p <= count; ++p) {
    const Rect sheet = mLayout.Sheet(p);
    if (sheet.top >= frame.bottom) break;
    if (sheet.bottom <= frame.top) continue;
    // A sheet in view but more than 50 pixels from the area being repainted is still passed on
    // with draw false, because mLinks was emptied and needs its links again.
    DrawSheet(p, sheet, !sheet.Intersect(area).IsEmpty(), paper);
  }
}

// Paints a sheet, collects its links, or does both in one playback. Nothing is collected while
// mFollowing is set, so a sheet that needs no painting is then left before its XML is fetched.
void CPreviewPane::DrawSheet(std::int32_t page, const Rect& sheet, bool draw, const Rect& paper) {
  CWindowDC* dc = Dc();
  if (draw && !mGround) {
    dc->FillRect({sheet.left - 1, sheet.top - 1, sheet.right + 1, sheet.bottom + 1}, kSheetFrame);
    dc->FillRect({sheet.right + 1, sheet.top + 2, sheet.right + 2, sheet.bottom + 2}, kSheetShadow);
    dc->FillRect({sheet.left + 2, sheet.bottom + 1, sheet.right + 2, sheet.bottom + 2}, kSheetShadow);
    dc->FillRect(sheet, kPaper);
  }
  if (!draw && mFollowing) return;
  const std::string xml = mOwner->GetPageXML(page);
  if (xml.empty()) return;
  std::vector<CHotRect> hots;
  SpoolPlayback playback;
  playback.hotRects = mFollowing ? nullptr : &hots;
  std::string error;
  if (draw) {
    // Only the part of the sheet in view is drawn.
    const Rect part = sheet.Intersect(visibleRect.IsEmpty() ? frame : visibleRect);
    if (!part.IsEmpty()) {
      std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(part.Width(), part.Height(), true);
      Graphics* graphics = canvas->GetGraphics();
      // The finished canvas is copied over the window, so it needs its own background: the same
      // ground shifted to this part, or white paper.
      if (mGround) {
        PaintGround(*graphics, {part.left, part.top});
      } else {
        canvas->SetBackColour(RGBColour(255, 255, 255));
        canvas->EraseRect({0, 0, part.Width(), part.Height()});
      }
      // A page point passes through these from last to first: off the paper's corner, to the zoom,
      // then to the sheet's place in the canvas. With paper.left -18, zoom 150, sheet.left 20 and
      // part.left 100, x 82 becomes 100, 150 and finally 70.
      graphics->Translate(sheet.left - part.left, sheet.top - part.top);
      graphics->Scale(mZoom / 100, mZoom / 100);
      graphics->Translate(-paper.left, -paper.top);
      playback.canvas = canvas.get();
      // The page's words show where they are drawn, as the window's own texts do.
      CDrawnTexts texts;
      const CRegion whole(Rect{0, 0, part.Width(), part.Height()});
      graphics->onTextDrawn = [&](std::string_view text, std::uint32_t argb, double l, double t, double r, double b) {
        const ColourRef colour = RGB(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
        // Rounded outwards at the right and bottom so that a fraction of a pixel is not cut off:
        // 10.6 to 20.2 becomes 10 to 21.
        texts.Add(text, Rect{int(l), int(t), int(std::ceil(r)), int(std::ceil(b))}, whole, colour);
      };
      if (const CSearchContext* search = mOwner->ActiveSearch())
        playback.searchHit = [search, page](std::int32_t element) { return search->IsHit(page, element); };
      // A failed playback is logged and not fatal: what was drawn before the error is still copied
      // to the window.
      if (!PlaySpoolDocument(xml, playback, &error)) LogMessage("[ERROR] preview page %d: %s", int(page), error.c_str());
      // mHover is in pixels, so the highlight must be drawn without the page's scale and offset.
      graphics->ResetTransform();
      if (!mHover.IsEmpty() && !mHover.Intersect(part).IsEmpty()) {
        // The link under the mouse: navy at a quarter, framed as well while pressed.
        const Rect hover = mHover.Offset(-part.left, -part.top);
        canvas->SetForeColour(kHoverColour, 0.25f);
        canvas->FillRoundRect(hover, 8);
        if (mHoverKind == 4) {
          canvas->SetForeColour(kHoverColour, 0.45f);
          canvas->SetPenWidth(2);
          canvas->FrameRoundRect(hover, 8);
        }
      }
      // The callback refers to texts and whole, locals that are destroyed before the canvas, so it
      // is removed as soon as the drawing is done.
      graphics->onTextDrawn = nullptr;
      dc->DrawImage(canvas->Image(), {part.left, part.top}, texts);
    }
  }
  // With nothing to paint the page is played without a canvas, purely to fill hots.
  if (!playback.canvas && !mFollowing) PlaySpoolDocument(xml, playback, &error);
  for (CHotRect& hot : hots) {
    hot.page = std::int16_t(page);
    const Rect onScreen = PageToSheet(hot.rect, paper, mZoom, {sheet.left, sheet.top});
    mLinks.push_back({std::move(hot), onScreen});
  }
}

// Takes a point in the coordinates of onScreen; callers holding a mouse position add originH and
// originV first. Where links overlap the last in the list wins. The pointer refers into mLinks and
// lasts until a repaint rebuilds it.
const CPreviewPane::Link* CPreviewPane::HitTest(Point point) const {
  if (!mOwner || !mOwner->IsCurrent()) return nullptr;
  const Link* hit = nullptr;
  for (const Link& link : mLinks) {
    const Rect& r = link.onScreen;
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) hit = &link;
  }
  // Tested after the loop, so an inert link lying on top also hides the links beneath it.
  if (hit && hit->hot.table == -1 && IsInertLink(hit->hot.target)) return nullptr;
  return hit;
}

bool CPreviewPane::DoClick(Point point, const CMachineEvent& event) {
  BecomeTarget();
  if (event.message == WM_RBUTTONDOWN) return true;
  mPressedLink = -1;
  if (const Link* link = HitTest(point)) {
    // mFollowing keeps this index meaningful until the button is released.
    mPressedLink = std::int32_t(link - mLinks.data());
    mFollowing = true;
    ShowHover(link->onScreen);
    // Set after ShowHover, which puts the kind back to 2.
    mHoverKind = 4;
    return true;
  }
  mPanning = true;
  mPanStart = event.where;
  mPanPosition = position;
  return true;
}

void CPreviewPane::DoMouseUp(const CMachineEvent& event) {
  mPanning = false;
  const std::int32_t pressed = mPressedLink;
  mPressedLink = -1;
  mFollowing = false;
  if (pressed < 0 || std::size_t(pressed) >= mLinks.size()) return;
  const Point point{event.where.x + originH, event.where.y + originV};
  // Copied, because mFollowing is off again and a repaint may rebuild mLinks while the link is
  // being followed.
  const Link link = mLinks[std::size_t(pressed)];
  const Rect& r = link.onScreen;
  HideHover();
  if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) Follow(link);
}

void CPreviewPane::AdjustCursor(Point point, const CRegion* region) {
  if (mPanning && gMouseButtonDown) {
    // Measured from where the drag began, not from the last move, so rounding to units does not
    // add up. With a vUnit of 2 and a start at 300, moving the pointer up 50 pixels gives 325.
    Point target{mPanPosition.x - (point.x - mPanStart.x) / hUnit, mPanPosition.y - (point.y - mPanStart.y) / vUnit};
    if (mZoomMode == kZoomFitWidth) target.x = position.x;
    target.x = std::clamp(target.x, 0, std::max(0, bounds.Width() - width / hUnit));
    target.y = std::clamp(target.y, 0, std::max(0, bounds.Height() - height / vUnit));
    if (target.x != position.x || target.y != position.y) ScrollTo(target, true);
    return;
  }
  // With the button down the highlight is left alone, so a pressed link keeps its pressed look.
  if (!gMouseButtonDown) {
    const Link* link = HitTest({point.x + originH, point.y + originV});
    auto* form = dynamic_cast<CForm*>(supervisor);
    if (!link) {
      if (!mHover.IsEmpty() && form) ShowItemHelpText(form, {}, 0, 0, false);
      HideHover();
    } else if (!(link->onScreen == mHover)) {
      // Reached when the rectangle under the mouse differs from the highlighted one, which avoids
      // a repaint and a new tip for every small move.
      ShowHover(link->onScreen);
      // The link's tip: the window's item help of the link's place in the list.
      if (form && (!link->hot.tip.empty() || !link->hot.extendedTip.empty() || link->hot.key))
        ShowItemHelpText(form, link->onScreen.Offset(-originH, -originV), kPreviewFormNumber,
                         std::int16_t(link - mLinks.data() + 1), true);
    }
  }
  CPanorama::AdjustCursor(point, region);
}

void CPreviewPane::ShowHover(const Rect& r) {
  HideHover();
  mHover = r;
  mHoverKind = 2;
  InvalidateRect({r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
}

void CPreviewPane::HideHover() {
  if (mHover.IsEmpty()) return;
  InvalidateRect({mHover.left - 2, mHover.top - 2, mHover.right + 3, mHover.bottom + 2});
  mHover = {};
}

// Refuses during a modal preview, silently when headless. Otherwise mFollowing holds mLinks still
// while the link's action runs, and the scope object carries mOwnPages until the function returns.
void CPreviewPane::Follow(const Link& link) {
  if (mOwner && mOwner->InModalPreview()) {
    if (!HeadlessFlag) {
      SysBeep();
      ShowCoachTip("Sorry, you can't drill down until you click \"Continue\" and complete the current process", 0);
    }
    return;
  }
  mFollowing = true;
  StOwnPageLink own(mOwnPages);
  FollowHotRect(link.hot, false);
  mFollowing = false;
}

void CPreviewPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool control = IsModifierDown(event, 2) || IsModifierDown(event, 4);
  if ((character == kUpArrowChar || character == kDownArrowChar) && scrollPane) {
    const bool shift = event.synthesised ? (event.modifiers & 4) != 0 : IsModifierDown(event, 1);
    // Shift reverses the arrow: Down alone scrolls down, Shift with Down scrolls up.
    const bool down = (character == kDownArrowChar) != shift;
    scrollPane->HandleScroll(down ? SB_LINEDOWN : SB_LINEUP, 0, true);
    return;
  }
  // The range test comes first because isalpha is undefined for values outside an unsigned char.
  // Letters typed with a control modifier go on to the base class.
  if (character > 0 && character < 256 && std::isalpha(character) && !control) {
    const int wanted = std::toupper(character);
    for (const Link& link : mLinks) {
      if (link.hot.key != 0 && std::toupper(static_cast<unsigned char>(link.hot.key)) == wanted) {
        // On a preview that is no longer current the letter is not swallowed but passed to the
        // base class.
        if (!mOwner || !mOwner->IsCurrent()) break;
        const Link chosen = link;
        return Follow(chosen);
      }
    }
  }
  CPanorama::DoKeyDown(character, event);
}

bool CPreviewPane::ScrollWheel(bool vertical, std::int32_t amount) {
  // Ctrl with the wheel zooms: towards the user (down) out, away in.
  if (vertical && !HeadlessFlag && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0 && supervisor) {
    // Sent as a command through the supervisor, the same route the context menu takes.
    supervisor->DoCommand(amount >= 0 ? kZoomOutCommand : kZoomInCommand);
    return true;
  }
  const bool handled = CPanorama::ScrollWheel(vertical, amount);
  if (vertical && mOwner) mOwner->SetCurrentPage(CurrentPage());
  return handled;
}

CContextMenu* CPreviewPane::BuildContextMenu() {
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  menu->AddItems({19, 9, 83065, 0, kZoomInCommand, kZoomOutCommand, 83062, 0, 83064});
  return menu;
}

void CPreviewPane::ShowContextMenu(Point point, const CMachineEvent&) {
  CContextMenu* menu = BuildContextMenu();
  const std::int32_t command = menu->Show(LocalToScreen(point));
  // The menu is disposed before the command runs; the choice is already held in a local, and 0
  // means there is nothing to do.
  menu->Dispose();
  if (command != 0 && supervisor) supervisor->DoCommand(command);
}

CScrollPane* InstallPreviewPane(CView* window, CBureaucrat* supervisor, const FormItemSpec& spec,
                                MPreviewPageSource* source, CPreviewPane*& pane) {
  auto* scroller = new CScrollPane;
  scroller->InitPane(window, supervisor, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
                     spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  scroller->MakeScrollBars(true, true);
  Rect interior;
  // Measured after the bars are made, so that the pane fills the space they leave. No layout
  // exists yet: the pages appear once SetZoom or a size change has run Relayout.
  scroller->GetInteriorRect(interior);
  pane = new CPreviewPane;
  pane->InitPanorama(scroller, supervisor, std::int16_t(interior.Width()), std::int16_t(interior.Height()),
                     interior.left, interior.top, ELASTIC, ELASTIC);
  pane->InitPreviewPane(source);
  scroller->InstallContent(pane);
  pane->SetScrollPane(scroller);
  scroller->lineAmount = {20, 30};
  return scroller;
}
