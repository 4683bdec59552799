/*
 * Compiles one-line scripts that call the alert, clipboard and speech functions and checks both
 * their results and what reached the fake window, clipboard and speech layers. The fixture
 * installs an in-memory clipboard and resets the headless UI port around each test. Tests switch
 * HeadlessFlag off to reach the dialogs and queue the button number to be answered beforehand.
 */
#include "script/builtins/alert_builtins.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "documents/speech.h"
#include "platform/ui_port.h"
#include "platform/testing/fake_speech_engine.h"
#include "platform/window/clipboard.h"
#include "script/compiler/compiler_test_util.h"

namespace {

// The clipboard as the window layer keeps one: text and data by format.
class CTestClipboard : public MClipboard {
 public:
  // Clears the other formats too, so HTML from an earlier put does not outlive a plain one;
  // SetData adds its format beside those present.
  bool SetText(std::string_view text) override {
    mData.clear();
    mData["text"] = std::string(text);
    return true;
  }
  std::optional<std::string> GetText() override { return GetData("text"); }
  bool SetData(std::string_view format, std::string_view bytes) override {
    mData[std::string(format)] = std::string(bytes);
    return true;
  }
  std::optional<std::string> GetData(std::string_view format) override {
    auto found = mData.find(std::string(format));
    if (found == mData.end()) return std::nullopt;
    return found->second;
  }
  void Clear() override { mData.clear(); }

 private:
  std::map<std::string, std::string> mData;
};

// At file scope because the installed source is a plain function pointer, which a lambda with
// captures could not become.
CTestClipboard sClipboard;

class AlertBuiltinsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    TheHeadlessUIPort().Reset();
    sClipboard.Clear();
    InstallScriptClipboard([]() -> MClipboard* { return &sClipboard; });
  }
  void TearDown() override {
    InstallScriptClipboard(nullptr);
    TheHeadlessUIPort().Reset();
    // Tests set this to false; putting it back here keeps later tests from opening dialogs.
    HeadlessFlag = true;
    ScriptTest::TearDown();
  }
  // Compiles a fresh script for each call, so whatever lasts from one call to the next is held
  // outside the script. A compile error comes back as text and fails the comparison.
  std::string Run(const std::string& expression) {
    DisposeScript();
    NewScript();
    const std::string error = Compile("property meta = \"by Ann\"\non main\n return " + expression + "\nend\n");
    return error.empty() ? Call("main") : "compile: " + error;
  }
};

TEST_F(AlertBuiltinsTest, AlertsAreLoggedWithoutWindowsAndAnsweredWithThem) {
  EXPECT_EQ(Run("Alert(\"Careful\", \"two\")"), "0");
  bool logged = false;
  // Searches all logged lines, so the test does not depend on the alert being the last one.
  for (const std::string& line : script_test::LoggedErrors()) logged |= line == "[ALERT] Careful two";
  EXPECT_TRUE(logged);
  HeadlessFlag = false;
  TheHeadlessUIPort().QueueAnswer(2);
  // NULL leaves the detail to the explanation alone, and the empty second title becomes "Cancel"
  // so that "Skip" stays the third button.
  EXPECT_EQ(Run("Alert(\"Go?\", NULL, \"Retry\", \"\", \"Skip\", 5)"), "2");
  const AlertRequest& alert = TheHeadlessUIPort().Alerts().back();
  EXPECT_EQ(alert.message, "Go?");
  EXPECT_EQ(alert.detail, "This alert was posted by a script named Test. by Ann");
  EXPECT_EQ(alert.timeoutSeconds, 5);
  ASSERT_EQ(alert.buttons.size(), 3u);
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Retry", "Cancel", "Skip"}));
}

TEST_F(AlertBuiltinsTest, TheClipboardIsReadOnlyWithTheUsersLeave) {
  Run("PutClipboardText(\"<p>hello</p>\")");
  EXPECT_EQ(sClipboard.GetText(), "<p>hello</p>");
  EXPECT_TRUE(sClipboard.GetData("HTML").has_value());
  Run("PutClipboardText(\"a < b\")");
  EXPECT_FALSE(sClipboard.GetData("HTML").has_value());
  // Without windows nobody can be asked: refused.
  EXPECT_EQ(Run("GetClipboardText()"), "");
  HeadlessFlag = false;
  TheHeadlessUIPort().QueueAnswer(2);  // Do Not Allow
  EXPECT_EQ(Run("GetClipboardText()"), "");
  TheHeadlessUIPort().QueueAnswer(3);  // Always Allow: never asked again
  EXPECT_EQ(Run("GetClipboardText()"), "a < b");
  // An unchanged alert count after the second read proves that the stored permission was used,
  // since the returned text alone would not show it.
  const std::size_t asked = TheHeadlessUIPort().Alerts().size();
  EXPECT_EQ(Run("GetClipboardText()"), "a < b");
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), asked);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Allow the script \"Test\" to read your clipboard?");
}

// Say speaks at most 255 bytes through the speech the user turned on.
TEST_F(AlertBuiltinsTest, SaySpeaksTheTextCutTo255Bytes) {
  FakeSpeechEngine engine;
  SetSpeechEngine(&engine);
  const std::size_t speech = FindPrefKey(MakeFourCharCode("spek"))->offset;
  PreferencesOf(*gGlobal).SetBoolean(speech, true);
  Run("Say(\"" + std::string(300, 'a') + "\")");
  EXPECT_EQ(engine.spoken, std::vector<std::string>{std::string(255, 'a')});
  // The engine is a local object, so the voice is released and the engine uninstalled before the
  // test returns.
  ReleaseVoice();
  PreferencesOf(*gGlobal).SetBoolean(speech, false);
  SetSpeechEngine(nullptr);
}

}  // namespace
