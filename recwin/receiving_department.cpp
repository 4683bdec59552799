/*
 * Asks for one department of the group and returns the first one chosen; the caller gets the same
 * empty string for an empty group and a cancelled choice.
 */
#include "recwin/receiving_department.h"

#include <vector>

#include "books/chart_codes.h"
#include "platform/ui_port.h"
#include "recwin/group_membership.h"

std::string ChooseReceivingDepartment(const std::string& group, const std::string& account) {
  const std::vector<std::string> departments = GroupDepartments(group);
  if (departments.empty()) {
    ErrorAlert(2, 13);
    return {};
  }
  const std::vector<std::string> chosen = ChooseDepartments(kAssignGroupForm, departments, account);
  return chosen.empty() ? std::string() : chosen.front();
}
