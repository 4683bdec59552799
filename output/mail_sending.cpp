/*
 * Carries a message from its callers to one delivery attempt and turns the result into a
 * MailOutcome. SendMailWithAttachment, SendFileByEmail and SendMailFromScript all end in SendMail,
 * which fills in a missing attachment or name and then picks a script handler or the built-in
 * sender. Neither route returns a result: SendMail clears the last logged message before the
 * attempt and reads it afterwards, so what gets logged, and in what order, decides the outcome.
 * Produced files are collected in a process-wide list and deleted at exit.
 */
#include "output/mail_sending.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "documents/document_login.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/last_message.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/text_builtins.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_events.h"
#include "script/parser.h"
#include "storage/temp_folder.h"
#include "web/smtp_mail.h"

std::string gMailAttachmentName = "ReadMe";

namespace {

// Joins two places: the built-in sender logs this text and SendMail searches for it. A script
// handler that logs must use the same words, or a delivered message is taken for a failure and
// raises the alert.
constexpr char kSentText[] = "Email was sent successfully";

// Files handed to the mailer; deleted when the program ends.
std::vector<std::string> gMailedFiles;
std::once_flag gMailedFilesCleanUp;

// The once flag is not part of the reset: exit handlers stay registered for the life of the
// process, and a second registration would only repeat the work.
const ProcessStateReset kResetMailState([] {
  gMailAttachmentName = "ReadMe";
  gMailedFiles.clear();
});

void DeleteMailedFiles() {
  for (const std::string& path : gMailedFiles) ::unlink(path.c_str());
  gMailedFiles.clear();
}

std::string StripControlCharacters(const std::string& text) {
  std::string clean;
  // The unsigned type matters: bytes from 128 up, as in UTF-8 text, would be negative in a signed
  // char and be dropped. "Sales\r\nBcc: x" becomes "SalesBcc: x", a single line.
  for (unsigned char c : text)
    if (c >= 32) clean += char(c);
  return clean;
}

// The text preference of key ("" without document globals).
std::string TextPreference(const char (&key)[5]) {
  // An unknown key, or one without a place in the preferences block (negative offset), also gives
  // "", so callers see it as a setting left blank.
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  if (!gGlobal || !info || info->offset < 0) return "";
  return PreferencesOf(*gGlobal).Text(std::size_t(info->offset), std::size_t(info->size));
}

// The mail password: kept only in the credential store, under the target the preferences
// keep it under.
std::string MailPassword() {
  std::string secret;
  CCredentialStore(CredentialsFilePath())
      .ReadCredential(CredentialTarget(PrefKeyToValueName(MakeFourCharCode("spas")), PStrToString(ProductName)),
                      &secret);
  return secret;
}

// The built-in SMTP sender: logs its outcome, as a script handler does.
void SendThroughBuiltInSender(const OutgoingMail& mail, const std::string& recipients) {
  // Each way out of this function logs a line, because SendMail reads silence as success. A new
  // early return must log its reason too.
  SmtpMessage message;
  std::string bad;
  if (!SplitRecipientAddresses(recipients, message.recipients, bad))
    return LogMessage("[ERROR] Email not sent: \"%s\" is not an e-mail address", bad.c_str());
  if (message.recipients.empty()) return LogMessage("[ERROR] Email not sent: no recipient address was given");
  message.from = StripControlCharacters(TextPreference("repl"));
  std::vector<std::string> senders;
  if (!SplitRecipientAddresses(message.from, senders, bad) || senders.size() != 1)
    return LogMessage("[ERROR] Email not sent: the sender address (replyTo) is not set up");
  message.from = senders[0];
  // Without a user name the credential store is not read and the account carries an empty
  // password.
  const SmtpAccount account{SmtpServerURL(TextPreference("smtp")), TextPreference("susr"),
                            TextPreference("susr").empty() ? std::string() : MailPassword()};
  if (account.serverURL.empty()) return LogMessage("[ERROR] Email not sent: no SMTP server is set up");
  message.subject = mail.subject;
  message.text = mail.text;
  message.html = mail.html;
  message.attachmentPath = mail.attachmentPath;
  message.attachmentName = StripControlCharacters(mail.attachmentName);
  SmtpMessage delivered = message;
  // A copy to the sender travels as a blind copy: it is in the envelope, not the headers.
  if (BooleanPreference("bcc ")) delivered.recipients.push_back(message.from);
  const SmtpResult result = SendSmtpMessage(account, delivered);
  if (result.code == 0) {
    LogMessage("[INFO] %s to %s", kSentText, recipients.c_str());
  } else {
    LogMessage("[ERROR] Email to %s was not sent: %s", recipients.c_str(), result.detail.c_str());
  }
}

MailOutcome ShowFailure(const std::string& detail) {
  // Button 2 is "Stop"; any other answer counts as "Continue".
  const int answer =
      DoAlert("Could not send the email", detail.c_str(), 0, nullptr, "Continue", "Stop", nullptr, 0);
  return answer == 2 ? MailOutcome::kStopped : MailOutcome::kNotSent;
}

// A temporary attachment "An enclosed file" for a name given without a file.
std::string MakeEnclosedFile() {
  std::string path;
  const int fd = CreatePrivateTempFile("Mail_Attachment-", ".txt", path);
  if (fd < 0) return "";
  static const char kText[] = "An enclosed file";
  // sizeof counts the closing zero byte, so 17 - 1 = 16 bytes are written. A short write counts as
  // failure, and the partial file is removed here because the caller gets no path to delete.
  const bool written = ::write(fd, kText, sizeof kText - 1) == ssize_t(sizeof kText - 1);
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

bool MailGoesBySmtp() { return BooleanPreference("HELO"); }

// Changes address only on success, which lets a caller put a fallback in it beforehand.
bool GetReplyToAddress(std::string& address) {
  CSelection* logins = TableSelection(kLoginTable);
  CRecord* login = TableRecord(kLoginTable);
  if (!logins || !login) return false;
  const std::string initials = PStrToString(gUserInitials);
  logins->SelectAll();
  int matches = 0;
  std::string email;
  std::uint16_t flags = 0;
  // The scan goes on after a match, since a second record with the same initials makes the owner
  // ambiguous. email and flags then hold the last match, but they are used only when matches is 1.
  for (std::int32_t index = 0; index < logins->Count(); ++index) {
    if (!login->LoadAt(index)) continue;
    Str255 text;
    if (PStrToString(login->ShortFieldText(LoginFields::Initials, text)) != initials) continue;
    ++matches;
    email = PStrToString(login->ShortFieldText(LoginFields::Email, text));
    flags = std::uint16_t(RawValue<std::int16_t>(*login, LoginFields::Flags));
  }
  if (matches != 1 || (flags & 0x4) || email.empty()) return false;
  address = email;
  return true;
}

std::string MailRouteDescription() {
  if (!MailGoesBySmtp()) return "E-mail is not set up: turn on sending through an SMTP server (useSmtp) in the preferences.";
  std::string sender = TextPreference("repl");
  // The result can be ignored: on false, sender still holds the replyTo text.
  GetReplyToAddress(sender);
  return "Will send message(s) from " + sender + ", via " + TextPreference("smtp") + ".";
}

MailOutcome SendMail(const OutgoingMail& given) {
  OutgoingMail mail = given;
  std::string madeFile;
  if (mail.attachmentPath.empty() && !mail.attachmentName.empty()) {
    madeFile = MakeEnclosedFile();
    if (madeFile.empty()) {
      LogMessage("[ERROR] temp mail file creation failed");
      // Answers kStopped without showing an alert, so a caller looping over recipients ends its
      // loop.
      return MailOutcome::kStopped;
    }
    mail.attachmentPath = madeFile;
  }
  MailOutcome outcome = MailOutcome::kNotSent;
  if (!MailGoesBySmtp()) {
    LogMessage("[ERROR] Email to %s was not sent: sending e-mail through an SMTP server is not set up "
               "(the preference useSmtp)",
               StripControlCharacters(mail.recipients).c_str());
  } else {
    const std::string recipients = StripControlCharacters(mail.recipients);
    std::string attachmentName = mail.attachmentName;
    // The file's own name is the part after the last slash: "/tmp/a.pdf" gives "a.pdf", and a path
    // without a slash is used whole.
    if (attachmentName.empty() && !mail.attachmentPath.empty()) {
      const std::size_t slash = mail.attachmentPath.rfind('/');
      attachmentName = mail.attachmentPath.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    // Must come before the attempt: a message left from earlier work would otherwise be read below
    // as this mail's result.
    ForgetLastMessage();
    NativeHelperScript* host = HeadHost();
    if (host && host->HasHandler("SendSMTPMail")) {
      SendSMTPMailHandler(false, recipients, mail.attachmentPath, StripControlCharacters(mail.subject), mail.text, mail.html,
                          StripControlCharacters(attachmentName));
    } else {
      mail.attachmentName = attachmentName;
      SendThroughBuiltInSender(mail, recipients);
    }
    const std::string logged = GetLastMessage();
    // No message at all counts as sent, which covers a handler that logs nothing. Only the last
    // message is looked at, so a handler should log its result last.
    if (logged.empty() || logged.find(kSentText) != std::string::npos) {
      outcome = MailOutcome::kSent;
    } else {
      outcome = ShowFailure(logged);
    }
  }
  // Runs after the attempt, whether it succeeded or not, because the sender gets the file by path.
  // A file supplied by the caller is left alone.
  if (!madeFile.empty()) ::unlink(madeFile.c_str());
  return outcome;
}

bool SendMailWithAttachment(const std::string& recipients, const std::string& file, const std::string& subject,
                            const std::string& attachmentName, const std::string& text, const std::string& html) {
  // True does not mean delivered: a failure answered with "Continue" gives true as well.
  return SendMail({recipients, file, subject, attachmentName, text, html}) != MailOutcome::kStopped;
}

void KeepMailedFile(const std::string& path) {
  // Both registrations are needed, since quick_exit does not run atexit handlers. They are made on
  // first use, once however many files follow.
  std::call_once(gMailedFilesCleanUp, [] {
    std::atexit(DeleteMailedFiles);
    std::at_quick_exit(DeleteMailedFiles);
  });
  gMailedFiles.push_back(path);
}

bool SendFileByEmail(const std::string& recipients, std::string& file, const std::string& subject,
                     const std::string& attachmentName, const std::string& text, const std::string& html) {
  // Only the subject is expanded here; text and html go on as given.
  const bool carryOn =
      SendMailWithAttachment(recipients, file, ExpandTemplateText(subject, nullptr, false), attachmentName, text, html);
  // The file is handed over even after a failure or "Stop", so the caller must not use or delete
  // it afterwards.
  if (!file.empty()) KeepMailedFile(file);
  file.clear();
  return carryOn;
}

std::string ExpandTemplateText(const std::string& text, CNameTable* names, bool /*html*/) {
  // Text without "<<" comes back unchanged and needs no name table.
  if (text.find("<<") == std::string::npos) return text;
  return ExpandEmbeddedExpressions(text, "<<", ">>", names ? names : gNameTable);
}

bool SendMailFromScript(const MailRequest& request) {
  // Stricter than SendMailWithAttachment: a failure answered with "Continue" is false here.
  return SendMail({request.to, request.attachmentPath, request.subject, request.attachmentName, request.text,
                   request.html}) == MailOutcome::kSent;
}
