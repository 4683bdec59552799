// The process-wide mail values: the recipients, subject and bodies the last Mail Attachment
// window left, which the next e-mail starts from, and the window itself as an installed
// routine (the window lives with the list windows, above the preview that asks for it; the
// composition root installs it). Main thread.
#pragma once

#include "output/spool_mail.h"

// Shows the Mail Attachment window on mail; true when the user chose Send (mail filled in).
using MailAttachmentRunner = bool (*)(SpoolMail& mail);

void InstallMailAttachmentWindow(MailAttachmentRunner runner);
// Runs the installed window; without one nothing is addressed and the answer is false.
// Send keeps the mail as the current values.
bool RunMailAttachmentWindow(SpoolMail& mail);
// The recipients, subject and bodies the last window sent with (recipients "null" when
// none were given); the subject only while it is pinned to be remembered.
SpoolMail CurrentMailValues();
// The push-pin of the window's subject: whether the subject sent is kept for the next
// mail. Off at start; not kept across runs.
bool RememberMailSubject();
void SetRememberMailSubject(bool remember);
