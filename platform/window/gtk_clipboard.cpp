// The desktop host's clipboard: what the program put there is kept in the host, by target,
// and handed over when another program asks; reads ask GTK's clipboard.
#include "platform/window/gtk_host.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"

namespace {

// Announce offers these for the one stored text and Texty recognises them, so a name added here
// takes effect in both.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};

GtkClipboard* TheClipboard() { return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD); }

}  // namespace

// Matches whole names, case included. COMPOUND_TEXT counts as text here although Announce does not
// offer it.
bool CGtkHost::Texty(std::string_view target) const {
  return std::any_of(std::begin(kTextTargets), std::end(kTextTargets), [&](const char* t) { return target == t; }) ||
         target == "COMPOUND_TEXT";
}

void CGtkHost::Announce() {
  std::vector<std::string> names;
  if (mClipboard.count("")) names.assign(std::begin(kTextTargets), std::end(kTextTargets));
  for (const auto& [target, bytes] : mClipboard)
    if (!target.empty()) names.push_back(target);
  mAnnounced = names;  // GTK's entries point at these names
  std::vector<GtkTargetEntry> targets;
  // The index becomes the info number GTK hands back in a request: with text and one other format
  // stored, 0 to 4 are the text names and 5 is the format.
  for (std::size_t i = 0; i < mAnnounced.size(); ++i) targets.push_back({mAnnounced[i].data(), 0, static_cast<guint>(i)});
  // Setting the clipboard again makes GTK run the previous clear callback inside this call;
  // without the flag it would empty the mClipboard just filled.
  mAnnouncing = true;
  mOwnClipboard = gtk_clipboard_set_with_data(
      TheClipboard(), targets.data(), static_cast<guint>(targets.size()),
      [](GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
        auto& self = *static_cast<CGtkHost*>(data);
        if (info >= self.mAnnounced.size()) return;
        const std::string target = self.mAnnounced[info];
        // One stored text serves all these targets, and GTK converts it to the encoding of the one
        // requested.
        if (self.Texty(target)) {
          const auto text = self.mClipboard.find("");
          if (text != self.mClipboard.end())
            gtk_selection_data_set_text(selection, text->second.data(), static_cast<gint>(text->second.size()));
          return;
        }
        const auto found = self.mClipboard.find(target);
        if (found == self.mClipboard.end()) return;
        gtk_selection_data_set(selection, gdk_atom_intern(target.c_str(), FALSE), 8,
                               reinterpret_cast<const guchar*>(found->second.data()),
                               static_cast<gint>(found->second.size()));
      },
      [](GtkClipboard*, gpointer data) {
        auto& self = *static_cast<CGtkHost*>(data);
        if (self.mAnnouncing) return;  // replaced by the program itself
        // Another owner has taken over: reads go to GTK from here on, and the next SetData starts
        // from nothing.
        self.mOwnClipboard = false;
        self.mClipboard.clear();
      },
      this);
  mAnnouncing = false;
  if (targets.empty()) gtk_clipboard_clear(TheClipboard());
}

// Drops the other formats too, so text must be set before the data that is to accompany it.
bool CGtkHost::SetText(std::string_view text) {
  mClipboard.clear();
  mClipboard[""] = std::string(text);
  Announce();
  return mOwnClipboard;
}

bool CGtkHost::SetData(std::string_view format, std::string_view bytes) {
  // While the host still owns the clipboard, the new format joins what is there.
  if (!mOwnClipboard) mClipboard.clear();
  mClipboard[ClipboardMimeType(format)] = std::string(bytes);
  Announce();
  return mOwnClipboard;
}

void CGtkHost::Clear() {
  mClipboard.clear();
  // Contents owned by another program are left alone.
  if (mOwnClipboard) {
    mAnnouncing = true;
    gtk_clipboard_clear(TheClipboard());
    mAnnouncing = false;
  }
  // The clear callback returned early under mAnnouncing, so ownership is dropped here.
  mOwnClipboard = false;
}

std::optional<std::string> CGtkHost::GetText() {
  if (mOwnClipboard) {
    auto found = mClipboard.find("");
    if (found == mClipboard.end()) return std::nullopt;
    return found->second;
  }
  // GTK runs the main loop while it waits, so other events may be handled before this returns.
  gchar* text = gtk_clipboard_wait_for_text(TheClipboard());
  if (!text) return std::nullopt;
  std::string out = text;
  g_free(text);
  return out;
}

std::optional<std::string> CGtkHost::GetData(std::string_view format) {
  // The same mapping as in SetData, so that both arrive at the same key.
  const std::string mime = ClipboardMimeType(format);
  if (mOwnClipboard) {
    auto found = mClipboard.find(mime);
    if (found == mClipboard.end()) return std::nullopt;
    return found->second;
  }
  GtkSelectionData* selection = gtk_clipboard_wait_for_contents(TheClipboard(), gdk_atom_intern(mime.c_str(), FALSE));
  if (!selection) return std::nullopt;
  // Some owners answer every target with what they hold (xclip gives its text when asked for
  // a file list): bytes of another type than asked for are not that format.
  gchar* typeName = gdk_atom_name(gtk_selection_data_get_data_type(selection));
  const std::string type = typeName ? typeName : "";
  g_free(typeName);
  std::optional<std::string> bytes;
  const guchar* data = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // Text names stand in for one another: text/plain answered as UTF8_STRING is accepted, with its
  // bytes unconverted. A failed transfer has a negative length.
  if ((type == mime || (Texty(type) && Texty(mime))) && gtk_selection_data_get_format(selection) == 8 && data &&
      length >= 0)
    bytes = std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  gtk_selection_data_free(selection);
  return bytes;
}
