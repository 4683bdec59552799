// The log-in on a real open document: named users (names, initials, converted upper-case
// passwords, the first match deciding, a refusing UserLoggedIn handler), the single
// document password and its conversion to named users, and that no password reaches the
// log or an alert.
#include "documents/document_login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "foundation/exceptions.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/special_folders.h"

namespace {

using document_test::DocumentTest;

const std::string kWriteAccessOnly = "00000080" + std::string(56, '0');

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Every log line written while it lives.
class LogCapture {
 public:
  LogCapture() : mPrevious(MessageCallback) {
    sLines = &mLines;
    MessageCallback = [](bool, const char* text) { sLines->push_back(text); };
  }
  ~LogCapture() {
    MessageCallback = mPrevious;
    sLines = nullptr;
  }
  const std::vector<std::string>& Lines() const { return mLines; }

 private:
  static inline std::vector<std::string>* sLines = nullptr;
  std::vector<std::string> mLines;
  MessageCallbackProc mPrevious;
};

class LoginTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    ResetLoginState();
    ClearLoginCredentials();
  }
  void TearDown() override {
    ResetLoginState();
    ClearLoginCredentials();
    SetUserLoggedInRoutine(nullptr);
    DocumentTest::TearDown();
  }

  static void SetText(CRecord& record, std::int16_t field, const std::string& text) {
    Str255 bytes = {0};
    CToPStr(text.c_str(), bytes, 255);
    record.SetField(field, bytes);
  }
  static void AddUser(const std::string& name, const std::string& initials, const std::string& passwordHash,
                      std::int16_t level, std::int16_t flags = 0, const std::string& privileges = kWriteAccessOnly) {
    CRecord* login = TableRecord(kLoginTable);
    login->Clear();
    SetText(*login, LoginFields::Name, name);
    SetText(*login, LoginFields::Initials, initials);
    SetText(*login, LoginFields::Password, passwordHash);
    SetText(*login, LoginFields::Privileges, privileges);
    login->SetField(LoginFields::SecurityLevel, &level);
    login->SetField(LoginFields::Flags, &flags);
    ASSERT_EQ(login->Write(), noErr);
  }
  static std::string StoredPasswordOf(const std::string& name) {
    CSelection* logins = TableSelection(kLoginTable);
    CRecord* login = TableRecord(kLoginTable);
    logins->SelectAll();
    for (std::int32_t i = 0; i < logins->Count(); ++i) {
      Str255 text = {0};
      if (login->LoadAt(i) && Text(login->ShortFieldText(LoginFields::Name, text)) == name) {
        return Text(login->ShortFieldText(LoginFields::Password, text));
      }
    }
    return "";
  }
  // LoginToDocument's result, or -1 when it refused the open with the silent exception.
  static int TryLogin() {
    try {
      return LoginToDocument();
    } catch (const Exception& refused) {
      EXPECT_EQ(refused.Code(), 0);
      return -1;
    }
  }
  static bool Alerted(const std::string& message) {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      if (alert.message == message) return true;
    }
    return false;
  }
  void UseNamedUsers() {
    AddUser("Alice", "AL", HashPasswordMD5Hex("wonder"), 3);
    AddUser("Bob", "BB", HashPasswordMD5Hex("SECRET"), 2);  // converted from a document password
    AddUser("Alice", "A2", HashPasswordMD5Hex("other"), 4);
    AddUser("Boss", "BS", HashPasswordMD5Hex("root"), 1, std::int16_t(0x8000));
    AddUser("Nopass", "NP", "", 1);
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  }
};

TEST_F(LoginTest, NamedUsers) {
  UseNamedUsers();
  struct Case {
    const char* what;
    const char* user;
    const char* password;
    int level;  // -1: refused
    const char* name;
  };
  const Case cases[] = {
      {"name and password", "Alice", "wonder", 3, "Alice"},
      {"name in another case", "ALICE", "wonder", 3, "Alice"},
      {"initials in any case", "al", "wonder", 3, "Alice"},
      {"password in any case", "Alice", "WonDER", 3, "Alice"},
      {"wrong password", "Alice", "wander", -1, ""},
      {"first match wins", "Alice", "other", -1, ""},
      {"second record by its initials", "a2", "other", 4, "Alice"},
      {"converted user typing lower case", "Bob", "secret", 2, "Bob"},
      {"converted user typing capitals", "bb", "SECRET", 2, "Bob"},
      {"master user flags", "Boss", "root", 5, "Boss"},
      {"no password is never a way in", "Nopass", "", -1, ""},
      {"unknown user", "Carol", "wonder", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLoginState();
    TheHeadlessUIPort().Reset();
    SetLoginCredentials(c.user, c.password);
    EXPECT_EQ(TryLogin(), c.level);
    EXPECT_EQ(Text(gUserName), c.name);
    EXPECT_EQ(Alerted("Login failed"), c.level < 0);
    if (c.level < 0) continue;
    EXPECT_EQ(CurrentSecurityLevel, c.level);
    ASSERT_NE(CurrentPrivileges, nullptr);
    EXPECT_TRUE(CheckPrivilege(kWriteAccessPrivilege, true));
    // The master user holds everything, whatever its record's text says.
    EXPECT_EQ(CheckPrivilege(45, true), c.level == 5);
  }
}

// The users list's "Logged In" column, through the status the open installed: both
// records named Alice show it once Alice logged in by her initials; no one before.
TEST_F(LoginTest, TheLoggedInColumnNamesTheCurrentUser) {
  UseNamedUsers();
  auto column = [] {
    CSelection* logins = TableSelection(kLoginTable);
    CRecord* login = TableRecord(kLoginTable);
    logins->SelectAll();
    std::string shown;
    for (std::int32_t i = 0; i < logins->Count(); ++i) {
      Str255 text = {0};
      if (!login->LoadAt(i)) continue;
      shown += Text(login->ShortFieldText(LoginFields::Initials, text)) + "=";
      shown += Text(login->ShortFieldText(kLoginStatusField, text)) + ";";
    }
    return shown;
  };
  EXPECT_EQ(column(), "AL=;BB=;A2=;BS=;NP=;");
  SetLoginCredentials("al", "wonder");
  ASSERT_EQ(TryLogin(), 3);
  const std::string here = "You are logged in as this user";
  EXPECT_EQ(column(), "AL=" + here + ";BB=;A2=" + here + ";BS=;NP=;");
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_EQ(LoginStatusText("al"), "") << "removed by the close";
}

TEST_F(LoginTest, WithoutProtectionNobodyIsAsked) {
  EXPECT_EQ(TryLogin(), kNoLoginSecurityLevel);
  EXPECT_EQ(CurrentPrivileges, nullptr);
  EXPECT_TRUE(CheckPrivilege(45, false));

  // Named users switched on over an empty Login table: switched off again.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  EXPECT_EQ(TryLogin(), kNoLoginSecurityLevel);
  EXPECT_FALSE(gGlobal->Boolean(kBooleanMultiUserPasswords));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

TEST_F(LoginTest, HeadlessWithoutCredentialsIsRefused) {
  UseNamedUsers();
  LogCapture log;
  EXPECT_EQ(TryLogin(), -1);
  EXPECT_EQ(gUserName[0], 0);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "user:pass required");
  // Handed-over credentials serve one log-in only.
  SetLoginCredentials("Alice", "wonder");
  EXPECT_EQ(TryLogin(), 3);
  EXPECT_EQ(TryLogin(), -1);
}

TEST_F(LoginTest, ProtectedDocumentOpensOnlyWithItsPassword) {
  UseNamedUsers();
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_FALSE(Open().opened);
  EXPECT_EQ(gFileSys, nullptr);
  SetLoginCredentials("Alice", "wrong");
  EXPECT_FALSE(Open().opened);
  SetLoginCredentials("Alice", "wonder");
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(Text(gUserName), "Alice");
}

TEST_F(LoginTest, RefusingUserLoggedInHandlerEndsTheOpenWithoutLoginFailed) {
  UseNamedUsers();
  SetUserLoggedInRoutine([] { return false; });
  SetLoginCredentials("Alice", "wonder");
  EXPECT_EQ(TryLogin(), -1);
  EXPECT_EQ(gUserName[0], 0);
  EXPECT_FALSE(Alerted("Login failed"));
}

TEST_F(LoginTest, SinglePasswordConvertsToNamedUsers) {
  gGlobal->SetText("password_hash", DocumentPasswordDigest("Sesame"));
  struct Case {
    const char* what;
    bool existingUser;
    const char* typed;
    bool converts;
  };
  const Case cases[] = {
      {"empty Login table makes the administrator", false, "sesame", true},
      {"the first user takes the password as typed", true, "sesAME", true},
      {"wrong password", true, "sesam", false},
      {"no password given", true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLoginState();
    TheHeadlessUIPort().Reset();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    TableSelection(kLoginTable)->SelectAll();
    TableSelection(kLoginTable)->DeleteSelection();
    if (c.existingUser) AddUser("Carol", "CJ", "", 1);
    if (c.typed) SetDocumentPasswordCredential(c.typed);

    const int level = TryLogin();
    EXPECT_EQ(gGlobal->Boolean(kBooleanMultiUserPasswords), c.converts);
    if (!c.converts) {
      EXPECT_EQ(level, -1);
      EXPECT_EQ(Alerted("The password you supplied was incorrect. The document cannot be opened."), c.typed != nullptr);
      continue;
    }
    const std::string user = c.existingUser ? "Carol" : "Admin";
    EXPECT_EQ(level, 5);
    EXPECT_EQ(Text(gUserName), user);
    EXPECT_TRUE(Alerted("Multi-user password protection has been activated"));
    EXPECT_EQ(StoredPasswordOf(user), HashPasswordMD5Hex(c.typed));
    // From now on the user logs in by name with the password as typed.
    ResetLoginState();
    SetLoginCredentials(user, c.typed);
    EXPECT_EQ(TryLogin(), c.existingUser ? 1 : 5);
  }
}

TEST_F(LoginTest, SavedDocumentPasswordIsTriedFirst) {
  gGlobal->SetText("password_hash", DocumentPasswordDigest("Sesame"));
  const std::string target = CredentialTarget("Brantovale User", DocumentFileSpec.GetNameString());
  // A saved password that no longer matches falls through to the typed one.
  ASSERT_EQ(CCredentialStore(CredentialsFilePath()).StoreCredential(target, "stale"), 0);
  SetDocumentPasswordCredential("sesame");
  EXPECT_EQ(TryLogin(), 5);

  ResetLoginState();
  TableSelection(kLoginTable)->SelectAll();
  TableSelection(kLoginTable)->DeleteSelection();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  ASSERT_EQ(CCredentialStore(CredentialsFilePath()).StoreCredential(target, "SESAME"), 0);
  EXPECT_EQ(TryLogin(), 5);
  EXPECT_EQ(Text(gUserName), "Admin");
  CCredentialStore(CredentialsFilePath()).DeleteCredential(target);
}

TEST_F(LoginTest, ReadOnlyChoiceRemovesWriteAccessAfterConversion) {
  gGlobal->SetText("password_hash", DocumentPasswordDigest("Sesame"));
  SetPasswordWindowRoutine([](const std::string&, LoginWindowResult& result) {
    result.password = "sesame";
    result.readOnly = true;
    return true;
  });
  HeadlessFlag = false;
  const int level = TryLogin();
  HeadlessFlag = true;
  SetPasswordWindowRoutine(nullptr);
  EXPECT_EQ(level, 5);
  ASSERT_NE(CurrentPrivileges, nullptr);
  EXPECT_FALSE(CurrentPrivileges->Test(0));
  EXPECT_TRUE(CurrentPrivileges->Test(1));
}

TEST_F(LoginTest, PasswordsNeverReachTheLogOrAnAlert) {
  const char* const secrets[] = {"wonder", "Wonder", "Sesame", "sesame"};
  LogCapture log;
  UseNamedUsers();
  SetLoginCredentials("Alice", "Wonder");
  TryLogin();
  SetLoginCredentials("Alice", "wonder");
  TryLogin();
  ResetLoginState();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  TableSelection(kLoginTable)->SelectAll();
  TableSelection(kLoginTable)->DeleteSelection();
  gGlobal->SetText("password_hash", DocumentPasswordDigest("Sesame"));
  SetDocumentPasswordCredential("Sesam");
  TryLogin();
  SetDocumentPasswordCredential("sesame");
  TryLogin();
  EXPECT_FALSE(log.Lines().empty());
  for (const char* secret : secrets) {
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      EXPECT_EQ((alert.message + alert.detail).find(secret), std::string::npos);
    }
  }
}

TEST(LoginPasswordForms, DocumentPasswordDigest) {
  // The document password ignores letter case and keeps nothing of the password.
  EXPECT_EQ(DocumentPasswordDigest("sesame"), DocumentPasswordDigest("SESAME"));
  EXPECT_NE(DocumentPasswordDigest("sesame"), DocumentPasswordDigest("sesam"));
  EXPECT_EQ(DocumentPasswordDigest("sesame").find("ESAME"), std::string::npos);
}

}  // namespace
