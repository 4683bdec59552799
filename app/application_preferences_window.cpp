#include "app/application_preferences_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/data/application_preference_items_table.h"
#include "controls/tab_control.h"
#include "dialogs/font_style_window.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "output/font_names.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "storage/file_system.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/control.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

using app_data::kApplicationPreferenceItemsTable;



namespace {

MFormItem* FormItemOf(CPane* pane) { return dynamic_cast<MFormItem*>(pane); }

enum : std::int16_t {
  L_TABPANE = 1, C_SHRINK = 6, B_LISTVIEWFONT = 25, B_PRINTFONT = 28, C_DATEPICKER = 15, C_LISTFOCUS = 22, T_LISTSAMPLE = 29, T_PRINTSAMPLE = 32,
  T_LISTFONT = 34, T_PRINTFONT = 36, M_NEXTFIELD = 43, M_NEWLINE = 46, C_OPTIONRET = 47, C_SEPENTERKEYS = 51,
  C_SESSION = 54, C_NOKILLTEMPS = 55, C_BACKUP = 56, M_DAYS = 57, T_MAILNOTE = 61, R_SYSTEM = 62, R_SMTP = 63,
  T_MAPINOTE = 66, M_AUTH = 75, B_TEST = 76, M_MAILAPI = 78, E_PATHS = 80, M_UISCALE = 83, B_ADDPATH = 85,
  B_AUTH = 89,
};

const std::vector<std::int16_t>& TabItems(int tab) {
  static const std::vector<std::int16_t> kTabs[6] = {
      {4, 5, 83, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 84, 16, 17, 18, 19, 20, 21, 22, 86, 87},
      {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37},
      {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53},
      {54, 56, 57, 58, 59, 60, 82, 88},
      {61, 78, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 89, 75, 76, 77},
      {81, 80, 79, 85}};
  return kTabs[std::clamp(tab, 1, 6) - 1];
}

const PrefKeyInfo& Key(const char* key) {
  const PrefKeyInfo* info = FindPrefKey(FourCharCode(std::uint32_t(std::uint8_t(key[0])) << 24 | std::uint32_t(std::uint8_t(key[1])) << 16 |
                                                  std::uint32_t(std::uint8_t(key[2])) << 8 | std::uint8_t(key[3])));
  if (!info) BV_FAIL("unknown preference key");
  return *info;
}
std::size_t Offset(const char* key) { return std::size_t(Key(key).offset); }

std::string FontText(const std::string& name, std::int16_t size) { return name + ", " + std::to_string(size) + " pt"; }

}  // namespace

std::int16_t StartingApplicationPreferencesTab(std::int32_t stored) {
  return std::int16_t(std::clamp<std::int32_t>(stored, 1, kApplicationPreferencesTabs));
}

std::int16_t UIScaleEntry(std::int16_t stored) {
  const std::uint16_t value = std::uint16_t(stored);
  return value >= 0x7FFF ? 1 : std::int16_t(std::min<int>(value + 1, 4));
}

std::int16_t KeyPopupEntry(std::int16_t code) {
  switch (code) {
    case 7: return 5;
    case 8: return 6;
    case 9: return 4;
    case 11: return 3;
    default: return 1;
  }
}

std::int16_t KeyCodeOfEntry(std::int16_t entry) {
  switch (entry) {
    case 3: return 11;
    case 4: return 9;
    case 5: return 7;
    case 6: return 8;
    default: return 0;
  }
}

std::string KeyPopupChoices(bool separateEnterKeys) {
  return separateEnterKeys ? "None;(-;Tab;Escape;Main Enter;Keypad Enter" : "None;(-;Tab;Escape;Enter;F11";
}

bool KeysClash(const std::array<std::int16_t, 4>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    for (std::size_t j = i + 1; j < codes.size(); ++j)
      if (codes[i] != 0 && codes[i] == codes[j]) return true;
  return false;
}

std::int16_t BackupPopupEntry(std::int32_t days) { return days == 1 ? 1 : days == 7 ? 2 : 3; }
std::uint8_t BackupDaysOfEntry(std::int16_t entry) { return entry == 1 ? 1 : entry == 2 ? 7 : 30; }

void CAppPreferences::Setup(void* parameter) {
  PreferencesBlock live = PreferencesOf(*gGlobal);
  std::memcpy(mCopy.Bytes(), live.Bytes(), kPreferencesBlockSize);
  for (std::size_t offset : kPrefsStringOffsets) mCopy.StringAt(offset) = live.StringAt(offset);
  if (auto* tabs = dynamic_cast<CTabControl*>(GetPane(L_TABPANE))) tabs->AppendTab("Script Security");
  const std::int16_t starting = parameter ? *static_cast<std::int16_t*>(parameter) : 0;
  if (starting > 0) {
    mTab = std::min<std::int16_t>(starting, kApplicationPreferencesTabs);
    mFixedTab = true;
  } else {
    mTab = StartingApplicationPreferencesTab(mCopy.Short(Offset("panl")));
  }
  SetControlValue(L_TABPANE, mTab);
}

std::string CAppPreferences::GetHelpTopic() { return "Brantovale Preferences"; }

bool CAppPreferences::Before(void* parameter) {
  HideItem(C_NOKILLTEMPS);
  const TsvTable& t = kApplicationPreferenceItemsTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    const std::int16_t item = std::int16_t(std::atoi(t.Cell(row, 0)));
    const PrefKeyInfo& info = Key(t.Cell(row, 1));
    const std::string how = t.Cell(row, 2);
    if (how == "check" || how == "inverted") SetChecked(item, mCopy.Boolean(std::size_t(info.offset)) != (how == "inverted"));
    else if (how == "text") SetTextString(item, mCopy.Text(std::size_t(info.offset), std::size_t(info.size)));
  }
  SetPopupItem(M_UISCALE, UIScaleEntry(mCopy.Short(Offset("scal"))));
  SetChecked(C_DATEPICKER, mCopy.Short(Offset("dPik")) > 0);
  FillKeyPopups();
  if (auto* box = dynamic_cast<CControl*>(GetPane(C_OPTIONRET))) box->SetTitle("Require Ctrl Key");
  SetPopupItem(M_DAYS, BackupPopupEntry(mCopy.Byte(Offset("bkDa"))));
  if (IsSet(C_BACKUP)) EnableItem(M_DAYS); else DisableItem(M_DAYS);
  ShowFonts();
  SetPopupItem(M_AUTH, std::int16_t(std::clamp<int>(mCopy.Short(Offset("AUTH")) + 1, 1, 3)));
  SelectRadio(mCopy.Boolean(Offset("HELO")) ? R_SMTP : R_SYSTEM);
  SetPopupItem(M_MAILAPI, mCopy.Boolean(Offset("Outl")) ? 3 : mCopy.Boolean(Offset("MOMP")) ? 2 : 1);
  std::string paths = mCopy.StringAt(Offset("spth"));
  SetTextString(E_PATHS, paths);
  EnableMailItems();
  ShowTab();
  return CForm::Before(parameter);
}

void CAppPreferences::ShowFonts() {
  const std::string list = mCopy.Text(Offset("fNam"), std::size_t(Key("fNam").size));
  const std::string print = mCopy.Text(Offset("rNam"), std::size_t(Key("rNam").size));
  SetTextString(T_LISTFONT, FontText(list.empty() ? "Tahoma" : list, mCopy.Short(Offset("fSiz")) ? mCopy.Short(Offset("fSiz")) : 9));
  SetTextString(T_PRINTFONT, FontText(print.empty() ? "Verdana" : print, mCopy.Short(Offset("rSiz")) ? mCopy.Short(Offset("rSiz")) : 8));
}

void CAppPreferences::ChooseFont(const char* nameKey, const char* sizeKey, const char* defaultName,
                                  std::int16_t defaultSize) {
  const std::string name = mCopy.Text(Offset(nameKey), std::size_t(Key(nameKey).size));
  const std::int16_t size = mCopy.Short(Offset(sizeKey));
  std::vector<std::string> table{name.empty() ? defaultName : name};
  std::int16_t number = 1;
  FontStyleRecord record;
  record.size = size ? size : defaultSize;
  record.noStyle = true;  // the list and report fonts take their styles where they are used
  if (!ChooseFontForItem(table, record, number)) return;
  // A name that is not installed gives way to the substitute it draws with.
  mCopy.SetText(Offset(nameKey), std::size_t(Key(nameKey).size), GetFontNameFor(table, number, defaultName));
  mCopy.SetShort(Offset(sizeKey), record.size);
  ShowFonts();
}

void CAppPreferences::FillKeyPopups() {
  const std::string choices = KeyPopupChoices(IsSet(C_SEPENTERKEYS));
  const char* keys[] = {"key1", "key2", "key3", "key4"};
  for (std::int16_t k = 0; k < 4; ++k) {
    const std::int16_t item = std::int16_t(M_NEXTFIELD + k);
    const std::int16_t entry = GetPopupItem(item);
    if (auto* popup = FormItemOf(GetPane(item, 0))) popup->SetChoices(choices);
    SetPopupItem(item, mTab == 0 || entry <= 0 || !afterDone ? KeyPopupEntry(mCopy.Short(Offset(keys[k]))) : entry);
  }
}

void CAppPreferences::ShowTab() {
  for (int tab = 1; tab <= kApplicationPreferencesTabs; ++tab)
    if (tab != mTab)
      for (std::int16_t item : TabItems(tab)) HideItem(item);
  for (std::int16_t item : TabItems(mTab)) ShowItem(item);
  HideItem(C_SHRINK);
  HideItem(C_LISTFOCUS);
  if (mTab != 4 || HeadlessFlag || !CurrentUIPort().KeyIsDown(kKeyControl)) HideItem(C_NOKILLTEMPS);
  else ShowItem(C_NOKILLTEMPS);
  if (mTab == 5) {
    HideItem(T_MAILNOTE);
    HideItem(T_MAPINOTE);
    EnableMailItems();
  }
}

void CAppPreferences::SwitchTab() {
  const std::int16_t chosen = GetControlValue(L_TABPANE);
  if (mFixedTab && chosen != mTab) {
    SetControlValue(L_TABPANE, mTab);
    DoAlert("I can only give you access to the preference panel you requested at this time.", "", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
  }
  if (!mFixedTab) mTab = std::int16_t(std::clamp<int>(chosen, 1, kApplicationPreferencesTabs));
  ShowTab();
}

void CAppPreferences::EnableMailItems() {
  const bool smtp = IsSet(R_SMTP);
  for (std::int16_t item : {64, 65, 68, 69, 67, 70, 75, 76, 77}) {
    if (smtp) EnableItem(item); else DisableItem(item);
  }
  const int method = smtp ? GetPopupItem(M_AUTH) - 1 : 0;
  for (std::int16_t item : {71, 72}) {
    if (method == 0) DisableItem(item); else EnableItem(item);
  }
  for (std::int16_t item : {73, 74}) {
    if (method == 1) EnableItem(item); else DisableItem(item);
    if (mTab == 5 && method != 2) ShowItem(item);
    if (method == 2) HideItem(item);
  }
  if (mTab == 5 && method == 2) ShowItem(B_AUTH); else HideItem(B_AUTH);
  if (IsSet(R_SYSTEM)) EnableItem(M_MAILAPI); else DisableItem(M_MAILAPI);
}

void CAppPreferences::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case L_TABPANE:
      return SwitchTab();
    case C_BACKUP:
      if (IsSet(C_BACKUP)) EnableItem(M_DAYS); else DisableItem(M_DAYS);
      return;
    case B_LISTVIEWFONT:
      return ChooseFont("fNam", "fSiz", "Tahoma", 9);
    case B_PRINTFONT:
      return ChooseFont("rNam", "rSiz", "Verdana", 8);
    case R_SYSTEM:
    case R_SMTP:
    case M_AUTH:
      return EnableMailItems();
    case C_SEPENTERKEYS: {
      std::array<std::int16_t, 4> entries{};
      for (std::int16_t k = 0; k < 4; ++k) entries[std::size_t(k)] = GetPopupItem(std::int16_t(M_NEXTFIELD + k));
      const std::string choices = KeyPopupChoices(IsSet(C_SEPENTERKEYS));
      for (std::int16_t k = 0; k < 4; ++k) {
        if (auto* popup = FormItemOf(GetPane(std::int16_t(M_NEXTFIELD + k), 0))) popup->SetChoices(choices);
        SetPopupItem(std::int16_t(M_NEXTFIELD + k), entries[std::size_t(k)]);
      }
      return;
    }
    case M_UISCALE:
      if (CPane* pane = GetPane(M_UISCALE)) ShowToolTip(pane, "Change will take effect the next time you launch Brantovale");
      return;
    case M_MAILAPI:
      if (GetPopupItem(M_MAILAPI) == 2)
        ShowCoachTip("Using modal MAPI on a network may cause you to be disconnected from the Brantovale server. "
                     "Send emails within two minutes to avoid disconnection.", 0);
      return;
    case B_ADDPATH: {
      // A folder chosen in the folder dialog joins the list, once.
      CFileSpec folder;
      if (!AskForFolder("Choose a folder scripts may use", folder)) return;
      std::string paths = GetTextString(E_PATHS, 9999);
      if (paths.find(folder.GetPathString()) != std::string::npos) return;
      if (!paths.empty() && paths.back() != '\r') paths += '\r';
      SetTextString(E_PATHS, paths + folder.GetPathString());
      return;
    }
    case B_TEST:
      DoAlert("Not available", "This version of Brantovale sends no test message from here.", 0, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      return;
    default:
      return;
  }
}

void CAppPreferences::Dawdle(std::uint32_t& wantedTicks) {
  if (mTab == 5 && !HeadlessFlag) {
    const bool shift = CurrentUIPort().KeyIsDown(kKeyShift);
    if (auto* button = dynamic_cast<CControl*>(GetPane(B_TEST))) {
      if (shift != mDebugTitle) button->SetTitle(shift ? "Debug" : "Test");
      mDebugTitle = shift;
    }
  }
  CForm::Dawdle(wantedTicks);
}

void CAppPreferences::After() {
  std::array<std::int16_t, 4> keys{};
  for (std::int16_t k = 0; k < 4; ++k) keys[std::size_t(k)] = KeyCodeOfEntry(GetPopupItem(std::int16_t(M_NEXTFIELD + k)));
  // A refusal stores nothing: the window stays open with the user's choices.
  if (KeysClash(keys)) {
    valid = false;
    DoAlert("You can’t assign the same key to more than one action.", "", 2, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return;
  }
  const TsvTable& t = kApplicationPreferenceItemsTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    const std::int16_t item = std::int16_t(std::atoi(t.Cell(row, 0)));
    const PrefKeyInfo& info = Key(t.Cell(row, 1));
    const std::string how = t.Cell(row, 2);
    if (how == "text") mCopy.SetText(std::size_t(info.offset), std::size_t(info.size), GetTextString(item));
    else mCopy.SetBoolean(std::size_t(info.offset), IsSet(item) != (how == "inverted"));
  }
  const char* keyNames[] = {"key1", "key2", "key3", "key4"};
  for (std::size_t k = 0; k < 4; ++k) mCopy.SetShort(Offset(keyNames[k]), keys[k]);
  mCopy.SetShort(Offset("scal"), std::int16_t(GetPopupItem(M_UISCALE) - 1));
  mCopy.SetShort(Offset("dPik"), IsSet(C_DATEPICKER) ? 1 : 0);
  mCopy.SetByte(Offset("bkDa"), BackupDaysOfEntry(GetPopupItem(M_DAYS)));
  mCopy.SetShort(Offset("AUTH"), std::int16_t(GetPopupItem(M_AUTH) - 1));
  mCopy.SetBoolean(Offset("HELO"), IsSet(R_SMTP));
  mCopy.SetBoolean(Offset("Outl"), GetPopupItem(M_MAILAPI) == 3);
  mCopy.SetBoolean(Offset("MOMP"), GetPopupItem(M_MAILAPI) == 2);
  std::string paths = GetTextString(E_PATHS, 9999);
  mCopy.StringAt(Offset("spth")) = paths;
  mCopy.SetShort(Offset("panl"), mTab);

  PreferencesBlock live = PreferencesOf(*gGlobal);
  const bool sessionBefore = live.Boolean(Offset("uses"));
  std::memcpy(live.Bytes(), mCopy.Bytes(), kPreferencesBlockSize);
  for (std::size_t offset : kPrefsStringOffsets) live.StringAt(offset) = mCopy.StringAt(offset);
  SaveGlobalPreferences();
  if (gFileSys && !DocumentHooks().IsReadOnly() && !DocumentHooks().IsServerClient() &&
      sessionBefore != mCopy.Boolean(Offset("uses")))
    DoAlert("Changes to session settings take effect next time you open a document", "", 0, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
  CForm::After();
}

bool RunApplicationPreferences(std::int16_t startingTab) {
  if (!gWindowSystem || !gGlobal) return false;
  std::int16_t tab = startingTab;
  return RunModalForm(new CAppPreferences, kApplicationPreferencesForm, startingTab > 0 ? &tab : nullptr, nullptr);
}
