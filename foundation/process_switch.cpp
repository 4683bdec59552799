/*
 * Compares the whole value exactly, so an unset, empty or unfamiliar setting such as "yes" leaves
 * the default standing.
 */
#include "foundation/process_switch.h"

#include <cstdlib>
#include <cstring>

bool SwitchFromEnvironment(const char* name, bool byDefault) { return SwitchFromSetting(std::getenv(name), byDefault); }

bool SwitchFromSetting(const char* setting, bool byDefault) {
  if (!setting) return byDefault;
  return byDefault ? std::strcmp(setting, "0") != 0 : std::strcmp(setting, "1") == 0;
}
