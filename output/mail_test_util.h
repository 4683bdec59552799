// Test support for the mail senders: a loopback SMTP server with a certificate of the
// test's own authority (trusted for the test), and the mail preferences of the document
// globals pointed at it for the test (put back afterwards).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "platform/testing/smtp_test_server.h"
#include "storage/file_test_util.h"
#include "web/http_request.h"

namespace mail_test {

inline const PrefKeyInfo& Pref(const char (&key)[5]) { return *FindPrefKey(MakeFourCharCode(key)); }

inline void SetTextPreference(const char (&key)[5], const std::string& value) {
  PreferencesOf(*gGlobal).SetText(std::size_t(Pref(key).offset), std::size_t(Pref(key).size), value);
}

// The server and the preferences, for fixtures of their own (BeginMail after the document
// is open, EndMail before it closes).
class MailServerFixture {
 protected:
  void BeginMail() {
    ASSERT_TRUE(mAuthority.made) << "openssl could not make the test certificates";
    SetTrustedCAFile(mAuthority.Path("ca.pem"));
    mSaved.assign(PreferencesOf(*gGlobal).Bytes(), PreferencesOf(*gGlobal).Bytes() + kPreferencesBlockSize);
  }
  void EndMail() {
    if (!mSaved.empty()) std::copy(mSaved.begin(), mSaved.end(), PreferencesOf(*gGlobal).Bytes());
    SetTrustedCAFile("");
  }
  // Starts the server (certificate "local") and sets mail up for it: SMTP on, the sender,
  // and the user (empty: no log-in).
  void StartServer(const std::string& user, const char* behaviour = "normal") {
    smtp_test::SmtpServerOptions options;
    options.certificate = mAuthority.Path("local.pem");
    options.key = mAuthority.Path("local.key");
    options.user = user;
    options.behaviour = behaviour;
    server = std::make_unique<smtp_test::SmtpTestServer>(options);
    ASSERT_TRUE(server->Running());
    UseSmtp(true);
    SetTextPreference("smtp", "localhost:" + std::to_string(server->Port()));
    SetTextPreference("repl", "books@sender.example");
    SetTextPreference("susr", user);
  }
  void UseSmtp(bool on) { PreferencesOf(*gGlobal).SetBoolean(std::size_t(Pref("HELO").offset), on); }
  bool LogMentions(const std::string& text) const {
    for (const std::string& line : log.lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  smtp_test::MailTestAuthority mAuthority;
  std::unique_ptr<smtp_test::SmtpTestServer> server;
  LogRecorder log;

 private:
  std::vector<unsigned char> mSaved;
};

class MailServerTest : public testing::Test, public MailServerFixture {
 protected:
  void SetUp() override { BeginMail(); }
  void TearDown() override { EndMail(); }
};

// The same server for a test of another fixture (a document's windows): Start after the
// document is open, Stop before it closes.
struct MailServer : MailServerFixture {
  void Start() {
    BeginMail();
    StartServer("");
  }
  void Stop() { EndMail(); }
  using MailServerFixture::log;
  using MailServerFixture::server;
};

}  // namespace mail_test
