#include "reportwin/report_preferences_window.h"

#include "ui/framework/modal_forms.h"

namespace {

// The check boxes that stand for a flag being clear.
constexpr std::pair<std::int16_t, std::uint32_t> kClearedBy[] = {
    {CRepExpertPrefs::C_STDSETTINGS, 0x0040}, {CRepExpertPrefs::C_TIMEINTERVAL, 0x0020},
    {CRepExpertPrefs::C_ALLOWBRK, 0x0080}, {CRepExpertPrefs::C_ALLOWSUB, 0x0100}};
// And those that stand for it being set.
constexpr std::pair<std::int16_t, std::uint32_t> kSetBy[] = {{CRepExpertPrefs::C_STDFONT, 0x0010},
                                                              {CRepExpertPrefs::C_CUSTOM, 0x0200},
                                                              {CRepExpertPrefs::C_NODIALOG, 0x1000},
                                                              {CRepExpertPrefs::C_RUNONSERVER, 0x2000}};

}  // namespace

bool CRepExpertPrefs::Before(void* parameter) {
  mPrefs = static_cast<ChainPreferences*>(parameter);
  const bool shown = CForm::Before(parameter);
  if (!mPrefs) return shown;
  const std::uint32_t flags = mPrefs->flags;
  SelectRadio(flags & 0x0004 ? R_YEAR : flags & 0x0002 ? R_PER1 : R_PER2);
  SelectRadio(flags & 0x0008 ? R_BUD : flags & 0x0400 ? R_BUDB : R_ZERO);
  for (const auto& [item, bit] : kClearedBy) SetChecked(item, !(flags & bit));
  for (const auto& [item, bit] : kSetBy) SetChecked(item, flags & bit);
  SetChecked(C_PAGEBRK, mPrefs->separate);
  SetChecked(C_MENU, mPrefs->inMenu);
  EnableNoDialog();
  return shown;
}

// "No dialog" is offered only when neither the standard settings nor the time interval are.
void CRepExpertPrefs::EnableNoDialog() {
  if (!IsSet(C_STDSETTINGS) && !IsSet(C_TIMEINTERVAL)) {
    EnableItem(C_NODIALOG);
  } else {
    SetChecked(C_NODIALOG, false);
    DisableItem(C_NODIALOG);
  }
}

void CRepExpertPrefs::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  EnableNoDialog();
}

void CRepExpertPrefs::After() {
  if (mPrefs) {
    std::uint32_t flags = IsSet(R_YEAR) ? 0x0004 : IsSet(R_PER1) ? 0x0002 : 0x0001;
    if (IsSet(R_BUD)) flags |= 0x0008;
    else if (IsSet(R_BUDB)) flags |= 0x0400;
    for (const auto& [box, bit] : kClearedBy)
      if (!IsSet(box)) flags |= bit;
    for (const auto& [box, bit] : kSetBy)
      if (IsSet(box)) flags |= bit;
    mPrefs->flags = flags;
    mPrefs->separate = IsSet(C_PAGEBRK);
    mPrefs->inMenu = IsSet(C_MENU);
  }
  CForm::After();
}

bool EditChainPreferences(ChainPreferences& prefs) {
  return RunModalForm(new CRepExpertPrefs, kChainPreferencesForm, &prefs, nullptr);
}
