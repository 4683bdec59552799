// Journeys of speaking a list: with Use Text-To-Speech turned on in the settings, Select >
// Speak... asks in its window which columns to read (the last one offered the first time),
// and the highlighted rows are said in those columns by the espeak-ng program, which the
// headless host has write what it says to WAV files; Speak Again says them again without
// asking, and Speak... again starts from the columns chosen last.
#include "journeys/journey.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "documents/global_preferences.h"
#include "foundation/num_formatter.h"
#include "platform/drawing/graphics.h"
#include "platform/espeak_speech.h"
#include "platform/testing/run_tool.h"
#include "platform/window/headless_host.h"

namespace {

constexpr char kAccounts[] = "Accounts";
constexpr char kSpeak[] = "Speak...";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SpeakJourney : public CJourney {
 protected:
  // What the program has said so far.
  std::vector<std::string> Said() const {
    const CEspeakSpeech* speech = Host().SpeechRecording();
    return speech ? speech->Spoken() : std::vector<std::string>{};
  }
  // The WAV of the nth text said, once espeak-ng has written it whole: what the program
  // itself makes of that text (the oracle run by hand).
  void ExpectSaidAsEspeakSaysIt(std::size_t n) const {
    const CEspeakSpeech* speech = Host().SpeechRecording();
    ASSERT_NE(speech, nullptr);
    ASSERT_LT(n, speech->Waves().size());
    const std::string oracle = Home() + "/oracle.wav";
    ASSERT_TRUE(RunOracle({FindProgramOnPath("espeak-ng"), "-w", oracle, "--", speech->Spoken()[n]}).has_value());
    const std::string expected = Bytes(oracle);
    std::string made;
    for (int wait = 0; wait < 200 && made != expected; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      made = Bytes(speech->Waves()[n]);
    }
    EXPECT_EQ(made.substr(0, 4), "RIFF");
    EXPECT_TRUE(made == expected) << "the WAV of \"" << speech->Spoken()[n] << "\" is not what espeak-ng says";
  }
  // Use Text-To-Speech turned on in the settings of an earlier run: whether speech is there
  // is decided once a run, at its first look.
  void TurnSpeechOn() const {
    StartNumFormatter();  // dates are stored through it
    PreferencesStorage block;
    SetPreferenceDefaults(block);
    block.SetBoolean(static_cast<std::size_t>(FindPrefKey(MakeFourCharCode("spek"))->offset), true);
    const std::string folder = Home() + "/.config/Brantovale/";
    std::filesystem::create_directories(folder);
    CGlobalPrefs* prefs = new CGlobalPrefs(folder + "settings", folder + "credentials");
    EXPECT_TRUE(prefs->Save(block));
    prefs->Dispose();
  }
  void HighlightTwoAccounts() {
    Click("Widget Sales", kAccounts);
    ClickRow("Freight Recovered", "ctrl");
    ASSERT_TRUE(ShowsText("37 records; 2 highlighted", kAccounts)) << Joined(kAccounts);
  }
  void ClickRow(const std::string& text, const std::string& holding) {
    for (const DrawnText& drawn : DrawnTexts(kAccounts))
      if (drawn.text == text)
        return ClickAt({(drawn.rect.left + drawn.rect.right) / 2, (drawn.rect.top + drawn.rect.bottom) / 2}, 1, holding);
    ADD_FAILURE() << "no row " << text << ": " << Joined(kAccounts);
  }
};

TEST_F(SpeakJourney, TheHighlightedRowsAreSaidInTheColumnsChosen) {
  if (FindProgramOnPath("espeak-ng").empty()) GTEST_SKIP() << "espeak-ng is not installed";
  ASSERT_NO_FATAL_FAILURE(TurnSpeechOn());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow(kAccounts));
  ASSERT_NO_FATAL_FAILURE(HighlightTwoAccounts());
  ASSERT_TRUE(MenuItemEnabled({"Select", "Speak..."})) << "speech is on and rows are highlighted";
  Choose({"Select", "Speak..."});
  ASSERT_TRUE(WaitForWindow(kSpeak)) << Screen();
  EXPECT_TRUE(ShowsText("Choose column(s) to speak\u2026", kSpeak)) << Joined(kSpeak);
  // The last column is offered; a click turns Description on and another Tax Code off.
  Click("Description", kSpeak);
  Click("Tax Code", kSpeak);
  Click("OK", kSpeak);
  ASSERT_TRUE(WaitUntilGone(kSpeak)) << Screen();
  ASSERT_EQ(Said(), std::vector<std::string>{"Widget Sales. Freight Recovered. "});
  ASSERT_NO_FATAL_FAILURE(ExpectSaidAsEspeakSaysIt(0));

  // Speak Again asks nothing; Speak... starts from Description, and Code added says both.
  // (The list is clicked again each time: a dialog leaves the keys with the navigator.)
  ASSERT_NO_FATAL_FAILURE(HighlightTwoAccounts());
  Choose({"Select", "Speak Again"});
  EXPECT_FALSE(Shows(kSpeak));
  ASSERT_EQ(Said().size(), 2u);
  EXPECT_EQ(Said()[1], Said()[0]);
  Choose({"Select", "Speak..."});
  ASSERT_TRUE(WaitForWindow(kSpeak)) << Screen();
  Click("Code", kSpeak);
  Click("OK", kSpeak);
  ASSERT_TRUE(WaitUntilGone(kSpeak)) << Screen();
  ASSERT_EQ(Said().size(), 3u);
  EXPECT_EQ(Said()[2], "4000, Widget Sales. 4100, Freight Recovered. ");

  // With no column on, OK cannot be pressed: Cancel says nothing.
  ASSERT_NO_FATAL_FAILURE(HighlightTwoAccounts());
  Choose({"Select", "Speak..."});
  ASSERT_TRUE(WaitForWindow(kSpeak)) << Screen();
  Click("Code", kSpeak);
  Click("Description", kSpeak);
  Click("OK", kSpeak);
  EXPECT_TRUE(Shows(kSpeak)) << "OK without a column";
  Click("Cancel", kSpeak);
  ASSERT_TRUE(WaitUntilGone(kSpeak)) << Screen();
  EXPECT_EQ(Said().size(), 3u);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

}  // namespace
