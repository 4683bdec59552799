// Test support for display tests that compare the built program with the headless host: the
// program started with -W on the test display (the sample open in its frame) and its twin,
// the same start on a headless host in a HOME of its own, whose pictures the display's are
// compared with. The twin draws no frames where the desktop's window manager draws them,
// and its frame takes the size and place the display's frame was given.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composition_root.h"
#include "app/document_commands.h"
#include "app/main_frame.h"
#include "documents/document_open.h"
#include "documents/sample_document.h"
#include "platform/window/desktop_twin.h"
#include "platform/window/window_layer.h"
#include "platform/testing/scoped_variable.h"
#include "platform/window/x11_test_display.h"
#include "sample/sample_resource.h"
#include "ui/framework/application.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

struct SampleOnDisplayAndTwin {
  std::optional<ScopedVariable> twinHome;  // first, so the twin goes before the test's HOME comes back
  std::string home;  // the program's on the display
  program_on_display::CRunningProgram running;
  Display* display = nullptr;
  Window frame = 0;  // the program's frame on the display
  std::unique_ptr<CWindowLayer> layer;  // the twin's headless host
  std::unique_ptr<CMainFrame> twin;

  ~SampleOnDisplayAndTwin() {
    if (display) XCloseDisplay(display);
  }
};

// While it lives the program and its twin look for the standard plug-ins where there are
// none, so that both list the sample's custom reports only.
struct WithoutStandardPlugIns {
  ScopedVariable location{"Brantovale_StandardPlugInsLocation", "/nonexistent-standard-plug-ins"};
};

// Starts the program and its twin; a step that fails is a fatal failure of the calling test.
// prepareHome, when given, readies the program's HOME before it starts (its settings).
inline void StartSampleAndTwin(SampleOnDisplayAndTwin& both,
                               const std::function<void(const std::string& home)>& prepareHome = nullptr) {
  using namespace program_on_display;
  both.home = FreshHome();
  if (prepareHome) prepareHome(both.home);
  both.running.pid = Start(ProgramPath(), CTestDisplay::Name(), both.home, {"-W"});
  ASSERT_GT(both.running.pid, 0);
  both.display = XOpenDisplay(CTestDisplay::Name().c_str());
  ASSERT_NE(both.display, nullptr);
  // The frame, titled by the program or already by the sample.
  const std::string sampleTitle = std::string("Duvi Widgets Zint.brantovale - ") + kFrameTitle;
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    both.frame = FindByTitle(both.display, kFrameTitle);
    if (!both.frame) both.frame = FindByTitle(both.display, sampleTitle);
    return both.frame != 0;
  })) << "the frame did not appear";
  // The frame shows before the sample is open in it; keys sent before then are lost.
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    const std::string title = TitleOf(both.display, both.frame);
    return !title.empty() && title != kFrameTitle;
  }))
      << "the sample did not open";

  both.twinHome.emplace("HOME", FreshHome());
  InstallProgramServices();
  RegisterSampleDocumentResource();
  ASSERT_TRUE(PlaceFrame(both.display, both.frame)) << "the frame was not placed";
  WaitUntilDrawn(both.frame);
  both.layer = OpenDesktopTwinLayer();
  both.twin = std::make_unique<CMainFrame>(*both.layer);
  // Where the window manager has the display's frame (its client area).
  XWindowAttributes shown{};
  ASSERT_TRUE(XGetWindowAttributes(both.display, both.frame, &shown));
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(both.display, both.frame, DefaultRootWindow(both.display), 0, 0, &x, &y, &child);
  both.layer->Windows().SetWindowPos(both.twin->Frame(), 0, x, y, shown.width, shown.height,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(OpenSampleDocument({}, [](const std::string& path) {
    OpenDocumentOptions open;
    open.frontEnd = DocumentFrontEnd::kWindowed;
    return OpenDocument(path.c_str(), open).opened && FinishDocumentOpen();  // with the Navigator
  }));
}

// A copy of the twin's picture of its frame (null when it has none), to compare the
// display's with after the twin draws on.
inline std::unique_ptr<ImageSurface> TwinPicture(SampleOnDisplayAndTwin& both) {
  ImageSurface* live = both.layer->Windows().GetWindowImage(both.twin->Frame());
  return live ? DecodeImage(live->EncodePNG()) : nullptr;
}

// Where a window of the twin lies in the picture of its frame: the window's client area.
inline Rect TwinClientArea(SampleOnDisplayAndTwin& both, Hwnd window) {
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Point clientAt = ws.ClientToScreen(window, {0, 0});
  return ws.GetClientRect(window).Offset(clientAt.x - outer.left, clientAt.y - outer.top);
}

// The twin's picture of its frame once it has drawn, and in client where the window lies in it.
inline std::unique_ptr<ImageSurface> SettledTwinPicture(SampleOnDisplayAndTwin& both, Hwnd window, Rect& client) {
  both.layer->Windows().RunUntilIdle();
  client = TwinClientArea(both, window);
  return TwinPicture(both);
}

// A window's area (in the frame's picture) below its caption and inside its border: a loaded
// server may leave a window inactive once a modal window over it has closed, which changes only
// those.
inline Rect InsideCaptionAndBorder(const Rect& window) {
  return Rect{window.left + 10, window.top + 32, window.right - 10, window.bottom - 10};
}

// Moves the display's pointer out of the way, low in the frame, so that it draws no hover.
inline bool ParkPointer(SampleOnDisplayAndTwin& both) {
  return program_on_display::XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"});
}

// Ends both: the twin's document closed, File > Exit on the display and the program's end.
inline void ExitSampleAndTwin(SampleOnDisplayAndTwin& both) {
  using namespace program_on_display;
  both.twin.reset();
  CloseDocument(false);
  ASSERT_TRUE(ExitFromFileMenu(both.display));
  EXPECT_EQ(WaitFor(both.running.pid, std::chrono::seconds(30)), 0);
}

// After ExitSampleAndTwin: the shell's diagnose finds the document the program left sound,
// which is then opened here for the test to read (a fatal failure when it does not open).
inline void ExpectSoundSampleAndOpenIt(SampleOnDisplayAndTwin& both) {
  using namespace program_on_display;
  const std::string path = both.home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale";
  const std::string report =
      RunOracle({"env", "HOME=" + both.home, "XDG_DATA_HOME=" + both.home + "/.local/share",
                 "XDG_CONFIG_HOME=" + both.home + "/.config", ProgramPath(), "-q", "-e", "open file=\"" + path + "\"",
                 "-e", "diagnose"})
          .value_or("(the program failed)");
  EXPECT_NE(report.find("Blocks OK, "), std::string::npos) << report;
  EXPECT_NE(report.find("Transactions OK"), std::string::npos) << report;
  EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
}

// The picture of a modal window of type Form on the twin: run opens it; once it is at the front
// it is drawn, copied and answered (cancelled, unless answer is given). Null when it never
// showed.
template <typename Form>
std::unique_ptr<ImageSurface> TwinModalPicture(SampleOnDisplayAndTwin& both, const std::function<void()>& run,
                                               const std::function<void(Form&)>& answer = nullptr) {
  CWindowSystem& ws = both.layer->Windows();
  std::unique_ptr<ImageSurface> picture;
  const Hwnd twinFrame = both.twin->Frame();
  ws.SetTimer(twinFrame, 7, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(twinFrame, 7);
    Form* form = nullptr;
    for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<Form*>(b);
    if (!form) return;
    w.RunUntilIdle();
    if (ImageSurface* live = w.GetWindowImage(form->window->hwnd)) picture = DecodeImage(live->EncodePNG());
    if (answer) answer(*form);
    else form->CancelAndClose();
  });
  run();
  return picture;
}

// Once a window of that title shows on the display, Return answers it (its default
// button); false when it never showed or did not close.
inline bool AcceptDisplayWindow(SampleOnDisplayAndTwin& both, const std::string& title) {
  using namespace program_on_display;
  if (!Within(std::chrono::seconds(10), [&] { return FindByTitle(both.display, title) != 0; })) return false;
  return XdoTool({"key", "Return"}) &&
         Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, title) == 0; });
}

// Opens a window on the display by the keys (sent again, up to three times, until a window of
// that title shows), compares it with the twin's picture and closes it with Escape: the
// number of pixels that differ (within the areas, when given; else the whole picture), -1 when
// the window never showed or never closed. A window that differs is opened once more: an X
// server under load may drop an expose, and a second showing tells such a loss from a
// picture that is wrong.
// BV_KEEP_SCREENSHOTS=<folder> keeps both pictures there as <name>-twin.png and
// <name>-display.png.
inline int DisplayWindowDiffers(SampleOnDisplayAndTwin& both, const std::vector<std::string>& keys,
                                const std::string& title, ImageSurface& twin, const std::string& name,
                                std::vector<Rect> areas = {}) {
  using namespace program_on_display;
  if (areas.empty()) areas.push_back(Rect{0, 0, twin.Width(), twin.Height()});
  int differing = 0;
  for (int showing = 0; showing < 2; ++showing) {
    if (!XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"})) return -1;
    Window window = 0;
    for (int attempt = 0; attempt < 3 && !window; ++attempt) {
      for (const std::string& key : keys)
        if (!XdoTool({"key", key})) return -1;
      Within(std::chrono::seconds(10), [&] { return (window = FindByTitle(both.display, title)) != 0; });
    }
    if (!window) return -1;
    differing = 0;
    for (const Rect& area : areas) {
      const int here = SettlesTo(window, twin, area);
      differing = here < 0 || differing < 0 ? -1 : differing + here;
    }
    if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
      std::ofstream(std::string(keep) + "/" + name + "-twin.png", std::ios::binary) << twin.EncodePNG();
      if (std::unique_ptr<ImageSurface> shot = Grab(window))
        std::ofstream(std::string(keep) + "/" + name + "-display.png", std::ios::binary) << shot->EncodePNG();
    }
    if (!XdoTool({"key", "Escape"})) return -1;
    if (!Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, title) == 0; })) return -1;
    if (differing == 0) break;
    std::fprintf(stderr, "%s: %d pixels differ at showing %d\n", name.c_str(), differing, showing + 1);
  }
  return differing;
}
