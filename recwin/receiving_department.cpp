#include "recwin/receiving_department.h"

#include <vector>

#include "platform/ui_port.h"
#include "recwin/chart_codes.h"

std::string ChooseReceivingDepartment(const std::string& group, const std::string& account) {
  const std::vector<std::string> departments = GroupDepartments(group);
  if (departments.empty()) {
    ErrorAlert(2, 13);
    return {};
  }
  std::vector<std::string> answers = departments;
  answers.push_back("Cancel");
  const int answer = CurrentUIPort().Question("You are about to departmentalise account " + account +
                                                  ". Choose one dept from the group to receive the balances of the "
                                                  "account.",
                                              answers, 1);
  return answer >= 1 && answer <= int(departments.size()) ? departments[std::size_t(answer - 1)] : std::string();
}
