// The Brantovale Preferences window: the stored preferences map to what the window shows
// and back (tabs, scaling, keys, backup days), two actions on one key keep the window open
// with nothing stored, a fixed tab cannot be left, and OK saves the preferences at once
// into a settings file that only the user can read and that never holds the mail password.
// The font buttons choose the list and printing fonts in the Font Style window.
#include "app/application_preferences_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/sample_app_test_fixture.h"
#include "dialogs/font_style_window.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "platform/ui_port.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { L_TABPANE = 1, C_CLICK = 5, C_SOUND = 19, M_NEXTFIELD = 43, M_CANCELKEY = 45, C_SEPENTERKEYS = 51,
                      M_DAYS = 57, R_SMTP = 63, E_SMTP = 65, E_USER = 72, E_PASS = 74, M_AUTH = 75, M_UISCALE = 83,
                      B_LISTVIEWFONT = 25, B_PRINTFONT = 28, T_LISTFONT = 34, T_PRINTFONT = 36 };

std::size_t Offset(const char (&key)[5]) { return std::size_t(FindPrefKey(MakeFourCharCode(key))->offset); }

TEST(ApplicationPreferenceMappings, StoredValuesShowAndStoreBack) {
  for (auto [stored, tab] : {std::pair{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {6, 6}, {9, 6}})
    EXPECT_EQ(StartingApplicationPreferencesTab(stored), tab) << stored;
  EXPECT_EQ(UIScaleEntry(0), 1);
  EXPECT_EQ(UIScaleEntry(2), 3);
  EXPECT_EQ(UIScaleEntry(std::int16_t(-1)), 1) << "0xFFFF after an OK with no selection";
  EXPECT_EQ(UIScaleEntry(0x7FFF), 1);
  for (auto [code, entry] : {std::pair{0, 1}, {11, 3}, {9, 4}, {7, 5}, {8, 6}, {42, 1}}) {
    EXPECT_EQ(KeyPopupEntry(std::int16_t(code)), entry) << code;
    if (code != 42) EXPECT_EQ(KeyCodeOfEntry(std::int16_t(entry)), code) << entry;
  }
  EXPECT_EQ(KeyPopupChoices(false), "None;(-;Tab;Escape;Enter;F11");
  EXPECT_TRUE(KeysClash({9, 0, 9, 7}));
  EXPECT_FALSE(KeysClash({0, 0, 11, 7})) << "two actions on no key";
  for (auto [days, entry, back] : {std::tuple{1, 1, 1}, {7, 2, 7}, {14, 3, 30}, {30, 3, 30}}) {
    EXPECT_EQ(BackupPopupEntry(days), entry) << days;
    EXPECT_EQ(BackupDaysOfEntry(std::int16_t(entry)), back) << days;
  }
}

class ApplicationPreferencesWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (!gGlobalPrefs) LoadGlobalPreferences(PreferencesOf(*gGlobal));
    TheHeadlessUIPort().Reset();
  }
  bool Run(const std::function<void(CAppPreferences&)>& act, int key, std::int16_t tab = 0) {
    return RunAnswering<CAppPreferences>(act, key, [&] { return RunApplicationPreferences(tab); });
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  static PreferencesBlock Live() { return PreferencesOf(*gGlobal); }
};

TEST_F(ApplicationPreferencesWindowTest, OkSavesAtOnceAndTheMailPasswordStaysOutOfTheSettingsFile) {
  PreferencesBlock live = Live();
  live.SetShort(Offset("panl"), 9);
  live.SetShort(Offset("key2"), 8);
  live.SetBoolean(Offset("sepE"), false);
  live.SetByte(Offset("bkDa"), 14);
  live.SetBoolean(Offset("sile"), true);
  const std::string password = "pw-Zürich-42";
  ASSERT_TRUE(Run(
      [&](CAppPreferences& form) {
        EXPECT_EQ(form.CurrentTab(), 6);
        EXPECT_EQ(form.GetPopupText(44), "F11") << "the keypad Enter while the Enter keys are one";
        EXPECT_EQ(form.GetPopupItem(M_DAYS), 3);
        EXPECT_FALSE(form.IsSet(C_SOUND)) << "shown inverted";
        form.SetChecked(C_CLICK, !form.IsSet(C_CLICK));
        form.SetChecked(C_SOUND, true);
        form.SetPopupItem(M_UISCALE, 3);
        form.SelectRadio(R_SMTP);
        Hit(form, R_SMTP);
        form.SetPopupItem(M_AUTH, 2);
        Hit(form, M_AUTH);
        form.SetTextString(E_SMTP, "smtp.example.org");
        form.SetTextString(E_USER, "mailer");
        form.SetTextString(E_PASS, password);
      },
      VK_RETURN));
  live = Live();
  EXPECT_FALSE(live.Boolean(Offset("sile")));
  EXPECT_EQ(live.Short(Offset("scal")), 2);
  EXPECT_EQ(live.Byte(Offset("bkDa")), 30);
  EXPECT_EQ(live.Short(Offset("AUTH")), 1);
  EXPECT_TRUE(live.Boolean(Offset("HELO")));
  EXPECT_EQ(live.Short(Offset("panl")), 6);
  EXPECT_EQ(live.Text(Offset("spas"), 256), password);
  std::ifstream in(SettingsFilePath(), std::ios::binary);
  ASSERT_TRUE(in) << SettingsFilePath();
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_NE(file.str().find("smtp.example.org"), std::string::npos);
  EXPECT_EQ(file.str().find(password), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(SettingsFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ApplicationPreferencesWindowTest, TheFontButtonsChooseTheFontsInTheFontStyleWindow) {
  PreferencesBlock live = Live();
  live.SetText(Offset("rNam"), 64, "DejaVu Sans");
  live.SetShort(Offset("rSiz"), 10);
  const auto answerFontStyle = [&](bool accept) {
    WhenFormOpens(kFontStyleForm, 7, [accept](CForm& window) {
      EXPECT_FALSE(window.GetPane(4)->active) << "the styles do not apply";
      window.SetPopupText(1, "DejaVu Serif");
      window.SetPopupText(2, "12");
      accept ? window.HitDefaultButton() : window.CancelAndClose();
    });
  };
  ASSERT_TRUE(Run(
      [&](CAppPreferences& form) {
        EXPECT_EQ(form.GetTextString(T_PRINTFONT), "DejaVu Sans, 10 pt");
        answerFontStyle(true);
        Hit(form, B_LISTVIEWFONT);
        EXPECT_EQ(form.GetTextString(T_LISTFONT), "DejaVu Serif, 12 pt");
        answerFontStyle(false);  // Cancel keeps the printing font
        Hit(form, B_PRINTFONT);
        EXPECT_EQ(form.GetTextString(T_PRINTFONT), "DejaVu Sans, 10 pt");
      },
      VK_RETURN, 2));
  live = Live();
  EXPECT_EQ(live.Text(Offset("fNam"), 64), "DejaVu Serif");
  EXPECT_EQ(live.Short(Offset("fSiz")), 12);
  EXPECT_EQ(live.Text(Offset("rNam"), 64), "DejaVu Sans");
}

TEST_F(ApplicationPreferencesWindowTest, OneKeyForTwoActionsKeepsTheWindowOpenWithNothingStored) {
  const std::int16_t before = Live().Short(Offset("key1"));
  Run(
      [&](CAppPreferences& form) {
        form.SetPopupItem(M_NEXTFIELD, 4);  // Escape
        form.SetPopupItem(M_CANCELKEY, 4);
        form.Accept();
        EXPECT_FALSE(form.closeDecided) << "the window stays open";
        EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "You can’t assign the same key to more than one action.");
      },
      VK_ESCAPE);
  EXPECT_EQ(Live().Short(Offset("key1")), before);
}

TEST_F(ApplicationPreferencesWindowTest, AFixedTabStaysAndTheEnterKeysRelabelThePopups) {
  Run(
      [&](CAppPreferences& form) {
        EXPECT_EQ(form.CurrentTab(), 3);
        form.SetControlValue(L_TABPANE, 1);
        Hit(form, L_TABPANE);
        EXPECT_EQ(form.CurrentTab(), 3);
        EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message,
                  "I can only give you access to the preference panel you requested at this time.");
        form.SetPopupItem(M_NEXTFIELD, 6);
        form.SetChecked(C_SEPENTERKEYS, true);
        Hit(form, C_SEPENTERKEYS);
        EXPECT_EQ(form.GetPopupText(M_NEXTFIELD), "Keypad Enter") << "the choice is kept";
      },
      VK_ESCAPE, 3);
}

}  // namespace
