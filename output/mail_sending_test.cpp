// Sending e-mail through the preferences' SMTP server, against a loopback server that
// speaks STARTTLS with a certificate of the test's own authority.
#include "output/mail_sending.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/pstring.h"
#include "documents/document_login.h"
#include "output/mail_test_util.h"
#include "platform/credential_store.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "script/builtins/book_document_test_util.h"
#include "script/compiler/script_host_test_util.h"

namespace {

using smtp_test::DescribeMessage;

// Stored by SetUp for the login and later searched for in the recorded log lines.
constexpr char kPassword[] = "s3cret-pw";

// Gives each test a running server that expects the user "mailer", a stored password and a small
// file to attach. The server and the log recorder come from the base class.
class MailSendingTest : public mail_test::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    // Must equal the target MailPassword builds from the preference key, or the sender would look
    // for the password under another name.
    mTarget = CredentialTarget("smtpPass", PStrToString(ProductName));
    CCredentialStore(CredentialsFilePath()).StoreCredential(mTarget, kPassword);
    // The process id keeps test processes running at the same time from sharing one file.
    mAttachment = WriteOracleInput("bv_mail_report_" + std::to_string(::getpid()) + ".pdf", "%PDF-1.4\nreport\n");
    StartServer("mailer");
  }
  void TearDown() override {
    // The credential and the attachment are stored outside the fixture object, so they have to be
    // removed explicitly.
    CCredentialStore(CredentialsFilePath()).DeleteCredential(mTarget);
    std::remove(mAttachment.c_str());
    MailServerTest::TearDown();
  }

  std::string mTarget;
  std::string mAttachment;
};

TEST_F(MailSendingTest, TheMessageGoesWithItsAttachmentAndThePasswordFromTheStore) {
  // The subject carries a line break followed by what would be a second header; the two addresses
  // are separated by a semicolon.
  const OutgoingMail mail{"ann@c.example; bob@d.example", mAttachment, "Sales\r\nBcc: x@evil.example",
                          "Sales.pdf", "The report.", ""};
  EXPECT_EQ(SendMail(mail), MailOutcome::kSent);
  // Two recipients still make one message and one login.
  ASSERT_EQ(server->Messages().size(), 1u);
  EXPECT_EQ(server->CountEvents("auth mailer"), 1);
  const std::string description = DescribeMessage(server->MessagePath(1));
  // With CR and LF gone, the would-be header is just the end of the subject line.
  EXPECT_NE(description.find("Subject: SalesBcc: x@evil.example\n"), std::string::npos) << description;
  EXPECT_NE(description.find("Attachment: Sales.pdf application/pdf"), std::string::npos) << description;
  EXPECT_TRUE(LogMentions("Email was sent successfully to ann@c.example; bob@d.example"));
  // Checks each recorded line, not just the last one, for the password.
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

// A name without a file sends a small enclosed file of that name, deleted afterwards.
TEST_F(MailSendingTest, ANameWithoutAFileSendsAnEnclosedFile) {
  // The empty path together with a name leads SendMail to MakeEnclosedFile; the recipient sees the
  // given name, not that of the temporary file.
  EXPECT_EQ(SendMail({"ann@c.example", "", "Note", "note.txt", "See the note.", ""}), MailOutcome::kSent);
  const std::string description = DescribeMessage(server->MessagePath(1));
  EXPECT_NE(description.find("Attachment: note.txt text/plain"), std::string::npos) << description;
}

TEST_F(MailSendingTest, FailuresAlertWithContinueOrStopAndSendNothing) {
  // One good and one refused address: the refusal fails the whole message, so ann gets nothing
  // either, as the empty message list below confirms.
  const OutgoingMail refused{"ann@c.example, refused@d.example", mAttachment, "Sales", "", "Text", ""};
  EXPECT_EQ(SendMail(refused), MailOutcome::kNotSent);  // headless: the default, Continue
  EXPECT_TRUE(LogMentions("Could not send the email"));
  EXPECT_TRUE(LogMentions("Email to ann@c.example, refused@d.example was not sent"));
  // The answer has to be queued before the call, because the alert opens inside SendMail.
  TheHeadlessUIPort().QueueAnswer(2);  // Stop
  EXPECT_EQ(SendMail(refused), MailOutcome::kStopped);
  TheHeadlessUIPort().QueueAnswer(2);
  // The same refusal through the wrapper: kStopped becomes false, the signal for a caller's loop
  // to end.
  EXPECT_FALSE(SendMailWithAttachment(refused.recipients, mAttachment, "Sales", "", "Text", ""));
  EXPECT_TRUE(server->Messages().empty());
  // Not an address at all: nothing connects.
  const int connections = server->CountEvents("connect");
  // The address fails to parse, so the built-in sender returns before it reaches the server. The
  // unchanged connection count shows this.
  EXPECT_EQ(SendMail({"ann@c.example <x\"y@z>", "", "Sales", "", "Text", ""}), MailOutcome::kNotSent);
  EXPECT_EQ(server->CountEvents("connect"), connections);
  // SMTP turned off: nothing is sent and the log says why.
  UseSmtp(false);
  // This path logs its reason and answers kNotSent without an alert, so no answer is needed.
  EXPECT_EQ(SendMail({"ann@c.example", "", "Sales", "", "Text", ""}), MailOutcome::kNotSent);
  EXPECT_TRUE(LogMentions("not set up"));
  EXPECT_EQ(server->CountEvents("connect"), connections);
}

TEST_F(MailSendingTest, TemplatesExpandTheirEmbeddedExpressions) {
  // The expression is a quoted string, so its value is the bare text 1001 and both markers
  // disappear with the quotes. The null table selects the global names.
  EXPECT_EQ(ExpandTemplateText("Invoice <<\"1001\">> due", nullptr, false), "Invoice 1001 due");
  EXPECT_EQ(ExpandTemplateText("No expression", nullptr, true), "No expression");
}

}  // namespace

namespace {

// A document's own SendSMTPMail handler takes the message instead of the built-in sender;
// what it logs last says whether the message went.
class MailHandlerTest : public script_host_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Copies the whole preferences block before the switch is changed, so TearDown can put back
    // the exact bytes.
    mSaved.assign(PreferencesOf(*gGlobal).Bytes(), PreferencesOf(*gGlobal).Bytes() + kPreferencesBlockSize);
    PreferencesOf(*gGlobal).SetBoolean(std::size_t(mail_test::Pref("HELO").offset), true);
  }
  void TearDown() override {
    // Done before the base class tears down, while the preferences are still reached through
    // gGlobal.
    std::copy(mSaved.begin(), mSaved.end(), PreferencesOf(*gGlobal).Bytes());
    HostTest::TearDown();
  }
  std::vector<unsigned char> mSaved;
};

TEST_F(MailHandlerTest, TheDocumentsHandlerSendsAndItsLogDecides) {
  // The handler chooses its log line by recipient, so one script covers both outcomes. Being
  // loaded is enough for SendMail to prefer it to the built-in sender.
  ASSERT_NE(Load(head, "Mailer",
                 "on SendSMTPMail(rcpt, path, subj, body, fname)\n"
                 "  if rcpt = \"ann@c.example\"\n"
                 "    SysLog(\"[INFO] Email was sent successfully to \" + rcpt + \" about \" + subj)\n"
                 "  else\n"
                 "    SysLog(\"[ERROR] relay refused \" + rcpt)\n"
                 "  endif\n"
                 "end\n"),
            nullptr);
  LogRecorder log;
  EXPECT_EQ(SendMail({"ann@c.example", "", "Sales\nBcc: x", "", "Text", ""}), MailOutcome::kSent);
  // The handler receives the subject with its line break already removed: "Sales\nBcc: x" arrives
  // as "SalesBcc: x".
  EXPECT_EQ(log.Count("[INFO] Email was sent successfully to ann@c.example about SalesBcc: x"), 1);
  // The handler's last line lacks the success text, so SendMail shows the alert, and the default
  // answer "Continue" gives kNotSent.
  EXPECT_EQ(SendMail({"bob@d.example", "", "Sales", "", "Text", ""}), MailOutcome::kNotSent);
  bool alerted = false;
  // The expected line joins the alert's message with the handler's reason, which appears without
  // its "[ERROR]" mark.
  for (const std::string& line : log.lines())
    alerted = alerted || line.find("Could not send the email relay refused bob@d.example") != std::string::npos;
  EXPECT_TRUE(alerted);
}

}  // namespace

namespace {

// The sender the mail window names: the logged-in user's own address when the user record
// of the user's initials has one and may give it, else the replyTo preference.
class ReplyToTest : public book_test::BookDocumentTest {
 protected:
  void TearDown() override {
    // A zero length byte makes the Pascal string empty, so the initials set by a test do not carry
    // over to the next.
    gUserInitials[0] = 0;
    BookDocumentTest::TearDown();
  }
  static void AddUser(const char* initials, const char* email, std::int16_t flags) {
    CRecord* login = TableRecord(kLoginTable);
    // The same table record serves each added user, so fields of the previous one are cleared
    // first.
    login->Clear();
    for (const auto& [field, text] : {std::pair{LoginFields::Initials, initials}, std::pair{LoginFields::Email, email}}) {
      Str255 bytes = {0};
      StringToPStr(text, bytes);
      login->SetField(field, bytes);
    }
    login->SetField(LoginFields::Flags, &flags);
    // A failed ASSERT leaves only this helper, not the test that called it, and it requires a void
    // return type.
    ASSERT_EQ(login->Write(), noErr);
  }
};

TEST_F(ReplyToTest, TheUsersOwnAddressNamesTheSender) {
  AddUser("adm", "adm@duvi.example", 0);
  AddUser("clk", "clk@duvi.example", 0x4);  // may not give it
  AddUser("non", "", 0);
  const struct {
    const char* initials;
    const char* address;  // null: none
  } cases[] = {{"adm", "adm@duvi.example"}, {"clk", nullptr}, {"non", nullptr}, {"xyz", nullptr}};
  // The four cases are a usable address, a record whose flag 0x4 withholds it, a record with an
  // empty address, and initials that no record has. The "kept" text shows that a failure leaves
  // the caller's string untouched.
  for (const auto& c : cases) {
    StringToPStr(c.initials, gUserInitials);
    std::string address = "kept";
    EXPECT_EQ(GetReplyToAddress(address), c.address != nullptr) << c.initials;
    EXPECT_EQ(address, c.address ? c.address : "kept") << c.initials;
  }
  PreferencesOf(*gGlobal).SetBoolean(std::size_t(mail_test::Pref("HELO").offset), true);
  mail_test::SetTextPreference("repl", "books@duvi.example");
  mail_test::SetTextPreference("smtp", "mail.duvi.example");
  StringToPStr("adm", gUserInitials);
  EXPECT_EQ(MailRouteDescription(), "Will send message(s) from adm@duvi.example, via mail.duvi.example.");
  // With clk's own address withheld, the description falls back to the replyTo preference.
  StringToPStr("clk", gUserInitials);
  EXPECT_EQ(MailRouteDescription(), "Will send message(s) from books@duvi.example, via mail.duvi.example.");
}

}  // namespace

// The files kept after mailing go when the process ends, whether through exit or through
// the quick exit that ends a command-line run.
TEST(MailedFilesTest, GoWhenTheProcessEndsEitherWay) {
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick_exit" : "exit");
    const std::string path = std::string(std::getenv("TMPDIR")) + "/mailed-" + (quick ? "quick" : "exit") + ".pdf";
    std::FILE* made = std::fopen(path.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    // The exit happens in a child process so that the test survives it and can look at the file
    // afterwards. The cleanup is registered in the child alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KeepMailedFile(path);
      // quick_exit does not return, so the next line runs just for the ordinary exit.
      if (quick) std::quick_exit(0);
      std::exit(0);
    }
    int status = 0;
    // Waiting first makes sure the child's exit handlers have finished before the file is looked
    // for.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A nonzero answer from access means the path is gone.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}
