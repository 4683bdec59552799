// The program mails a report and a form: a run on the sample document sets mail up through
// SetAppPreference, makes a PDF of a report with DoReport and of an invoice with DoForm, and
// sends each with Mail to a loopback SMTP server that speaks STARTTLS with a certificate of
// the test's own authority (trusted through the settings folder's trusted_authorities.pem).
// The password comes from the credential store and never reaches the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/smtp_test_server.h"
#include "shell/shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using smtp_test::DescribeMessage;
using smtp_test::MailTestAuthority;
using smtp_test::SmtpServerOptions;
using smtp_test::SmtpTestServer;

constexpr char kPassword[] = "s3cret-pw";

class MailProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(shell_test::ProgramPath())) << "the program is not built";
    ASSERT_TRUE(mAuthority.made);
    mHome = fs::temp_directory_path() / ("bv_mail_program_" + std::to_string(::getpid()));
    fs::remove_all(mHome);
    const fs::path settings = mHome / "config" / "Brantovale";
    fs::create_directories(settings);
    fs::create_directories(mHome / "data");
    fs::copy_file(mAuthority.Path("ca.pem"), settings / "trusted_authorities.pem");
    ASSERT_EQ(CCredentialStore((settings / "credentials").string())
                  .StoreCredential(CredentialTarget("smtpPass", PStrToString(ProductName)), kPassword),
              0);
  }
  void TearDown() override { fs::remove_all(mHome); }

  // The header-form replies of a run on a new sample document with mail set up for the
  // server, then the commands.
  std::string Run(const SmtpTestServer& server, const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {"env",
                                     "HOME=" + mHome.string(),
                                     "XDG_CONFIG_HOME=" + (mHome / "config").string(),
                                     "XDG_DATA_HOME=" + (mHome / "data").string(),
                                     shell_test::ProgramPath(),
                                     "-W",
                                     "-h"};
    const std::vector<std::string> settings = {
        "=SetAppPreference(\"useSmtp\", 1)",
        "=SetAppPreference(\"smtp\", \"localhost:" + std::to_string(server.Port()) + "\")",
        "=SetAppPreference(\"replyTo\", \"books@duvi.example\")", "=SetAppPreference(\"smtpUser\", \"mailer\")"};
    for (const std::string& setting : settings)
      argv.insert(argv.end(), {"-e", setting});
    for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
    return RunOracle(argv).value_or("");
  }
  // The answer texts of a header-form run, in order.
  static std::vector<std::string> Answers(const std::string& out) { return shell_test::HeaderReplyAnswers(out); }
  std::string Log() const {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(mHome / "data"))
      if (entry.is_regular_file() && entry.path().string().find("/Logs/") != std::string::npos)
        all += shell_test::ReadFile(entry.path().string());
    return all;
  }

  // Runs the script text as a standalone script with args after making the sample document;
  // answers standard error, where the script's log lines go.
  std::string RunScript(const std::string& script, const std::vector<std::string>& args) {
    const std::vector<std::string> env = {"env", "HOME=" + mHome.string(),
                                          "XDG_CONFIG_HOME=" + (mHome / "config").string(),
                                          "XDG_DATA_HOME=" + (mHome / "data").string()};
    if (SampleDocument().empty()) {
      std::vector<std::string> make = env;
      make.insert(make.end(), {shell_test::ProgramPath(), "-W", "-h", "-e", "quit"});
      RunOracle(make);
    }
    const std::string path = (mHome / "mailer.txt").string();
    std::ofstream(path) << script;
    std::vector<std::string> argv = env;
    argv.insert(argv.end(), {"sh", "-c", "\"$0\" \"$@\" 2>&1; exit 0", shell_test::ProgramPath(), "-E", path, SampleDocument()});
    argv.insert(argv.end(), args.begin(), args.end());
    return RunOracle(argv).value_or("");
  }
  std::string SampleDocument() const {
    if (!fs::exists(mHome / "data")) return "";
    for (const auto& entry : fs::recursive_directory_iterator(mHome / "data"))
      if (entry.path().filename().string().rfind("Duvi Widgets", 0) == 0 && entry.path().extension() == ".brantovale")
        return entry.path().string();
    return "";
  }
  // The text pdftotext reads in the first attachment of the message file at path.
  static std::string AttachedPDFText(const std::string& path) {
    const std::string pdf = path + ".pdf";
    RunOracle({"python3", "-c",
               "import email, email.policy, sys\n"
               "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
               "open(sys.argv[2], 'wb').write(next(m.iter_attachments()).get_payload(decode=True))\n",
               path, pdf});
    return RunOracle({"pdftotext", pdf, "-"}).value_or("");
  }

  MailTestAuthority mAuthority;
  fs::path mHome;
};

TEST_F(MailProgramTest, AReportAndAFormAreMailedAsPDFs) {
  SmtpServerOptions options;
  options.certificate = mAuthority.Path("local.pem");
  options.key = mAuthority.Path("local.key");
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Running());
  const std::string out = Run(
      server, {"=Mail(\"ann@c.example\", \"Profit and Loss\", \"The report.\", \"Profit and Loss.pdf\", "
               "DoReport(\"Duvi Profit and Loss\", \"pdf\", \"Profit and Loss\", \"from=212\"))",
               "=Mail(\"bob@d.example\", \"Invoice IS2006\", \"Your invoice.\", \"Invoice IS2006.pdf\", "
               "DoForm(\"Invoice\", \"pdf\", \"OurRef = `IS2006`\"))",
               "=Mail(\"refused@d.example\", \"Invoice\", \"Not for you.\", \"\", "
               "DoForm(\"Invoice\", \"pdf\", \"OurRef = `IS2006`\"))",
               "=Mail(\"bob@d.example\", \"Missing\", \"x\", \"x.pdf\", \"[ERROR] report not found\")"});
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out;
  ASSERT_EQ(server.Messages().size(), 2u) << out << Log();
  EXPECT_EQ(server.CountEvents("auth mailer"), 3);  // the refused message logged in too
  EXPECT_EQ(server.CountEvents("refused refused@d.example"), 1);
  // The four Mail calls answer 1, 1, then 0 for the refusal and 0 for an error text in place
  // of the attachment's path (after the open and the four preference settings).
  const std::vector<std::string> answers = Answers(out);
  ASSERT_EQ(answers.size(), 9u) << out;
  EXPECT_EQ(std::vector<std::string>(answers.begin() + 5, answers.end()),
            (std::vector<std::string>{"1", "1", "0", "0"}));
  const std::string report = DescribeMessage(server.MessagePath(1));
  EXPECT_NE(report.find("Attachment: Profit and Loss.pdf application/pdf"), std::string::npos) << report;
  const std::string invoice = DescribeMessage(server.MessagePath(2));
  EXPECT_NE(invoice.find("Subject: Invoice IS2006"), std::string::npos) << invoice;
  EXPECT_NE(invoice.find("Attachment: Invoice IS2006.pdf application/pdf"), std::string::npos) << invoice;
  const std::string log = Log();
  EXPECT_NE(log.find("Could not send the email"), std::string::npos) << log;
  EXPECT_NE(log.find("Error attempting to send email with attachment from script"), std::string::npos) << log;
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  EXPECT_EQ(out.find(kPassword), std::string::npos);
}

// A script run from the command line opens a document, sets mail up, runs a report and a
// form to PDF files and mails each to its own recipient over implicit TLS. A dropped
// connection and a server whose certificate does not check out each make Mail answer 0
// with "Could not send the email" logged, and nothing is sent twice.
constexpr char kMailingScript[] =
    "on Load\n"
    " SysLog(\"open=\", OpenDocument(__args[0]))\n"
    " SetAppPreference(\"useSmtp\", 1)\n"
    " SetAppPreference(\"smtp\", \"smtps://localhost:\" + __args[1])\n"
    " SetAppPreference(\"replyTo\", \"books@duvi.example\")\n"
    " SetAppPreference(\"smtpUser\", \"mailer\")\n"
    " let report = DoReport(\"Duvi Profit and Loss\", \"pdf\", \"Profit and Loss\", \"from=212\")\n"
    " let invoice = DoForm(\"Invoice\", \"pdf\", \"OurRef = `IS2006`\")\n"
    " SysLog(\"files=\", Right(report, 4), Right(invoice, 4))\n"
    " let a = Mail(\"ann@c.example\", \"Profit and Loss\", \"The report.\", \"Profit and Loss.pdf\", report)\n"
    " let b = Mail(\"bob@d.example\", \"Invoice IS2006\", \"Your invoice.\", \"Invoice IS2006.pdf\", invoice)\n"
    " SysLog(\"mailed=\", a, b)\n"
    " CloseDocument()\n"
    "end\n";

TEST_F(MailProgramTest, AScriptMailsAReportAndAFormPerRecipient) {
  SmtpServerOptions options;
  options.implicitTLS = true;
  options.certificate = mAuthority.Path("local.pem");
  options.key = mAuthority.Path("local.key");
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Running());
  const std::string out = RunScript(kMailingScript, {std::to_string(server.Port())});
  EXPECT_NE(out.find("open=1"), std::string::npos) << out;
  EXPECT_NE(out.find("files=.pdf.pdf"), std::string::npos) << out;
  EXPECT_NE(out.find("mailed=11"), std::string::npos) << out;
  ASSERT_EQ(server.Messages().size(), 2u) << out;
  EXPECT_EQ(server.CountEvents("connect"), 2);
  const std::string report = DescribeMessage(server.MessagePath(1));
  EXPECT_NE(report.find("To: ann@c.example\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Attachment: Profit and Loss.pdf application/pdf"), std::string::npos) << report;
  EXPECT_NE(AttachedPDFText(server.MessagePath(1)).find("Profit"), std::string::npos);
  const std::string invoice = DescribeMessage(server.MessagePath(2));
  EXPECT_NE(invoice.find("To: bob@d.example\n"), std::string::npos) << invoice;
  EXPECT_NE(invoice.find("Attachment: Invoice IS2006.pdf application/pdf"), std::string::npos) << invoice;
  EXPECT_NE(AttachedPDFText(server.MessagePath(2)).find("IS2006"), std::string::npos);
  EXPECT_EQ(out.find(kPassword), std::string::npos);
}

TEST_F(MailProgramTest, AScriptsMailFailsOnceForADroppedLineOrABadCertificate) {
  const struct {
    const char* name;
    const char* certificate;
    const char* behaviour;
    const char* reason;
  } cases[] = {
      {"hang-up at RCPT", "local", "drop-after-rcpt", "was not sent"},
      {"certificate for another name", "other", "normal", "certificate could not be verified"},
      {"self-signed certificate", "self", "normal", "certificate could not be verified"},
  };
  for (const auto& c : cases) {
    SmtpServerOptions options;
    options.implicitTLS = true;
    options.certificate = mAuthority.Path(std::string(c.certificate) + ".pem");
    options.key = mAuthority.Path(std::string(c.certificate) + ".key");
    options.behaviour = c.behaviour;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.Running()) << c.name;
    const std::string out = RunScript(kMailingScript, {std::to_string(server.Port())});
    EXPECT_NE(out.find("mailed=00"), std::string::npos) << c.name << "\n" << out;
    EXPECT_TRUE(server.Messages().empty()) << c.name;
    // One connection for each of the two messages: neither is tried again.
    EXPECT_EQ(server.CountEvents("connect"), 2) << c.name;
    EXPECT_NE(out.find("Could not send the email"), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find(kPassword), std::string::npos) << c.name;
  }
}

}  // namespace
