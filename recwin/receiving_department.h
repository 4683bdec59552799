// The choice of the department that receives an account's balances when the account is
// given a department group: one of the group's departments, picked in the Assign Group
// chooser, or "" when cancelled. A group without departments gives alert 13 and "". Main
// thread.
#pragma once

#include <string>

std::string ChooseReceivingDepartment(const std::string& group, const std::string& account);
