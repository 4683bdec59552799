/*
 * Keeps one mail in process memory: a window run that ends in Send overwrites it, and the next
 * mail starts from a copy of it.
 */
#include "output/mail_values.h"

#include "foundation/process_state.h"

namespace {

SpoolMail sMail;
MailAttachmentRunner sRunner = nullptr;
bool sRememberSubject = false;
const ProcessStateReset kResetMail([] {
  sMail = SpoolMail{};
  sRememberSubject = false;
});

}  // namespace

void InstallMailAttachmentWindow(MailAttachmentRunner runner) { sRunner = runner; }

bool RunMailAttachmentWindow(SpoolMail& mail) {
  if (!sRunner || !sRunner(mail)) return false;
  sMail = mail;
  // What a caller gave for this mail alone is not kept.
  sMail.separatePossible = false;
  sMail.narrowNames = nullptr;
  sMail.separate = false;
  // The caller's mail keeps its subject; only the stored copy loses it, so the next mail starts
  // without one.
  if (!sRememberSubject) sMail.subject.clear();
  return true;
}

SpoolMail CurrentMailValues() { return sMail; }

bool RememberMailSubject() { return sRememberSubject; }
void SetRememberMailSubject(bool remember) { sRememberSubject = remember; }
