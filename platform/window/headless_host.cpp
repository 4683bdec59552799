/*
 * Simulates a display in memory, with a script of timed events for input and a counter, mNow, for
 * the clock. The scheduling methods append to mScript, and WaitForInput hands the events out,
 * jumping the clock forward instead of sleeping. Present keeps a copy of each window's pixels,
 * which Screenshot later stacks by mOrder into one image of the desktop. Speech and theme icons
 * are set up when first asked for and then kept.
 */
#include "platform/window/headless_host.h"

#include <cairo.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include <fstream>
#include <sstream>

#include "platform/drawing/graphics.h"
#include "platform/espeak_speech.h"
#include "platform/window/icon_theme_files.h"
#include "platform/window/recording_browser.h"
#include "platform/window/theme_icons.h"

namespace {

// Compares through the signed difference, so the order survives the 32-bit millisecond counter
// wrapping: for a = 0xFFFFFFF0 and b = 0x10 the difference is -32, and a counts as earlier. This
// holds while the two times are less than 2^31 ms apart.
bool NotAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) <= 0; }

std::vector<MonitorInfo> DefaultMonitors() {
  MonitorInfo m;
  m.monitor = {0, 0, 1024, 768};
  m.work = {0, 0, 1024, 728};
  m.primary = true;
  return {m};
}

}  // namespace

CHeadlessHost::CHeadlessHost() : CHeadlessHost(DefaultMonitors()) {}

// An empty list is replaced, so mMonitors has at least one entry, which Screenshot relies on when
// it takes front().
CHeadlessHost::CHeadlessHost(std::vector<MonitorInfo> monitors)
    : mMonitors(monitors.empty() ? DefaultMonitors() : std::move(monitors)) {}

// The folder exists only if Speech() made an engine. The error_code overload keeps a failed
// removal from throwing out of the destructor.
CHeadlessHost::~CHeadlessHost() {
  if (!mSpeech) return;
  std::error_code ignored;
  std::filesystem::remove_all(mSpeech->WaveFolder(), ignored);
}

// The cached images, misses included, belong to the previous theme and must go with it. An empty
// name leaves no theme, and ThemeIcon then returns null.
void CHeadlessHost::SetIconTheme(const std::string& theme, std::vector<std::string> baseFolders) {
  mThemeIcons.clear();
  mIconTheme.reset();
  if (theme.empty()) return;
  if (baseFolders.empty()) baseFolders = CIconThemeFiles::DefaultBaseFolders();
  mIconTheme = std::make_unique<CIconThemeFiles>(theme, std::move(baseFolders));
}

std::unique_ptr<MEmbeddedBrowser> CHeadlessHost::MakeBrowser(Hwnd) { return std::make_unique<CRecordingBrowser>(); }

// An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so pattern holds the real
// folder name when the engine gets it. On failure nothing is stored, and the next call tries
// again.
SpeechEngine* CHeadlessHost::Speech() {
  if (!mSpeech) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/bv-speech-XXXXXX";
    // mkdtemp makes the folder 0700: what is said stays the user's.
    if (!mkdtemp(pattern.data())) return nullptr;
    mSpeech = std::make_unique<CEspeakSpeech>("espeak-ng", pattern);
  }
  return mSpeech.get();
}

std::unique_ptr<ImageSurface> CHeadlessHost::ThemeIcon(std::string_view name, int size) {
  if (!mIconTheme || size < 1 || size > kMaxThemeIconSize) return nullptr;
  const auto key = std::make_pair(std::string(name), size);
  auto it = mThemeIcons.find(key);
  if (it == mThemeIcons.end()) {
    std::vector<std::uint32_t> pixels;
    if (const std::string path = mIconTheme->Find(name, size); !path.empty()) {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      if (std::unique_ptr<ImageSurface> icon = FitIconImage(DecodeImage(bytes.str()), size)) pixels = icon->Pixels();
    }
    // An icon that wasn't found or couldn't be decoded is stored as an empty vector, so the search
    // and file read aren't repeated. Callers get a fresh image each time and can't alter the
    // cached pixels.
    it = mThemeIcons.emplace(key, std::move(pixels)).first;
  }
  if (it->second.empty()) return nullptr;
  auto icon = std::make_unique<ImageSurface>(size, size);
  icon->SetPixels(it->second);
  return icon;
}

// Returns false only when there is no deadline and the script is empty; reaching a deadline
// returns true with nothing added to out. With the clock at 100, an event at 150 and a deadline of
// 120, the clock moves to 120 and no event comes; a next call with deadline 200 moves it to 150
// and delivers.
bool CHeadlessHost::WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) {
  const auto takeDue = [&] {
    // Stops at the first later event, which is enough because Schedule keeps the queue in time
    // order. Events sharing a time leave in one batch.
    while (!mScript.empty() && NotAfter(mScript.front().timeMs, mNow)) {
      out.push_back(mScript.front());
      mScript.pop_front();
    }
  };
  if (mLookHook && mScript.empty()) mLookHook();
  if (!mScript.empty() && NotAfter(mScript.front().timeMs, mNow)) {
    takeDue();
    return true;
  }
  // This hook runs only when the call would really have to wait: nothing queued and the deadline,
  // if any, still ahead. It may fill the script, so the queue is looked at again.
  if (mWaitHook && mScript.empty() && (!deadlineMs || !NotAfter(*deadlineMs, mNow))) {
    mWaitHook();
    if (!mScript.empty() && NotAfter(mScript.front().timeMs, mNow)) {
      takeDue();
      return true;
    }
  }
  if (!deadlineMs) {
    if (mScript.empty()) return false;  // nothing can ever come
    mNow = mScript.front().timeMs;
    takeDue();
    return true;
  }
  if (!mScript.empty() && NotAfter(mScript.front().timeMs, *deadlineMs)) {
    mNow = mScript.front().timeMs;
    takeDue();
    return true;
  }
  if (NotAfter(mNow, *deadlineMs)) mNow = *deadlineMs;  // the clock never goes back
  return true;
}

void CHeadlessHost::Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) {
  Shown& shown = mShown[top];
  shown.rect = windowRect;
  // As on a display, only what the layer says changed is taken from its image (the whole of
  // an image of another size), copied as the image holds it: premultiplied, converted only
  // when the screen is read.
  Rect area{0, 0, pixels.Width(), pixels.Height()};
  if (shown.width == pixels.Width() && shown.height == pixels.Height() && !shown.pixels.empty()) {
    const int scale = pixels.DeviceScale();
    // The dirty rectangle is scaled to image pixels: at scale 2, 10..20 becomes 20..40.
    // Intersecting keeps the copy inside the buffer.
    area = area.Intersect(Rect{dirty.left * scale, dirty.top * scale, dirty.right * scale, dirty.bottom * scale});
  } else {
    shown.width = pixels.Width();
    shown.height = pixels.Height();
    shown.pixels.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
  }
  // Counted even when the changed area is empty; the window's rectangle has been updated by then
  // too.
  ++mPresents;
  if (area.IsEmpty()) return;
  cairo_surface_t* surface = pixels.CairoSurface();
  // Cairo must finish pending drawing before the pixel memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(&shown.pixels[static_cast<std::size_t>(y) * shown.width + area.left], data + y * stride + 4 * area.left,
                static_cast<std::size_t>(area.Width()) * 4);
}

void CHeadlessHost::TopLevelDestroyed(Hwnd top) {
  mShown.erase(top);
  mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), top), mOrder.end());
}

// The delay runs from the last queued event, or from the clock if none is queued. With the clock
// at 0, delays of 10, 5 and 0 give times 10, 15 and 15.
void CHeadlessHost::Schedule(HostEvent event, std::uint32_t delayMs) {
  const std::uint32_t base = mScript.empty() ? mNow : mScript.back().timeMs;
  event.timeMs = base + delayMs;
  mScript.push_back(event);
}

void CHeadlessHost::Schedule(HostEvent::Kind kind, Point screen, int button, int virtualKey, std::uint32_t character,
                             int wheelDelta, std::uint32_t delayMs) {
  HostEvent e;
  e.kind = kind;
  e.pt = screen;
  e.button = button;
  e.virtualKey = virtualKey;
  e.character = character;
  e.wheelDelta = wheelDelta;
  Schedule(e, delayMs);
}

void CHeadlessHost::MouseMove(Point screen, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kMouseMove, screen, 0, 0, 0, 0, delayMs);
}

void CHeadlessHost::MouseDown(Point screen, int button, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kButtonDown, screen, button, 0, 0, 0, delayMs);
}

void CHeadlessHost::MouseUp(Point screen, int button, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kButtonUp, screen, button, 0, 0, 0, delayMs);
}

// The release has no delay of its own, so it shares the press's time and both arrive from the same
// WaitForInput call.
void CHeadlessHost::Click(Point screen, int button, std::uint32_t delayMs) {
  MouseDown(screen, button, delayMs);
  MouseUp(screen, button, 0);
}

void CHeadlessHost::KeyDown(int virtualKey, std::uint32_t character, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kKeyDown, {}, 0, virtualKey, character, 0, delayMs);
}

void CHeadlessHost::KeyUp(int virtualKey, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kKeyUp, {}, 0, virtualKey, 0, 0, delayMs);
}

void CHeadlessHost::Key(int virtualKey, std::uint32_t character, std::uint32_t delayMs) {
  KeyDown(virtualKey, character, delayMs);
  KeyUp(virtualKey, 0);
}

void CHeadlessHost::Wheel(Point screen, int delta, std::uint32_t delayMs) {
  Schedule(HostEvent::Kind::kWheel, screen, 0, 0, 0, delta, delayMs);
}

std::unique_ptr<ImageSurface> CHeadlessHost::Screenshot() {
  // Monitors may lie left of or above the origin, so the image starts at their common top left
  // corner: with all.left at -800, a window at x = -700 lands in column 100.
  Rect all = mMonitors.front().monitor;
  for (const MonitorInfo& m : mMonitors) {
    all.left = std::min(all.left, m.monitor.left);
    all.top = std::min(all.top, m.monitor.top);
    all.right = std::max(all.right, m.monitor.right);
    all.bottom = std::max(all.bottom, m.monitor.bottom);
  }
  const int width = all.Width(), height = all.Height();
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(width) * height, 0xFF000000u);
  // Walks mOrder backwards, so its first window is drawn last and ends on top. Windows that have
  // presented nothing are skipped.
  for (auto it = mOrder.rbegin(); it != mOrder.rend(); ++it) {
    auto found = mShown.find(*it);
    if (found == mShown.end()) continue;
    const Shown& s = found->second;
    // The kept pixels are premultiplied: read back through an image of their own.
    ImageSurface kept(s.width, s.height);
    cairo_surface_flush(kept.CairoSurface());
    unsigned char* data = cairo_image_surface_get_data(kept.CairoSurface());
    const int stride = cairo_image_surface_get_stride(kept.CairoSurface());
    for (int y = 0; y < s.height; ++y)
      std::memcpy(data + y * stride, &s.pixels[static_cast<std::size_t>(y) * s.width], static_cast<std::size_t>(s.width) * 4);
    // Tells cairo that the memory was written behind its back, before Pixels() reads the image.
    cairo_surface_mark_dirty(kept.CairoSurface());
    const std::vector<std::uint32_t> pixels = kept.Pixels();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const int sx = s.rect.left + x - all.left, sy = s.rect.top + y - all.top;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
        // Each pixel replaces what is beneath it at full alpha; windows aren't blended.
        screen[static_cast<std::size_t>(sy) * width + sx] = pixels[static_cast<std::size_t>(y) * s.width + x] | 0xFF000000u;
      }
  }
  auto image = std::make_unique<ImageSurface>(width, height);
  image->SetPixels(screen);
  return image;
}

void CHeadlessHost::CloseBox(Hwnd top, std::uint32_t delayMs) {
  HostEvent event;
  event.kind = HostEvent::Kind::kClose;
  event.window = top;
  Schedule(event, delayMs);
}
