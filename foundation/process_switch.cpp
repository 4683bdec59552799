#include "foundation/process_switch.h"

#include <cstdlib>
#include <cstring>

bool SwitchFromEnvironment(const char* name, bool byDefault) {
  const char* setting = std::getenv(name);
  if (!setting) return byDefault;
  return byDefault ? std::strcmp(setting, "0") != 0 : std::strcmp(setting, "1") == 0;
}
