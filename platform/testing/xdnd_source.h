// Test support: another X client dragging a text/uri-list onto a window by XDND (version
// 5), as a file manager does: enter, a position at a root point, the list handed over when
// the target asks for the selection, the drop once the target answered the position. The
// answer is the target's XdndFinished: 1 accepted, 0 refused, -1 none within 20 seconds.
// Header-only; runs on its own display connection (any thread).
#pragma once

#include <chrono>
#include <string>
#include <thread>

// Xlib last: its macros would break headers included after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

inline int XdndDrop(const std::string& displayName, Window target, int x, int y, const std::string& uriList) {
  Display* d = XOpenDisplay(displayName.c_str());
  if (!d) return -1;
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
  XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
  const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XClientMessageEvent m{};
    m.type = ClientMessage;
    m.window = target;
    m.message_type = atom(type);
    m.format = 32;
    m.data.l[0] = static_cast<long>(source);
    m.data.l[1] = l1;
    m.data.l[2] = l2;
    m.data.l[3] = l3;
    m.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
    XFlush(d);
  };
  send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
  send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
  int finished = -1;
  bool dropped = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (finished < 0 && std::chrono::steady_clock::now() < end) {
    if (!XPending(d)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.property = r.property;
      reply.time = r.time;
      XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XFlush(d);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
      dropped = true;
      send("XdndDrop", 0, CurrentTime, 0, 0);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      finished = static_cast<int>(e.xclient.data.l[1] & 1);
    }
  }
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return finished;
}
