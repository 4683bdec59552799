// CRepExpertPrefs: the preferences of a report document, here in the form of a report chain
// ("Report Chain Prefs", FORM 15446 "F_REPPREFSCHN"): how the run asks for its time interval
// (from and to period, one period, or a year), whether the links come out as separate
// reports, and whether the chain runs on the server when it can. The items the chain form
// does not show keep the flags' other switches and are read back as they were. The window
// edits a copy; OK writes it back. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

constexpr std::int16_t kChainPreferencesForm = 15446;

// What the window edits: the report flags (0x0001 from and to, 0x0002 one period, 0x0004 a
// year; 0x2000 run on the server if possible; the other switches of the report form) and
// the separate-reports choice of a chain.
struct ChainPreferences {
  std::uint32_t flags = 0x0001;
  bool separate = false;
  bool inMenu = false;
};

class CRepExpertPrefs : public CForm {
 public:
  enum Item : std::int16_t {
    R_PER2 = 4, R_PER1 = 5, R_YEAR = 6, R_ZERO = 10, R_BUD = 11, C_MENU = 13, C_STDFONT = 15, C_PAGEBRK = 16,
    C_STDSETTINGS = 18, C_TIMEINTERVAL = 19, C_ALLOWBRK = 20, C_ALLOWSUB = 21, C_CUSTOM = 26, R_BUDB = 30,
    C_NODIALOG = 32, C_RUNONSERVER = 34
  };
  bool Before(void* parameter) override;  // parameter: the ChainPreferences
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void EnableNoDialog();
  ChainPreferences* mPrefs = nullptr;
};

// Runs the chain form on prefs; true when OK wrote the choices into it.
bool EditChainPreferences(ChainPreferences& prefs);
