// The backup and user commands on a real document: a backup of a changed document asks to
// save first and saves (or stops on Cancel); a user without Users & Security changes only
// their own password, after giving the current one, into the MD5 digest that `openssl md5`
// computes too; Switch User's request to the server carries the exact fields.
#include "app/backup_user_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/document_commands.h"
#include "documents/document_login.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "platform/testing/run_tool.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/selection.h"
#include "server/client_connection.h"
#include "server/connect_to_server.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"
#include "server/server_operation.h"
#include "shell/document_users_test_util.h"

namespace {

// `openssl md5` of a text upper-cased, as log-in records keep passwords: the hexadecimal digest.
std::string OpensslMD5(const std::string& text) {
  const std::optional<std::string> out =
      RunOracle({"sh", "-c", "printf %s \"$1\" | tr a-z A-Z | openssl md5 -r", "-", text});
  return out ? out->substr(0, 32) : std::string("(openssl failed)");
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

class BackupUserCommandsTest : public document_test::DocumentTest {
 protected:
  void TearDown() override {
    ResetLoginState();
    ResetPrivilegeState();
    DocumentTest::TearDown();
  }
  std::string LoginPassword(const std::string& name) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Selection()->SelectAll();
    for (std::int32_t i = 0; i < login->Selection()->Count(); ++i) {
      login->Selection()->SetCursor(i);
      login->ReadCurrent();
      Str255 text = {0};
      login->GetFieldText(LoginFields::Name, text);
      if (PStrToString(text) != name) continue;
      login->GetFieldText(LoginFields::Password, text);
      return PStrToString(text);
    }
    return "(no such user)";
  }
  void LogInAs(const std::string& name, const std::string& privileges) {
    StringToPStr(name, gUserName);
    SetCurrentPrivileges(privileges);
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }
};

TEST_F(BackupUserCommandsTest, ABackupOfAChangedDocumentSavesItFirst) {
  New();
  ASSERT_TRUE(SaveDocumentCommand());
  shell_test::AddUsersToOpenDocument();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  gGlobal->WriteArea(kGeneralBlockArea);
  ASSERT_TRUE(DocumentIsModified()) << "the log-in records were written";

  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  EXPECT_FALSE(BackupCommand([] { return true; }));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message,
            "There are unsaved changes that need to be saved before a backup can be done. Save now?");
  EXPECT_TRUE(DocumentIsModified()) << "Cancel saves nothing";

  // Save, then the backup into the file the Save dialog names.
  static std::string sBackupPath;
  sBackupPath = folder + "/Backup of Books.bvgz";
  static const DocumentCommandPrompts prompts{
      [](const std::string& prompt, const std::string& proposed) {
        EXPECT_EQ(prompt, "Save Backup As");
        EXPECT_EQ(proposed.rfind(std::filesystem::path(sBackupPath).parent_path().string() + "/Backup of Books [", 0), 0u)
            << proposed;
        return sBackupPath;
      },
      nullptr, nullptr};
  SetDocumentCommandPrompts(&prompts);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Save
  EXPECT_TRUE(BackupCommand([] { return true; }));
  SetDocumentCommandPrompts(nullptr);
  EXPECT_FALSE(DocumentIsModified()) << "Save was done before the backup";
  std::error_code error;
  EXPECT_GT(std::filesystem::file_size(sBackupPath, error), 512u) << "the backup holds the document";

  // A refused guard stops before the question.
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(BackupCommand([] { return false; }));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(BackupUserCommandsTest, NoDocumentIsNotOnTheServer) {
  EXPECT_FALSE(BackupCommand([] { return true; }));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "Not on server");
  EXPECT_EQ(Alerts()[0].detail, "You have to be on the server computer to do a backup");
}

// On a server document: the backup is made by the server and downloaded into the file named,
// once the user agrees to commit what is unsaved.
class ServerDocumentCommandsTest : public server_test::ServerDocumentTest {
 protected:
  void TearDown() override {
    SetDocumentCommandPrompts(nullptr);
    TheHeadlessUIPort().Reset();
    ServerDocumentTest::TearDown();
  }
};

TEST_F(ServerDocumentCommandsTest, TheServersBackupGoesIntoTheFileNamed) {
  auto peer = Peer();
  peer->files[74] = "the server's backup";
  OpenServerDocument(Link(*peer));
  static std::string sBackupPath, sProposed;
  sBackupPath = folder + "/Books backup.bvgz";
  sProposed.clear();
  static const DocumentCommandPrompts prompts{[](const std::string&, const std::string& proposed) {
                                                sProposed = proposed;
                                                return sBackupPath;
                                              },
                                              nullptr, nullptr};
  SetDocumentCommandPrompts(&prompts);

  TheHeadlessUIPort().QueueAnswer(2);  // Cancel: nothing asked of the server
  EXPECT_FALSE(BackupCommand([] { return true; }));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "This will commit unsaved changes (preventing rollback). Save now?");
  EXPECT_TRUE(sProposed.empty());

  TheHeadlessUIPort().QueueAnswer(1);  // Save
  std::string written;
  ASSERT_TRUE(BackupCommand([] { return true; }, &written));
  EXPECT_EQ(written, sBackupPath);
  EXPECT_EQ(sProposed.rfind("Backup of Books [", 0), 0u) << sProposed;
  std::ifstream in(sBackupPath, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), peer->files[74]);
  CloseServerDocument();
}

// Switch User on a server document: each user's settings are stored and loaded under
// their own initials; a refusal or Cancel keeps the previous user.
TEST_F(ServerDocumentCommandsTest, SwitchUserLogsTheNewUserInOnTheServer) {
  auto peer = Peer();
  for (auto& [name, value] : peer->generalData) {
    if (name == "gen_data.b") value.replace(2 * kBooleanMultiUserPasswords, 2, "01");  // named users
  }
  peer->files[65] = ResourceFileBytes(MakeFourCharCode("Sort"), 1, "by date");
  OpenServerDocument(Link(*peer));
  // The log-in window runs only in the windowed program.
  const bool headless = HeadlessFlag;
  HeadlessFlag = false;
  static LoginWindowResult sAnswer;
  static bool sAccept = true;
  SetLoginWindowRoutine([](const std::string&, LoginWindowResult& result) {
    result = sAnswer;
    return sAccept;
  });
  const struct {
    const char* user;
    const char* password;
    bool accept;
    const char* alert;  // empty: none
  } cases[] = {{"bob", "pw2", false, ""}, {"bob", "wrong", true, "User switch denied"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    sAnswer = {c.user, c.password, false, false};
    sAccept = c.accept;
    TheHeadlessUIPort().Reset();
    EXPECT_FALSE(SwitchUserCommand());
    EXPECT_EQ(PStrToString(gUserInitials), "ann");
    EXPECT_EQ(TheHeadlessUIPort().Alerts().empty() ? "" : TheHeadlessUIPort().Alerts()[0].message, std::string(c.alert));
  }
  sAnswer = {"bob", "pw2", false, false};
  sAccept = true;
  EXPECT_TRUE(SwitchUserCommand());
  EXPECT_EQ(PStrToString(gUserName), "bob");
  EXPECT_EQ(PStrToString(gUserInitials), "bb");
  EXPECT_FALSE(CheckPrivilege(34, true)) << "bob's privileges, not anna's";
  std::vector<std::string> users;
  for (const auto& request : peer->documentPeer->Requests()) {
    const std::string op = request.Get("op_code");
    if (op == "75" || op == "76") users.push_back(op + ":" + FromHex(request.Get("user")));
  }
  // Loaded at the open for ann; stored for ann at each switch; then loaded for bob.
  EXPECT_EQ(users, (std::vector<std::string>{"75:ann", "76:ann", "76:ann", "76:ann", "75:bb"}));
  SetLoginWindowRoutine(nullptr);
  HeadlessFlag = headless;
  CloseServerDocument();
}

TEST_F(BackupUserCommandsTest, AUserChangesOnlyTheirOwnPassword) {
  New();
  shell_test::AddUsersToOpenDocument();
  LogInAs("clerk", "00000080" + std::string(56, '0'));
  ASSERT_FALSE(CheckPrivilege(34, true));

  // The current password is asked first; a wrong one changes nothing.
  TheHeadlessUIPort().QueuePassword({"Wrong", false});
  EXPECT_EQ(UsersAndSecurityCommand(), EUsersOutcome::kNothing);
  EXPECT_EQ(LoginPassword("clerk"), OpensslMD5("Pencil"));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "Wrong password");

  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueuePassword({"Pencil", false});
  TheHeadlessUIPort().QueuePassword({"Ink pot", false});
  EXPECT_EQ(UsersAndSecurityCommand(), EUsersOutcome::kPasswordChanged);
  EXPECT_EQ(LoginPassword("clerk"), OpensslMD5("Ink pot"));
  EXPECT_EQ(LoginPassword("Admin"), OpensslMD5("Keeper")) << "nobody else's";
  ASSERT_EQ(TheHeadlessUIPort().PasswordRequests().size(), 2u);
  EXPECT_EQ(TheHeadlessUIPort().PasswordRequests()[1].prompt, "Set password for clerk:");

  // A user without a log-in record: nothing happens.
  TheHeadlessUIPort().Reset();
  LogInAs("stranger", "00000080" + std::string(56, '0'));
  EXPECT_EQ(UsersAndSecurityCommand(), EUsersOutcome::kNothing);
  EXPECT_TRUE(TheHeadlessUIPort().PasswordRequests().empty());

}

TEST_F(BackupUserCommandsTest, SwitchUserSendsTheLogInFields) {
  gServerInstanceTag = "inst-7";
  LoginWindowResult login;
  login.userName = "Mary Jane";
  login.password = "s3cret pass";
  ServerOperation request(72);
  FillSwitchUserRequest(request, login, true);
  const std::vector<std::string>& names = request.RequestNames();
  const std::vector<std::string>& values = request.RequestValues();
  const auto value = [&](const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return values[i];
    return std::string("(missing)");
  };
  EXPECT_EQ(FromHex(value("user")), "Mary Jane");
  EXPECT_EQ(FromHex(value("password")), OpensslMD5("s3cret pass"));
  EXPECT_EQ(value("platform"), "windows");
  EXPECT_EQ(value("read_only"), "1");
  EXPECT_EQ(value("version"), "9.2.3");
  EXPECT_EQ(value("#build"), "202511.07.1526");
  EXPECT_EQ(value("#protocol_version"), "150994944");
  EXPECT_EQ(value("#vh_connection"), "1");
  EXPECT_EQ(FromHex(value("#instance")), "inst-7");
  EXPECT_EQ(FromHex(value("host")), HostIdentity());
  gServerInstanceTag.clear();

  // No password: none is sent, not the digest of an empty text.
  login.password.clear();
  ServerOperation bare(72);
  FillSwitchUserRequest(bare, login, false);
  for (std::size_t i = 0; i < bare.RequestNames().size(); ++i)
    if (bare.RequestNames()[i] == "password") EXPECT_EQ(bare.RequestValues()[i], "");
}

TEST_F(BackupUserCommandsTest, SwitchUserCancelledKeepsThePreviousUser) {
  New();
  shell_test::AddUsersToOpenDocument();
  LogInAs("clerk", "00000080" + std::string(56, '0'));
  StringToPStr("clk", gUserInitials);
  CurrentSecurityLevel = 2;
  std::string privileges;
  CurrentPrivileges->ToText(privileges);
  // No log-in window answers: the log-in is cancelled.
  EXPECT_FALSE(SwitchUserCommand());
  EXPECT_EQ(PStrToString(gUserName), "clerk");
  EXPECT_EQ(PStrToString(gUserInitials), "clk");
  // The clerk sees no more accounts than before and keeps no more rights.
  EXPECT_EQ(CurrentSecurityLevel, 2);
  std::string after;
  CurrentPrivileges->ToText(after);
  EXPECT_EQ(after, privileges);
  EXPECT_TRUE(DocumentIsOpen());
}

TEST(ShortenedDisplayNameTest, LongNamesKeepTheirEnds) {
  EXPECT_EQ(ShortenedDisplayName("Short.brantovale"), "Short.brantovale");
  const std::string forty = "Company of the North Island Ltd 2026.bv";  // 39
  EXPECT_EQ(ShortenedDisplayName(forty + "x"), forty.substr(0, 23) + "-" + (forty + "x").substr(28));
  EXPECT_EQ(ShortenedDisplayName(forty + "x").size(), 36u);
  EXPECT_EQ(ShortenedDisplayName(std::string(36, 'a')), std::string(36, 'a'));
}

}  // namespace
