/*
 * Checks the mail sender in two layers. The first group of tests feeds literal texts to the
 * functions that split recipients, build the server URL and prepare header texts. The second group
 * sends whole messages to a test server that counts events and keeps what it receives, so a test
 * can compare the client's result with what really arrived. Those sends share a fixture that makes
 * the certificates, the trust setting and the attachment before each test.
 */
#include "web/smtp_mail.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "platform/testing/smtp_test_server.h"
#include "web/http_request.h"

namespace {

using smtp_test::DescribeMessage;
using smtp_test::MailTestAuthority;
using smtp_test::SmtpServerOptions;
using smtp_test::SmtpTestServer;

TEST(SmtpAddressesTest, RecipientTextsSplitIntoAddresses) {
  const struct {
    const char* text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"a@b.example", {"a@b.example"}},
      {"a@b.example; c@d.example,e@f.example  g@h.example", {"a@b.example", "c@d.example", "e@f.example", "g@h.example"}},
      {"Ann Lee <ann@c.example>, \"Lee, Bob\" <bob@d.example>", {"ann@c.example", "bob@d.example"}},
      {"  ;; ,", {}},
      {"no address here", {}},
  };
  // Separators or words without an address still count as success with an empty list, so a caller
  // that needs a recipient must test the list too.
  for (const auto& c : cases) {
    std::vector<std::string> addresses;
    std::string bad;
    EXPECT_TRUE(SplitRecipientAddresses(c.text, addresses, bad)) << c.text;
    EXPECT_EQ(addresses, c.addresses) << c.text;
  }
}

TEST(SmtpAddressesTest, AddressesThatCouldCarryCommandsAreRefused) {
  // The first text puts a good address before the bad one: refusal covers the whole text, and the
  // good address must not survive it.
  for (const char* text : {"a@b.example, <x@y\r\nRCPT TO:z@w>", "<a@b\x01.example>", "<a\"b@c.example>",
                           "<@c.example>", "<a@>"}) {
    // Starts with a stale entry, so the emptiness check proves that a refusal clears the list
    // rather than leaving it untouched.
    std::vector<std::string> addresses = {"left over"};
    std::string bad;
    EXPECT_FALSE(SplitRecipientAddresses(text, addresses, bad)) << text;
    EXPECT_TRUE(addresses.empty());
    EXPECT_FALSE(bad.empty());
  }
}

TEST(SmtpAddressesTest, ServerSettingsBecomeTLSURLs) {
  // Port 465 alone selects smtps, while a written scheme is kept with its port and put in lower
  // case. Blanks around the setting are dropped, but one inside it, or a scheme other than the two
  // for mail, gives an empty URL.
  const struct {
    const char* setting;
    const char* url;
  } cases[] = {
      {"mail.example", "smtp://mail.example"},
      {" mail.example:587 ", "smtp://mail.example:587"},
      {"mail.example:465", "smtps://mail.example:465"},
      {"SMTPS://mail.example", "smtps://mail.example"},
      {"smtp://mail.example:2525", "smtp://mail.example:2525"},
      {"http://mail.example", ""},
      {"file:///etc/passwd", ""},
      {"mail example", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SmtpServerURL(c.setting), c.url) << c.setting;
}

TEST(SmtpAddressesTest, HeaderTextsLoseLineEndsAndEncodeNonASCII) {
  // The line end is removed, not replaced, so the Bcc text stays inside the subject instead of
  // starting a header of its own.
  EXPECT_EQ(SmtpHeaderText("Invoice\r\nBcc: victim@x.example"), "InvoiceBcc: victim@x.example");
  EXPECT_EQ(SmtpHeaderText("Plain subject"), "Plain subject");
  const std::string encoded = SmtpHeaderText("Rechnung f\xC3\xBCr M\xC3\xA4rz");
  // A search from the end limited to position 0 can only match at the start, which makes this a
  // prefix test.
  EXPECT_EQ(encoded.rfind("=?UTF-8?B?", 0), 0u);
  // Both umlauts begin with the byte C3 in UTF-8, so finding none shows that no raw byte pair was
  // left.
  EXPECT_EQ(encoded.find('\xC3'), std::string::npos);
}

// Gives each sending test its own authority, attachment and ready-made account, message and server
// options, which a test then changes in the one respect it is about.
class SmtpSendTest : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(mAuthority.made) << "openssl could not make the test certificates";
    SetTrustedCAFile(mAuthority.Path("ca.pem"));
    // The process id keeps test processes running side by side from sharing a file. The content's
    // length is given because a zero byte follows the first 9 bytes and would otherwise end the
    // string there.
    mAttachment = WriteOracleInput("bv_smtp_attach_" + std::to_string(::getpid()) + ".pdf",
                                   std::string("%PDF-1.4\n\x00\x01\xFF binary\n%%EOF\n", 27));
  }
  void TearDown() override {
    SetTrustedCAFile("");
    std::remove(mAttachment.c_str());
  }
  // The name picks a matching pair of certificate and key; "local" is the one the client accepts,
  // "other" and "self" serve the failure cases.
  SmtpServerOptions Options(const std::string& certificate = "local") const {
    SmtpServerOptions options;
    options.certificate = mAuthority.Path(certificate + ".pem");
    options.key = mAuthority.Path(certificate + ".key");
    return options;
  }
  // The user name must agree with the "auth mailer" event that a test counts.
  SmtpAccount Account(const SmtpTestServer& server, bool implicitTLS) const {
    return {server.URL(implicitTLS), "mailer", "s3cret-pw"};
  }
  // Usable only after SetUp, which fills in the attachment's path. The text has two lines so that
  // a test can see the line break survive.
  SmtpMessage Message(std::vector<std::string> recipients) const {
    SmtpMessage message;
    message.from = "books@sender.example";
    message.recipients = std::move(recipients);
    message.subject = "Invoice 1001";
    message.text = "Please find the invoice attached.\nThank you.";
    message.attachmentPath = mAttachment;
    message.attachmentName = "Invoice 1001.pdf";
    return message;
  }

  MailTestAuthority mAuthority;
  std::string mAttachment;
};

TEST_F(SmtpSendTest, AMessageArrivesOverSTARTTLSOrImplicitTLSWithItsAttachment) {
  // md5sum prints 32 hex digits and then the file name; only the digits are kept for comparison.
  const std::string md5 = RunOracle({"md5sum", mAttachment}).value_or("").substr(0, 32);
  // The first round upgrades a plain connection and sends text only; the second uses TLS from the
  // start and adds an HTML part, so both message forms are covered too.
  for (bool implicitTLS : {false, true}) {
    SmtpServerOptions options = Options();
    options.implicitTLS = implicitTLS;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.Running());
    SmtpMessage message = Message({"ann@c.example", "bob@d.example"});
    if (implicitTLS) message.html = "<p>Please find the invoice attached.</p>";
    const SmtpResult result = SendSmtpMessage(Account(server, implicitTLS), message);
    ASSERT_EQ(result.code, 0) << result.detail;
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(server.CountEvents("auth mailer"), 1);
    // Two recipients share one message: two RCPT commands, yet a single stored message.
    EXPECT_EQ(server.CountEvents("rcpt "), 2);
    const std::string description = DescribeMessage(server.MessagePath(1));
    EXPECT_NE(description.find("Subject: Invoice 1001\n"), std::string::npos) << description;
    EXPECT_NE(description.find("To: ann@c.example, bob@d.example\n"), std::string::npos) << description;
    // The description shows the line break of the text as '|'.
    EXPECT_NE(description.find("Text: Please find the invoice attached.|Thank you."), std::string::npos);
    EXPECT_NE(description.find("Attachment: Invoice 1001.pdf application/pdf " + md5), std::string::npos)
        << description;
    EXPECT_EQ(description.find("Html:") != std::string::npos, implicitTLS) << description;
  }
}

// Every failure sends nothing, or (a hang-up after the message) once: the client never
// tries again.
TEST_F(SmtpSendTest, FailuresReportWhyAndNeverSendTwice) {
  const struct {
    const char* name;
    const char* certificate;
    const char* behaviour;
    const char* password;
    std::vector<std::string> recipients;
    // CURLE_OK here means that the exact code is left open: the loop then asks only for a nonzero
    // one.
    CURLcode code;
    const char* detail;
    // Messages the server holds afterwards. It is 1 for the hang-up after the data, where the
    // client sees a failure although the message arrived; a retry would deliver it twice.
    std::size_t messages;
  } cases[] = {
      {"refused recipient", "local", "normal", "s3cret-pw", {"ann@c.example", "refused@d.example"},
       CURLE_SEND_ERROR, "refused a recipient", 0},
      {"hang-up at RCPT", "local", "drop-after-rcpt", "s3cret-pw", {"ann@c.example"}, CURLE_OK, "ended", 0},
      {"hang-up after the message", "local", "drop-after-data", "s3cret-pw", {"ann@c.example"}, CURLE_OK, "", 1},
      {"certificate for another name", "other", "normal", "s3cret-pw", {"ann@c.example"},
       CURLE_PEER_FAILED_VERIFICATION, "certificate could not be verified", 0},
      {"self-signed certificate", "self", "normal", "s3cret-pw", {"ann@c.example"},
       CURLE_PEER_FAILED_VERIFICATION, "certificate could not be verified", 0},
      {"wrong password", "local", "normal", "wrong", {"ann@c.example"}, CURLE_LOGIN_DENIED, "refused the user", 0},
  };
  for (const auto& c : cases) {
    SmtpServerOptions options = Options(c.certificate);
    options.behaviour = c.behaviour;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.Running());
    SmtpAccount account = Account(server, false);
    account.password = c.password;
    const SmtpResult result = SendSmtpMessage(account, Message(c.recipients));
    EXPECT_NE(result.code, 0) << c.name;
    if (c.code != CURLE_OK) EXPECT_EQ(result.code, c.code) << c.name << ": " << result.detail;
    EXPECT_NE(result.detail.find(c.detail), std::string::npos) << c.name << ": " << result.detail;
    // The detail must not repeat the password, whether it was the right one or not.
    EXPECT_EQ(result.detail.find(c.password), std::string::npos) << c.name;
    EXPECT_EQ(server.Messages().size(), c.messages) << c.name;
    // A refused certificate still counts as a connection, so 1 fits every case and a second one
    // would reveal a retry.
    EXPECT_EQ(server.CountEvents("connect"), 1) << c.name;
  }
}

TEST_F(SmtpSendTest, NoServerOrNoRecipientSendsNothing) {
  EXPECT_NE(SendSmtpMessage({"", "", ""}, Message({"ann@c.example"})).code, 0);
  // A running server makes the count of 0 below meaningful: the empty recipient list must be
  // refused before connecting.
  SmtpTestServer server(Options());
  ASSERT_TRUE(server.Running());
  EXPECT_NE(SendSmtpMessage(Account(server, false), Message({})).code, 0);
  EXPECT_EQ(server.CountEvents("connect"), 0);
}

}  // namespace
