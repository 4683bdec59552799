// Painting in CWindowSystem: update regions, invalidation, BeginPaint and EndPaint, the
// persistent device contexts, the frames of windows and the images of top-level windows.
#include <cairo.h>

#include <algorithm>

#include "platform/window/system_metrics.h"
#include "platform/window/window_record.h"
#include "platform/window/window_system.h"

namespace {

// A ColourRef holds red in its low byte, then green, then blue: 0x0000FF is pure red.
void FillRegionOn(cairo_t* cr, const CRegion& region, ColourRef c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
  for (const Rect& r : region.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr);
}

constexpr int kCaptionTextInset = 4;

// The caption strip of a captioned window (image coordinates): above the menu band,
// across the width of the client area.
Rect CaptionRect(Point clientOrigin, int clientWidth, int menuBand) {
  // With a client origin at y 50, a menu band of 20 and a caption metric of, say, 19, the strip
  // runs from y 11 to y 30.
  const int bottom = clientOrigin.y - menuBand;
  return Rect{clientOrigin.x, bottom - GetSysMetricValue(SM_CYCAPTION), clientOrigin.x + clientWidth, bottom};
}

// The window's title on its caption, cut where the caption ends, never over the frame.
void PaintCaptionTitle(const std::string& title, ColourRef colour, ImageSurface& image, CDrawnTexts* texts,
                       const Rect& caption, const CRegion& frame) {
  if (title.empty()) return;
  const Point origin{caption.left, caption.top};
  // The visible region is moved so that the caption's top-left corner is 0,0, the coordinates the
  // text below is drawn in. Intersecting with the frame keeps the title off whatever already
  // covers the frame.
  CWindowDC dc([&] {
    CRegion visible(caption);
    visible.IntersectWith(frame);
    visible.Offset(-origin.x, -origin.y);
    return DcTarget{&image, origin, visible, texts};
  });
  // Leaves the same gap at the right as at the left: on a caption 200 wide the text starts at 4
  // and is cut at 196.
  dc.SelectClipRect(Rect{0, 0, std::max(0, caption.Width() - kCaptionTextInset), caption.Height()});
  dc.SelectFont(FontSpec{"DejaVu Sans", 9.0, kFontBold});
  dc.SetTextColor(colour);
  const Point extent = dc.GetTextExtent(title);
  dc.TextOut({kCaptionTextInset, std::max(0, (caption.Height() - extent.y) / 2)}, title);
}

}  // namespace

// Climbs the parent chain by turns with ClientOriginInImage until it meets a top-level window,
// whose image starts at 0,0. A child's rect is relative to its parent's client area: with that
// area at 4,23 in the image, a child at 10,5 starts at 14,28.
Point CWindowSystem::WindowOriginInImage(const Window& w) const {
  if (!w.IsChild()) return {0, 0};
  const Window* parent = Find(w.parent);
  if (parent == nullptr) return {0, 0};
  const Point p = ClientOriginInImage(*parent);
  return {p.x + w.rect.left, p.y + w.rect.top};
}

// ClientRectIn answers in the same coordinates as w.rect, so their difference is the width of the
// frame at the left and top.
Point CWindowSystem::ClientOriginInImage(const Window& w) const {
  const Point origin = WindowOriginInImage(w);
  const Rect client = ClientRectIn(w);
  return {origin.x + client.left - w.rect.left, origin.y + client.top - w.rect.top};
}

// The result is in image coordinates. A child is limited by the visible client area of each
// ancestor in turn; the parent is asked without clipping its children, since that would cut out
// this very child.
CRegion CWindowSystem::VisibleWindowArea(const Window& w) const {
  if (!Shown(w)) return {};
  const Point origin = WindowOriginInImage(w);
  const Rect whole{origin.x, origin.y, origin.x + w.rect.Width(), origin.y + w.rect.Height()};
  if (!w.IsChild()) return CRegion(whole);
  const Window* parent = Find(w.parent);
  if (parent == nullptr) return {};
  CRegion area = VisibleClientArea(*parent, false);
  area.IntersectWith(whole);
  // Siblings in front cover it.
  const Point parentClient = ClientOriginInImage(*parent);
  // Children are listed front first, so the walk stops at the window itself: those behind it cover
  // nothing.
  for (Hwnd h : parent->children) {
    if (h == w.hwnd) break;
    const Window* sibling = Find(h);
    if (sibling != nullptr && (sibling->style & WS_VISIBLE))
      area.Subtract(sibling->rect.Offset(parentClient.x, parentClient.y));
  }
  return area;
}

CRegion CWindowSystem::VisibleClientArea(const Window& w, bool clipChildren) const {
  CRegion area = VisibleWindowArea(w);
  const Point origin = ClientOriginInImage(w);
  const Rect client = ClientRectIn(w);
  area.IntersectWith(Rect{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()});
  if (clipChildren)
    for (Hwnd h : w.children)
      if (const Window* c = Find(h); c != nullptr && (c->style & WS_VISIBLE)) area.Subtract(c->rect.Offset(origin.x, origin.y));
  return area;
}

// Flags the image for presenting without widening dirtyArea, for callers whose drawing has already
// added its area.
void CWindowSystem::MarkDirty(Window& root) { root.dirty = true; }

// Keeps one bounding box, not a region: 0,0,10,10 and then 50,50,60,60 give 0,0,60,60. The flag is
// set even when the area lies wholly outside the window.
void CWindowSystem::MarkDirty(Window& root, const Rect& area) {
  root.dirty = true;
  const Rect r = area.Intersect(Rect{0, 0, root.rect.Width(), root.rect.Height()});
  if (r.IsEmpty()) return;
  Rect& d = root.dirtyArea;
  d = d.IsEmpty() ? r
                  : Rect{std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right),
                         std::max(d.bottom, r.bottom)};
}

// Looks everything up from the handle at each call, so a moved window or a replaced image is
// picked up the next time its device context asks. A destroyed window or one without an image
// yields an empty target.
DcTarget CWindowSystem::TargetOf(Hwnd hwnd) {
  DcTarget target;
  Window* w = Find(hwnd);
  if (w == nullptr) return target;
  Window* root = Root(w);
  if (root == nullptr || !root->image) return target;
  target.surface = root->image.get();
  target.texts = KeptTexts(*root);
  target.clientOrigin = ClientOriginInImage(*w);
  target.visible = VisibleClientArea(*w, (w->style & WS_CLIPCHILDREN) != 0);
  // Drawing follows, inside the visible area and the paint's clip when a paint runs.
  Rect drawn = target.visible.Bounds();
  // paintClip is in client coordinates while `drawn` is still in image coordinates, hence the
  // offset. The whole visible box is marked, however little is then drawn.
  if (!w->paintClip.IsEmpty()) drawn = drawn.Intersect(w->paintClip.Bounds().Offset(target.clientOrigin.x, target.clientOrigin.y));
  MarkDirty(*root, drawn);
  target.visible.Offset(-target.clientOrigin.x, -target.clientOrigin.y);
  return target;
}

CDrawnTexts* CWindowSystem::KeptTexts(Window& root) {
  if (!mKeepTexts) return nullptr;
  if (!root.texts) root.texts = std::make_unique<CDrawnTexts>();
  return root.texts.get();
}

// Texts are kept on the top-level window with rectangles relative to its image; adding the
// window's position turns them into screen coordinates. A child's handle gives an empty list.
std::vector<DrawnText> CWindowSystem::GetDrawnTexts(Hwnd top) const {
  const Window* w = Find(top);
  if (w == nullptr || w->IsChild() || !w->texts) return {};
  std::vector<DrawnText> texts = w->texts->Texts();
  for (DrawnText& t : texts) t.rect = t.rect.Offset(w->rect.left, w->rect.top);
  return texts;
}

// Each window has one device context, made at the first call and owned by the window, so the
// pointer must not outlive it. The lambda captures the handle and not the Window, which it finds
// anew.
CWindowDC* CWindowSystem::GetDC(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (!w->dc) w->dc = std::make_unique<CWindowDC>([this, hwnd] { return TargetOf(hwnd); });
  return w->dc.get();
}

ImageSurface* CWindowSystem::GetWindowImage(Hwnd top) {
  Window* w = Find(top);
  return w == nullptr ? nullptr : w->image.get();
}

std::unique_ptr<ImageSurface> CWindowSystem::MakeImage(const Window& root) {
  // The image has the window's size in the monitor's pixels, and takes drawing in the
  // layer's units.
  const int scale = std::clamp(mHost.WindowScale(root.hwnd), 1, 4);
  // A window of 300 by 200 at scale 2 gets 600 by 400 pixels. An empty side counts as one unit, so
  // the image never has a zero dimension.
  auto image = std::make_unique<ImageSurface>(std::max(1, root.rect.Width()) * scale, std::max(1, root.rect.Height()) * scale);
  image->SetDeviceScale(scale);
  return image;
}

// Carries the old picture over at the top-left corner, so what was drawn stays until windows
// repaint. The whole window is marked dirty because the host has to be given the new image.
void CWindowSystem::ResizeImage(Window& root) {
  auto image = MakeImage(root);
  if (root.image) {
    cairo_t* cr = cairo_create(image->CairoSurface());
    cairo_set_source_surface(cr, root.image->CairoSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  root.image = std::move(image);
  MarkDirty(root, Rect{0, 0, root.rect.Width(), root.rect.Height()});
}

void CWindowSystem::PresentChanges() {
  // Works on a copy of the list and finds each window again, so changes to mTopLevels during
  // Present cannot upset the loop. A hidden window keeps its dirty flag and is presented once it
  // is shown.
  for (Hwnd h : std::vector<Hwnd>(mTopLevels)) {
    Window* w = Find(h);
    if (w == nullptr || !w->dirty || !w->image || !Shown(*w)) continue;
    const Rect whole{0, 0, w->rect.Width(), w->rect.Height()};
    const Rect dirty = mPresentChangedOnly ? w->dirtyArea : whole;
    // Cleared before the call, so that anything marked dirty while the host presents is kept for
    // the next round.
    w->dirty = false;
    w->dirtyArea = Rect{};
    mHost.Present(h, w->rect, *w->image, dirty);
  }
}

// Paints the window rectangle less its client area and less whatever covers it, in layers: border,
// caption strip, title, menu band.
void CWindowSystem::PaintNonClient(Window& w) {
  w.framePending = false;
  Window* root = Root(&w);
  if (root == nullptr || !root->image) return;
  const Point origin = WindowOriginInImage(w);
  const Point client = ClientOriginInImage(w);
  const Rect clientRect = ClientRectIn(w);
  CRegion frame(Rect{origin.x, origin.y, origin.x + w.rect.Width(), origin.y + w.rect.Height()});
  frame.Subtract(Rect{client.x, client.y, client.x + clientRect.Width(), client.y + clientRect.Height()});
  frame.IntersectWith(VisibleWindowArea(w));
  if (frame.IsEmpty()) return;
  // A top-level window is active when mActive names it. An MDI child must be its MDI client's
  // active child and also lie in the active top-level window; other children never paint as
  // active.
  bool active = !w.IsChild() && mActive == w.hwnd;
  if (w.IsChild())
    if (const Window* parent = Find(w.parent); parent != nullptr && IsMdiClient(*parent))
      active = parent->mdiActive == w.hwnd && root->hwnd == mActive;
  const Rect insets = InsetsOf(w);
  // WS_CAPTION is two bits, so the whole mask is compared: a window with just one of them has no
  // caption. A thin frame is filled in a single colour.
  const bool thin = insets.left <= GetSysMetricValue(SM_CXBORDER) && (w.style & WS_CAPTION) != WS_CAPTION;
  cairo_t* cr = cairo_create(root->image->CairoSurface());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (thin) {
    FillRegionOn(cr, frame, GetSysColor(COLOR_WINDOWFRAME));
  } else {
    FillRegionOn(cr, frame, GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
      CRegion caption(CaptionRect(client, clientRect.Width(), w.menuBand));
      caption.IntersectWith(frame);
      FillRegionOn(cr, caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    }
  }
  cairo_destroy(cr);
  CDrawnTexts* texts = KeptTexts(*root);
  // Must come before the title is drawn, or the title's own fresh record would be covered too.
  if (texts != nullptr) texts->Cover(frame);
  if (!thin && (w.style & WS_CAPTION) == WS_CAPTION)
    PaintCaptionTitle(w.title, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), *root->image,
                      texts, CaptionRect(client, clientRect.Width(), w.menuBand), frame);
  // The band painter draws with the band's top-left corner as 0,0, clipped to the visible part of
  // the frame.
  if (w.menuBand > 0 && mBandPainter) {
    const Rect band{0, 0, clientRect.Width(), w.menuBand};
    const Point bandOrigin{client.x, client.y - w.menuBand};
    ImageSurface* image = root->image.get();
    CWindowDC dc([&] {
      CRegion visible(band.Offset(bandOrigin.x, bandOrigin.y));
      visible.IntersectWith(frame);
      visible.Offset(-bandOrigin.x, -bandOrigin.y);
      return DcTarget{image, bandOrigin, visible, texts};
    });
    mBandPainter(w.hwnd, dc, band);
  }
  MarkDirty(*root, frame.Bounds());
}

// The update region and the erase request both accumulate: a later call with erase false does not
// cancel an erase still pending.
void CWindowSystem::InvalidateInternal(Window& w, const CRegion& clientRegion, bool erase, bool children) {
  CRegion region = clientRegion;
  region.IntersectWith(GetClientRect(w.hwnd));
  if (!region.IsEmpty()) {
    w.update.Add(region);
    w.erasePending = w.erasePending || erase;
  }
  if (!children || (w.style & WS_CLIPCHILDREN)) return;
  // Without WS_CLIPCHILDREN the parent paints over its children: they paint again.
  InvalidateChildrenUnder(w, clientRegion, erase);
}

// Recurses through InvalidateInternal, each level translating the region into the child's client
// coordinates. With a child's client area at 20,30 in its parent, the parent's point 25,40 becomes
// 5,10. The child `except` is left out along with its descendants.
void CWindowSystem::InvalidateChildrenUnder(Window& w, const CRegion& clientRegion, bool erase, Hwnd except) {
  for (Hwnd h : std::vector<Hwnd>(w.children)) {
    Window* c = h == except ? nullptr : Find(h);
    if (c == nullptr) continue;
    CRegion over = clientRegion;
    over.IntersectWith(c->rect);
    if (over.IsEmpty()) continue;
    c->framePending = true;
    const Rect client = ClientRectIn(*c);
    over.Offset(-client.left, -client.top);
    InvalidateInternal(*c, over, erase, true);
  }
}

// A null rect means the whole client area.
bool CWindowSystem::InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  InvalidateInternal(*w, CRegion(rect != nullptr ? *rect : GetClientRect(hwnd)), erase, true);
  return true;
}

bool CWindowSystem::InvalidateRgn(Hwnd hwnd, const CRegion& region, bool erase) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  InvalidateInternal(*w, region, erase, true);
  return true;
}

bool CWindowSystem::ValidateRect(Hwnd hwnd, const Rect* rect) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  if (rect == nullptr)
    w->update.Clear();
  else
    w->update.Subtract(*rect);
  // With nothing left to paint, a pending erase is dropped too, so it cannot attach itself to a
  // later invalidation that asked for none.
  if (w->update.IsEmpty()) w->erasePending = false;
  return true;
}

// Erases outside a BeginPaint: drawing is clipped to the update region, which itself stays, so the
// window is still due its WM_PAINT.
void CWindowSystem::SendEraseBackground(Window& w) {
  const Hwnd hwnd = w.hwnd;
  CWindowDC* dc = GetDC(hwnd);
  w.paintClip = w.update;
  dc->SetPaintClip(&w.paintClip);
  // Cleared before the message, so that a handler that calls BeginPaint or GetUpdateRgn does not
  // set off a second erase.
  w.erasePending = false;
  SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(dc), 0);
  // The handler may have destroyed the window and its device context with it, so the context is
  // touched only if the window is still found.
  if (Find(hwnd) != nullptr) dc->SetPaintClip(nullptr);
}

int CWindowSystem::GetUpdateRgn(Hwnd hwnd, CRegion& region, bool erase) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // Copied before the erase message, so the caller gets the region as it stood at the call,
  // whatever the handler does.
  region = w->update;
  if (erase && w->erasePending) SendEraseBackground(*w);
  if (region.IsEmpty()) return NULLREGION;
  return region.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Sends WM_PAINT straight to the window procedure. A hidden window, or one with an empty update
// region, gets no message, yet the result is still true.
bool CWindowSystem::UpdateWindow(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  if (Shown(*w) && !w->update.IsEmpty()) SendMessage(hwnd, WM_PAINT, 0, 0);
  return true;
}

bool CWindowSystem::RedrawWindow(Hwnd hwnd, const Rect* rect, const CRegion* region, std::uint32_t flags) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  // A region takes precedence over a rect; with neither, the whole client area is meant.
  CRegion area = region != nullptr ? *region : CRegion(rect != nullptr ? *rect : GetClientRect(hwnd));
  const bool allChildren = (flags & RDW_ALLCHILDREN) != 0;
  if (flags & RDW_FRAME) w->framePending = true;
  if (flags & RDW_INVALIDATE) InvalidateInternal(*w, area, (flags & RDW_ERASE) != 0, allChildren || !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_VALIDATE) {
    w->update.Subtract(area);
    if (w->update.IsEmpty()) w->erasePending = false;
  }
  if (flags & RDW_UPDATENOW) {
    // Frames and contents now, parents before children.
    std::vector<Hwnd> order{hwnd};
    // The list grows while it is walked, which puts every window ahead of its descendants. Without
    // RDW_ALLCHILDREN it holds just hwnd.
    for (std::size_t i = 0; i < order.size() && allChildren; ++i)
      for (Hwnd c : GetChildren(order[i])) order.push_back(c);
    for (Hwnd h : order) {
      // Found anew each time, because a message to an earlier window may have destroyed this one.
      Window* now = Find(h);
      if (now == nullptr) continue;
      if (now->framePending && Shown(*now)) {
        now->framePending = false;
        SendMessage(h, WM_NCPAINT, 1, 0);
      }
      UpdateWindow(h);
    }
  }
  return true;
}

// Has the frame painted first if it is pending, then turns the update region into the clip of this
// paint. Returns null if the window does not survive a message sent on the way.
CWindowDC* CWindowSystem::BeginPaint(Hwnd hwnd, PaintStruct& paint) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (w->framePending) {
    w->framePending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    w = Find(hwnd);
    if (w == nullptr) return nullptr;
  }
  paint = PaintStruct{};
  // Taken after WM_NCPAINT, whose handler may have changed the update region.
  paint.region = w->update;
  paint.rcPaint = w->update.Bounds();
  const bool erase = w->erasePending;
  CWindowDC* dc = GetDC(hwnd);
  w->paintClip = w->update;
  // Emptied before any drawing, so areas invalidated during the paint collect for the next one.
  w->update.Clear();
  w->erasePending = false;
  dc->SetPaintClip(&w->paintClip);
  // WM_ERASEBKGND answered with 0 means the background was not erased, and paint.erase passes that
  // on to the caller.
  if (erase) paint.erase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(dc), 0) == 0;
  if (Find(hwnd) == nullptr) return nullptr;
  paint.dc = dc;
  return dc;
}

// The context holds a pointer to paintClip, so it is detached before the clip is cleared; later
// drawing through GetDC is then limited by the visible area alone.
void CWindowSystem::EndPaint(Hwnd hwnd, PaintStruct& paint) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  if (w->dc) w->dc->SetPaintClip(nullptr);
  w->paintClip.Clear();
  if (Window* root = Root(w)) MarkDirty(*root);
  paint.dc = nullptr;
}
