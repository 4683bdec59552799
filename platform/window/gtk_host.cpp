#include "platform/window/gtk_host.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/drawing/graphics.h"
#include "platform/window/drag_drop.h"
#include "platform/window/gtk_window_record.h"
#include "platform/window/key_symbols.h"
#include "platform/window/resources.h"
#include "platform/window/theme_icons.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>  // Xlib last: its macros (None, Status) would break the headers above
#endif

namespace {

std::atomic<int> gErrorsPassedOver{0};

// One iteration of GTK's main loop, waiting at most atMostMs for something to do.
void IterateWaiting(std::uint32_t atMostMs) {
  GSource* timer = g_timeout_source_new(atMostMs);
  g_source_set_callback(timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
  g_source_attach(timer, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
}

#ifdef GDK_WINDOWING_X11
// An X error outside GDK's own traps (GDK puts its handler in while one is pushed, and this
// one back after) is logged and passed over: GDK's handler would end the process.
int PassOverXError(Display* display, XErrorEvent* error) {
  ++gErrorsPassedOver;
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "Brantovale: X error passed over: %s (request %d.%d, resource 0x%lx)\n", text,
               error->request_code, error->minor_code, error->resourceid);
  return 0;
}
#endif

// GTK once per process: with the process's own locale kept (numbers are formatted by the
// program's rules, never by the user's locale through GTK's setlocale).
bool StartGtk() {
  static bool started = false;
  if (started) return gdk_display_get_default() != nullptr;
  started = [] {
    gtk_disable_setlocale();
    // The accessibility bridge would show assistive technology only an empty drawing area
    // and costs the start its connection to the accessibility bus.
    setenv("NO_AT_BRIDGE", "1", 0);
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv)) return false;  // tried again at the next Open
#ifdef GDK_WINDOWING_X11
    if (GdkDisplay* display = gdk_display_get_default(); display && GDK_IS_X11_DISPLAY(display))
      XSetErrorHandler(PassOverXError);
#endif
    return true;
  }();
  return started && gdk_display_get_default() != nullptr;
}

}  // namespace

using namespace gtk_host_detail;

std::unique_ptr<CGtkHost> CGtkHost::Open() {
  if (!StartGtk()) return nullptr;
  return std::unique_ptr<CGtkHost>(new CGtkHost());
}

CGtkHost::CGtkHost() : mStart(std::chrono::steady_clock::now()) {
#ifdef GDK_WINDOWING_X11
  mPositionsKnown = GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
  mPositionsKnown = false;
#endif
}

CGtkHost::~CGtkHost() {
  if (mOwnClipboard) Clear();
  for (auto& [top, shown] : mShown) {
    if (shown->window) gtk_widget_destroy(shown->window);
    if (shown->input) g_object_unref(shown->input);
    if (shown->image) cairo_surface_destroy(shown->image);
  }
  mShown.clear();
  if (mCursor) g_object_unref(mCursor);
  if (mDrag && mDrag->leaving) g_source_remove(mDrag->leaving);
  if (mDeactivationIdle) g_source_remove(mDeactivationIdle);
  // What the windows' ends left for GTK to do.
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

int CGtkHost::ErrorsPassedOver() { return gErrorsPassedOver; }

std::string CGtkHost::Backend() const { return mPositionsKnown ? "x11" : "wayland"; }

std::uint32_t CGtkHost::Milliseconds() {
  const auto elapsed = std::chrono::steady_clock::now() - mStart;
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::uint32_t CGtkHost::InputTime(std::uint32_t serverTime, bool sent) {
  const std::uint32_t now = Milliseconds();
  if (sent || serverTime == GDK_CURRENT_TIME) return now;
  mLastServerTime = serverTime;
  const std::uint32_t lag = now - serverTime;  // both clocks wrap at 2^32
  // A lag below the least seen is an event handled sooner; one far above it (ten minutes)
  // is a clock that jumped (a restarted server), and starts afresh.
  const std::int32_t beyond = static_cast<std::int32_t>(lag - mServerLag.value_or(lag));
  if (!mServerLag || beyond < 0 || beyond > 600000) mServerLag = lag;
  return serverTime + *mServerLag;
}

void CGtkHost::Push(HostEvent event) { mEvents.push_back(event); }

void CGtkHost::Wake() {
  mWoken = true;
  g_main_context_wakeup(nullptr);
}

bool CGtkHost::WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) {
  for (;;) {
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (!mEvents.empty()) {
      out.insert(out.end(), mEvents.begin(), mEvents.end());
      mEvents.clear();
      return true;
    }
    if (mWoken.exchange(false)) return true;  // a posted message is waiting
    if (!deadlineMs) {
      g_main_context_iteration(nullptr, TRUE);
      continue;
    }
    const std::int32_t left = static_cast<std::int32_t>(*deadlineMs - Milliseconds());
    if (left <= 0) return true;
    IterateWaiting(static_cast<std::uint32_t>(left));
  }
}

std::vector<MonitorInfo> CGtkHost::Monitors() {
  GdkDisplay* display = gdk_display_get_default();
  std::vector<MonitorInfo> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    MonitorInfo m;
    m.monitor = {area.x, area.y, area.x + area.width, area.y + area.height};
    m.work = {work.x, work.y, work.x + work.width, work.y + work.height};
    m.primary = gdk_monitor_is_primary(monitor);
    const auto at = m.primary ? monitors.begin() : monitors.end();
    monitors.insert(at, m);
  }
  if (!monitors.empty() && !std::any_of(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; }))
    monitors.front().primary = true;
  if (monitors.empty()) {
    MonitorInfo m;
    m.monitor = m.work = {0, 0, 1024, 768};
    m.primary = true;
    monitors.push_back(m);
  }
  return monitors;
}

bool CGtkHost::DrawsFrame(std::uint32_t style, std::uint32_t) { return DesktopDecorates(style); }

CGtkHost::Shown* CGtkHost::Find(Hwnd top) {
  auto found = mShown.find(top);
  return found == mShown.end() ? nullptr : found->second.get();
}

void* CGtkHost::OverlayOf(Hwnd top) {
  Shown* shown = Find(top);
  return shown ? shown->overlay : nullptr;
}

CGtkHost::Shown& CGtkHost::Ensure(Hwnd top) {
  std::unique_ptr<Shown>& shown = mShown[top];
  if (!shown) {
    shown = std::make_unique<Shown>();
    shown->hwnd = top;
    shown->host = this;
  }
  return *shown;
}

CGtkHost::Shown* CGtkHost::OwnerOf(const Shown& shown) {
  if (shown.traits.owner != 0)
    if (Shown* owner = Find(shown.traits.owner); owner && owner->window) return owner;
  if (shown.popup && mActive != shown.hwnd)
    if (Shown* active = Find(mActive); active && active->window && !active->popup) return active;
  return nullptr;
}


void CGtkHost::ApplyTraits(Shown& s) {
  if (!s.window) return;
  GtkWindow* window = GTK_WINDOW(s.window);
  if (s.popup) return;
  const TopLevelTraits& t = s.traits;
  Shown* owner = t.owner ? Find(t.owner) : nullptr;
  if (owner && owner->window && !owner->popup) gtk_window_set_transient_for(window, GTK_WINDOW(owner->window));
  gtk_window_set_deletable(window, (t.style & kWsSysMenu) != 0);
  gtk_window_set_resizable(window, (t.style & kWsThickFrame) != 0);
  if (GdkWindow* gdk = gtk_widget_get_window(s.window)) {
    int functions = GDK_FUNC_MOVE;
    if (t.style & kWsThickFrame) functions |= GDK_FUNC_RESIZE;
    if (t.style & kWsMinimizeBox) functions |= GDK_FUNC_MINIMIZE;
    if (t.style & kWsMaximizeBox) functions |= GDK_FUNC_MAXIMIZE;
    if (t.style & kWsSysMenu) functions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
    // Shown while its owner is disabled: the owner's modal window.
    if (!s.mapped) gdk_window_set_modal_hint(gdk, owner && !owner->traits.enabled);
  }
  if (t.exStyle & kWsExTopmost) gtk_window_set_keep_above(window, TRUE);
  if (!s.mapped) return;
  if (t.showState == kShowMaximized && s.gtkState != kShowMaximized) gtk_window_maximize(window);
  if (t.showState == kShowMinimized && s.gtkState != kShowMinimized) gtk_window_iconify(window);
  if (t.showState == kShowNormal && s.gtkState == kShowMaximized) gtk_window_unmaximize(window);
  if (t.showState == kShowNormal && s.gtkState == kShowMinimized) gtk_window_deiconify(window);
}

void CGtkHost::TopLevelTraitsChanged(Hwnd top, const TopLevelTraits& traits) {
  Shown& s = Ensure(top);
  s.traits = traits;
  s.traitsKnown = true;
  ApplyTraits(s);
}

Point CGtkHost::PopupPosition(const Shown& popup) const {
  const Shown* owner = const_cast<CGtkHost*>(this)->OwnerOf(popup);
  if (!owner || !owner->area || mPositionsKnown) return {popup.rect.left, popup.rect.top};
  gint x = 0, y = 0;
  if (GdkWindow* drawing = gtk_widget_get_window(owner->area)) gdk_window_get_origin(drawing, &x, &y);
  return {x + popup.rect.left - owner->rect.left, y + popup.rect.top - owner->rect.top};
}

// Sizes and positions the GtkWindow as the layer has it.
void CGtkHost::ApplyGeometry(Shown& s) {
  if (!s.window) return;
  GtkWindow* window = GTK_WINDOW(s.window);
  const int width = std::max(1, s.rect.Width()), height = std::max(1, s.rect.Height());
  if (s.popup) {
    const Point at = PopupPosition(s);
    gtk_widget_set_size_request(s.area, width, height);
    gtk_window_resize(window, width, height);
    gtk_window_move(window, at.x, at.y);
    s.reported = s.rect;
    return;
  }
  // A maximised or minimised window is where its window manager holds it.
  if (s.gtkState != kShowNormal) return;
  if (gtk_window_get_resizable(window)) {
    gtk_widget_set_size_request(s.area, 1, 1);
    gtk_window_resize(window, width, height);
  } else {
    gtk_widget_set_size_request(s.area, width, height);
  }
  if (mPositionsKnown || !s.mapped) gtk_window_move(window, s.rect.left, s.rect.top);
  s.reported = s.rect;
}

void CGtkHost::PlaceTopLevel(Hwnd top, const Rect& windowRect) {
  Shown& s = Ensure(top);
  if (s.rect == windowRect) return;
  s.rect = windowRect;
  ApplyGeometry(s);
}

// What the display did to a window's place and size, told to the layer when it is not what
// the layer has.
void CGtkHost::NoteGeometry(Shown& s) {
  if (!s.window || s.popup || !s.area || !gtk_widget_get_realized(s.area)) return;
  GtkAllocation allocation;
  gtk_widget_get_allocation(s.area, &allocation);
  if (allocation.width <= 1 && allocation.height <= 1) return;  // not laid out yet
  Rect now{s.rect.left, s.rect.top, s.rect.left + allocation.width, s.rect.top + allocation.height};
  if (mPositionsKnown) {
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(s.area), &x, &y);
    now = {x, y, x + allocation.width, y + allocation.height};
  }
  if (now == s.reported) return;
  s.reported = now;
  if (now == s.rect) return;
  s.rect = now;
  HostEvent e;
  e.kind = HostEvent::Kind::kPlaced;
  e.window = s.hwnd;
  e.rect = now;
  e.timeMs = Milliseconds();
  Push(e);
}

// A window the window manager put where its frame pokes out of the work area, or that is
// bigger than it, comes inside; an owned window that lies off its monitor is centred over
// its owner first.
void CGtkHost::KeepOnWorkArea(Shown& s) {
  if (s.popup || !s.window || s.placedOnce) return;
  s.placedOnce = true;
  GdkWindow* gdk = gtk_widget_get_window(s.window);
  if (!gdk || !mPositionsKnown || s.gtkState != kShowNormal) return;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  gint x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const int left = x - frame.x, top = y - frame.y;                               // frame around the client
  const int right = frame.x + frame.width - (x + s.rect.Width());
  const int bottom = frame.y + frame.height - (y + s.rect.Height());
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk);
  if (!monitor) return;
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  int width = s.rect.Width(), height = s.rect.Height();
  const int roomX = work.width - left - right, roomY = work.height - top - bottom;
  const bool resizable = gtk_window_get_resizable(GTK_WINDOW(s.window));
  if (resizable && width > roomX) width = std::max(1, roomX);
  if (resizable && height > roomY) height = std::max(1, roomY);
  int cx = x, cy = y;
  const bool outside = frame.x < work.x || frame.y < work.y || frame.x + frame.width > work.x + work.width ||
                       frame.y + frame.height > work.y + work.height;
  if (outside && s.traits.owner != 0)
    if (Shown* owner = Find(s.traits.owner); owner && owner->window) {
      cx = owner->rect.left + (owner->rect.Width() - width) / 2;
      cy = owner->rect.top + (owner->rect.Height() - height) / 2;
    }
  cx = std::clamp(cx, work.x + left, std::max(work.x + left, work.x + work.width - right - width));
  cy = std::clamp(cy, work.y + top, std::max(work.y + top, work.y + work.height - bottom - height));
  if (cx == x && cy == y && width == s.rect.Width() && height == s.rect.Height()) return;
  // The layer hears of the new place and size when the display has made them (NoteGeometry).
  GtkWindow* window = GTK_WINDOW(s.window);
  if (resizable) gtk_window_resize(window, width, height);
  else gtk_widget_set_size_request(s.area, width, height);
  gtk_window_move(window, cx, cy);
}

void CGtkHost::TakeWaitingKeys() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || mTakingKeys) return;
  mTakingKeys = true;
  gdk_display_sync(display);
  std::vector<GdkEvent*> later;
  while (GdkEvent* event = gdk_display_get_event(display)) {
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
      gtk_main_do_event(event);
      gdk_event_free(event);
    } else {
      later.push_back(event);
    }
  }
  for (GdkEvent* event : later) {
    gdk_display_put_event(display, event);  // a copy goes back
    gdk_event_free(event);
  }
  mTakingKeys = false;
}

void CGtkHost::ShowOnScreen(Shown& s, bool show) {
  if (show == s.mapped) return;
  if (!show) {
    if (!s.popup) TakeWaitingKeys();
    s.mapped = false;
    gtk_widget_hide(s.window);
    gdk_display_flush(gdk_display_get_default());
    return;
  }
  s.mapped = true;
  ApplyTraits(s);
  ApplyGeometry(s);
  if (s.popup)
    if (Shown* owner = OwnerOf(s)) gtk_window_set_transient_for(GTK_WINDOW(s.window), GTK_WINDOW(owner->window));
  // A window the layer shows without activating it (a floating palette) is not given the
  // focus by the window manager either.
  if (!s.popup) gtk_window_set_focus_on_map(GTK_WINDOW(s.window), s.traits.activatedWhenShown);
  gtk_widget_show_all(s.window);
  if (s.popup) gdk_window_raise(gtk_widget_get_window(s.window));
  // The layer's active window asks for the focus once it is mapped: shown just as another
  // window went (an alert after a closed dialog), the manager would otherwise give the focus
  // to the window left behind.
  if (!s.popup && s.traits.activatedWhenShown && mActive == s.hwnd) TopLevelActivated(s.hwnd);
  if (s.traits.showState == kShowMaximized) gtk_window_maximize(GTK_WINDOW(s.window));
  if (s.traits.showState == kShowMinimized) gtk_window_iconify(GTK_WINDOW(s.window));
}

void CGtkHost::TopLevelsChanged(const std::vector<Hwnd>& frontToBack) {
  // Decorated windows first, so that the pop-ups find their owners made.
  for (int pass = 0; pass < 2; ++pass)
    for (Hwnd top : frontToBack) {
      Shown& s = Ensure(top);
      if (Decorated(s.traits) != (pass == 0)) continue;
      s.wanted = true;
      if (!s.window) Realize(top, s);
    }
  for (auto& [top, shown] : mShown) {
    Shown& s = *shown;
    const bool listed = std::find(frontToBack.begin(), frontToBack.end(), top) != frontToBack.end();
    // A minimised window stays the window manager's (the layer lists only windows it shows).
    if (!listed && s.traits.showState != kShowMinimized) s.wanted = false;
    if (!s.window) continue;
    bool show = s.wanted;
    if (show && s.popup)
      if (const Shown* owner = OwnerOf(s)) show = owner->mapped && owner->gtkState != kShowMinimized;
    ShowOnScreen(s, show);
  }
}

void CGtkHost::TopLevelDestroyed(Hwnd top) {
  auto found = mShown.find(top);
  if (found == mShown.end()) return;
  Shown& s = *found->second;
  // Pop-ups it owned leave with it (the layer destroys them first; this only stops GTK
  // from keeping a transient of a window gone).
  for (auto& [other, shown] : mShown)
    if (shown->window && shown.get() != &s && shown->traits.owner == top)
      gtk_window_set_transient_for(GTK_WINDOW(shown->window), nullptr);
  if (s.window && s.mapped && !s.popup) TakeWaitingKeys();
  if (s.window) {
    gtk_widget_destroy(s.window);
    gdk_display_flush(gdk_display_get_default());
  }
  if (s.input) g_object_unref(s.input);
  if (s.image) cairo_surface_destroy(s.image);
  if (mDrag && mDrag->over == top) mDrag->over = 0;
  if (mActive == top) mActive = 0;
  if (mPresenting == top) mPresenting = 0;
  mShown.erase(found);
}

void CGtkHost::Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) {
  Shown& s = Ensure(top);
  cairo_surface_t* surface = pixels.CairoSurface();
  bool whole = false;
  if (s.image != surface) {
    if (s.image) cairo_surface_destroy(s.image);
    s.image = cairo_surface_reference(surface);
    whole = true;
  }
  if (!(s.rect == windowRect)) {
    s.rect = windowRect;
    ApplyGeometry(s);
    whole = true;
  }
  if (!s.area) return;
  if (whole)
    gtk_widget_queue_draw(s.area);
  else if (!dirty.IsEmpty())
    gtk_widget_queue_draw_area(s.area, dirty.left, dirty.top, dirty.Width(), dirty.Height());
  else
    return;
  s.drawPending = s.mapped;
}

void CGtkHost::TitleChanged(Hwnd top, std::string_view title) {
  Shown& s = Ensure(top);
  s.title = std::string(title);
  if (s.window) gtk_window_set_title(GTK_WINDOW(s.window), s.title.c_str());
}

void CGtkHost::NoteKeyHeld(int virtualKey, bool down) {
  if (virtualKey > 0 && virtualKey < 256) mKeysHeld[std::size_t(virtualKey)] = down;
}

// A key's release goes to the window that has the focus when it comes up: one released while
// the focus was between windows (the window it went down in destroyed by that very press, the
// next not focused yet) or in another program's never reaches the program, which would take
// it as held from then on (a long export seeing Escape down stops). When the focus comes to
// a window of the program, each key still held is let go; one really held comes back with its
// next repeat. The modifiers are left: the window manager hands them over with the focus.
void CGtkHost::ReleaseKeysNotSeenUp(Hwnd focused) {
  for (const int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU}) mKeysHeld[std::size_t(modifier)] = false;
  for (std::size_t key = 0; key < mKeysHeld.size(); ++key) {
    if (!mKeysHeld[key]) continue;
    HostEvent e;
    e.kind = HostEvent::Kind::kKeyUp;
    e.window = focused;
    e.virtualKey = int(key);
    e.timeMs = Milliseconds();
    Push(e);
  }
  mKeysHeld.reset();
}

bool CGtkHost::BeginResizeDrag(Hwnd top, Point screenAt, int button) {
  Shown* s = Find(top);
  if (!s || !s->window || s->popup || !s->mapped || !gtk_window_get_resizable(GTK_WINDOW(s->window))) return false;
  GdkWindow* gdk = gtk_widget_get_window(s->area ? s->area : s->window);
  if (!gdk) return false;
  // The press in the drawing's coordinates, then on the display's screen.
  int rootX = 0, rootY = 0;
  gdk_window_get_root_coords(gdk, screenAt.x - s->rect.left, screenAt.y - s->rect.top, &rootX, &rootY);
  const int gdkButton = button == 2 ? 3 : button == 4 ? 2 : 1;
  gtk_window_begin_resize_drag(GTK_WINDOW(s->window), GDK_WINDOW_EDGE_SOUTH_EAST, gdkButton, rootX, rootY,
                               mLastServerTime ? mLastServerTime : GDK_CURRENT_TIME);
  gdk_display_flush(gdk_display_get_default());
  // The window manager keeps the release: the layer hears the button go up here.
  HostEvent up;
  up.kind = HostEvent::Kind::kButtonUp;
  up.window = top;
  up.pt = screenAt;
  up.button = button;
  up.timeMs = Milliseconds();
  Push(up);
  return true;
}

void CGtkHost::TopLevelActivated(Hwnd top) {
  mActive = top;
  Shown* s = Find(top);
  if (!s || !s->window || s->popup || !s->mapped) return;
  if (gtk_window_is_active(GTK_WINDOW(s->window))) return;
  mPresenting = top;
  mPresentingSince = Milliseconds();
  gtk_window_present_with_time(GTK_WINDOW(s->window), mLastServerTime ? mLastServerTime : GDK_CURRENT_TIME);
  gdk_display_flush(gdk_display_get_default());
}

void CGtkHost::ShowCursor(Hcursor shape) {
  if (shape == mCursorShape && mCursor) return;
  mCursorShape = shape;
  GdkDisplay* display = gdk_display_get_default();
  GdkCursor* cursor = nullptr;
  if (shape == IDC_SIZENWSE) cursor = gdk_cursor_new_from_name(display, "nwse-resize");
  else if (shape != IDC_ARROW)
    if (std::optional<CursorImage> picture = LoadCursorImage(static_cast<int>(shape)))
      cursor = gdk_cursor_new_from_surface(display, picture->image->CairoSurface(), picture->hotSpot.x,
                                           picture->hotSpot.y);
  if (!cursor) cursor = gdk_cursor_new_from_name(display, "default");
  if (mCursor) g_object_unref(mCursor);
  mCursor = cursor;
  for (auto& [top, shown] : mShown)
    if (shown->area)
      if (GdkWindow* drawing = gtk_widget_get_window(shown->area)) gdk_window_set_cursor(drawing, cursor);
}

void CGtkHost::Beep() { gdk_display_beep(gdk_display_get_default()); }

std::unique_ptr<ImageSurface> CGtkHost::ThemeIcon(std::string_view name, int size) {
  if (size < 1 || size > kMaxThemeIconSize) return nullptr;
  // The user's theme as the desktop's settings name it (Adwaita, GTK's own, when unset).
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!theme) return nullptr;
  const std::string wanted(name);
  GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, wanted.c_str(), size, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return nullptr;
  GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr);
  g_object_unref(info);
  if (!pixbuf) return nullptr;
  auto icon = std::make_unique<ImageSurface>(size, size);
  cairo_t* cr = cairo_create(icon->CairoSurface());
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  gdk_cairo_set_source_pixbuf(cr, pixbuf, (size - width) / 2, (size - height) / 2);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(icon->CairoSurface());
  g_object_unref(pixbuf);
  return icon;
}

int CGtkHost::WindowScale(Hwnd top) {
  if (Shown* s = Find(top); s && s->window) return gtk_widget_get_scale_factor(s->window);
  // Not shown yet: the monitor it will show on.
  GdkDisplay* display = gdk_display_get_default();
  const Rect at = Find(top) ? Find(top)->rect : Rect{};
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, at.left, at.top);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

void CGtkHost::Flush() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    gdk_display_sync(gdk_display_get_default());
    bool pending = false;
    for (const auto& [top, shown] : mShown) pending = pending || (shown->mapped && shown->drawPending);
    if (!pending || std::chrono::steady_clock::now() > end) break;
    // The frame clock draws at its next frame: wait for that (or 2 ms), not a fixed sleep.
    IterateWaiting(2);
  }
  gdk_display_sync(gdk_display_get_default());
}


unsigned long CGtkHost::XWindowOf(Hwnd top) const {
#ifdef GDK_WINDOWING_X11
  auto found = mShown.find(top);
  if (found == mShown.end() || !found->second->area || !mPositionsKnown) return 0;
  GdkWindow* drawing = gtk_widget_get_window(found->second->window);
  return drawing ? gdk_x11_window_get_xid(drawing) : 0;
#else
  (void)top;
  return 0;
#endif
}
