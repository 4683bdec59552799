/*
 * Routes one drag at a time to the registered windows. Each drag call finds the target under the
 * pointer with TargetAt, and Switch sends the leave and enter calls when that target changes,
 * keeping the current window and its last effect. Drop ends the drag and clears that state. Apart
 * from this, FilesFromUriList turns uri-list text into local paths, refusing line by line what
 * does not decode to an absolute path.
 */
#include "platform/window/drag_drop.h"

#include "platform/window/window_system.h"

bool CDragDrop::RegisterDragDrop(Hwnd hwnd, MDropTarget* target) {
  if (!mWs.IsWindow(hwnd) || !target) return false;
  // emplace leaves an existing entry alone, so a second registration fails and the first target
  // stays.
  return mTargets.emplace(hwnd, target).second;
}

void CDragDrop::RevokeDragDrop(Hwnd hwnd) {
  // Without this, a window registered again during the same drag would count as already entered
  // and get no DragEnter.
  if (mOver == hwnd) mOver = 0;
  mTargets.erase(hwnd);
}

// Climbs from the innermost window; a registered but disabled window is passed over and its
// parents are still tried.
Hwnd CDragDrop::TargetAt(Point screen) const {
  for (Hwnd h = mWs.WindowFromPoint(screen); h != 0; h = mWs.GetParent(h))
    if (mTargets.count(h) && mWs.IsWindowEnabled(h)) return h;
  return 0;
}

// The window must be 0 or come from TargetAt, because mTargets[to] would otherwise insert a null
// target.
void CDragDrop::Switch(Hwnd to, Point screen, WParam keyState) {
  if (to == mOver && mWs.IsWindow(to)) return;
  auto old = mTargets.find(mOver);
  if (old != mTargets.end() && mWs.IsWindow(mOver)) old->second->DragLeave();
  mOver = to;
  mEffect = DROPEFFECT_NONE;
  if (to) mEffect = mTargets[to]->DragEnter(mData, mWs.ScreenToClient(to, screen), keyState);
}

std::uint32_t CDragDrop::DragEnter(const DropData& data, Point screen, WParam keyState) {
  mData = data;
  mOver = 0;
  Switch(TargetAt(screen), screen, keyState);
  return mEffect;
}

std::uint32_t CDragDrop::DragOver(Point screen, WParam keyState) {
  const Hwnd to = TargetAt(screen);
  if (to != mOver) {
    Switch(to, screen, keyState);
    return mEffect;
  }
  if (to) mEffect = mTargets[to]->DragOver(mWs.ScreenToClient(to, screen), keyState);
  return mEffect;
}

void CDragDrop::DragLeave() { Switch(0, {}, 0); }

std::uint32_t CDragDrop::Drop(Point screen, WParam keyState) {
  const Hwnd to = TargetAt(screen);
  // Makes sure the window has been entered, as the pointer may have reached it without a DragOver.
  // A target that refused then gets DragLeave instead of Drop.
  Switch(to, screen, keyState);
  std::uint32_t effect = DROPEFFECT_NONE;
  if (to && mEffect != DROPEFFECT_NONE) effect = mTargets[to]->Drop(mData, mWs.ScreenToClient(to, screen), keyState);
  else if (to) mTargets[to]->DragLeave();
  mOver = 0;
  mData = {};
  return effect;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The percent-decoded path of one "file:" URI; empty when it is not a local absolute path.
std::string LocalPath(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  uri.remove_prefix(kScheme.size());
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost") return {};
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // Both digits must be present: in "/bad%2" the "%" is at 4 of 6 characters, so the whole path
    // is refused.
    if (i + 2 >= uri.size()) return {};
    const int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
    if (high < 0 || low < 0) return {};
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked after decoding, since "%00" becomes a NUL only there.
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

}  // namespace

std::vector<std::string> FilesFromUriList(std::string_view list) {
  std::vector<std::string> files;
  while (!list.empty()) {
    std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::string path = LocalPath(line);
    if (!path.empty()) files.push_back(std::move(path));
  }
  return files;
}
