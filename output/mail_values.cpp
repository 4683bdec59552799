#include "output/mail_values.h"

#include "foundation/process_state.h"

namespace {

SpoolMail sMail;
MailAttachmentRunner sRunner = nullptr;
const ProcessStateReset kResetMail([] { sMail = SpoolMail{}; });

}  // namespace

void InstallMailAttachmentWindow(MailAttachmentRunner runner) { sRunner = runner; }

bool RunMailAttachmentWindow(SpoolMail& mail) {
  if (!sRunner || !sRunner(mail)) return false;
  sMail = mail;
  return true;
}

SpoolMail CurrentMailValues() { return sMail; }
