// The built program on an X display runs a script of the custom Scripts folder from the end
// of its Command menu; the Ask dialog it shows looks as the headless host draws it; the script's Ask shows the dialog titled as the script asks, the
// name typed into its text field and Return (OK) answer it, and the script writes the answer
// it got into its cache file. The document checks clean afterwards.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "documents/sample_document.h"
#include "dialogs/custom_ask.h"
#include "platform/window/window_layer.h"
#include "sample/sample_resource.h"
#include "ui/framework/application.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

using ScriptDialogsOnDisplayTest = ProgramOnDisplayTest;

// What the script wrote into the program's cache folder under this HOME.
std::string Answer(const std::string& data) {
  std::ifstream in(data + "/Cache/answer.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts the script that asks for a name into the custom Scripts folder of that data folder.
void WriteGreetScript(const std::string& data) {
  const fs::path scripts = fs::path(data) / "Brantovale Custom Plug-Ins" / "Scripts";
  fs::create_directories(scripts);
  std::ofstream(scripts / "Greet.rororudu") << "on Load\n"
                                               " let a = Ask(\"title\", \"Greeting\", \"text\", \"Your name\", \"\","
                                               " \"checkbox\", \"Shout\", \"1\")\n"
                                               " let f = File_Open(\"CACHE/answer.txt\", \"w\")\n"
                                               " File_Write(f, \"answered \" + a[\"Your_name\"] + \" \" + a[\"Shout\"]"
                                               " + \" \" + a[\"OK\"])\n"
                                               " File_Close(f)\n"
                                               "end\n";
}

TEST_F(ScriptDialogsOnDisplayTest, AScriptFromTheCommandMenuAsksAndGetsTheTypedAnswer) {
  WriteGreetScript(data);
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // Command > Greet.rororudu, the menu's last entry.
  Keys({"alt+c", "Up", "Return"});
  const Window ask = WaitForWindow("Greeting");
  ASSERT_NE(ask, 0u) << "the Ask dialog did not show";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Ann"}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Greeting") == 0; }))
      << "the dialog did not close on Return";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  EXPECT_EQ(Answer(data), "answered Ann 1 1");
  ExpectCleanDiagnose(path);
}

TEST(ScriptDialogsTwinTest, TheAskDialogLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(
      StartSampleAndTwin(both, [](const std::string& home) { WriteGreetScript(home + "/.local/share/Brantovale"); }));

  // The twin shows the dialog the script asks for and keeps its picture.
  CWindowSystem& ws = both.layer->Windows();
  std::unique_ptr<ImageSurface> twin;
  AskRequest request;
  request.title = "Greeting";
  for (const char* word : {"text", "checkbox"}) request.controls.push_back(ParseAskControlType(word));
  request.controls[0].prompt = "Your name";
  request.controls[1].prompt = "Shout";
  request.controls[1].value = "1";
  const Hwnd twinFrame = both.twin->Frame();
  ws.SetTimer(twinFrame, 7, 20, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
    w.KillTimer(twinFrame, 7);
    CCustomAsk* ask = nullptr;
    for (CBureaucrat* b = gGopher; b && !ask; b = b->supervisor) ask = dynamic_cast<CCustomAsk*>(b);
    if (!ask) return;
    w.RunUntilIdle();
    if (ImageSurface* live = w.GetWindowImage(ask->window->hwnd)) twin = DecodeImage(live->EncodePNG());
    ask->CancelAndClose();
  });
  EXPECT_FALSE(RunAskDialog(request));
  ASSERT_TRUE(twin) << "the twin's dialog was not drawn";

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  for (const char* key : {"alt+c", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  Window ask = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (ask = FindByTitle(both.display, "Greeting")) != 0; }))
      << "the Ask dialog did not show";
  const Rect area{0, 0, twin->Width(), twin->Height()};
  const int differing = SettlesTo(ask, *twin, area);
  EXPECT_EQ(differing, 0) << "the dialog differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/ask-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(ask))
      std::ofstream(std::string(keep) + "/ask-display.png", std::ios::binary) << shot->EncodePNG();
  }
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Greeting") == 0; }));
  ExitSampleAndTwin(both);
}

}  // namespace
