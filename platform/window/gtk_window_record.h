// The desktop host's record of a layer window it shows, and of a drag over one; shared by
// the host and the signal handlers that turn GTK's events into the layer's.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "platform/window/drag_drop.h"
#include "platform/window/gtk_host.h"

namespace gtk_host_detail {

constexpr std::uint32_t kWsPopup = 0x80000000u, kWsThickFrame = 0x00040000u, kWsSysMenu = 0x00080000u,
                        kWsMinimizeBox = 0x00020000u, kWsMaximizeBox = 0x00010000u, kWsExToolWindow = 0x80,
                        kWsExTopmost = 0x8;
constexpr int kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3;
// A focus change the host asked for is waited for this long before the display's own
// focus changes count again (a focus-in already queued for another window would undo it).
constexpr std::uint32_t kFocusSettleMs = 700;

inline bool Decorated(const TopLevelTraits& traits) { return DesktopDecorates(traits.style); }

}  // namespace gtk_host_detail

struct CGtkHost::Shown {
  Hwnd hwnd = 0;
  CGtkHost* host = nullptr;
  TopLevelTraits traits;
  bool traitsKnown = false;
  std::string title;
  Rect rect;            // the layer's window rectangle
  Rect reported;        // the last rectangle told to the layer (or asked of the display)
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* overlay = nullptr;  // holds the drawing and, over it, the web views
  GtkIMContext* input = nullptr;
  bool popup = false;
  bool wanted = false;  // the layer shows it
  bool mapped = false;  // GTK shows it
  bool placedOnce = false;
  bool drawPending = false;
  int gtkState = gtk_host_detail::kShowNormal;  // as the display last said
  cairo_surface_t* image = nullptr;  // a reference to the layer's image
};

struct CGtkHost::Drag {
  GdkDragContext* context = nullptr;
  Hwnd over = 0;
  DropData data;
  bool asked = false;    // the uri-list was asked for
  bool entered = false;  // the layer's targets heard DragEnter
  Point last;
  std::uint32_t time = 0;
  guint leaving = 0;     // the idle that ends a drag that left
};
