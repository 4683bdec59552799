// Test fixture for the built program on an X display managed by openbox, driven from its own
// menus: a fresh HOME for each test, the display's connection, and the helpers that wait for
// a window, type keys and run the command-line shell with the same HOME. Places in a window
// are in its client area (xdotool's --window origin): the window manager's frame is outside.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/composition_root.h"
#include "app/main_frame.h"
#include "documents/document_open.h"
#include "script/compiler/document_scripts.h"
#include "platform/testing/run_tool.h"
#include "platform/window/menus.h"
#include "platform/window/mnemonics.h"
#include "platform/window/resources.h"
#include "platform/window/window_system.h"
#include "ui/framework/window.h"
#include "platform/window/window_types.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/form_resource.h"
#include "ui/framework/pane.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

class ProgramOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    home = program_on_display::FreshHome();
    data = home + "/.local/share/Brantovale";
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  // The program's standard output for a command-line run with this HOME.
  std::string Shell(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                  "XDG_CONFIG_HOME=" + home + "/.config", program_on_display::ProgramPath(), "-q"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunOracle(argv).value_or("(the program failed)");
  }
  // The window of that title once it shows and has drawn itself; 0 when it did not show.
  // The program's frame ("Brantovale Zint", or a document's title before it) is put at
  // program_on_display::kFramePlace first.
  Window WaitForWindow(const std::string& title) {
    Window found = 0;
    program_on_display::Within(std::chrono::seconds(30),
                               [&] { return (found = program_on_display::FindByTitle(display, title)) != 0; });
    const std::string frameTitle = kFrameTitle;
    const bool frame = title == frameTitle || (title.size() > frameTitle.size() + 3 &&
                                               title.compare(title.size() - frameTitle.size() - 3, std::string::npos,
                                                             " - " + frameTitle) == 0);
    if (found && frame) EXPECT_TRUE(program_on_display::PlaceFrame(display, found)) << "the frame was not placed";
    if (found) program_on_display::WaitUntilDrawn(found);
    return found;
  }
  // Waits until the keyboard's focus is in the window: the window manager gives a new window
  // the focus in its own time, and keys sent before then go to the one behind it.
  bool WaitForFocus(Window window) {
    return program_on_display::Within(std::chrono::seconds(30),
                                      [&] { return program_on_display::FocusIsIn(display, window); });
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      ASSERT_TRUE(program_on_display::XdoTool({"key", "--clearmodifiers", key})) << key;
  }
  // Opens a menu by its key and, once its pop-up shows, types the keys in it (keys sent
  // before the pop-up is up go to the window behind it).
  void MenuKeys(const std::string& open, const std::vector<std::string>& keys) {
    const auto popUps = [&] { return program_on_display::ShownPopUps(display).size(); };
    const auto before = popUps();
    ASSERT_NO_FATAL_FAILURE(Keys({open}));
    ASSERT_TRUE(program_on_display::Within(std::chrono::seconds(10), [&] { return popUps() > before; }))
        << open << " opened no menu";
    Keys(keys);
  }

  // Answers the next alert with its default button.
  void AnswerAlert() {
    const Window alert = WaitForWindow("Brantovale");
    ASSERT_NE(alert, 0u) << "no alert";
    Keys({"Return"});
    EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), [&] {
      return program_on_display::FindByTitle(display, "Brantovale") != alert;
    })) << "the alert did not close";
  }

  // Answers the open or save dialog of that title with the path, typed over its name field.
  void AnswerFileDialog(const std::string& title, const std::string& path) {
    ASSERT_NE(WaitForWindow(title), 0u) << "the dialog \"" << title << "\" did not show";
    ASSERT_TRUE(program_on_display::XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(program_on_display::XdoTool({"type", "--delay", "20", path}));
    Keys({"Return"});
  }

  // A click at a place of a window (its client area's top left is 0, 0).
  static void ClickIn(Window window, int x, int y) {
    ASSERT_TRUE(program_on_display::XdoTool(
        {"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(program_on_display::XdoTool({"click", "1"}));
  }

  // Ctrl+T opens the Transactions list, its Sales Invoices view is chosen in the sidebar and
  // the first invoice of the list is clicked.
  static void HighlightFirstSalesInvoice(Window frame) {
    using program_on_display::XdoTool;
    EXPECT_TRUE(ChangesAfter(
        frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+t"}); }, {20, 80, 780, 560}, 50000))
        << "the Transactions list did not open";
    const auto salesInvoices = [&] {
      return XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), "83", "142"}) && XdoTool({"click", "1"});
    };
    EXPECT_TRUE(ChangesAfter(frame, salesInvoices, {190, 170, 780, 560}, 1000))
        << "the view did not change";
    ClickIn(frame, 242, 150);
  }

  // Ctrl+T opens the Transactions list at the second place of the stagger (the Navigator the
  // program shows at its start holds the first), the view of that line of its sidebar (from
  // 0: Payments, Receipts, Purchase Invoices, Sales Invoices...) is chosen and the first
  // transaction of the list, below the list's toolbar and column titles, is clicked.
  static void HighlightFirstTransactionOfView(Window frame, int line) {
    using program_on_display::XdoTool;
    EXPECT_TRUE(ChangesAfter(
        frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+t"}); }, {20, 80, 780, 560}, 50000))
        << "the Transactions list did not open";
    const auto view = [&] { return ClickInForm(frame, 96, 104 + 20 * line); };
    if (line != 0) {
      EXPECT_TRUE(ChangesAfter(frame, view, {190, 170, 780, 560}, 1000)) << "the view did not change";
    }
    EXPECT_TRUE(ChangesAfter(frame, [&] { return ClickInForm(frame, 260, 172); }, {190, 130, 780, 180}, 20))
        << "the first transaction was not highlighted";
  }

  // A click at a form place of a window (the window manager's frame is outside the window's
  // client area, where form places start): false when xdotool failed.
  static bool ClickInForm(Window window, int x, int y) {
    return program_on_display::XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                                        std::to_string(y), "click", "1"});
  }

  // Keeps the window's picture as <name>.png in the folder the environment variable names
  // (nothing when it is not set): for looking at what a display test saw.
  static void KeepScreenshot(const char* variable, Window window, const char* name) {
    const char* keep = std::getenv(variable);
    if (!keep) return;
    if (const std::unique_ptr<ImageSurface> shot = program_on_display::Grab(window))
      std::ofstream(std::string(keep) + "/" + name + ".png", std::ios::binary) << shot->EncodePNG();
  }

  // A click at a place of a modal window whose title begins so, measured on the screen where
  // the program puts such a window centred on the 1280 x 1024 work area with the layer's own
  // frame and caption about it (3 and 26 pixels inside, a third of the free height down):
  // the place in its client area is clicked now, wherever the window manager has it. As an
  // action; false when no such window shows.
  std::function<bool()> ClickInCentredWindow(const std::string& title, int x, int y) {
    return [this, title, x, y] {
      Window window = 0;
      if (!program_on_display::Within(std::chrono::seconds(10), [&] {
            std::vector<Window> shown;
            program_on_display::CollectShownWindows(display, DefaultRootWindow(display), 0, shown);
            for (Window w : shown)
              if (program_on_display::TitleOf(display, w).rfind(title, 0) == 0) window = w;
            return window != 0;
          }))
        return false;
      const Rect client = program_on_display::ScreenRectOf(display, window);
      const int left = (1280 - (client.Width() + 6)) / 2 + 3, top = (1024 - (client.Height() + 29)) / 3 + 26;
      return program_on_display::XdoTool({"mousemove", "--sync", "--window", std::to_string(window),
                                          std::to_string(x - left), std::to_string(y - top), "click", "1"});
    };
  }

  // The centre of an item of the window's FORM, in the window's client area (-1, -1 when the
  // FORM has no such item). The window may be taller or shorter than its FORM (bands of items
  // shown or collapsed above its buttons) or wider: an item anchored to the bottom, or along
  // it, keeps its distance from the window's bottom edge, one anchored right its distance from
  // the right edge; others keep their FORM place.
  Point FormItemCentre(Window window, std::int16_t form, const std::string& item) const {
    RegisterWindowResources();
    FormHeader header;
    std::vector<CTemplate> items;
    if (LoadFormResource(form, header, items) != noErr) return {-1, -1};
    const Rect client = program_on_display::ScreenRectOf(display, window);
    const int formWidth = header.bounds.right - header.bounds.left, formHeight = header.bounds.bottom - header.bounds.top;
    for (const CTemplate& t : items) {
      if (t.itemID != item) continue;
      Point centre{(t.bounds.left + t.bounds.right) / 2, (t.bounds.top + t.bounds.bottom) / 2};
      if (t.vSizing == FIXEDBOTTOM || formHeight - t.bounds.bottom <= 40) centre.y += client.Height() - formHeight;
      if (t.hSizing == FIXEDRIGHT) centre.x += client.Width() - formWidth;
      return centre;
    }
    return {-1, -1};
  }
  // A click on the FORM item of the window (FormItemCentre); false when it has no such item.
  bool ClickFormItem(Window window, std::int16_t form, const std::string& item) const {
    const Point at = FormItemCentre(window, form, item);
    return at.x >= 0 && ClickInForm(window, at.x, at.y);
  }
  // A click on a row (from 0) of a list item of the window's FORM: the list pane draws its
  // column titles 21 pixels high and its rows 17 apart below them.
  bool ClickFormListRow(Window window, std::int16_t form, const std::string& list, int row) const {
    RegisterWindowResources();
    FormHeader header;
    std::vector<CTemplate> items;
    if (LoadFormResource(form, header, items) != noErr) return false;
    for (const CTemplate& t : items)
      if (t.itemID == list) return ClickInForm(window, t.bounds.left + 40, t.bounds.top + 21 + 17 * row + 8);
    return false;
  }

  // A click at a place of the screen, as an action.
  static std::function<bool()> ClickAt(int x, int y) {
    return [x, y] { return program_on_display::XdoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); };
  }

  // Runs the action, then waits until the area of the window's picture changed in more
  // than so many pixels; false when it did not within the time (a test that expects no
  // change waits only as long as the change would take to show).
  static bool ChangesAfter(Window window, const std::function<bool()>& action, const Rect& area, int pixels,
                           std::chrono::seconds within = std::chrono::seconds(30)) {
    const std::unique_ptr<ImageSurface> before = program_on_display::Grab(window);
    if (!before || !action()) return false;
    return program_on_display::Within(within, [&] {
      const std::unique_ptr<ImageSurface> after = program_on_display::Grab(window);
      return after && program_on_display::Differing(*before, *after, area) > pixels;
    });
  }

  // Starts the program on its copy of the sample and points at the frame: the frame, 0 (a
  // failure noted) when it did not show. A HOME without the copy has the first session on it
  // before (MakeSample).
  Window StartOnSample(program_on_display::CRunningProgram& program) {
    if (!std::ifstream(data + "/Duvi Widgets Zint.brantovale")) MakeSample();
    return LaunchOnSample(program);
  }
  // The program's copy of the sample, made by the user's first session on it: the
  // Navigator, which the program shows at its start in the first of the places new windows
  // are staggered to, is closed (Ctrl+W keeps its place in the document) and the program
  // left. At later starts it goes back to its kept place, so the windows a test opens take
  // the stagger's places from the first.
  void MakeSample() {
    program_on_display::CRunningProgram first;
    const Window frame = LaunchOnSample(first);
    ASSERT_NE(frame, 0u);
    // The Navigator covers the top left of the frame's desktop, else its background shows.
    const auto navigatorShows = [&] {
      const std::unique_ptr<ImageSurface> shot = program_on_display::Grab(frame);
      if (!shot || shot->Width() < 900 || shot->Height() < 700) return false;
      const std::uint32_t background = shot->Pixel(shot->Width() - 60, shot->Height() - 60) & 0xFFFFFF;
      int same = 0, all = 0;
      for (int y = 100; y < 500; y += 10)
        for (int x = 50; x < 800; x += 10, ++all) same += (shot->Pixel(x, y) & 0xFFFFFF) == background;
      return same * 2 < all;
    };
    ASSERT_TRUE(program_on_display::Within(std::chrono::seconds(30), navigatorShows)) << "the Navigator did not show";
    Keys({"ctrl+w"});
    EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), [&] { return !navigatorShows(); }))
        << "the Navigator did not close";
    ASSERT_NO_FATAL_FAILURE(ExitFromMenus(first, frame));
  }
  // The program started with -W (on the sample's copy, made when missing), the pointer over
  // its frame: the frame, 0 (a failure noted) when it did not show.
  Window LaunchOnSample(program_on_display::CRunningProgram& program) {
    program.pid = program_on_display::Start(program_on_display::ProgramPath(), CTestDisplay::Name(), home, {"-W"});
    EXPECT_GT(program.pid, 0);
    const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
    EXPECT_NE(frame, 0u) << "the frame did not show the sample";
    if (frame) program_on_display::XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"});
    return frame;
  }
  // The sample made by the program, then changed here (opened with the program's services)
  // before the program runs on it.
  void MakeSampleChanged(const std::string& path, const std::function<void()>& change) {
    ASSERT_NO_FATAL_FAILURE(MakeSample());
    InstallProgramServices();
    OpenDocumentOptions open;
    ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
    change();
    ASSERT_TRUE(CloseDocument(true));
  }
  // Starts the program on the document at path and points at the frame: the frame, 0 (a
  // failure noted) when it did not show.
  Window StartOn(program_on_display::CRunningProgram& program, const std::string& path) {
    program.pid = program_on_display::Start(program_on_display::ProgramPath(), CTestDisplay::Name(), home, {path});
    EXPECT_GT(program.pid, 0);
    const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
    EXPECT_NE(frame, 0u) << "the frame did not show the document";
    if (frame) program_on_display::XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"});
    return frame;
  }
  // Starts on the sample, closes it (File > Close Document) and asks for a new document
  // (File > New > Brantovale Document...) named path in the Save dialog; the set-up
  // assistant follows. The frame, 0 (a failure noted) when it did not show.
  Window StartNewDocumentAfterSample(program_on_display::CRunningProgram& program, const std::string& path) {
    const Window frame = StartOnSample(program);
    if (!frame) return 0;
    Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the sample did not close";
    Keys({"alt+f", "n", "b"});
    AnswerFileDialog("Please name your new document", path);
    return frame;
  }
  // The Set Up New Document window as it comes after New: Accounts… taken with its
  // proposed chart, Periods… with the proposed year, then Accept (places from the FORM).
  void AcceptNewDocumentSetup() {
    const Window setup = WaitForWindow("Set Up New Document");
    ASSERT_NE(setup, 0u) << "the assistant did not come up";
    for (const auto& [x, y, step] : {std::tuple{116, 149, "Accounts QuickSetup"}, std::tuple{116, 109, "Financial Year"}}) {
      ASSERT_TRUE(ClickInForm(setup, x, y));
      ASSERT_NE(WaitForWindow(step), 0u) << step << " did not come up";
      Keys({"Return"});
      ASSERT_TRUE(program_on_display::Within(std::chrono::seconds(30),
                                             [&] { return program_on_display::FindByTitle(display, step) == 0; }))
          << step << " stayed";
    }
    ASSERT_TRUE(ClickInForm(setup, 450, 295));  // Accept
  }
  // File > Exit; the program ends cleanly.
  void ExitFromMenus(program_on_display::CRunningProgram& program, Window frame) {
    ASSERT_TRUE(program_on_display::XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
    // The menu's keys once its pop-up shows: under load keys sent before it went to the frame.
    ASSERT_NO_FATAL_FAILURE(MenuKeys("alt+f", {"Up", "Return"}));
    EXPECT_EQ(program_on_display::WaitFor(program.pid, std::chrono::seconds(30)), 0);
    program.pid = 0;
  }
  // The command-line shell's diagnose finds the document's blocks, ledgers and
  // transactions sound and repairs nothing.
  void ExpectCleanDiagnose(const std::string& path) {
    const std::string report = Shell({"-e", "open file=\"" + path + "\"", "-e", "diagnose"});
    EXPECT_NE(report.find("Blocks OK, "), std::string::npos) << report;
    EXPECT_NE(report.find("Ledgers OK"), std::string::npos) << report;
    EXPECT_NE(report.find("Transactions OK"), std::string::npos) << report;
    EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
  }

  // File > Exit, a clean diagnose of the document the program left, then the document
  // opened here with the program's services for the test to read.
  void ExitAndOpenHere(program_on_display::CRunningProgram& program, Window frame, const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
    ExpectCleanDiagnose(path);
    InstallProgramServices();
    OpenDocumentOptions open;
    ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  }

  // A first run of the program on the sample leaves its copy of it; that copy, opened
  // here, takes the document script (enabled) and is closed again. The copy's path ("" and
  // a failure noted when a step failed).
  std::string SampleWithScript(const std::string& name, const std::string& text) {
    program_on_display::CRunningProgram first;
    const Window frame = StartOnSample(first);
    if (!frame) return "";
    const std::string path = data + "/Duvi Widgets Zint.brantovale";
    ExitAndOpenHere(first, frame, path);
    if (testing::Test::HasFatalFailure()) return "";
    const bool stored = StoreDocumentScript(name, text, true);
    EXPECT_TRUE(stored) << "the script was not stored";
    EXPECT_TRUE(CloseDocument(true));
    return stored ? path : "";
  }
  // Starts on the sample and opens the Names list (Show > Names by its key): the frame, 0
  // (a failure noted) when it did not show.
  Window StartOnNamesList(program_on_display::CRunningProgram& program) {
    const Window frame = StartOnSample(program);
    if (!frame) return 0;
    EXPECT_TRUE(ChangesAfter(
        frame, [&] { Keys({"ctrl+2"}); return true; }, {20, 80, 780, 560}, 50000))
        << "the Names list did not open";
    return frame;
  }
  // A file of the program's cache folder as text ("" when there is none).
  std::string CacheFile(const std::string& name) const {
    std::ifstream in(data + "/Cache/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  Display* display = nullptr;
  std::string home, data;
};

// Chooses a command from a menu of the display's menu bar, found from the menus' own data
// (a twin's bar, whose menus list what the program's do up to their last items): Alt and
// the title's letter open the menu, whose pop-up is the override-redirect window at least
// as tall as those items that shows then, and the item is clicked where the window layer
// lays out the rows of a menu of one column of text items (a separator shorter) inside the
// pop-up's one-pixel border, whatever items above it are greyed. False when the bar has no
// such menu or item, no such pop-up showed or the click failed.
inline bool ChooseMenuCommand(Display* d, const CMenus& menus, Hmenu bar, const std::string& title, int command) {
  Hmenu menu = 0;
  int letter = 0;
  for (int i = 0; i < menus.GetMenuItemCount(bar) && !menu; ++i) {
    const std::string text = menus.GetMenuString(bar, static_cast<std::uint32_t>(i), MF_BYPOSITION);
    if (StripMnemonic(text) != title) continue;
    menu = menus.GetSubMenu(bar, i);
    letter = MnemonicKey(text);
  }
  int top = -1, rows = 2;  // the border's
  for (int i = 0; menu && i < menus.GetMenuItemCount(menu); ++i) {
    if (menus.GetMenuItemID(menu, i) == command) top = rows;
    const bool separator = menus.GetMenuState(menu, static_cast<std::uint32_t>(i), MF_BYPOSITION) & MF_SEPARATOR;
    rows += separator ? CMenus::kSeparatorHeight : CMenus::kItemHeight;
  }
  if (top < 0 || letter == 0) return false;
  const auto popUps = [d] { return program_on_display::ShownPopUps(d); };
  const std::vector<Window> before = popUps();
  if (!program_on_display::XdoTool({"key", "--clearmodifiers", std::string("alt+") + static_cast<char>(std::tolower(letter))}))
    return false;
  Window popUp = 0;
  Rect placed;
  program_on_display::Within(std::chrono::seconds(10), [&] {
    for (Window w : popUps()) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      const Rect r = program_on_display::ScreenRectOf(d, w);
      if (r.Height() < rows) continue;
      popUp = w;
      placed = r;
    }
    return popUp != 0;
  });
  if (!popUp) return false;
  return program_on_display::XdoTool({"mousemove", "--sync", "--window", std::to_string(popUp),
                                      std::to_string(placed.Width() / 2),
                                      std::to_string(1 + top + CMenus::kItemHeight / 2), "click", "1"});
}

// Where the middle of the rectangle (in the pane's own coordinates) lies in the client area
// of the pane's window: a twin's window shows where a click in the display's goes.
inline Point MiddleInWindow(CWindowSystem& ws, const CPane& pane, const Rect& r) {
  const Point at = pane.LocalToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  const Point origin = ws.ClientToScreen(pane.TopWindow()->hwnd, {0, 0});
  return {at.x - origin.x, at.y - origin.y};
}
