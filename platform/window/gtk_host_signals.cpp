// The desktop host's GtkWindow of a layer window: made when the window first shows, and its
// signals (drawing, pointer, keys, focus, state, drags) turned into the layer's events.
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/window/drag_drop.h"
#include "platform/window/gtk_host.h"
#include "platform/window/gtk_window_record.h"
#include "platform/window/key_symbols.h"

using namespace gtk_host_detail;

// The signal handlers: plain functions GTK calls with the window's record.
struct CGtkHostSignals {
  // The event's offset inside the drawing area is added to the layer's own rectangle, so no screen
  // position is asked of the display, which Wayland would not give. With the rectangle at 40,60 an
  // event at 30.7,12.2 becomes 70,72: fractions are cut off.
  static Point LayerPoint(CGtkHost::Shown& s, double x, double y) {
    return {s.rect.left + static_cast<int>(x), s.rect.top + static_cast<int>(y)};
  }

  static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    s.drawPending = false;
    // SOURCE replaces what is there instead of blending, so an alpha value in the image cannot let
    // old content through.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    if (s.image) {
      cairo_set_source_surface(cr, s.image, 0, 0);
      cairo_paint(cr);
      // Beyond the image (the display grew the window before the layer caught up): the face.
      const int iw = s.rect.Width(), ih = s.rect.Height();
      // With an image of 200 by 100 in an area of 250 by 130, the right strip is 50 by 130 at x
      // 200 and the lower one 200 by 30 at y 100; the min keeps the corner out of the second. When
      // neither is needed the path is empty and the fill paints nothing.
      cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
      if (width > iw) cairo_rectangle(cr, iw, 0, width - iw, height);
      if (height > ih) cairo_rectangle(cr, 0, ih, std::min(width, iw), height - ih);
      cairo_fill(cr);
    }
    return TRUE;
  }

  // The part every pointer event shares. The display's time goes through InputTime, so that clicks
  // handled late keep the distance in time at which they were made.
  static HostEvent Pointer(CGtkHost::Shown& s, HostEvent::Kind kind, double x, double y, std::uint32_t time,
                           bool sent) {
    HostEvent e;
    e.kind = kind;
    e.window = s.hwnd;
    e.pt = LayerPoint(s, x, y);
    e.timeMs = s.host->InputTime(time, sent);
    return e;
  }

  static gboolean Button(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    // The layer tells double clicks by their times: GDK's own are left out.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    // Further buttons, such as those at a mouse's side, have no counterpart here and are
    // swallowed.
    if (event->button < 1 || event->button > 3) return TRUE;
    HostEvent e = Pointer(s, event->type == GDK_BUTTON_PRESS ? HostEvent::Kind::kButtonDown : HostEvent::Kind::kButtonUp,
                          event->x, event->y, event->time, event->send_event);
    // GDK counts middle as 2 and right as 3, while the layer wants right as 2 and middle as 4.
    e.button = event->button == 1 ? 1 : event->button == 3 ? 2 : 4;  // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
    s.host->Push(e);
    return TRUE;
  }

  static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    s.host->Push(Pointer(s, HostEvent::Kind::kMouseMove, event->x, event->y, event->time, event->send_event));
    return TRUE;
  }

  static gboolean Scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP) delta = 120;
    if (event->direction == GDK_SCROLL_DOWN) delta = -120;
    // GDK counts downwards as positive, the layer upwards: a delta_y of -0.5 gives 60. Anything
    // under 1/120 of a step is cut to 0 and makes no event.
    if (event->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-event->delta_y * 120);
    // Sideways scrolling also ends here, as neither left nor right sets a delta.
    if (delta == 0) return TRUE;
    HostEvent e = Pointer(s, HostEvent::Kind::kWheel, event->x, event->y, event->time, event->send_event);
    e.wheelDelta = delta;
    s.host->Push(e);
    return TRUE;
  }

  // Keys: the input method sees every press first; what it commits during the press rides
  // on the key (one character; more follow as key presses of their own), and a press it
  // keeps for a sequence being composed makes no event.
  struct Typing {
    // True only while Key is inside gtk_im_context_filter_keypress; this is how Commit tells text
    // belonging to the current key from text that comes on its own.
    bool inKey = false;
    std::string committed;
  };
  // One record serves all windows. That holds because a single thread runs the host and Commit
  // fills it only during Key's own call to the input method.
  static Typing& TheTyping() {
    static Typing typing;
    return typing;
  }

  static void Commit(GtkIMContext*, gchar* text, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    Typing& typing = TheTyping();
    if (typing.inKey) {
      typing.committed += text;
      return;
    }
    // Text the input method finished later (an input-method window's choice).
    for (std::uint32_t c : CodePoints(text)) {
      HostEvent e;
      e.kind = HostEvent::Kind::kKeyDown;
      e.window = s.hwnd;
      e.character = c;
      // No key event stands behind this text, hence the host's clock instead of a server time.
      e.timeMs = s.host->Milliseconds();
      s.host->Push(e);
    }
  }

  // Joins three sources into one event: the input method's text, the key's plain symbol and the
  // symbol with modifiers. A dead acute followed by e gives nothing for the first press, then one
  // key down that has the virtual key of e and the character é.
  static gboolean Key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    const bool down = event->type == GDK_KEY_PRESS;
    Typing& typing = TheTyping();
    // Cleared for every key, so that text committed for an earlier one is never typed again.
    typing.committed.clear();
    typing.inKey = true;
    // Commit runs inside this call. Pop-ups have no input context, so their characters come from
    // the key symbol alone.
    const bool kept = s.input && gtk_im_context_filter_keypress(s.input, event);
    typing.inKey = false;
    // The key's own symbol, whatever the modifiers: Shift+1 is the key 1.
    guint plain = 0;
    // Modifiers are passed as none but the event's group is kept, so the symbol is still that of
    // the keyboard layout in use.
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_window_get_display(event->window)),
                                        event->hardware_keycode, static_cast<GdkModifierType>(0), event->group, &plain,
                                        nullptr, nullptr, nullptr);
    HostEvent e;
    e.kind = down ? HostEvent::Kind::kKeyDown : HostEvent::Kind::kKeyUp;
    e.window = s.hwnd;
    e.timeMs = s.host->InputTime(event->time, event->send_event);
    e.virtualKey = VirtualKeyOfSymbol(plain);
    // A symbol the layer knows only with the modifiers applied still finds its virtual key.
    if (e.virtualKey == 0) e.virtualKey = VirtualKeyOfSymbol(event->keyval);
    const std::vector<std::uint32_t> typed = CodePoints(typing.committed);
    // Only a press types. Committed text wins over the key's own symbol; a press the input method
    // kept without text ends here; otherwise the symbol decides, with the keypad's Enter passed on
    // as itself because it types 3 where Return types 13. A release goes on even if the input
    // method kept it.
    if (down) {
      if (!typed.empty()) e.character = typed.front();
      else if (kept) return TRUE;  // part of a sequence being composed
      else
        e.character = TypedCharacter(plain == kKeypadEnterSymbol ? plain : event->keyval,
                                     gdk_keyval_to_unicode(event->keyval), (event->state & GDK_CONTROL_MASK) != 0);
    }
    if (e.virtualKey == 0 && e.character == 0) return TRUE;
    // Remembered so that GainFocus can release keys whose key up went to another program.
    s.host->NoteKeyHeld(e.virtualKey, down);
    s.host->Push(e);
    // Starts at 1 because the first character went with the key itself. Had "ab" been committed, b
    // follows with virtual key 0, so the key does not count as pressed twice.
    for (std::size_t i = 1; i < typed.size(); ++i) {
      HostEvent more = e;
      more.virtualKey = 0;
      more.character = typed[i];
      s.host->Push(more);
    }
    return TRUE;  // GTK's own key handling (focus moves, mnemonics) stays out
  }

  // Only asks. GTK's default for this signal destroys the window, which would leave the record
  // pointing at a dead widget before the layer had decided anything.
  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    HostEvent e;
    e.kind = HostEvent::Kind::kClose;
    e.window = s.hwnd;
    e.timeMs = s.host->Milliseconds();
    s.host->Push(e);
    return TRUE;  // the layer closes it, or not
  }

  static gboolean Configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    static_cast<CGtkHost::Shown*>(data)->host->NoteGeometry(*static_cast<CGtkHost::Shown*>(data));
    // FALSE lets GtkWindow's own handler run after this one; without it GTK would not take in the
    // new size.
    return FALSE;
  }

  // The window's configure-event arrives before GTK has laid out its children, so the geometry is
  // noted once more when the drawing area has its size.
  static void Allocated(GtkWidget*, GdkRectangle*, gpointer data) {
    static_cast<CGtkHost::Shown*>(data)->host->NoteGeometry(*static_cast<CGtkHost::Shown*>(data));
  }

  static gboolean Mapped(GtkWidget*, GdkEvent*, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    // May move the window, so it precedes the noting of the geometry.
    s.host->KeepOnWorkArea(s);
    s.host->NoteGeometry(s);
    return FALSE;
  }

  static gboolean State(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    const GdkWindowState state = event->new_window_state;
    // Minimised is tested first because a maximised window that is minimised has both bits set;
    // when it comes back only the maximised bit is left and it is reported as maximised.
    const int now = (state & GDK_WINDOW_STATE_ICONIFIED)   ? kShowMinimized
                    : (state & GDK_WINDOW_STATE_MAXIMIZED) ? kShowMaximized
                                                           : kShowNormal;
    s.gtkState = now;
    // The signal also comes for changes such as focus, and for states the layer asked for itself.
    // Comparing with the state the layer already has keeps those from coming back as events.
    if (now == s.traits.showState) return FALSE;
    s.traits.showState = now;
    HostEvent e;
    e.kind = HostEvent::Kind::kShowState;
    e.window = s.hwnd;
    e.showState = now;
    e.timeMs = s.host->Milliseconds();
    s.host->Push(e);
    return FALSE;
  }

  static void Rescaled(GObject*, GParamSpec*, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    HostEvent e;
    // The event names only the window, not the new scale; WindowScale gives that.
    e.kind = HostEvent::Kind::kRescaled;
    e.window = s.hwnd;
    e.timeMs = s.host->Milliseconds();
    s.host->Push(e);
  }

  static gboolean GainFocus(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    CGtkHost& host = *s.host;
    if (s.input) gtk_im_context_focus_in(s.input);
    // Comes before the early returns below: whichever window has the focus now, keys let go while
    // it was elsewhere must not stay held.
    host.ReleaseKeysNotSeenUp(s.hwnd);
    // The program has the focus again, so an idle check queued by LoseFocus will find nothing to
    // report.
    host.mDeactivationPending = false;
    // While another window has been asked to the front, a focus arriving here within
    // kFocusSettleMs is taken as the older change and not reported, or it would undo the request.
    // The unsigned difference stays right when the clock wraps.
    if (host.mPresenting != 0 && host.mPresenting != s.hwnd &&
        host.Milliseconds() - host.mPresentingSince < kFocusSettleMs)
      return FALSE;  // a focus change from before the one asked for
    host.mPresenting = 0;
    // The layer made this window active itself; telling it again would be an echo.
    if (s.hwnd == host.mActive) return FALSE;
    HostEvent e;
    e.kind = HostEvent::Kind::kActivate;
    e.window = s.hwnd;
    e.timeMs = host.Milliseconds();
    host.Push(e);
    return FALSE;
  }

  static gboolean LoseFocus(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    if (s.input) gtk_im_context_focus_out(s.input);
    CGtkHost& host = *s.host;
    // One queued check is enough, however many windows lose the focus before GTK is idle.
    if (host.mDeactivationPending) return FALSE;
    host.mDeactivationPending = true;
    // Focus moving between the program's windows goes out of one and into the other: only
    // when none of them has it once GTK is idle did it go to another program.
    host.mDeactivationIdle = g_idle_add(
        [](gpointer h) -> gboolean {
          auto& self = *static_cast<CGtkHost*>(h);
          // The source ends with this call, so its number must not be kept for a later removal.
          self.mDeactivationIdle = 0;
          if (!self.mDeactivationPending) return G_SOURCE_REMOVE;
          self.mDeactivationPending = false;
          // GTK is asked directly as well, since the flag alone does not prove that no window of
          // the program is active.
          for (const auto& [top, shown] : self.mShown)
            if (shown->window && gtk_window_is_active(GTK_WINDOW(shown->window))) return G_SOURCE_REMOVE;
          HostEvent e;
          e.kind = HostEvent::Kind::kDeactivate;
          e.timeMs = self.Milliseconds();
          self.Push(e);
          return G_SOURCE_REMOVE;
        },
        &host);
    return FALSE;
  }

  // Drags over the window: the first motion asks for the uri-list, whose arrival enters the
  // layer's targets; later motions move over them; a drop drops.
  static gboolean DragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    CGtkHost& host = *s.host;
    if (!host.mDrops) return FALSE;
    // The context identifies a drag. A different one means the earlier drag is over, and targets
    // that were entered hear of its leaving before the new record replaces it.
    if (!host.mDrag || host.mDrag->context != context) {
      if (host.mDrag && host.mDrag->entered) host.mDrops->DragLeave();
      host.mDrag = std::make_unique<CGtkHost::Drag>();
      host.mDrag->context = context;
      const std::string prefix = ClipboardMimeType("");
      for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        const std::string mime = name ? name : "";
        g_free(name);
        if (mime == "text/uri-list") host.mDrag->asked = true;
        // What follows the prefix is the format's name. These names are known from the offer
        // alone, without asking for any data.
        if (mime.size() > prefix.size() && mime.compare(0, prefix.size(), prefix) == 0)
          host.mDrag->data.formats.push_back(mime.substr(prefix.size()));
      }
    }
    CGtkHost::Drag& drag = *host.mDrag;
    // The drag moved on, perhaps into another window of the program: the leave still waiting is
    // withdrawn, or it would discard the record in use.
    if (drag.leaving) {
      g_source_remove(drag.leaving);
      drag.leaving = 0;
    }
    drag.over = s.hwnd;
    // Kept for DragReceived, which enters the targets at this point when the list arrives.
    drag.last = LayerPoint(s, x, y);
    drag.time = time;
    // Here asked means that a list is offered and still to be requested; clearing it makes the
    // request happen once. A drag without a list enters below at once, with its formats only.
    if (!drag.entered && drag.asked) {
      drag.asked = false;
      gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
      return TRUE;  // the status follows when the list arrives
    }
    std::uint32_t effect = DROPEFFECT_NONE;
    if (!drag.entered) {
      drag.entered = true;
      effect = host.mDrops->DragEnter(drag.data, drag.last, 0);
    } else {
      effect = host.mDrops->DragOver(drag.last, 0);
    }
    // Copy is the sole action offered, so whatever effect a target accepts is shown as a copy;
    // action 0 refuses the drop at this place.
    gdk_drag_status(context, effect != DROPEFFECT_NONE ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
    return TRUE;
  }

  static void DragReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                           guint time, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    CGtkHost& host = *s.host;
    // The list arrives later than it was asked for: by then the drag may have left, been replaced
    // by another, or lost its targets.
    if (!host.mDrops || !host.mDrag || host.mDrag->context != context || host.mDrag->entered) return;
    CGtkHost::Drag& drag = *host.mDrag;
    const guchar* bytes = gtk_selection_data_get_data(selection);
    const gint length = gtk_selection_data_get_length(selection);
    // A failed or empty transfer leaves the files empty, but the drag still enters, as it may
    // offer formats of the program's own.
    if (bytes && length > 0)
      drag.data.files = FilesFromUriList(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
    drag.entered = true;
    const std::uint32_t effect = host.mDrops->DragEnter(drag.data, drag.last, 0);
    // The answer DragMotion held back when it asked for the list.
    gdk_drag_status(context, effect != DROPEFFECT_NONE ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  }

  static void DragLeave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    CGtkHost& host = *s.host;
    if (!host.mDrag || host.mDrag->context != context || host.mDrag->leaving) return;
    // GTK says a drag left just before it drops: the leave waits until GTK is idle.
    host.mDrag->leaving = g_idle_add(
        [](gpointer h) -> gboolean {
          auto& self = *static_cast<CGtkHost*>(h);
          if (self.mDrag) {
            self.mDrag->leaving = 0;
            // Targets that were never entered must not hear of a leave.
            if (self.mDrag->entered && self.mDrops) self.mDrops->DragLeave();
            self.mDrag.reset();
          }
          return G_SOURCE_REMOVE;
        },
        &host);
  }

  static gboolean DragDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& s = *static_cast<CGtkHost::Shown*>(data);
    CGtkHost& host = *s.host;
    std::uint32_t effect = DROPEFFECT_NONE;
    // No data is passed here: the targets had it with DragEnter, so a drag that never entered
    // cannot drop and is finished as failed.
    if (host.mDrops && host.mDrag && host.mDrag->context == context && host.mDrag->entered)
      effect = host.mDrops->Drop(LayerPoint(s, x, y), 0);
    // Called for a refused drop too, since the source waits for it. FALSE tells the source to keep
    // its data, as the drop is a copy.
    gtk_drag_finish(context, effect != DROPEFFECT_NONE, FALSE, time);
    if (host.mDrag && host.mDrag->context == context) {
      // The leave GTK announced just before the drop is still queued; left there, it could run
      // after the drop and act on a later drag's record.
      if (host.mDrag->leaving) g_source_remove(host.mDrag->leaving);
      host.mDrag.reset();
    }
    return TRUE;
  }
};

// The GtkWindow of a layer window, made when it first shows: its kind follows its styles.
void CGtkHost::Realize(Hwnd top, Shown& s) {
  // Fixed here for the life of the GtkWindow, since GTK takes the kind only when the window is
  // made.
  s.popup = !Decorated(s.traits);
  s.window = gtk_window_new(s.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(s.window);
  gtk_window_set_title(window, s.title.c_str());
  if (s.popup) {
    // A tip's kind: under Wayland a pop-up of this kind is placed beside its owner without
    // taking a grab of the pointer.
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_TOOLTIP);
  } else {
    gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
    if (s.traits.owner != 0) {
      gtk_window_set_type_hint(window, (s.traits.exStyle & kWsExToolWindow) ? GDK_WINDOW_TYPE_HINT_UTILITY
                                                                             : GDK_WINDOW_TYPE_HINT_DIALOG);
      gtk_window_set_skip_taskbar_hint(window, TRUE);
    }
  }
  s.area = gtk_drawing_area_new();
  gtk_widget_add_events(s.area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_SCROLL_MASK);
  s.overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(s.overlay), s.area);
  gtk_container_add(GTK_CONTAINER(s.window), s.overlay);
  // Every handler gets the address of this record, so it must stay where it is for as long as the
  // widgets live; mShown holds it by unique_ptr, which keeps the address when the map changes.
  g_signal_connect(s.area, "draw", G_CALLBACK(CGtkHostSignals::Draw), &s);
  g_signal_connect(s.area, "button-press-event", G_CALLBACK(CGtkHostSignals::Button), &s);
  g_signal_connect(s.area, "button-release-event", G_CALLBACK(CGtkHostSignals::Button), &s);
  g_signal_connect(s.area, "motion-notify-event", G_CALLBACK(CGtkHostSignals::Motion), &s);
  g_signal_connect(s.area, "scroll-event", G_CALLBACK(CGtkHostSignals::Scroll), &s);
  g_signal_connect(s.area, "size-allocate", G_CALLBACK(CGtkHostSignals::Allocated), &s);
  // Keys are taken on the window, ahead of GtkWindow's own handling of them, while the pointer
  // signals come from the drawing area so that their coordinates start at its corner.
  g_signal_connect(s.window, "key-press-event", G_CALLBACK(CGtkHostSignals::Key), &s);
  g_signal_connect(s.window, "key-release-event", G_CALLBACK(CGtkHostSignals::Key), &s);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(CGtkHostSignals::Delete), &s);
  g_signal_connect(s.window, "configure-event", G_CALLBACK(CGtkHostSignals::Configure), &s);
  g_signal_connect(s.window, "map-event", G_CALLBACK(CGtkHostSignals::Mapped), &s);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(CGtkHostSignals::State), &s);
  g_signal_connect(s.window, "focus-in-event", G_CALLBACK(CGtkHostSignals::GainFocus), &s);
  g_signal_connect(s.window, "focus-out-event", G_CALLBACK(CGtkHostSignals::LoseFocus), &s);
  g_signal_connect(s.window, "notify::scale-factor", G_CALLBACK(CGtkHostSignals::Rescaled), &s);
  if (!s.popup) {
    static const GtkTargetEntry kDropped[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // With no default behaviour GTK answers nothing by itself: the handlers below must send the
    // status, ask for the data and finish the drop.
    gtk_drag_dest_set(s.area, static_cast<GtkDestDefaults>(0), kDropped, 1, GDK_ACTION_COPY);
    g_signal_connect(s.area, "drag-motion", G_CALLBACK(CGtkHostSignals::DragMotion), &s);
    g_signal_connect(s.area, "drag-leave", G_CALLBACK(CGtkHostSignals::DragLeave), &s);
    g_signal_connect(s.area, "drag-drop", G_CALLBACK(CGtkHostSignals::DragDrop), &s);
    g_signal_connect(s.area, "drag-data-received", G_CALLBACK(CGtkHostSignals::DragReceived), &s);
    s.input = gtk_im_multicontext_new();
    g_signal_connect(s.input, "commit", G_CALLBACK(CGtkHostSignals::Commit), &s);
  }
  // Creates the display's window without showing it. The input context, the cursor and the calls
  // at the end need it to exist.
  gtk_widget_realize(s.window);
  if (s.input) gtk_im_context_set_client_window(s.input, gtk_widget_get_window(s.window));
  gtk_widget_realize(s.area);
  // The cursor may have been chosen before this window was made, so it is applied here.
  if (GdkWindow* drawing = gtk_widget_get_window(s.area); drawing && mCursor)
    gdk_window_set_cursor(drawing, static_cast<GdkCursor*>(mCursor));
  (void)top;
  ApplyTraits(s);
  ApplyGeometry(s);
}
