// "enquiry": the figures of an enquiry window (an account's balances or movements, the
// sales or purchases of a name or item by period, an item's stock, a name's payments
// history) as tab-separated text, from the enquiries below the shell.
#include <optional>
#include <string>

#include "books/enquiries/enquiry_text.h"
#include "foundation/associative_list.h"
#include "shell/command_line_app.h"

bool CShellApp::CommandEnquiry(const AssociativeList& parameters) {
  std::string error;
  const std::optional<std::string> text = EnquiryText(parameters, error);
  if (!text) {
    Reply(false, error, "");
    return true;
  }
  Reply(true, "", *text);
  return true;
}
