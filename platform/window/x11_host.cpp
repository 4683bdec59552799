/*
 * Shows top-level windows on an X11 display, turns X events into host events, and carries
 * clipboard text, data and file drops between this program and other X clients. Per-window state
 * lives in mShown: Ensure creates the X window on first need, Present stores and paints its
 * pixels, and TopLevelsChanged maps and stacks it. Events go through Handle, which answers
 * protocol traffic itself and appends input to the caller's vector. Flush and Convert read the
 * connection outside the main wait, so they park unrelated events in mDeferred, and WaitForInput
 * handles those before reading newer ones.
 */
#include "platform/window/x11_host.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/window/drag_drop.h"
#include "platform/window/resources.h"

extern const TsvTable kX11KeysTable;

namespace {

// A long, not an int, because Xlib takes format 32 property data as an array of longs, even where
// a long is 64 bits wide.
constexpr long kXdndVersion = 5;

// Maps a key symbol to a virtual key, or 0 when there is none. Both cases of a letter give the
// capital's code, so XK_b and XK_B both become 'B' (66), and XK_F5 becomes 112 + 4 = 116. Other
// symbols are looked up row by row in the table, whose keysym column is read as hexadecimal and
// whose vk column as decimal.
int VirtualKeyOf(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<int>(112 + (sym - XK_F1));
  const std::size_t keysym = kX11KeysTable.Column("keysym"), vk = kX11KeysTable.Column("vk");
  for (std::size_t row = 0; row < kX11KeysTable.rows; ++row)
    if (std::strtoul(kX11KeysTable.Cell(row, keysym), nullptr, 16) == sym)
      return std::atoi(kX11KeysTable.Cell(row, vk));
  return 0;
}

// The character a key press types: what XLookupString gave when it is one ASCII byte
// (control characters included, as Ctrl+C types 3), else the key symbol's character.
std::uint32_t CharacterOf(KeySym sym, const char* text, int length) {
  // Text of several bytes, or one byte of 0x80 and above, is ignored here because its encoding
  // depends on the locale; the key symbol decides instead. TranslateKey passes length 0 to skip
  // this test, and then the text buffer is not read at all.
  if (length == 1 && static_cast<unsigned char>(text[0]) < 0x80) return static_cast<unsigned char>(text[0]);
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<std::uint32_t>(sym);
  // Key symbols from 0x01000100 up carry a Unicode code point plus 0x01000000, so 0x010020AC gives
  // 0x20AC, the euro sign. The Latin-1 symbols above need no such offset.
  if (sym >= 0x01000100 && sym <= 0x0110FFFF) return static_cast<std::uint32_t>(sym - 0x01000000);
  return 0;
}

// The code points of UTF-8 text (a malformed byte stands for itself).
std::vector<std::uint32_t> CodePoints(const char* text, int length) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < length;) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes should follow. For E2 82 AC that is 2: the
    // lead leaves 0x2, the next byte makes it 0x82, and the last makes it 0x20AC.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t point = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    int n = 1;
    for (; n <= extra && i + n < length && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80; ++n)
      point = (point << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3Fu);
    if (n <= extra) point = c;  // cut short
    out.push_back(point);
    // After a broken sequence only the lead byte is consumed, so the bytes behind it are decoded
    // afresh: E2 82 at the end of the text yields 0xE2 and then 0x82. The step is at least 1, so
    // the loop ends on any input.
    i += n <= extra ? 1 : n;
  }
  return out;
}

// Accepts both common spellings in any letter case, such as "de_DE.UTF-8" and "de_DE.utf8". A null
// name counts as not UTF-8.
bool IsUtf8Locale(const char* name) {
  std::string lower = name ? name : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Latin-1 bytes are the first 256 code points, so two UTF-8 bytes are enough: 0xE9 becomes 0xC0 |
// 3 = 0xC3 followed by 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Latin-1 of UTF-8 text; characters beyond Latin-1 become "?".
std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The length also sets how far to skip, so a character outside Latin-1 gives one "?" and not
    // one for each of its bytes. The lead bytes that still fit Latin-1 end at 0xC3, as C3 BF is
    // 0xFF; C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c < 0x80) out += static_cast<char>(c);
    else if (length == 2 && i + 1 < text.size() && c <= 0xC3)
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
    else out += '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace

// Events taken off the connection by Flush or Convert before their turn, in order of arrival. They
// have not been through the input method's filter yet; that happens when WaitForInput passes them
// to Handle.
struct CX11Host::Deferred {
  std::deque<XEvent> events;
};

// Returns null when the display can't be opened, has the wrong pixel layout, or no wake pipe can
// be made. PutPixels sends 0xRRGGBB words unchanged, which is why depth 24, TrueColor and a red
// mask of 0xFF0000 are required. The pipe is made last in the condition, so a refused display
// leaves no descriptors to close.
std::unique_ptr<CX11Host> CX11Host::Open(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return nullptr;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  int wake[2];
  if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
      pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<CX11Host>(new CX11Host(display, wake[0], wake[1]));
}

CX11Host::CX11Host(_XDisplay* display, int wakeRead, int wakeWrite)
    : mDisplay(display),
      mWakeRead(wakeRead),
      mWakeWrite(wakeWrite),
      mDeferred(std::make_unique<Deferred>()),
      mStart(std::chrono::steady_clock::now()) {
  // A 1 by 1 window that is not mapped here. It owns the clipboard selection and receives the
  // properties that Convert asks for, so the clipboard works before any top-level window exists
  // and after the last is gone.
  mUtility = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(mDisplay, mUtility, PropertyChangeMask);
  OpenInputMethod();
}

// The input method follows the character type of the locale: in a UTF-8 one Xlib finds
// its compose table (and a server named by XMODIFIERS). The process's own character type
// is put back afterwards; the input method keeps the one it was opened in.
void CX11Host::OpenInputMethod() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied into a string because a later setlocale call may overwrite the buffer that the pointer
  // refers to, and the name is needed to restore the locale at the end.
  const std::string saved = current ? current : "C";
  const bool switched = !IsUtf8Locale(saved.c_str()) && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  // If no input method opens, mInputMethod stays null: Ensure then makes no input contexts, Handle
  // skips the filter, and TranslateKey falls back to XLookupString.
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
    if (!mInputMethod) {
      XSetLocaleModifiers("@im=none");  // no server: Xlib's own compose tables
      mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
    }
  }
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
}

// The order matters: input contexts go before their windows and before the input method, and all X
// resources go before the display is closed, since each of these calls needs the connection.
CX11Host::~CX11Host() {
  for (auto& [top, shown] : mShown) {
    if (shown.input) XDestroyIC(shown.input);
    if (shown.window) XDestroyWindow(mDisplay, shown.window);
  }
  if (mInputMethod) XCloseIM(mInputMethod);
  for (auto& [shape, cursor] : mCursors)
    if (cursor) XFreeCursor(mDisplay, cursor);
  XDestroyWindow(mDisplay, mUtility);
  XCloseDisplay(mDisplay);
  close(mWakeRead);
  close(mWakeWrite);
}

CX11Host::XId CX11Host::Intern(const char* name) { return XInternAtom(mDisplay, name, False); }

// Milliseconds since this host was constructed, cut to 32 bits, so the count wraps after about
// 49.7 days. Compare two values by casting their difference to a signed integer, as WaitForInput
// and Convert do, and not with a plain less-than.
std::uint32_t CX11Host::Milliseconds() {
  const auto elapsed = std::chrono::steady_clock::now() - mStart;
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Ends the poll in WaitForInput by making the pipe readable. The result of the write can be
// ignored: the pipe does not block, and if it is full, unread bytes are already there to wake the
// waiter. Nothing here touches the display.
void CX11Host::Wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(mWakeWrite, &byte, 1);
}

std::vector<MonitorInfo> CX11Host::Monitors() {
  const int screen = DefaultScreen(mDisplay);
  MonitorInfo m;
  m.monitor = {0, 0, DisplayWidth(mDisplay, screen), DisplayHeight(mDisplay, screen)};
  m.work = m.monitor;
  m.primary = true;
  return {m};
}

// Returns the entry for a top-level window, creating its X window on the first call. The window
// starts as 1 by 1 and unmapped; Present gives it its place and size, and TopLevelsChanged maps
// it. An entry may already exist without a window when TitleChanged ran first, so the test is on
// the window, not on the entry.
CX11Host::Shown& CX11Host::Ensure(Hwnd top) {
  Shown& shown = mShown[top];
  if (shown.window) return shown;
  XSetWindowAttributes attributes{};
  // Without a background the server does not clear exposed areas before the repaint, which avoids
  // a flash of plain colour.
  attributes.background_pixmap = None;  // the host paints every pixel itself
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                          KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
  shown.window = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
  Atom closing = Intern("WM_DELETE_WINDOW");
  XSetWMProtocols(mDisplay, shown.window, &closing, 1);
  const long version = kXdndVersion;
  XChangeProperty(mDisplay, shown.window, Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  if (const XId cursor = CursorFor(mCursorShape)) XDefineCursor(mDisplay, shown.window, cursor);
  if (mInputMethod) {
    shown.input = XCreateIC(mInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                            shown.window, XNFocusWindow, shown.window, nullptr);
    long wanted = 0;
    // XGetICValues returns null on success. The input method may need event types beyond ours, and
    // XSelectInput replaces the whole mask, so the two are joined; selecting only the wanted ones
    // would stop our own input.
    if (shown.input && !XGetICValues(shown.input, XNFilterEvents, &wanted, nullptr) && (wanted & ~attributes.event_mask))
      XSelectInput(mDisplay, shown.window, attributes.event_mask | wanted);
    if (shown.input) XSetICFocus(shown.input);
  }
  PutTitle(shown);
  return shown;
}

// Gives the X cursor for a shape, building it once and keeping it until the destructor frees it. A
// shape with no picture is stored as 0, so it is not loaded again, and ShowCursor then lets the
// window inherit its parent's cursor.
CX11Host::XId CX11Host::CursorFor(Hcursor shape) {
  if (auto found = mCursors.find(shape); found != mCursors.end()) return found->second;
  XId cursor = 0;
  if (shape == IDC_ARROW) {
    cursor = XCreateFontCursor(mDisplay, XC_left_ptr);
  } else if (std::optional<CursorImage> picture = LoadCursorImage(static_cast<int>(shape))) {
    // Two bitmaps, one bit a pixel, rows padded to bytes, lowest bit leftmost: the shape
    // (dark pixels) and the mask (every opaque pixel).
    const int width = picture->image->Width(), height = picture->image->Height();
    const int stride = (width + 7) / 8;
    std::vector<char> shapeBits(static_cast<std::size_t>(stride) * height), maskBits(shapeBits.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t argb = picture->image->Pixel(x, y);
        if ((argb >> 24) < 0x80) continue;
        const int light = ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
        // With a width of 20 a row takes 3 bytes, and the pixel at x = 10 is bit 2 of the row's
        // second byte. A pixel less than half opaque is left out of both bitmaps and so is
        // transparent; one whose three channels add up to less than 384 is drawn dark.
        const std::size_t at = static_cast<std::size_t>(y) * stride + x / 8;
        maskBits[at] = static_cast<char>(maskBits[at] | (1 << (x % 8)));
        if (light < 3 * 0x80) shapeBits[at] = static_cast<char>(shapeBits[at] | (1 << (x % 8)));
      }
    const Window root = DefaultRootWindow(mDisplay);
    Pixmap source = XCreateBitmapFromData(mDisplay, root, shapeBits.data(), width, height);
    Pixmap mask = XCreateBitmapFromData(mDisplay, root, maskBits.data(), width, height);
    XColor dark{}, light{};
    light.red = light.green = light.blue = 0xFFFF;
    cursor = XCreatePixmapCursor(mDisplay, source, mask, &dark, &light, static_cast<unsigned>(picture->hotSpot.x),
                                 static_cast<unsigned>(picture->hotSpot.y));
    // The server keeps what the cursor needs, so the pixmaps can be released as soon as it has
    // been made.
    XFreePixmap(mDisplay, source);
    XFreePixmap(mDisplay, mask);
  }
  mCursors[shape] = cursor;
  return cursor;
}

void CX11Host::ShowCursor(Hcursor shape) {
  mCursorShape = shape;
  const XId cursor = CursorFor(shape);
  for (auto& [top, shown] : mShown) {
    if (!shown.window) continue;
    if (cursor) XDefineCursor(mDisplay, shown.window, cursor);
    else XUndefineCursor(mDisplay, shown.window);
  }
  XFlush(mDisplay);
}

// Keeps the title even when no X window exists yet; Ensure puts it on the window once that is
// created.
void CX11Host::TitleChanged(Hwnd top, std::string_view title) {
  Shown& shown = mShown[top];
  shown.title = std::string(title);
  if (shown.window) PutTitle(shown);
}

// Sets the title twice: the older name property through XStoreName, and _NET_WM_NAME, which is
// marked as UTF-8 so that window managers that read it show characters beyond ASCII correctly.
void CX11Host::PutTitle(const Shown& shown) {
  XStoreName(mDisplay, shown.window, shown.title.c_str());
  XChangeProperty(mDisplay, shown.window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(shown.title.data()), static_cast<int>(shown.title.size()));
}

// Returns 0 both for an unknown top-level window and for one that has only been given a title so
// far.
unsigned long CX11Host::XWindowOf(Hwnd top) const {
  auto found = mShown.find(top);
  return found == mShown.end() ? 0 : found->second.window;
}

Hwnd CX11Host::TopOf(XId window) const {
  for (const auto& [top, shown] : mShown)
    if (shown.window == window) return top;
  return 0;
}

// Sends part of the stored pixels to the window. Because it reads shown.pixels and not the
// caller's surface, an Expose can be answered at any time without asking for a new drawing. The
// area is first cut to the stored size, which keeps the row copies inside the vector and drops
// empty areas.
void CX11Host::PutPixels(const Shown& shown, const Rect& area) {
  const Rect r = area.Intersect({0, 0, shown.width, shown.height});
  if (r.IsEmpty()) return;
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(r.Width()) * r.Height());
  for (int y = 0; y < r.Height(); ++y)
    std::copy_n(&shown.pixels[static_cast<std::size_t>(r.top + y) * shown.width + r.left], r.Width(),
                &rows[static_cast<std::size_t>(y) * r.Width()]);
  const int screen = DefaultScreen(mDisplay);
  XImage* image = XCreateImage(mDisplay, DefaultVisual(mDisplay, screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(rows.data()), static_cast<unsigned>(r.Width()),
                               static_cast<unsigned>(r.Height()), 32, r.Width() * 4);
  if (!image) return;
  image->byte_order = LSBFirst;  // the pixels as this machine holds them; Xlib converts
  XPutImage(mDisplay, shown.window, DefaultGC(mDisplay, screen), image, 0, 0, r.left, r.top,
            static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()));
  // XDestroyImage frees the data pointer it finds, and this memory was not allocated for it to
  // free. Without this line it would be released twice.
  image->data = nullptr;  // the rows belong to the vector
  XDestroyImage(image);
}

// Takes a full copy of the surface but sends only the dirty area; the rest serves later Expose
// events. The window is moved or resized only when its rectangle differs from the last one given.
void CX11Host::Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) {
  Shown& shown = Ensure(top);
  if (!(shown.rect == windowRect)) {
    XMoveResizeWindow(mDisplay, shown.window, windowRect.left, windowRect.top,
                      static_cast<unsigned>(std::max(1, windowRect.Width())),
                      static_cast<unsigned>(std::max(1, windowRect.Height())));
    // Marks the position and size as the user's choice, which asks the window manager to keep them
    // instead of placing the window itself.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    XSetWMNormalHints(mDisplay, shown.window, &hints);
    shown.rect = windowRect;
  }
  shown.width = pixels.Width();
  shown.height = pixels.Height();
  shown.pixels = pixels.Pixels();
  for (std::uint32_t& p : shown.pixels) p &= 0xFFFFFF;
  PutPixels(shown, dirty);
}

// Makes the mapped windows match the list: those in it are created if needed and mapped, and
// mapped ones not in it are unmapped but kept for later. XRestackWindows wants the topmost window
// first, which is the order of the list.
void CX11Host::TopLevelsChanged(const std::vector<Hwnd>& frontToBack) {
  std::vector<Window> order;
  for (Hwnd top : frontToBack) {
    Shown& shown = Ensure(top);
    if (!shown.mapped) XMapWindow(mDisplay, shown.window);
    shown.mapped = true;
    order.push_back(shown.window);
  }
  for (auto& [top, shown] : mShown) {
    if (!shown.mapped || std::find(frontToBack.begin(), frontToBack.end(), top) != frontToBack.end()) continue;
    XUnmapWindow(mDisplay, shown.window);
    shown.mapped = false;
  }
  if (!order.empty()) XRestackWindows(mDisplay, order.data(), static_cast<int>(order.size()));
  XFlush(mDisplay);
}

void CX11Host::TopLevelDestroyed(Hwnd top) {
  auto found = mShown.find(top);
  if (found == mShown.end()) return;
  if (found->second.input) XDestroyIC(found->second.input);
  if (found->second.window) XDestroyWindow(mDisplay, found->second.window);
  mShown.erase(found);
  XFlush(mDisplay);
}

void CX11Host::Beep() {
  XBell(mDisplay, 0);
  XFlush(mDisplay);
}

// Brings the screen up to date without delivering input. The first XSync waits until the server
// has handled the drawing requests, so the exposures they cause are already queued; the second
// does the same for the repaints made in the loop. Input is put aside, so the caller meets no new
// host events in the middle of its work.
void CX11Host::Flush() {
  XSync(mDisplay, False);
  // Only there to satisfy Handle's signature: the three event types passed to it here add nothing
  // to the vector.
  std::vector<HostEvent> input;
  while (XPending(mDisplay)) {
    XEvent event;
    XNextEvent(mDisplay, &event);
    if (event.type == Expose || event.type == SelectionRequest || event.type == SelectionClear) {
      Handle(event, input);
    } else {
      mDeferred->events.push_back(event);
    }
  }
  XSync(mDisplay, False);
}

// Blocks until input arrives, the deadline passes or Wake is called. It returns true in the last
// two cases as well, so the caller must look at the vector to learn whether there is input. With
// no deadline the wait has no limit.
bool CX11Host::WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) {
  const std::size_t before = out.size();
  for (;;) {
    while (!mDeferred->events.empty()) {
      // The event is copied and removed before it is handled, because a drag message can lead to
      // Convert, which appends to this same queue. The loop tests the queue again each time, so
      // those additions are handled here too.
      const XEvent event = mDeferred->events.front();
      mDeferred->events.pop_front();
      Handle(event, out);
    }
    while (XPending(mDisplay)) {
      XEvent event;
      XNextEvent(mDisplay, &event);
      Handle(event, out);
    }
    if (out.size() > before) return true;
    int timeout = -1;
    if (deadlineMs) {
      // The signed difference survives the wrap of the counter: with a deadline of 10 and a clock
      // at 0xFFFFFFF6 it is 20, not a huge negative number.
      const std::int32_t left = static_cast<std::int32_t>(*deadlineMs - Milliseconds());
      if (left <= 0) return true;
      timeout = left;
    }
    pollfd fds[2] = {{ConnectionNumber(mDisplay), POLLIN, 0}, {mWakeRead, POLLIN, 0}};
    // Sleeping is right only now: XPending has sent the buffered requests and found no event in
    // Xlib's own queue, which poll can't see. If poll ends early on a signal, or the server sends
    // something that yields no host event, the loop comes round and works out the timeout again.
    poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) {
      char drain[64];
      // Empties the pipe, so that many Wake calls end the wait once. The read end does not block,
      // so the loop stops when nothing is left.
      while (read(mWakeRead, drain, sizeof drain) > 0) {
      }
      return true;  // a posted message is waiting
    }
  }
}

void CX11Host::Handle(const XEvent& event, std::vector<HostEvent>& out) {
  // The input method sees every event first and keeps those it uses (the keys of a
  // sequence being composed); what it composes comes back as a key press of its own.
  XEvent filtered = event;
  if (mInputMethod && XFilterEvent(&filtered, None)) return;
  HostEvent host;
  host.timeMs = Milliseconds();
  switch (event.type) {
    case MappingNotify:
      XRefreshKeyboardMapping(&filtered.xmapping);  // keys remapped by another client
      return;
    case FocusIn:
    case FocusOut: {
      const Hwnd top = TopOf(event.xfocus.window);
      if (!top || !mShown[top].input) return;
      if (event.type == FocusIn) XSetICFocus(mShown[top].input);
      else XUnsetICFocus(mShown[top].input);
      return;
    }
    case Expose: {
      const Hwnd top = TopOf(event.xexpose.window);
      if (top) {
        const XExposeEvent& e = event.xexpose;
        PutPixels(mShown[top], {e.x, e.y, e.x + e.width, e.y + e.height});
      }
      return;
    }
    case MotionNotify:
      // The server time of the latest input is kept for the clipboard calls, which must name the
      // moment of the user's action and not the time of this machine's clock.
      mLastTime = event.xmotion.time;
      host.timeMs = InputTime(event, event.xmotion.time);
      host.kind = HostEvent::Kind::kMouseMove;
      host.pt = {event.xmotion.x_root, event.xmotion.y_root};
      out.push_back(host);
      return;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      mLastTime = b.time;
      host.timeMs = InputTime(event, b.time);
      host.pt = {b.x_root, b.y_root};
      if (b.button == Button4 || b.button == Button5) {
        // Each wheel notch arrives as a press and a release of button 4 or 5. Only the press
        // counts, otherwise one notch would scroll twice.
        if (event.type == ButtonRelease) return;
        host.kind = HostEvent::Kind::kWheel;
        host.wheelDelta = b.button == Button4 ? 120 : -120;
      } else {
        host.kind = event.type == ButtonPress ? HostEvent::Kind::kButtonDown : HostEvent::Kind::kButtonUp;
        host.button = b.button == Button1 ? VK_LBUTTON : b.button == Button3 ? VK_RBUTTON : VK_MBUTTON;
      }
      out.push_back(host);
      return;
    }
    case KeyPress:
    case KeyRelease:
      mLastTime = event.xkey.time;
      TranslateKey(event, out);
      return;
    case SelectionRequest: AnswerSelectionRequest(event); return;
    case SelectionClear:
      if (event.xselectionclear.selection == Intern("CLIPBOARD")) {
        // Another client has taken the clipboard. The stored data must go too, since GetText and
        // GetData answer from it only while this host is the owner.
        mOwnClipboard = false;
        mClipboard.clear();
      }
      return;
    case ClientMessage:
      if (event.xclient.message_type == Intern("WM_PROTOCOLS") &&
          static_cast<Atom>(event.xclient.data.l[0]) == Intern("WM_DELETE_WINDOW")) {
        host.kind = HostEvent::Kind::kClose;
        host.window = TopOf(event.xclient.window);
        if (host.window) out.push_back(host);
        return;
      }
      HandleXdnd(event);
      return;
    default: return;
  }
}

// Converts a server timestamp to this host's clock, keeping the spacing between events even when
// they are handled late. Say the server reads 100000 when the clock is 5000: the lag is -95000
// modulo 2^32 and the result 5000. An event stamped 100050 but handled at 5080 shows a lag 30
// higher, so the old one stays and the result is 5050. Events sent by clients, or without a time,
// get the present time.
std::uint32_t CX11Host::InputTime(const XEvent& event, XId serverTime) {
  const std::uint32_t now = Milliseconds();
  if (event.xany.send_event || serverTime == CurrentTime) return now;
  const std::uint32_t stamped = static_cast<std::uint32_t>(serverTime);
  const std::uint32_t lag = now - stamped;  // both clocks wrap at 2^32
  // A lag below the least seen is an event handled sooner; one far above it (ten minutes)
  // is a clock that jumped (a restarted server), and starts afresh.
  const std::int32_t beyond = static_cast<std::int32_t>(lag - mServerLag.value_or(lag));
  if (!mServerLag || beyond < 0 || beyond > 600000) mServerLag = lag;
  return stamped + *mServerLag;
}

// Produces one host event for a key, plus one for each further character of a composed string.
// Presses go through the window's input context if it has one; releases use XLookupString, because
// the input method's lookup is defined for presses only.
void CX11Host::TranslateKey(const XEvent& event, std::vector<HostEvent>& out) {
  const XKeyEvent& key = event.xkey;
  const bool down = event.type == KeyPress;
  char text[64];
  KeySym sym = NoSymbol;
  XKeyEvent copy = key;
  int length = 0;
  const Hwnd top = TopOf(key.window);
  _XIC* input = top ? mShown[top].input : nullptr;
  if (down && input) {
    Status status = 0;
    length = Xutf8LookupString(input, &copy, text, sizeof text, &sym, &status);
    if (status == XBufferOverflow) return;
    // The status says which outputs were filled in. What it does not vouch for is reset, so that
    // neither the text buffer nor the symbol is used with undefined contents.
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    length = XLookupString(&copy, text, sizeof text, &sym, nullptr);
  }
  // Text from the input method is UTF-8; one character rides on the key, more (a
  // composed string) follow as key presses of their own.
  std::vector<std::uint32_t> typed;
  if (down && input) typed = CodePoints(text, length);
  HostEvent host;
  host.timeMs = InputTime(event, key.time);
  host.kind = down ? HostEvent::Kind::kKeyDown : HostEvent::Kind::kKeyUp;
  // The virtual key is the key's, whatever the modifiers: Shift+1 is the key 1.
  host.virtualKey = VirtualKeyOf(XLookupKeysym(&copy, 0));
  // The symbol actually produced is tried only when the unshifted one has no virtual key.
  if (host.virtualKey == 0) host.virtualKey = VirtualKeyOf(sym);
  host.pt = {key.x_root, key.y_root};
  if (down && input) host.character = typed.empty() ? CharacterOf(sym, text, 0) : typed.front();
  else if (down) host.character = CharacterOf(sym, text, length);
  // The keypad's Enter types Enter (3), which presses the default button even where Return
  // moves between several fields; with Ctrl it stays Return, as 3 with Ctrl is Copy.
  if (down && XLookupKeysym(&copy, 0) == XK_KP_Enter && !(key.state & ControlMask)) host.character = 3;
  if (host.virtualKey == 0 && host.character == 0) return;
  out.push_back(host);
  for (std::size_t i = 1; i < typed.size(); ++i) {
    HostEvent more = host;
    // The extra events have no virtual key, so a composed string of three characters counts as one
    // key press and two that only type.
    more.virtualKey = 0;
    more.character = typed[i];
    out.push_back(more);
  }
}

// Clipboard.

bool CX11Host::OwnClipboard() {
  XSetSelectionOwner(mDisplay, Intern("CLIPBOARD"), mUtility, mLastTime);
  mOwnClipboard = XGetSelectionOwner(mDisplay, Intern("CLIPBOARD")) == mUtility;
  XFlush(mDisplay);
  return mOwnClipboard;
}

bool CX11Host::SetText(std::string_view text) {
  mClipboard.clear();
  mClipboard["UTF8_STRING"] = std::string(text);
  return OwnClipboard();
}

// Adds a format to what is already on the clipboard while this host owns it, so SetText followed
// by SetData offers both. If another client owns it, what is left here is dropped first and
// ownership is requested.
bool CX11Host::SetData(std::string_view format, std::string_view bytes) {
  if (!mOwnClipboard) mClipboard.clear();
  mClipboard[ClipboardMimeType(format)] = std::string(bytes);
  return mOwnClipboard || OwnClipboard();
}

void CX11Host::Clear() {
  mClipboard.clear();
  if (mOwnClipboard) XSetSelectionOwner(mDisplay, Intern("CLIPBOARD"), None, mLastTime);
  mOwnClipboard = false;
  XFlush(mDisplay);
}

std::optional<std::string> CX11Host::GetText() {
  if (mOwnClipboard) {
    auto found = mClipboard.find("UTF8_STRING");
    if (found == mClipboard.end()) return std::nullopt;
    return found->second;
  }
  // UTF-8 is asked for first because it loses nothing; the Latin-1 STRING type is the fallback for
  // owners that know only that. Each attempt may wait for the whole timeout.
  if (auto text = Convert(Intern("CLIPBOARD"), Intern("UTF8_STRING"), mLastTime)) return text;
  if (auto text = Convert(Intern("CLIPBOARD"), XA_STRING, mLastTime)) return Latin1ToUtf8(*text);
  return std::nullopt;
}

std::optional<std::string> CX11Host::GetData(std::string_view format) {
  const std::string mime = ClipboardMimeType(format);
  if (mOwnClipboard) {
    auto found = mClipboard.find(mime);
    if (found == mClipboard.end()) return std::nullopt;
    return found->second;
  }
  return Convert(Intern("CLIPBOARD"), Intern(mime.c_str()), mLastTime);
}

// Sends the requestor exactly one reply, whatever happens. Its property stays None, meaning
// refused, unless data was really written, so the other client is not left waiting when the format
// is unknown or the data is too large.
void CX11Host::AnswerSelectionRequest(const XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // Older clients may leave the property out; by convention the target's own atom then names it.
  const Atom property = request.property != None ? request.property : request.target;
  const Atom utf8 = Intern("UTF8_STRING");
  // The server's limit is counted in units of four bytes, and 1024 bytes are held back for the
  // request itself. A limit of 65535 units leaves 262140 - 1024 = 261116 bytes of data.
  const long maxBytes = XMaxRequestSize(mDisplay) * 4 - 1024;
  if (request.selection == Intern("CLIPBOARD") && mOwnClipboard) {
    char* name = XGetAtomName(mDisplay, request.target);
    const std::string target = name ? name : "";
    if (name) XFree(name);
    const auto text = mClipboard.find("UTF8_STRING");
    if (target == "TARGETS") {
      std::vector<Atom> targets = {Intern("TARGETS")};
      for (const auto& [key, bytes] : mClipboard) targets.push_back(Intern(key.c_str()));
      if (text != mClipboard.end())
        for (Atom a : {XA_STRING, Intern("TEXT"), Intern("text/plain;charset=utf-8")}) targets.push_back(a);
      XChangeProperty(mDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
      reply.property = property;
    } else {
      std::optional<std::string> bytes;
      Atom type = request.target;
      if (text != mClipboard.end() && (target == "UTF8_STRING" || target == "TEXT" || target == "text/plain;charset=utf-8")) {
        bytes = text->second;
        // TEXT leaves the encoding to the owner, so the reply must name the real type,
        // UTF8_STRING, and not repeat the target.
        type = target == "TEXT" ? utf8 : request.target;
      } else if (text != mClipboard.end() && request.target == XA_STRING) {
        bytes = Utf8ToLatin1(text->second);
      } else if (auto found = mClipboard.find(target); found != mClipboard.end()) {
        bytes = found->second;
      }
      // Data too large for one request is refused (no INCR transfers).
      if (bytes && static_cast<long>(bytes->size()) <= maxBytes) {
        XChangeProperty(mDisplay, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
        reply.property = property;
      }
    }
  }
  XSendEvent(mDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(mDisplay);
}

// Asks the owner of a selection for one format and waits for the answer, up to
// kClipboardTimeoutMs. It returns nothing on refusal, timeout, or data of the wrong type. While it
// waits it still serves requests for our own clipboard, so two programs asking each other do not
// block; other events go to mDeferred and are not lost.
std::optional<std::string> CX11Host::Convert(XId selection, XId target, XId time) {
  const Atom property = Intern("BV_SELECTION");
  // Removes any leftover from an earlier answer that came after its timeout, so that old data is
  // not taken for the new reply.
  XDeleteProperty(mDisplay, mUtility, property);
  XConvertSelection(mDisplay, selection, target, property, mUtility, time);
  XFlush(mDisplay);
  const std::uint32_t deadline = Milliseconds() + kClipboardTimeoutMs;
  for (;;) {
    while (XPending(mDisplay)) {
      XEvent event;
      XNextEvent(mDisplay, &event);
      if (event.type == SelectionNotify && event.xselection.requestor == mUtility) {
        if (event.xselection.property == None) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is given in units of four bytes, hence the division. Passing True deletes the
        // property once it has been read completely.
        if (XGetWindowProperty(mDisplay, mUtility, property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
          return std::nullopt;
        // Some owners answer every target with what they hold (xclip gives its text when asked
        // for a file list): bytes of another type than asked for are not that format. Text
        // may come as any of the text types.
        const auto isText = [&](Atom atom) {
          return atom == XA_STRING || atom == Intern("UTF8_STRING") || atom == Intern("TEXT") ||
                 atom == Intern("text/plain;charset=utf-8");
        };
        // An owner that wants to send in pieces answers with the type INCR, which fails this test
        // as well, so such a transfer ends as no data.
        const bool asked = type == target || (isText(static_cast<Atom>(target)) && isText(type));
        std::optional<std::string> bytes;
        if (asked && format == 8 && data) bytes = std::string(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return bytes;
      }
      if (event.type == SelectionRequest) AnswerSelectionRequest(event);
      else mDeferred->events.push_back(event);
    }
    const std::int32_t left = static_cast<std::int32_t>(deadline - Milliseconds());
    if (left <= 0) return std::nullopt;
    pollfd fd = {ConnectionNumber(mDisplay), POLLIN, 0};
    poll(&fd, 1, left);
  }
}

// Drops by XDND (version 5, target side): the first position fetches the uri-list, then
// the drop targets of the layer answer enter, over, leave and drop.

void CX11Host::HandleXdnd(const XEvent& event) {
  const XClientMessageEvent& message = event.xclient;
  const Atom type = message.message_type;
  const Window source = static_cast<Window>(message.data.l[0]);
  const Atom uriList = Intern("text/uri-list");
  if (type == Intern("XdndEnter")) {
    mDrag = {};
    mDrag.source = source;
    std::vector<Atom> offered;
    // The message itself has room for three types. When its lowest bit is set there are more, and
    // the full list is read from a property on the source window.
    if (message.data.l[1] & 1) {
      Atom actual = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(mDisplay, source, Intern("XdndTypeList"), 0, 1024, False, XA_ATOM, &actual, &format,
                             &count, &after, &data) == Success && data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        offered.assign(atoms, atoms + count);
      }
      if (data) XFree(data);
    } else {
      for (int i = 2; i <= 4; ++i)
        if (message.data.l[i]) offered.push_back(static_cast<Atom>(message.data.l[i]));
    }
    mDrag.uriList = std::find(offered.begin(), offered.end(), uriList) != offered.end();
    // The program's own formats offered with the drag (the handshake 'QDRX' among them) reach
    // the targets by their names, before any data is fetched.
    // A bad atom in another client's list is passed over instead of ending the program.
    const std::string ownPrefix = ClipboardMimeType("");
    // The default handler would end the process. XGetAtomName waits for the server's answer, so an
    // error it causes arrives inside this loop, before the previous handler is put back.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (const Atom atom : offered) {
      char* name = atom != None ? XGetAtomName(mDisplay, atom) : nullptr;
      if (!name) continue;
      const std::string mime = name;
      XFree(name);
      if (mime.size() > ownPrefix.size() && mime.compare(0, ownPrefix.size(), ownPrefix) == 0)
        mDrag.data.formats.push_back(mime.substr(ownPrefix.size()));
    }
    XSetErrorHandler(previous);
    return;
  }
  // Drops messages that do not belong to the drag announced by the last XdndEnter, such as late
  // ones from another source.
  if (source != mDrag.source || source == 0) return;
  // Our reply names the X window the drag is over.
  const auto reply = [&](Atom kind, long l1, long l2, long l3, long l4) {
    XClientMessageEvent m{};
    m.type = ClientMessage;
    m.window = source;
    m.message_type = kind;
    m.format = 32;
    m.data.l[0] = static_cast<long>(message.window);
    m.data.l[1] = l1;
    m.data.l[2] = l2;
    m.data.l[3] = l3;
    m.data.l[4] = l4;
    XSendEvent(mDisplay, source, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
    XFlush(mDisplay);
  };
  const Atom copy = Intern("XdndActionCopy");
  if (type == Intern("XdndPosition")) {
    // Both root coordinates are packed into one value, x in the upper 16 bits: 0x012C00C8 is the
    // point (300, 200).
    const Point screen{static_cast<int>((message.data.l[2] >> 16) & 0xFFFF), static_cast<int>(message.data.l[2] & 0xFFFF)};
    mDrag.last = screen;
    std::uint32_t effect = DROPEFFECT_NONE;
    if (mDrops && mDrag.uriList) {
      if (!mDrag.entered) {
        // The uri-list is fetched only now because the request needs the timestamp that comes with
        // the position. During that wait Convert defers further drag messages, so mDrag can't be
        // reset or replaced between here and DragEnter.
        mDrag.entered = true;
        if (auto list = Convert(Intern("XdndSelection"), uriList, static_cast<Time>(message.data.l[3])))
          mDrag.data.files = FilesFromUriList(*list);
        effect = mDrops->DragEnter(mDrag.data, screen, 0);
      } else {
        effect = mDrops->DragOver(screen, 0);
      }
    }
    const bool accept = effect != DROPEFFECT_NONE;
    // Sent for each position, also when nothing accepts the drag or there are no drop targets,
    // since the source waits for this answer.
    reply(Intern("XdndStatus"), accept ? 1 : 0, 0, 0, accept ? static_cast<long>(copy) : None);
  } else if (type == Intern("XdndLeave")) {
    if (mDrops && mDrag.entered) mDrops->DragLeave();
    mDrag = {};
  } else if (type == Intern("XdndDrop")) {
    std::uint32_t effect = DROPEFFECT_NONE;
    // The drop message carries no position, so the last one seen is used. Targets that never got
    // DragEnter are not called, but XdndFinished is still sent, with failure, so that the source
    // can end its drag.
    if (mDrops && mDrag.entered) effect = mDrops->Drop(mDrag.last, 0);
    const bool accepted = effect != DROPEFFECT_NONE;
    reply(Intern("XdndFinished"), accepted ? 1 : 0, accepted ? static_cast<long>(copy) : None, 0, 0);
    mDrag = {};
  }
}
