// Test support for driving the built program on an X display as a user would: start it
// with its own HOME and DISPLAY, find its top-level windows by title, send keys and clicks
// with xdotool, grab a window's pixels with ImageMagick's import and compare them with the
// picture the headless host draws. Header-only; the tests that use it link the window layer.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/geometry.h"
#include "platform/testing/run_tool.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace program_on_display {

inline std::string ProgramPath() {
  std::error_code ignored;
  // The build tree's app/brantovale, from a test of a folder at any depth.
  const std::filesystem::path test = std::filesystem::read_symlink("/proc/self/exe", ignored);
  for (std::filesystem::path at = test.parent_path(); at.has_relative_path(); at = at.parent_path())
    if (std::filesystem::exists(at / "app" / "brantovale")) return (at / "app" / "brantovale").string();
  return (test.parent_path().parent_path() / "app" / "brantovale").string();
}

// A new empty folder of this process's own, to serve a program run as its HOME.
inline std::string FreshHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "home-XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
  return pattern;
}

// The standard streams of a started program: a file for each (empty: the test's own).
struct Streams {
  std::string in, out, err = "/dev/null";
};

// Starts the program with exactly this environment and these arguments after its name, its
// standard streams as given. The process id, 0 when it did not start.
inline pid_t Spawn(const std::string& program, std::vector<std::string> env, std::vector<std::string> arguments,
                   const Streams& streams) {
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!streams.in.empty()) posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
  for (const auto& [fd, path] : {std::pair{1, &streams.out}, std::pair{2, &streams.err}})
    if (!path->empty()) posix_spawn_file_actions_addopen(&actions, fd, path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// Starts the program with DISPLAY set as given (unset when empty), HOME as given (its data
// and settings folders inside it) and the arguments; its standard error goes to /dev/null.
// The process id, 0 when it did not start.
inline pid_t Start(const std::string& program, const std::string& display, const std::string& home,
                   const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const char* name : {"DISPLAY=", "HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME="}) replaced |= entry.rfind(name, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + home);
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  return Spawn(program, std::move(env), arguments, Streams{});
}

// The exit status, or -1 when the program has not ended within the time (it is killed;
// the time is stretched by TestWaitFactor).
inline int WaitFor(pid_t pid, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + TestWait(within);
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Kills the program at the end of the scope unless it has ended (a test that stops early
// leaves nothing running).
struct CRunningProgram {
  pid_t pid = 0;
  ~CRunningProgram() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// A fixed pause of a test for the program to take what it was sent, stretched by
// TestWaitFactor as the waits are.
inline void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time * TestWaitFactor()); }

// Polls until done() or the time (stretched by TestWaitFactor) is up.
template <typename Done>
bool Within(std::chrono::seconds time, Done done) {
  const auto end = std::chrono::steady_clock::now() + TestWait(time);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A window may go between the listing and the questions about it: its errors are ignored
// (Xlib's own handler ends the process).
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The window's title (UTF-8: _NET_WM_NAME, else WM_NAME), empty when it has none or is gone.
inline std::string TitleOf(Display* d, Window window) {
  const XErrorHandler before = XSetErrorHandler(IgnoreXError);
  std::string title;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  char* name = nullptr;
  if (title.empty() && XFetchName(d, window, &name) && name) title = name;
  if (name) XFree(name);
  XSync(d, False);
  XSetErrorHandler(before);
  return title;
}

// Whether the window has a title at all (an empty one included).
inline bool HasTitle(Display* d, Window window) {
  const XErrorHandler before = XSetErrorHandler(IgnoreXError);
  bool named = false;
  for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 0, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && type != 0)
      named = true;
    if (data) XFree(data);
  }
  XSync(d, False);
  XSetErrorHandler(before);
  return named;
}

// The program windows a user sees, front of the stacking order last: pop-ups (override-
// redirect children of the root) and the clients the window manager manages (with WM_STATE,
// inside its frames), or named children of the root on a display without a manager.
inline void CollectShownWindows(Display* d, Window at, int depth, std::vector<Window>& out) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, at, &root, &parent, &children, &count)) return;
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(d, children[i], wmState, 0, 1, False, AnyPropertyType, &type, &format,
                                            &items, &after, &data) == Success && type != 0;
    if (data) XFree(data);
    char* name = nullptr;
    const bool named = depth == 0 && XFetchName(d, children[i], &name) && name;
    if (name) XFree(name);
    if (managed) {
      out.push_back(children[i]);
    } else if (depth < 2) {
      // A manager's frames may be named or override-redirect themselves (icewm's are both):
      // the clients inside count, the root's child itself only when it holds none.
      const size_t before = out.size();
      CollectShownWindows(d, children[i], depth + 1, out);
      if (depth == 0 && (a.override_redirect || named) && out.size() == before) out.push_back(children[i]);
    }
  }
  if (children) XFree(children);
}

// The override-redirect windows shown (the program's pop-ups: menus, tips, drop-downs),
// front of the stacking order last.
inline std::vector<Window> ShownPopUps(Display* d) {
  std::vector<Window> shown, popUps;
  CollectShownWindows(d, DefaultRootWindow(d), 0, shown);
  for (Window w : shown) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) && a.override_redirect) popUps.push_back(w);
  }
  return popUps;
}

// The shown window titled so; 0 when there is none.
inline Window FindByTitle(Display* d, const std::string& title) {
  std::vector<Window> shown;
  const XErrorHandler before = XSetErrorHandler(IgnoreXError);
  CollectShownWindows(d, DefaultRootWindow(d), 0, shown);
  XSync(d, False);
  XSetErrorHandler(before);
  for (Window w : shown)
    if (HasTitle(d, w) && TitleOf(d, w) == title) return w;
  return 0;
}

// The window that has the keyboard's focus (0 when none has).
inline Window FocusedWindow(Display* d) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus == PointerRoot ? 0 : focus;
}

// Whether the keyboard's focus is in the window: on it or on one of its descendants.
inline bool FocusIsIn(Display* d, Window window) {
  const XErrorHandler before = XSetErrorHandler(IgnoreXError);
  Window at = FocusedWindow(d);
  const Window root = DefaultRootWindow(d);
  while (at != 0 && at != root && at != window) {
    Window parentRoot = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, at, &parentRoot, &parent, &children, &count)) parent = 0;
    if (children) XFree(children);
    at = parent;
  }
  XSync(d, False);
  XSetErrorHandler(before);
  return at == window && window != 0;
}

// What a user does with xdotool: keys go to the window under the pointer.
inline bool XdoTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunOracle(argv).has_value();
}

// File > Exit from the keyboard: the File menu opened, and once its pop-up shows (keys sent
// before it is up go to the window behind it, which under load loses them) Up to Exit and
// Return. False when a key could not be sent or no menu showed.
inline bool ExitFromFileMenu(Display* d) {
  const std::size_t before = ShownPopUps(d).size();
  if (!XdoTool({"key", "--clearmodifiers", "alt+f"})) return false;
  if (!Within(std::chrono::seconds(10), [&] { return ShownPopUps(d).size() > before; })) return false;
  return XdoTool({"key", "--clearmodifiers", "Up"}) && XdoTool({"key", "--clearmodifiers", "Return"});
}

// The program's alert (titled "Brantovale", as the progress window that may show for a moment
// before it is): waits until such a window stays, answers it with Return and waits until it
// goes. False when it never showed or never went.
inline bool AnswerTheAlert(Display* d) {
  const bool shown = Within(std::chrono::seconds(30), [&] {
    if (FindByTitle(d, "Brantovale") == 0) return false;
    Pause(std::chrono::milliseconds(1500));
    return FindByTitle(d, "Brantovale") != 0;
  });
  return shown && XdoTool({"key", "--clearmodifiers", "Return"}) &&
         Within(std::chrono::seconds(30), [&] { return FindByTitle(d, "Brantovale") == 0; });
}

// The program's import progress window (untitled): waits until it shows and stays, then
// with import presses Return twice (Import after a clean check, then Close), else Escape
// (Close, after a refusal), and waits until it goes. False when it never showed or never went.
inline bool AnswerImportProgress(Display* d, bool import) {
  const auto shown = [&] { return FindByTitle(d, "") != 0; };
  const bool stayed = Within(std::chrono::seconds(30), [&] {
    if (!shown()) return false;
    Pause(std::chrono::milliseconds(1500));
    return shown();
  });
  if (!stayed) return false;
  for (const char* key : import ? std::vector<const char*>{"Return", "Return"} : std::vector<const char*>{"Escape"}) {
    if (!XdoTool({"key", "--clearmodifiers", key})) return false;
    Pause(std::chrono::milliseconds(1000));
  }
  return Within(std::chrono::seconds(30), [&] { return !shown(); });
}

// The window's pixels as ImageMagick's import grabs them from the server, read from its
// standard output: display tests run side by side, and a shared file would hand one of
// them another's picture.
inline std::unique_ptr<ImageSurface> Grab(Window window) {
  const std::optional<std::string> png = RunOracle({"import", "-window", std::to_string(window), "png:-"});
  if (!png || png->empty()) return nullptr;
  return DecodeImage(*png);
}

// Keeps the window's picture as <name>.png in the folder BV_KEEP_SCREENSHOTS names (nothing
// when it is not set): for looking at what a display test saw.
inline void KeepPicture(Window window, const std::string& name) {
  const char* keep = std::getenv("BV_KEEP_SCREENSHOTS");
  if (!keep) return;
  if (const std::unique_ptr<ImageSurface> shot = Grab(window))
    std::ofstream(std::string(keep) + "/" + name + ".png", std::ios::binary) << shot->EncodePNG();
}

// How many pixels of the area (at the same place in both pictures) differ.
// b's pixels lie at bOffset from a's: a picture drawn with the layer's own frame (a golden
// picture of the headless tests) has the client area the display shows at its frame's inset.
inline int Differing(ImageSurface& a, ImageSurface& b, const Rect& area, Point bOffset = {}) {
  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      differing += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x + bOffset.x, y + bOffset.y) & 0xFFFFFF);
  return differing;
}

// The inset of the client area in a headless picture of a dialog that draws its own frame
// (a dialog frame of 3 pixels and a caption of 23).
constexpr Point kDialogClientInFramedPicture{3, 26};

// Waits until the area of the window on the display equals the expected picture (whose
// pixels lie at expectedOffset); the count of differing pixels at the last try. The wait is
// long: a picture that settles ends it at once, and a loaded machine may take many seconds
// to draw.
inline int SettlesTo(Window window, ImageSurface& expected, const Rect& area, Point expectedOffset = {}) {
  int differing = -1;
  Within(std::chrono::seconds(30), [&] {
    std::unique_ptr<ImageSurface> shot = Grab(window);
    differing = shot ? Differing(*shot, expected, area, expectedOffset) : -1;
    return differing == 0;
  });
  return differing;
}

// Where the display tests have the program's frame: its client area (menu bar included) at
// (8, 31) on the screen and 1264 x 955, where a frame of the layer's own at the screen's top
// left (1280 x 994) had it. Places measured on the screen inside the frame, and in dialogs
// centred over it, stay where they were measured, whatever the window manager's theme.
constexpr Rect kFramePlace{8, 31, 8 + 1264, 31 + 955};

// The window's client area on the screen.
inline Rect ScreenRectOf(Display* d, Window window) {
  const XErrorHandler before = XSetErrorHandler(IgnoreXError);
  XWindowAttributes a{};
  int x = 0, y = 0;
  Window child = 0;
  const bool known = XGetWindowAttributes(d, window, &a) &&
                     XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XSync(d, False);
  XSetErrorHandler(before);
  return known ? Rect{x, y, x + a.width, y + a.height} : Rect{};
}

// Moves and sizes the program's frame to kFramePlace (as a user could by dragging it);
// false when the window manager did not put it there.
inline bool PlaceFrame(Display* d, Window frame) {
  if (ScreenRectOf(d, frame) == kFramePlace) return true;
  const std::string id = std::to_string(frame);
  if (!XdoTool({"windowsize", "--sync", id, std::to_string(kFramePlace.Width()), std::to_string(kFramePlace.Height()),
                "windowmove", "--sync", id, std::to_string(kFramePlace.left), std::to_string(kFramePlace.top)}))
    return false;
  return Within(std::chrono::seconds(10), [&] { return ScreenRectOf(d, frame) == kFramePlace; });
}

// Waits until the window has drawn itself and stays so: two pictures of it grabbed a moment
// apart agree and are not of one colour. A window just mapped may not yet have run its
// set-up (a slow program lays out and loads after the map), and a click before that
// reaches nothing. Gives up after a few seconds: a window with a moving part never stays.
inline void WaitUntilDrawn(Window window) {
  const auto drawn = [](ImageSurface& picture) {
    const std::uint32_t first = picture.Pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < picture.Height(); y += 4)
      for (int x = 0; x < picture.Width(); x += 4)
        if ((picture.Pixel(x, y) & 0xFFFFFF) != first) return true;
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + TestWait(std::chrono::seconds(3));
  std::unique_ptr<ImageSurface> before = Grab(window);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::unique_ptr<ImageSurface> now = Grab(window);
    if (before && now && before->Width() == now->Width() && before->Height() == now->Height() && drawn(*now) &&
        Differing(*before, *now, {0, 0, now->Width(), now->Height()}) == 0)
      return;
    before = std::move(now);
  }
}

// The picture of a PNG file (a golden picture of the headless tests); null when it does not read.
inline std::unique_ptr<ImageSurface> ReadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return DecodeImage(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// The first pixel, row by row from row 60 (below the menu bar), of the colour: where the
// caption of a window inside the frame begins; -1, -1 when there is none.
inline Point FirstPixelOf(ImageSurface& image, std::uint32_t colour) {
  for (int y = 60; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((image.Pixel(x, y) & 0xFFFFFF) == colour) return {x, y};
  return {-1, -1};
}

// How many pixels of the golden's area differ in the shot of the frame, the window inside
// lined up by its caption (the colour at inCaption in the golden; the frames around differ
// in size); -1 when the caption or the area is not in the shot.
inline int DifferingFromGolden(ImageSurface& shot, ImageSurface& golden, const Rect& area, Point inCaption) {
  const std::uint32_t caption = golden.Pixel(inCaption.x, inCaption.y) & 0xFFFFFF;
  const Point g = FirstPixelOf(golden, caption), s = FirstPixelOf(shot, caption);
  if (g.x < 0 || s.x < 0) return -1;
  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const int sx = x - g.x + s.x, sy = y - g.y + s.y;
      if (sx < 0 || sy < 0 || sx >= shot.Width() || sy >= shot.Height()) return -1;
      differing += (shot.Pixel(sx, sy) & 0xFFFFFF) != (golden.Pixel(x, y) & 0xFFFFFF);
    }
  return differing;
}

// Waits until the golden's areas agree with the window's picture (DifferingFromGolden, lined
// up by the caption at inCaption of the golden), or 30 seconds have passed: a window still
// drawing is not yet different. The pixels that differ at the last try; -1 when they cannot
// be placed. The last picture grabbed is left in shot when one is asked for.
inline int SettlesToGolden(Window window, ImageSurface& golden, const std::vector<Rect>& areas, Point inCaption,
                           std::unique_ptr<ImageSurface>* shot = nullptr) {
  int differing = -1;
  Within(std::chrono::seconds(30), [&] {
    std::unique_ptr<ImageSurface> now = Grab(window);
    if (!now) return false;
    differing = 0;
    for (const Rect& area : areas) {
      const int here = DifferingFromGolden(*now, golden, area, inCaption);
      differing = here < 0 || differing < 0 ? -1 : differing + here;
    }
    if (shot) *shot = std::move(now);
    return differing == 0;
  });
  return differing;
}

}  // namespace program_on_display
