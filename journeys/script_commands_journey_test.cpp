// Journeys of scripts in the running program: a script that installs a command when it
// loads puts it in the Command menu, and choosing it runs the script's handler; a script's
// Dawdle handler hears of idle time in the windows opened after it loaded.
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

constexpr char kIdler[] =
    "property told = 0\n"
    "on Dawdle(w)\n"
    "  if told = 0\n"
    "    let told = 1\n"
    "    Alert(\"The program is idle\")\n"
    "  endif\n"
    "end\n";

class ScriptCommandsJourney : public CJourney {
 protected:
  // The script file at HOME opened in its window (File > Open...) and activated.
  void Activate(const std::string& name, const std::string& text) {
    const std::string path = Home() + "/" + name;
    std::ofstream(path) << text;
    Choose({"File", "Open..."});
    AnswerFileDialog("Open", path);
    ASSERT_TRUE(WaitForWindow(name)) << Screen();
    Click("Activate", name);
  }
  // Closes the script's window, its changes left unsaved.
  void CloseScript() {
    CloseWindow(FrontTitle());
    if (ShowsText("Don't Save")) Answer("Don't Save");
  }
};

// The script opened in its window and activated installs "Say Hello"; Command > Say Hello
// shows the handler's alert.
TEST_F(ScriptCommandsJourney, AnInstalledCommandRunsItsScriptsHandler) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Activate("Greeter.rororudu", kGreeter));
  ASSERT_TRUE(MenuItemEnabled({"Command", "Say Hello"})) << Screen();
  Choose({"Command", "Say Hello"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Hello from the Greeter", "Brantovale")) << Screen();
  Answer("OK");
  CloseScript();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// With the script active, the Accounts list left alone for ten seconds runs its Dawdle
// handler, which says so once.
TEST_F(ScriptCommandsJourney, AScriptsDawdleHandlerRunsWhenTheProgramIsIdle) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Activate("Idler.rororudu", kIdler));
  Choose({"Show", "Accounts"});
  Wait(5000);
  EXPECT_FALSE(ShowsText("The program is idle", "Brantovale")) << "not before ten seconds: " << Screen();
  Wait(6000);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("The program is idle", "Brantovale")) << Screen();
  Answer("OK");
  Wait(11000);
  EXPECT_FALSE(Shows("Brantovale")) << "once: " << Screen();
  Choose({"Window", "Idler.rororudu \xE2\x80\xA2"});
  CloseScript();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
