// The headless host of the window layer: an in-memory screen, a virtual clock and a script
// of input events. Tests and CI run every window on it; the program uses it when it runs
// without a display. The clock moves only when a message loop waits (to the next scripted
// event or timer) or when the test advances it, so timers, double-click and tool-tip
// delays are exact and repeatable.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/window_host.h"

class CEspeakSpeech;
class CIconThemeFiles;
class ImageSurface;

class CHeadlessHost : public MWindowHost {
 public:
  // One 1024 x 768 monitor whose work area leaves 40 pixels at the bottom, unless others
  // are given (the primary one first).
  CHeadlessHost();
  explicit CHeadlessHost(std::vector<MonitorInfo> monitors);
  ~CHeadlessHost() override;

  // MWindowHost.
  std::uint32_t Milliseconds() override { return mNow; }
  bool WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) override;
  void Wake() override {}
  std::vector<MonitorInfo> Monitors() override { return mMonitors; }
  void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) override;
  void TopLevelsChanged(const std::vector<Hwnd>& frontToBack) override { mOrder = frontToBack; }
  void TopLevelDestroyed(Hwnd top) override;
  void ShowCursor(Hcursor cursor) override { mCursorShown = cursor; }

  // The pointer shape the layer showed last.
  Hcursor CursorShown() const { return mCursorShown; }

  // Frames as a desktop's window manager draws them: captioned and overlapped top-level
  // windows made from now on have no frame or caption of the layer's, as on the desktop
  // host (a twin whose pictures are compared with the desktop's).
  void SetDesktopFrames(bool on) { mDesktopFrames = on; }
  bool DrawsFrame(std::uint32_t style, std::uint32_t) override { return mDesktopFrames && DesktopDecorates(style); }

  // Icons from the files of this icon theme ("Adwaita"; icon_theme_files.h) under these
  // base folders (none given: the standard ones), as the desktop host draws them from the
  // user's theme; an empty name (as at start) shows the program's own drawings alone, so
  // that pictures of windows stay the same whatever themes a machine has.
  void SetIconTheme(const std::string& theme, std::vector<std::string> baseFolders = {});
  std::unique_ptr<ImageSurface> ThemeIcon(std::string_view name, int size) override;
  // The recording stand-in (recording_browser.h).
  std::unique_ptr<MEmbeddedBrowser> MakeBrowser(Hwnd top) override;
  // What the program says, by the espeak-ng program into WAV files of a private folder made
  // when first asked (removed with the host), the texts recorded: there is no sound here.
  SpeechEngine* Speech() override;
  // The engine that records it (null before anything was asked to speak).
  const CEspeakSpeech* SpeechRecording() const { return mSpeech.get(); }

  // The script: each event happens delayMs after the one scheduled before it (or after
  // now, when the script is empty). A loop that waits reaches it; one that has nothing
  // else to do moves the clock to it.
  void MouseMove(Point screen, std::uint32_t delayMs = 0);
  void MouseDown(Point screen, int button = 1, std::uint32_t delayMs = 0);
  void MouseUp(Point screen, int button = 1, std::uint32_t delayMs = 0);
  void Click(Point screen, int button = 1, std::uint32_t delayMs = 0);  // down and up
  void KeyDown(int virtualKey, std::uint32_t character = 0, std::uint32_t delayMs = 0);
  void KeyUp(int virtualKey, std::uint32_t delayMs = 0);
  void Key(int virtualKey, std::uint32_t character = 0, std::uint32_t delayMs = 0);  // down and up
  void Wheel(Point screen, int delta, std::uint32_t delayMs = 0);
  void CloseBox(Hwnd top, std::uint32_t delayMs = 0);  // the display's close box
  // Any event of the display itself, as a desktop's window manager makes them (a window
  // moved or resized, minimised, given the focus, the program's windows left).
  void DisplayEvent(HostEvent event, std::uint32_t delayMs = 0) { Schedule(event, delayMs); }
  bool ScriptDone() const { return mScript.empty(); }
  // Called whenever a loop is about to wait with the script spent, before the clock moves
  // on: a driver of the program looks at the screen there and scripts what comes next.
  void SetWaitHook(std::function<void()> hook) { mWaitHook = std::move(hook); }
  // Called whenever a loop looks for input, waiting or not, with the script spent: what a
  // driver scripts there at once comes to that very look (input in the middle of a round).
  void SetLookHook(std::function<void()> hook) { mLookHook = std::move(hook); }

  // The virtual clock, moved by hand.
  void AdvanceClock(std::uint32_t ms) { mNow += ms; }

  // The screen now: the shown top-level windows as last presented, back to front, over a
  // black desktop; the area of the monitors together.
  std::unique_ptr<ImageSurface> Screenshot();
  int PresentCount() const { return mPresents; }

 private:
  struct Shown {
    Rect rect;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };

  void Schedule(HostEvent event, std::uint32_t delayMs);
  void Schedule(HostEvent::Kind kind, Point screen, int button, int virtualKey, std::uint32_t character,
                int wheelDelta, std::uint32_t delayMs);

  std::vector<MonitorInfo> mMonitors;
  std::uint32_t mNow = 0;
  std::deque<HostEvent> mScript;
  std::vector<Hwnd> mOrder;
  std::unordered_map<Hwnd, Shown> mShown;
  int mPresents = 0;
  Hcursor mCursorShown = IDC_ARROW;
  std::function<void()> mWaitHook;
  std::function<void()> mLookHook;
  bool mDesktopFrames = false;
  std::unique_ptr<CIconThemeFiles> mIconTheme;
  std::unique_ptr<CEspeakSpeech> mSpeech;
  // Icons read from the theme, by name and size: their pixels, none for an icon it lacks.
  std::map<std::pair<std::string, int>, std::vector<std::uint32_t>> mThemeIcons;
};
