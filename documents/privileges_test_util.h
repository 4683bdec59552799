// Test support: privileges in force for the open document, every one held but one, and
// back to a document without users.
#pragma once

#include <cstdint>
#include <string>

#include "documents/global.h"
#include "documents/privileges.h"
#include "records/privileges.h"

namespace privileges_test {

// Privileges in force, every one held but the one left out (0: all); DropPrivileges ends that.
inline void HoldAllPrivilegesBut(std::int16_t missing) {
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  std::string held;
  for (std::int16_t privilege = 32; privilege <= 146; ++privilege)
    if (privilege != missing) held += char(privilege);
  SetCurrentPrivileges(PrivilegeTextFromCharacters(held));
}

inline void DropPrivileges() {
  ResetPrivilegeState();
  if (gGlobal) gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
}

}  // namespace privileges_test
