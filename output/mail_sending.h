// Sending e-mail: every message the program sends (a report, a list or a batch of forms
// turned into a PDF, a preview, an export file, the script function Mail) leaves through
// SendMailWithAttachment, which hands it to the SMTP road when the preferences turn it on
// ('useSmtp'): the document's or a plug-in's own SendSMTPMail handler when a loaded script
// has one, else the built-in sender, which talks to the 'smtp' server through libcurl over
// TLS with the server's certificate and name checked, as the 'replyTo' address, logging in
// as 'smtpUser' with the password kept in the credential store (never in the settings,
// never logged). The outcome is read from the last logged message as for a script
// handler: "Email was sent successfully" means it went.
//
// The system has no mail client road (the platform's MAPI and mail client scripts): with
// 'useSmtp' off nothing is sent and the log says how to set mail up.
//
// Header texts lose their control characters (no header can be added through a subject or
// a name), and nothing is retried: a message goes at most once. Main thread.
#pragma once

#include <string>

#include "script/builtins/mail_operation.h"

class CNameTable;

// Whether mail leaves through SMTP (the preference useSmtp), and the line the mail window
// shows about it: "Will send message(s) from <sender>, via <smtp>." (the sender the
// user's own address when GetReplyToAddress finds one, else replyTo) or, when it is off,
// that e-mail is not set up.
bool MailGoesBySmtp();
std::string MailRouteDescription();

// The logged-in user's own e-mail address: the Email of the one user record whose
// initials are the user's (empty initials when the document has no log-ins), unless that
// record's flags hold 0x4. False when there is no document, no such single record or no
// address.
bool GetReplyToAddress(std::string& address);

// The name a mailed PDF carries when the output device names none ("ReadMe" at start);
// the PDF and printer devices set it before sending.
extern std::string gMailAttachmentName;

enum class MailOutcome {
  kSent,     // the message went (or a script handler took it without a word)
  kNotSent,  // it did not; the user chose to continue (or the run has no windows)
  kStopped,  // it did not, and the user chose "Stop"
};

struct OutgoingMail {
  std::string recipients;      // addresses separated by ",", ";" or blanks
  std::string attachmentPath;  // a file to attach; empty: none
  std::string subject;
  std::string attachmentName;  // the name the recipient sees; empty: the file's own
  std::string text;            // the plain body
  std::string html;            // the HTML body; empty: none
};

// Sends mail as described above. A failure is shown in the alert "Could not send the
// email" (its detail the logged reason) with "Continue" and "Stop".
MailOutcome SendMail(const OutgoingMail& mail);

// The same, answering false only when the user chose "Stop": callers that send one
// message per recipient stop their loop then.
bool SendMailWithAttachment(const std::string& recipients, const std::string& file, const std::string& subject,
                            const std::string& attachmentName, const std::string& text, const std::string& html);

// For a produced file: the subject's embedded expressions are expanded against the global
// names first, and afterwards the file belongs to the mailer (file is cleared; it is
// deleted when the program ends).
bool SendFileByEmail(const std::string& recipients, std::string& file, const std::string& subject,
                     const std::string& attachmentName, const std::string& text, const std::string& html);

// Hands a produced file to the mailer: it is deleted when the program ends.
void KeepMailedFile(const std::string& path);

// The text with every expression between "<<" and ">>" replaced by its value against
// names (null: the global names); html only changes how a failing expression is shown
// while errors are shown in place (StInlineEmbeddedErrors).
std::string ExpandTemplateText(const std::string& text, CNameTable* names, bool html);

// The script function Mail's sender (script/builtins/mail_operation.h): true only when
// the message went.
bool SendMailFromScript(const MailRequest& request);
