// The built program on an X display runs a script of the custom Scripts folder from the end
// of its Command menu; the script's Ask shows the dialog titled as the script asks, the
// name typed into its text field and Return (OK) answer it, and the script writes the answer
// it got into its cache file. The document checks clean afterwards.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program_on_display_test_fixture.h"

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

TEST_F(ScriptDialogsOnDisplayTest, AScriptFromTheCommandMenuAsksAndGetsTheTypedAnswer) {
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

}  // namespace
