// CAppPreferences: the Brantovale Preferences window (FORM 12008 "F_APPPREFS_BASE"), in
// which the user edits the program's own preferences - user interface, sounds, fonts, the
// keys that move between and accept fields, document handling, e-mail sending and the
// folders scripts may use - on a copy of the live preferences; OK writes the copy back and
// saves it at once (the settings file stays private to the user, the SMTP password goes to
// the credential store). Opened with a starting tab (Fonts from List View Options, Script
// Security from AddSafePath) the user cannot switch tabs. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "documents/global_preferences.h"
#include "ui/framework/form.h"

constexpr std::int16_t kApplicationPreferencesForm = 12008;
constexpr std::int16_t kApplicationPreferencesTabs = 6;

// ---- The mappings between stored preferences and what the window shows ----
// The tab a stored 'panl' opens: 0 or less gives 1, above 5 gives 6.
std::int16_t StartingApplicationPreferencesTab(std::int32_t stored);
// Interface scaling popup entry of 'scal': value + 1; 0x7FFF or more (as 16 bits) shows 1.
std::int16_t UIScaleEntry(std::int16_t stored);
// The key popups: stored key code (0 none, 11 Tab, 9 Escape, 7 Return, 8 Enter) to entry
// (1 None, 3 Tab, 4 Escape, 5 main Enter, 6 keypad Enter) and back.
std::int16_t KeyPopupEntry(std::int16_t code);
std::int16_t KeyCodeOfEntry(std::int16_t entry);
// The two lists of the key popups: separate Enter keys, or one Enter key and F11.
std::string KeyPopupChoices(bool separateEnterKeys);
// True when two of the four keys hold the same non-zero code.
bool KeysClash(const std::array<std::int16_t, 4>& codes);
// Backup periodicity: 1 Daily, 7 Weekly, anything else Monthly; stored 1, 7, 30.
std::int16_t BackupPopupEntry(std::int32_t days);
std::uint8_t BackupDaysOfEntry(std::int16_t entry);

class CAppPreferences : public CForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  std::string GetHelpTopic() override;

  std::int16_t CurrentTab() const { return mTab; }
  const PreferencesStorage& WorkingCopy() const { return mCopy; }

 private:
  void SwitchTab();
  void ShowTab();
  void FillKeyPopups();
  void EnableMailItems();
  void ShowFonts();
  // Set List View Font / Set Printing Font: the font dialog on the font named by the keys,
  // whose choice OK keeps in the working copy.
  void ChooseFont(const char* nameKey, const char* sizeKey, const char* defaultName, std::int16_t defaultSize);

  PreferencesStorage mCopy;
  std::int16_t mTab = 0;
  bool mFixedTab = false;
  bool mDebugTitle = false;
};

// Runs the window modally (startingTab 0: the tab used last); true when OK stored the
// preferences. A run without windows answers false.
bool RunApplicationPreferences(std::int16_t startingTab = 0);
