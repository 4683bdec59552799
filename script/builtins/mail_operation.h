// The script function Mail's sender as the layers below the output layer see it: the
// built-in hands it the message; the output layer's mail sending is installed at start-up.
#pragma once

#include <string>

struct MailRequest {
  std::string to;              // the recipients text
  std::string subject;
  std::string text;            // the plain body
  std::string html;            // the HTML body; empty: none
  std::string attachmentName;  // the name the recipient sees; empty: the file's own
  std::string attachmentPath;  // empty: no attachment
};

// True when the message went.
using MailOperation = bool (*)(const MailRequest& request);

// Installed by the composition root; null until then.
void SetMailOperation(MailOperation operation);
// Runs the installed operation; without one nothing is sent: logged, false.
bool RunMailOperation(const MailRequest& request);
