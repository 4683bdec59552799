// CDepartment: the record object of table 3 Department. Adds the window test and the
// deletion check: a department may go only while no department group (Link record) names
// it, and only for a user who may delete accounts.
#pragma once

#include <cstdint>

#include "records/record.h"

// The administration subsystem's privilege test as records call it: true when privileges
// are not in force, the current user holds the privilege or an elevated handler runs;
// quiet suppresses the alert of a refusal. Installed by that subsystem; null (the default)
// means privileges are not in force.
using CheckPrivilegeHook = bool (*)(std::int16_t privilege, bool quiet);
extern CheckPrivilegeHook gCheckPrivilege;
// The installed test, or true without one.
bool RecordPrivilegeCheck(std::int16_t privilege, bool quiet);

// Privilege "Delete Accounts", which deleting a department also needs.
constexpr std::int16_t kDeleteAccountsPrivilege = 77;

// A record of Department; owns what CRecord owns.
class CDepartment : public CRecordOf<CDepartment> {
 public:
  // Whether a Department record window shows this department's code.
  bool IsOpenInWindow() override;
  // False for a user without privilege 77 (tested quietly); else true while no Link record
  // has the code as its Dept.
  bool CanDelete() override;
};
