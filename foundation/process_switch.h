// A process-wide on/off switch read from the environment, for the fast ways of doing a thing
// that tests run both ways: the setting the environment gives (name=0 turns a switch that
// is on by default off, name=1 turns one that is off on), and a scope that sets a switch and
// puts the earlier setting back on the way out.
#pragma once

// The switch's setting from the environment variable name: byDefault unless it says the
// other ("0" for a switch on by default, "1" for one off by default).
bool SwitchFromEnvironment(const char* name, bool byDefault);

template <bool& kSwitch>
class StProcessSwitch {
 public:
  explicit StProcessSwitch(bool on) : mSaved(kSwitch) { kSwitch = on; }
  ~StProcessSwitch() { kSwitch = mSaved; }
  StProcessSwitch(const StProcessSwitch&) = delete;
  StProcessSwitch& operator=(const StProcessSwitch&) = delete;

 private:
  bool mSaved;
};
