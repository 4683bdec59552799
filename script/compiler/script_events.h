// Events that the document raises on the head host besides the slots of the event host:
// mail sending handed to a script and the notice that the database was modified.
#pragma once

#include <string>

#include "foundation/dates.h"

// Runs the first SendSMTPMail handler found (the internal "__SendSMTPMail" when asked),
// from gHelperScript on, the most recently added script of a host first, with recipients,
// attachment path, subject, the message (a text, or an array of "text" and "html" when
// html is not empty) and the attachment file name. Nothing without a native head host.
void SendSMTPMailHandler(bool internalHandler, const std::string& recipients, const std::string& attachmentPath,
                         const std::string& subject, const std::string& message, const std::string& html,
                         const std::string& attachmentName);
// Runs every DatabaseModified handler with the date and the text.
void DatabaseModifiedHandler(Date1904 date, const std::string& text);
