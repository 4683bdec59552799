// Report signatures over a book document with users: who may run which file, what a
// change to a signed file does, and the listing GetSignatures shows.
#include "reports/run/report_signatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "reports/run/api_report.h"
#include "reports/run/report_run.h"
#include "reports/run/run_test_util.h"
#include "script/builtins/report_operation.h"

namespace {

using run_test::SalesReport;

class ReportSignaturesTest : public run_test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    path = Save(SalesReport(), "Sales.crep");
  }
  void TearDown() override {
    ResetLoginState();
    ReportFolderTest::TearDown();
  }
  // A log-in record (a role when role is "*").
  static void AddLogin(const std::string& name, const std::string& initials, const std::string& role) {
    CRecord* login = TableRecord(kLoginTable);
    login->Clear();
    auto text = [&](std::int16_t field, const std::string& value) {
      Str255 bytes = {0};
      StringToPStr(value, bytes);
      login->SetField(field, bytes);
    };
    text(LoginFields::Name, name);
    text(LoginFields::Initials, initials);
    const std::int16_t flags = role == "*" ? kLoginRoleFlag : 0;
    if (role != "*") text(LoginFields::Role, role);
    login->SetField(LoginFields::Flags, &flags);
    ASSERT_EQ(login->Write(), noErr);
  }
  // Users in force, logged in as clerk (a member of the role "Signers") holding no
  // privilege, or only privilege 38.
  void LogInAsClerk(bool mayUseUnsigned = false) {
    AddLogin("Signers", "SGN", "*");
    AddLogin("clerk", "clk", "SGN");
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    StringToPStr("clerk", gUserName);
    SetCurrentPrivileges(mayUseUnsigned ? PrivilegeTextFromCharacters("&") : std::string(64, '0'));
  }
  ReportRequest Run() { return RunText(path); }
  std::string path;
};

TEST_F(ReportSignaturesTest, WhoMayUseAFile) {
  bool mine = false;
  EXPECT_TRUE(IsPathSignedForUser(path, &mine, true)) << "a document without users";
  EXPECT_TRUE(mine);
  LogInAsClerk();
  struct Case {
    const char* signer;  // "" unsigned, "@" everyone
    bool allowed;
    bool forThisUser;
  } cases[] = {
      {"", false, false},     {"@", true, false},        {"clerk", true, true},
      {"Admin", false, false}, {"sIGNERS", true, true},  // the role, in any case
  };
  for (const Case& c : cases) {
    path = Save(SalesReport(), "Sales.crep");  // a save removes every signature
    if (*c.signer) ASSERT_TRUE(AddSignature(path, c.signer));
    mine = !c.forThisUser;
    EXPECT_EQ(IsPathSignedForUser(path, &mine, true), c.allowed) << c.signer;
    EXPECT_EQ(mine, c.forThisUser) << c.signer;
    const ReportRequest request = Run();
    EXPECT_EQ(request.result, c.allowed ? 0 : kReportRunRefused) << c.signer;
    EXPECT_EQ(output, c.allowed ? "Sales Report\r\n202\r\n" : "") << c.signer;
  }
  SetCurrentPrivileges(PrivilegeTextFromCharacters("&"));
  path = Save(SalesReport(), "Sales.crep");
  EXPECT_TRUE(IsPathSignedForUser(path, &mine, true)) << "privilege 38 uses unsigned files";
  EXPECT_TRUE(mine);
}

TEST_F(ReportSignaturesTest, AChangedSignedReportIsRefused) {
  LogInAsClerk();
  ASSERT_TRUE(AddSignature(path, "clerk"));
  ASSERT_TRUE(AddSignature(path, "@"));
  EXPECT_EQ(Run().result, 0);
  // Another tool edits the heading in place, keeping the signatures and the resource count.
  CReportDocument changed = SalesReport();
  changed.parts[0] = interp_test::MakePart(kPartHeading, "Sales Report (edited)");
  {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    WriteReportObjects(*file->resourceMap, changed);
    ASSERT_EQ(file->WriteResourceMap(kCustomReportType), noErr);
  }
  CReportDocument reread;
  ASSERT_EQ(LoadReportFile(path, reread), noErr);
  ASSERT_EQ(reread.parts[0].SpecText(), "Sales Report (edited)");
  const ReportRequest refused = Run();
  EXPECT_EQ(refused.result, kReportRunRefused);
  EXPECT_EQ(refused.message, "Privilege Required: " + PrivilegeName(kSigningPrivilege));
  EXPECT_EQ(output, "");
}

TEST_F(ReportSignaturesTest, TheListingNamesValidSignaturesAndRequiredPrivileges) {
  ASSERT_TRUE(AddSignature(path, "clerk"));
  // A signature made for another document does not count here, nor is it reported.
  {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    Str255 other = {0};
    StringToPStr("Admin\tanother-document\t7", other);
    file->PutPStringResource(MakeFourCharCode("Priv"), 1, other);
    Str255 stale = {0};
    StringToPStr("bert\t" + gGlobal->Text("guid") + "\t12345", stale);
    file->PutPStringResource(MakeFourCharCode("Priv"), 2, stale);
    ASSERT_EQ(file->WriteResourceMap(kCustomReportType), noErr);
  }
  std::vector<std::string> errors;
  static std::vector<std::string>* sErrors = nullptr;
  sErrors = &errors;
  MessageCallback = [](bool isError, const char* text) {
    if (isError && sErrors) sErrors->push_back(text);
  };
  EXPECT_EQ(GetAllSignatures(path, false), "clerk\n");
  MessageCallback = nullptr;
  sErrors = nullptr;
  EXPECT_EQ(errors, std::vector<std::string>{"signed for bert but checksum invalid"});

  CReportDocument guarded = SalesReport();
  guarded.customControls = {{10, "Needs GST", "80", "", ""}, {1, "Detail", "", "", ""}};
  const std::string guardedPath = Save(guarded, "Guarded.crep");
  EXPECT_EQ(GetAllSignatures(guardedPath, true), PrivilegeName(80) + "\n");
  EXPECT_EQ(GetAllSignatures(reports + "/missing.crep", false), "");

  // The script function reads the same listing.
  InstallReportOperation();
  EXPECT_EQ(ListSignatures(path, false), "clerk\n");
}

TEST(SignatureIdentityTest, AnIdentitySplitsAtItsFirstTwoTabs) {
  struct Case {
    const char* identity;
    bool parsed;
    const char* user;
    const char* guid;
    long number;  // 99 where it is left as it was
  };
  const Case cases[] = {
      {"ann\tGUID-1\t7", true, "ann", "GUID-1", 7},
      {"ann\tGUID-1\t", true, "ann", "GUID-1", 0},
      {"ann\tGUID-1\tx", true, "ann", "GUID-1", 0},
      {"@\t@\t12\textra", true, "@", "@", 12},
      {"ann\tGUID-1", false, "", "", 99},
      {"no tabs", false, "", "", 99},
  };
  for (const Case& c : cases) {
    std::string user = "before", guid = "before";
    long number = 99;
    EXPECT_EQ(ParseSignatureIdentity(c.identity, user, guid, number), c.parsed) << c.identity;
    EXPECT_EQ(user, c.user) << c.identity;
    EXPECT_EQ(guid, c.guid) << c.identity;
    EXPECT_EQ(number, c.number) << c.identity;
  }
  std::string user, guid;
  long number = 0;
  ASSERT_TRUE(ParseSignatureIdentity(EveryoneSignatureIdentity(4000000000u), user, guid, number));
  EXPECT_EQ(number, 4000000000l);
}

}  // namespace
