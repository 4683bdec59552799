// CDepartment: the record object of table 3 Department. Adds the window test and the
// deletion check: a department may go only while no department group (Link record) names
// it, and only for a user who may delete accounts.
#pragma once

#include <cstdint>

#include "records/privileges.h"
#include "records/record.h"

// A record of Department; owns what CRecord owns.
class CDepartment : public CRecordOf<CDepartment> {
 public:
  // Whether a Department record window shows this department's code.
  bool IsOpenInWindow() override;
  // False for a user without privilege 77 (tested quietly); else true while no Link record
  // has the code as its Dept.
  bool CanDelete() override;
};
