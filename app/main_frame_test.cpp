// The windowed start of the built program: on a display it opens its frame, titled
// "Brantovale Zint" for the display's window list, shows what the same frame shows on the
// headless host, answers its own menus (driven with xdotool as a user would, the picture
// grabbed with ImageMagick's import) and ends cleanly through File > Exit; without a
// display the command-line shell runs. The next start opens the frame where the last quit
// left it.
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/home_window.h"
#include "app/quoms_app.h"
#include "app/toolkit_books_port.h"
#include "dialogs/font_style_window.h"
#include "dialogs/new_form_type.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "output/font_names.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_variable.h"
#include "platform/window/desktop_twin.h"
#include "platform/window/resources.h"
#include "platform/window/window_layer.h"
#include "platform/window/x11_test_display.h"
#include "reports/report_preferences.h"
#include "scriptide/windows/form_file.h"
#include "ui/designer/forms_doc.h"
#include "ui/designer/forms_pane.h"
#include "ui/framework/bartender.h"
#include "ui/framework/control.h"
#include "ui/framework/desktop.h"
#include "ui/framework/find_text.h"
#include "ui/framework/modal_forms.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

using namespace program_on_display;

namespace {

// Starts the program with DISPLAY set as given (unset when empty) and a HOME of its own.
pid_t Start(const std::string& display) { return program_on_display::Start(ProgramPath(), display, FreshHome()); }

// The windowed start on the headless host with the test display's monitors: the picture
// the program on the display must show.
class CHeadlessTwin {
 public:
  CHeadlessTwin() {
    layer = OpenDesktopTwinLayer();
    frame = std::make_unique<CMainFrame>(*layer);
    ShowWelcomeWindow();  // the home window the program shows at a start without a document
    layer->Windows().RunUntilIdle();
  }
  CWindowSystem& Windows() { return layer->Windows(); }
  // A window's client area inside its own picture.
  Rect ClientInImage(Hwnd hwnd) {
    const Rect outer = Windows().GetWindowRect(hwnd);
    const Point client = Windows().ClientToScreen(hwnd, {0, 0});
    const Rect size = Windows().GetClientRect(hwnd);
    return size.Offset(client.x - outer.left, client.y - outer.top);
  }
  // Opens the form here as the program opens it, in a modal level that CloseExpected ends:
  // its picture and its client area in the picture; null when it did not open.
  ImageSurface* OpenExpected(CForm* form, std::int16_t id, void* parameter, Rect& client) {
    if (!EnterModalState(form) || !form->InitForm(id, parameter, nullptr)) return nullptr;
    Windows().RunUntilIdle();
    client = ClientInImage(form->window->hwnd);
    return Windows().GetWindowImage(form->window->hwnd);
  }
  static void CloseExpected(CForm* form) {
    form->Dispose();
    ExitModalState();
  }
  // The pointer over the frame, where the twin's frame has its client area.
  bool PointAtFrame() {
    const Rect frameClient = ClientInImage(frame->Frame());
    return XdoTool({"mousemove", std::to_string(frameClient.left + 50), std::to_string(frameClient.top + 700)});
  }
  ScopedVariable home{"HOME", FreshHome()};  // first: no recent documents, as the program in its own HOME
  std::unique_ptr<CWindowLayer> layer;
  std::unique_ptr<CMainFrame> frame;
};

class MainFrameOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick is not installed";
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    pid = Start(CTestDisplay::Name());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (frame = FindByTitle(display, kFrameTitle)) != 0; }))
        << "the frame did not appear";
  }
  // Opens a menu of the bar by its key and, once its pop-up shows, types the keys in it
  // (keys sent before the pop-up is up would go to the frame).
  bool KeysInMenu(const char* open, const std::vector<const char*>& keys) {
    const auto popUps = [&] { return ShownPopUps(display).size(); };
    const auto before = popUps();
    if (!XdoTool({"key", open}) || !Within(std::chrono::seconds(10), [&] { return popUps() > before; })) return false;
    for (const char* key : keys)
      if (!XdoTool({"key", key})) return false;
    return true;
  }
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (display) XCloseDisplay(display);
  }

  Display* display = nullptr;
  pid_t pid = 0;
  Window frame = 0;
};

}  // namespace

// Without a display the command-line shell runs on standard input and output.
TEST(MainFrameTest, WithoutADisplayTheShellRuns) {
  const std::optional<std::string> out =
      RunOracle({"sh", "-c", "echo version | exec env -u DISPLAY \"$0\" -q", ProgramPath()});
  ASSERT_TRUE(out.has_value()) << "the program failed";
  EXPECT_NE(out->find("9.2.3"), std::string::npos) << *out;
}

// The display may hand the focus to the frame itself (activated from a palette, or after a
// pop-up closed): the keys it then takes go on to the active document window's target, here
// the layout designer's item found, where the frame dropped them.
TEST(MainFrameKeysTest, KeysAtTheFrameGoToTheActiveDocumentWindowsTarget) {
  const std::string home = FreshHome();
  ScopedVariable homeVariable("HOME", home), data("XDG_DATA_HOME", home + "/.local/share");
  std::unique_ptr<CWindowLayer> layer = CWindowLayer::OpenHeadless({});
  CMainFrame frame(*layer);
  // The Save a Copy As... window's layout, written where the designer opens it.
  FormFile file;
  std::string error;
  ASSERT_TRUE(ReadFormFile(std::string(WindowResource("FORM", 3001)), file, error)) << error;
  const std::string layout = home + "/F_SAVECOPY.form";
  std::ofstream(layout, std::ios::binary) << WriteFormFile(file.header, file.items);
  CFormsDoc* doc = OpenFormsDocument(layout);
  ASSERT_NE(doc, nullptr);
  SharedFindText() = "empty clone";
  doc->FindItem(true);
  const int found = doc->pane->layout.FirstSelected();
  ASSERT_GE(found, 0);
  const std::vector<DesignerItem> before = doc->pane->layout.items;

  CWindowSystem& ws = layer->Windows();
  ws.SetFocus(frame.Frame());
  ASSERT_EQ(ws.GetFocus(), frame.Frame());
  for (int i = 0; i < 3; ++i) ws.SendMessage(frame.Frame(), WM_KEYDOWN, VK_DOWN, 0);
  ws.RunUntilIdle();
  const std::vector<DesignerItem>& after = doc->pane->layout.items;
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int down = after[i].frame.top - before[i].frame.top;
    if (int(i) == found) EXPECT_GT(down, 0) << "the keys did not reach the item found";
    else EXPECT_EQ(down, 0) << "item " << i << " moved";
  }
  doc->Close(false);
  ws.RunUntilIdle();
}

// Where the frame was at the last quit, and whether it filled the screen, is where the
// next start opens it; the first start fills the screen.
TEST(MainFramePlacementTest, TheFrameOpensWhereItWasWhenTheProgramQuit) {
  InstallProgramToolkitBooks();  // the program keeps the frame's place in its preferences
  const std::unique_ptr<CWindowLayer> layer = CWindowLayer::OpenHeadless({});
  CWindowSystem& ws = layer->Windows();
  // The settings are read again from a file of this test's own: the frames of other tests
  // keep opening as they do.
  const std::string folder = testing::TempDir() + "/placement_settings";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto nextRun = [&] {
    if (gGlobalPrefs) gGlobalPrefs->Dispose();
    gGlobalPrefs = new CGlobalPrefs(folder + "/settings", folder + "/credentials");
  };
  const struct {
    int show;
    Rect normal;
  } cases[] = {{SW_SHOWNORMAL, {40, 30, 840, 630}}, {SW_MAXIMIZE, {60, 50, 700, 500}}};
  for (const auto& c : cases) {
    nextRun();
    {
      CMainFrame first(*layer);
      ws.MoveWindow(first.Frame(), c.normal.left, c.normal.top, c.normal.Width(), c.normal.Height(), true);
      ws.ShowWindow(first.Frame(), c.show);
      ASSERT_TRUE(first.Application().Quit());
    }
    nextRun();
    CMainFrame next(*layer);
    WindowPlacement placement;
    placement.length = 44;
    ASSERT_TRUE(ws.GetWindowPlacement(next.Frame(), placement));
    EXPECT_EQ(placement.normalPosition, c.normal) << c.show;
    EXPECT_EQ(ws.IsZoomed(next.Frame()), c.show == SW_MAXIMIZE);
    EXPECT_TRUE(ws.IsWindowVisible(next.Frame()));
  }
  gGlobalPrefs->Dispose();
  gGlobalPrefs = nullptr;
  std::filesystem::remove_all(folder);
}

// The close box of the display runs Exit.
TEST_F(MainFrameOnDisplayTest, TheCloseBoxEndsTheProgramCleanly) {
  XClientMessageEvent m{};
  m.type = ClientMessage;
  m.window = frame;
  m.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  m.format = 32;
  m.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, frame, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
  XFlush(display);
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
}

// The frame on the display shows what the headless host draws; File > Exit highlighted
// puts its help in the status line, as the twin shows it; choosing it ends the program.
TEST_F(MainFrameOnDisplayTest, TheFrameIsDrivenFromItsMenusAndLooksAsOnTheHeadlessHost) {
  CHeadlessTwin twin;
  const Hwnd twinFrame = twin.frame->Frame();
  // The twin's frame takes the size the window manager gave the display's.
  ASSERT_TRUE(PlaceFrame(display, frame));
  WaitUntilDrawn(frame);
  XWindowAttributes shown{};
  ASSERT_TRUE(XGetWindowAttributes(display, frame, &shown));
  const Rect placed = twin.Windows().GetWindowRect(twinFrame);
  twin.Windows().SetWindowPos(twinFrame, 0, placed.left, placed.top, shown.width, shown.height,
                              SWP_NOZORDER | SWP_NOACTIVATE);
  twin.Windows().RunUntilIdle();
  ImageSurface* expected = twin.Windows().GetWindowImage(twinFrame);
  ASSERT_NE(expected, nullptr);
  const Rect client = twin.ClientInImage(twinFrame);
  EXPECT_EQ(SettlesTo(frame, *expected, client), 0) << "the frame's client area differs from the headless picture";

  // File (Alt+F), then Up to the last item, Exit: the status line shows its help.
  const Rect status{client.left, client.bottom - kStatusLineHeight, client.right, client.bottom};
  ASSERT_TRUE(XdoTool({"mousemove", std::to_string(client.left + 400), std::to_string(client.top + 300)}));
  ASSERT_TRUE(XdoTool({"key", "alt+f"}));
  ASSERT_TRUE(XdoTool({"key", "Up"}));
  ShowMenuHelp(kQuitCommand, 0);
  twin.Windows().RunUntilIdle();
  expected = twin.Windows().GetWindowImage(twinFrame);
  EXPECT_EQ(SettlesTo(frame, *expected, status), 0) << "the status line does not show Exit's help";

  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// File > New > Custom Form... opens the New Custom Form dialog, built from its FORM; on the
// display it looks as the headless host draws it; Escape closes it and Exit ends the program.
TEST_F(MainFrameOnDisplayTest, ADialogBuiltFromItsFormOpensAndClosesFromTheMenus) {
  CHeadlessTwin twin;
  auto* expectedForm = new CNewFormType;
  Rect client;
  ImageSurface* expected = twin.OpenExpected(expectedForm, kNewFormTypeForm, nullptr, client);
  ASSERT_NE(expected, nullptr);

  ASSERT_TRUE(twin.PointAtFrame());
  ASSERT_TRUE(KeysInMenu("alt+f", {"n", "f"}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, "New Custom Form")) != 0; }))
      << "the dialog did not open";
  EXPECT_EQ(SettlesTo(dialog, *expected, client), 0) << "the dialog differs from the headless picture";
  CHeadlessTwin::CloseExpected(expectedForm);

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "New Custom Form") == 0; }))
      << "Escape did not close the dialog";
  ASSERT_TRUE(ExitFromFileMenu(display));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// Edit > Brantovale Preferences, its Fonts tab and Set List View Font open the Font
// Style window on the list font; on the display it looks as the headless host draws it;
// Escape twice closes both windows and Exit ends the program.
TEST_F(MainFrameOnDisplayTest, TheFontStyleWindowOpensFromThePreferencesFontButton) {
  CHeadlessTwin twin;
  FontStyleRecord record;
  record.fontName = GetFontNameFor({"Tahoma"}, 1, "Arial");  // as the preferences open it
  record.size = 9;
  record.noStyle = true;
  auto* expectedForm = new CMacFontForm;
  Rect client;
  ImageSurface* expected = twin.OpenExpected(expectedForm, kFontStyleForm, &record, client);
  ASSERT_NE(expected, nullptr);

  ASSERT_TRUE(twin.PointAtFrame());
  ASSERT_TRUE(KeysInMenu("alt+e", {"Up", "Return"}));
  Window prefs = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (prefs = FindByTitle(display, "Brantovale Prefs")) != 0; }))
      << "the preferences did not open";
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(prefs), "100", std::to_string(21),
                       "click", "1"}));  // the Fonts tab
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(prefs), "136", std::to_string(111),
                       "click", "1"}));  // Set List View Font...
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, "Font Style")) != 0; }))
      << "the Font Style window did not open";
  EXPECT_EQ(SettlesTo(dialog, *expected, client), 0) << "the Font Style window differs from the headless picture";
  CHeadlessTwin::CloseExpected(expectedForm);

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Font Style") == 0; }))
      << "Escape did not close the Font Style window";
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Brantovale Prefs") == 0; }));
  ASSERT_TRUE(ExitFromFileMenu(display));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// In the New Custom Form dialog opened from the menus, Down on the last radio button moves
// to the first, Space chooses it, and a click ticks the check box; the dialog then looks as
// the headless host draws the same choices.
TEST_F(MainFrameOnDisplayTest, TheDialogsRadioGroupAndCheckBoxAnswerTheKeysAndClicks) {
  constexpr std::int16_t kFirstType = 4, kGroupBox = 9, kLastType = 12;
  CHeadlessTwin twin;
  auto* expectedForm = new CNewFormType;
  ASSERT_TRUE(EnterModalState(expectedForm));
  ASSERT_TRUE(expectedForm->InitForm(kNewFormTypeForm, nullptr, nullptr));
  twin.Windows().RunUntilIdle();
  const Hwnd expectedWindow = expectedForm->window->hwnd;
  const Rect outer = twin.Windows().GetWindowRect(expectedWindow);
  // Where a control's point lies in the dialog's X window.
  const auto at = [&](std::int16_t item, Point p) {
    const Point screen = twin.Windows().ClientToScreen(expectedForm->GetPane(item)->hwnd, p);
    return std::vector<std::string>{std::to_string(screen.x - outer.left), std::to_string(screen.y - outer.top)};
  };
  const std::vector<std::string> lastType = at(kLastType, {6, 9}), groupBox = at(kGroupBox, {6, 9});

  const Rect frameClient = twin.ClientInImage(twin.frame->Frame());
  ASSERT_TRUE(XdoTool({"mousemove", std::to_string(frameClient.left + 50), std::to_string(frameClient.top + 700)}));
  ASSERT_TRUE(KeysInMenu("alt+f", {"n", "f"}));
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(display, "New Custom Form")) != 0; }));
  const std::string id = std::to_string(dialog);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", id, lastType[0], lastType[1], "click", "1"}));
  ASSERT_TRUE(XdoTool({"key", "Down", "space"}));
  ASSERT_TRUE(XdoTool({"mousemove", "--window", id, groupBox[0], groupBox[1], "click", "1"}));

  // The same choices on the headless host: the first type chosen, the box ticked and focused.
  dynamic_cast<CControl*>(expectedForm->GetPane(kFirstType))->SetValue(1);
  dynamic_cast<CControl*>(expectedForm->GetPane(kGroupBox))->SetValue(1);
  twin.Windows().SetFocus(expectedForm->GetPane(kGroupBox)->hwnd);
  twin.Windows().RunUntilIdle();
  ImageSurface* expected = twin.Windows().GetWindowImage(expectedWindow);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(SettlesTo(dialog, *expected, twin.ClientInImage(expectedWindow)), 0)
      << "the dialog differs from the headless picture of the same choices";
  expectedForm->Dispose();
  ExitModalState();

  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "New Custom Form") == 0; }));
  ASSERT_TRUE(ExitFromFileMenu(display));
  EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
  pid = 0;
}

// The leading and Auto Scale of the Page Margins window, kept in the program's preferences,
// are this run's at the next start; preferences that never held them keep no leading and
// Auto Scale on.
TEST(MainFrameStartTest, TheStoredLeadingAndAutoScaleComeBackAtTheNextStart) {
  const std::string folder = testing::TempDir() + "/report_preference_settings";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto nextRun = [&] {
    gReportPreferences = ReportPreferences();
    if (gGlobalPrefs) gGlobalPrefs->Dispose();
    gGlobalPrefs = new CGlobalPrefs(folder + "/settings", folder + "/credentials");
    LoadProgramPreferences();
  };
  nextRun();
  EXPECT_EQ(gReportPreferences.leading, 0) << "nothing stored";
  EXPECT_TRUE(gReportPreferences.autoScale);
  ASSERT_TRUE(SaveGlobalPreferences());
  nextRun();
  EXPECT_EQ(gReportPreferences.leading, 0) << "what a first run saved";
  EXPECT_TRUE(gReportPreferences.autoScale);
  PreferencesBlock block = PreferencesOf(*gGlobal);
  block.SetShort(std::size_t(FindPrefKey(MakeFourCharCode("lead"))->offset), 4);
  block.SetBoolean(std::size_t(FindPrefKey(MakeFourCharCode("sasc"))->offset), true);
  ASSERT_TRUE(SaveGlobalPreferences());
  nextRun();
  EXPECT_EQ(gReportPreferences.leading, 4);
  EXPECT_FALSE(gReportPreferences.autoScale);
  gGlobalPrefs->Dispose();
  gGlobalPrefs = nullptr;
  gReportPreferences = ReportPreferences();
  std::filesystem::remove_all(folder);
}

// The link a software update left opens at the next start when the command line names
// nothing; the command line wins otherwise; either way the start clears it for good.
TEST(MainFrameStartTest, TheLastLinkOpensOnceWhenTheCommandLineNamesNothing) {
  const std::string folder = testing::TempDir() + "/last_link_settings";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto nextRun = [&] {
    if (gGlobalPrefs) gGlobalPrefs->Dispose();
    gGlobalPrefs = new CGlobalPrefs(folder + "/settings", folder + "/credentials");
    LoadProgramPreferences();
  };
  const std::string link = "brantovale://host/?doc=Books";
  const struct {
    std::vector<std::string> named;
    std::vector<std::string> opened;
  } cases[] = {{{}, {link}}, {{"/tmp/Named.brantovale"}, {"/tmp/Named.brantovale"}}};
  for (const auto& c : cases) {
    nextRun();
    PreferencesOf(*gGlobal).StringAt(kPrefLastURLOffset) = link;
    ASSERT_TRUE(SaveGlobalPreferences());
    nextRun();
    EXPECT_EQ(StartupArguments(c.named), c.opened);
    nextRun();
    EXPECT_EQ(PreferencesOf(*gGlobal).StringAt(kPrefLastURLOffset), "");
    EXPECT_EQ(StartupArguments({}), std::vector<std::string>{}) << "it opens once";
  }
  gGlobalPrefs->Dispose();
  gGlobalPrefs = nullptr;
  std::filesystem::remove_all(folder);
}
