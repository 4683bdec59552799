// Journeys of the Command menu's script commands: a script that installs a command when it
// loads puts it in the Command menu, and choosing it runs the script's handler.
#include <filesystem>
#include <fstream>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kGreeter[] =
    "on Load\n"
    "  InstallMenuCommand(\"Say Hello\", \"Hello\")\n"
    "end\n"
    "on Hello\n"
    "  Alert(\"Hello from the Greeter\")\n"
    "end\n";

class ScriptCommandsJourney : public CJourney {};

// The script opened in its window and activated installs "Say Hello"; Command > Say Hello
// shows the handler's alert.
TEST_F(ScriptCommandsJourney, AnInstalledCommandRunsItsScriptsHandler) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string path = Home() + "/Greeter.rororudu";
  std::ofstream(path) << kGreeter;
  Choose({"File", "Open..."});
  AnswerFileDialog("Open", path);
  ASSERT_TRUE(WaitForWindow("Greeter.rororudu")) << Screen();
  Click("Activate", "Greeter.rororudu");
  ASSERT_TRUE(MenuItemEnabled({"Command", "Say Hello"})) << Screen();
  Choose({"Command", "Say Hello"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Hello from the Greeter", "Brantovale")) << Screen();
  Answer("OK");
  CloseWindow(FrontTitle());
  if (ShowsText("Don't Save")) Answer("Don't Save");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
