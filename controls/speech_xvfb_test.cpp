// Speaking a list's selected row in the built program on an X display, driven as a user
// would (xdotool): the program starts with the sample and speech turned on in its settings,
// its speech service a stand-in on a private socket; Ctrl+2 opens the Names window, a click
// selects the first name, Select > Speak... asks which columns in its window, and its OK
// speaks the row as the headless twin's list reads it. Select > Stop Speaking cuts it off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_frame.h"
#include "documents/global_preferences.h"
#include "foundation/num_formatter.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/testing/fake_speech_service.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Settings of a program that has been run before, with speech turned on.
void TurnSpeechOn(const std::string& home) {
  StartNumFormatter();  // dates are stored through it
  PreferencesStorage block;
  SetPreferenceDefaults(block);
  block.SetBoolean(static_cast<std::size_t>(FindPrefKey(MakeFourCharCode("spek"))->offset), true);
  const std::string folder = home + "/.config/Brantovale/";
  std::filesystem::create_directories(folder);
  CGlobalPrefs* prefs = new CGlobalPrefs(folder + "settings", folder + "credentials");
  EXPECT_TRUE(prefs->Save(block));
  prefs->Dispose();
}

// What a row says in its columns from first on: its cells, ", " between them, ". " after
// the last, "minus " for a "-".
std::string SpokenRow(CRecordList& list, std::int32_t row, std::size_t first) {
  std::string text;
  const std::size_t count = list.columns.columns.size();
  for (std::size_t c = first; c < count; ++c) {
    const std::string cell = list.GetText(row, static_cast<std::int16_t>(c));
    text += !cell.empty() && cell[0] == '-' ? "minus " + cell.substr(1) : cell;
    text += c + 1 == count ? ". " : ", ";
  }
  return text;
}

}  // namespace

TEST(SpeechOnDisplayTest, SpeakReadsTheSelectedNameAloud) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  speech_test::FakeSpeechService service;
  setenv("SPEECHD_ADDRESS", service.Address().c_str(), 1);
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, TurnSpeechOn));
  unsetenv("SPEECHD_ADDRESS");
  const Window frame = both.frame;
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(12514));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  // The Speak... window offers the last column the first time.
  const std::string expected = SpokenRow(list, 0, list.columns.columns.size() - 1);
  ASSERT_NE(expected, ". ") << "the first name's last column is empty";

  // Show > Names, asked again until the sample is open; then a click on the first name.
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Point first = list.LocalToScreen({40, list.rowHeight / 2});
  const std::string x = std::to_string(first.x - outer.left), y = std::to_string(first.y - outer.top);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), x, y}));
  bool spoken = false;
  for (int attempt = 0; attempt < 6 && !spoken; ++attempt) {
    // A menu left open by an attempt that came too early would take the keys of the next.
    if (attempt > 0)
      for (const char* key : {"Escape", "Escape"}) ASSERT_TRUE(XdoTool({"key", key}));
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), x, y}));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    // Select > Speak..., then the window's OK on the column it offers (the last).
    for (const char* key : {"alt+s", "k", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
    spoken = Within(std::chrono::seconds(5), [&] { return !service.Spoken().empty(); });
  }
  ASSERT_TRUE(spoken) << "nothing reached the speech service";
  EXPECT_EQ(service.Spoken().front(), expected);

  // Select > Stop Speaking cuts the voice off.
  for (const char* key : {"alt+s", "p"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return service.Cancels() >= 1; }));

  ExitSampleAndTwin(both);
}
