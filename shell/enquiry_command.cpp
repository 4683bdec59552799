#include "shell/enquiry_command.h"

#include "foundation/associative_list.h"
#include "foundation/process_state.h"
#include "shell/command_line_app.h"

namespace {

EnquiryTextRoutine sEnquiryText = nullptr;
const ProcessStateReset kReset([] { sEnquiryText = nullptr; });

}  // namespace

void SetEnquiryTextRoutine(EnquiryTextRoutine routine) { sEnquiryText = routine; }

bool CShellApp::CommandEnquiry(const AssociativeList& parameters) {
  if (!sEnquiryText) {
    Reply(false, "enquiries are not available", "");
    return true;
  }
  std::string error;
  const std::optional<std::string> text = sEnquiryText(parameters, error);
  if (!text) {
    Reply(false, error, "");
    return true;
  }
  Reply(true, "", *text);
  return true;
}
