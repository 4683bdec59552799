// Report signatures over a book document with users: who may run which file, what a
// change to a signed file does, and the listing GetSignatures shows.
#include "reports/run/report_signatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_login.h"
#include "documents/document_signing_key.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/signed_content.h"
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
  // Signs as a user holding privilege 38, then takes the clerk's privileges back.
  static bool SignAsSigner(const std::string& file, const std::string& user) {
    SetCurrentPrivileges(PrivilegeTextFromCharacters("&"));
    const bool signedIt = AddSignature(file, user);
    SetCurrentPrivileges(std::string(64, '0'));
    return signedIt;
  }
  // The entries of the file, in id order.
  static std::vector<std::string> Entries(const std::string& file) {
    Owned<CXDataFile> data(new CXDataFile(file.c_str()));
    std::vector<std::string> entries;
    if (data->ReadResourceMap(data->GetFileType()) != noErr) return entries;
    for (std::int16_t id = 0; data->GetResource(kPrivType, id); ++id) {
      Str255 entry = {0};
      data->GetPStringResource(kPrivType, id, entry);
      entries.push_back(PStrToString(entry));
    }
    return entries;
  }
  // Puts entry into the file's next free slot, as any writer of the file could.
  static void Forge(const std::string& file, const std::string& entry) {
    Owned<CXDataFile> data(new CXDataFile(file.c_str()));
    ASSERT_EQ(data->ReadResourceMap(data->GetFileType()), noErr);
    Str255 bytes = {0};
    StringToPStr(entry, bytes);
    data->PutPStringResource(kPrivType, std::int16_t(Entries(file).size()), bytes);
    ASSERT_EQ(data->WriteResourceMap(data->GetFileType()), noErr);
  }
  // The older entry for user over the file as it is now.
  static std::string OlderEntry(const std::string& file, const std::string& user) {
    Owned<CXDataFile> data(new CXDataFile(file.c_str()));
    EXPECT_EQ(data->ReadResourceMap(data->GetFileType()), noErr);
    return MakeSignatureIdentity(user, data->ResourceChecksum());
  }
  // The errors logged while body runs.
  template <typename Body>
  static std::vector<std::string> ErrorsOf(Body body) {
    static std::vector<std::string>* sLogged = nullptr;
    std::vector<std::string> logged;
    sLogged = &logged;
    MessageCallback = [](bool isError, const char* text) {
      if (isError && sLogged) sLogged->push_back(text);
    };
    body();
    MessageCallback = nullptr;
    sLogged = nullptr;
    return logged;
  }
  static constexpr FourCharCode kPrivType = MakeFourCharCode("Priv");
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
    if (*c.signer) ASSERT_TRUE(SignAsSigner(path, c.signer));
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
  ASSERT_TRUE(SignAsSigner(path, "clerk"));
  ASSERT_TRUE(SignAsSigner(path, "@"));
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
    StringToPStr("bert\t" + gGlobal->Text("guid") + "\tk1:" + std::string(64, '0'), stale);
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

// A writer of the file can no longer sign it: the entry is an HMAC under the document's
// own key, and once the key exists the older, unkeyed checksum entries count for nothing.
TEST_F(ReportSignaturesTest, OnlyTheDocumentsKeySignsAChangedFile) {
  LogInAsClerk();
  ASSERT_TRUE(SignAsSigner(path, "clerk"));
  const std::string guid = gGlobal->Text("guid");
  ASSERT_EQ(Entries(path).size(), 1u);
  EXPECT_EQ(Entries(path)[0].rfind("clerk\t" + guid + "\tk1:", 0), 0u) << Entries(path)[0];
  EXPECT_EQ(Entries(path)[0].size(), ("clerk\t" + guid + "\tk1:").size() + 64);
  EXPECT_EQ(Run().result, 0);

  // The file's content changed, then "re-signed" three ways by someone without the key.
  CReportDocument changed = SalesReport();
  changed.parts[0] = interp_test::MakePart(kPartHeading, "Sales Report (edited)");
  const std::string head = "clerk\t" + guid + "\t";
  using Forger = std::string (*)(const std::string& head, const std::string& content, std::uint32_t checksum);
  const struct {
    const char* how;
    Forger forge;
    const char* logged;
  } forgeries[] = {
      {"the older checksum entry",
       [](const std::string& head, const std::string&, std::uint32_t sum) { return head + std::to_string(sum); },
       "unkeyed signature ignored"},
      {"an HMAC under another key",
       [](const std::string& head, const std::string& content, std::uint32_t) {
         return head + "k1:" + HMACHex(head + content, std::string(32, 'x'), "sha256");
       },
       nullptr},
      {"the everyone entry under an empty key",
       [](const std::string&, const std::string& content, std::uint32_t) {
         return "@\t@\tk1:" + HMACHex("@\t@\t" + content, "", "sha256");
       },
       nullptr},
  };
  for (const auto& forgery : forgeries) {
    ASSERT_EQ(SaveReportFile(changed, path), noErr);
    ASSERT_EQ(Entries(path).size(), 0u) << "a save removes the signatures";
    {
      Owned<CXDataFile> data(new CXDataFile(path.c_str()));
      ASSERT_EQ(data->ReadResourceMap(kCustomReportType), noErr);
      Forge(path, forgery.forge(head, SignedContent(*data->resourceMap), data->ResourceChecksum()));
    }
    std::vector<std::string> errors = ErrorsOf([&] {
      bool mine = true;
      EXPECT_FALSE(IsPathSignedForUser(path, &mine, true)) << forgery.how;
      EXPECT_FALSE(mine) << forgery.how;
    });
    EXPECT_EQ(errors, forgery.logged ? std::vector<std::string>{forgery.logged} : std::vector<std::string>{})
        << forgery.how;
    EXPECT_EQ(Run().result, kReportRunRefused) << forgery.how;
    EXPECT_EQ(output, "") << forgery.how;
  }
  // Signed again with the key, the changed file runs.
  ASSERT_TRUE(SignAsSigner(path, "clerk"));
  EXPECT_EQ(Run().result, 0);
  EXPECT_EQ(output, "Sales Report (edited)\r\n202\r\n");
}

// Older entries hold while the document has no key; the first keyed signature makes the
// key and carries every still-valid older entry of the plug-in folders over to the keyed
// form; an older entry written after that is refused.
TEST_F(ReportSignaturesTest, OlderEntriesAreReSignedWhenTheKeyIsMade) {
  LogInAsClerk();
  const std::string everyone = Save(SalesReport(), "Everyone.crep");
  const std::string stale = Save(SalesReport(), "Stale.crep");
  const std::string other = Save(SalesReport(), "Other.crep");
  Forge(path, OlderEntry(path, "clerk"));
  {
    Owned<CXDataFile> data(new CXDataFile(everyone.c_str()));
    ASSERT_EQ(data->ReadResourceMap(kCustomReportType), noErr);
    Forge(everyone, EveryoneSignatureIdentity(data->ResourceChecksum()));
  }
  Forge(stale, "clerk\t" + gGlobal->Text("guid") + "\t12345");
  ASSERT_TRUE(DocumentSigningKey(false).empty());
  for (const std::string& file : {path, everyone}) EXPECT_TRUE(IsPathSignedForUser(file, nullptr, true)) << file;
  EXPECT_FALSE(IsPathSignedForUser(stale, nullptr, true));

  ASSERT_TRUE(SignAsSigner(other, "clerk"));
  ASSERT_EQ(DocumentSigningKey(false).size(), kSigningKeySize);
  EXPECT_EQ(Entries(path).size(), 2u) << "the older entry stays, the keyed one follows it";
  EXPECT_EQ(Entries(path).at(1).find("\tk1:") != std::string::npos, true);
  EXPECT_EQ(Entries(everyone).at(1).rfind("@\t@\tk1:", 0), 0u);
  EXPECT_EQ(Entries(stale).size(), 1u) << "a stale entry is not carried over";
  for (const std::string& file : {path, everyone, other}) {
    EXPECT_TRUE(IsPathSignedForUser(file, nullptr, true)) << file;
  }
  EXPECT_FALSE(IsPathSignedForUser(stale, nullptr, true));
  EXPECT_EQ(GetAllSignatures(path, false), "clerk\n");

  // A signature forged in the older form once the key exists.
  const std::string forged = Save(SalesReport(), "Forged.crep");
  Forge(forged, OlderEntry(forged, "clerk"));
  const std::vector<std::string> errors = ErrorsOf([&] { EXPECT_FALSE(IsPathSignedForUser(forged, nullptr, true)); });
  EXPECT_EQ(errors, std::vector<std::string>{"unkeyed signature ignored"});
  path = forged;
  EXPECT_EQ(Run().result, kReportRunRefused);
}

TEST_F(ReportSignaturesTest, AUserWithoutThePrivilegeCannotSign) {
  LogInAsClerk();
  EXPECT_FALSE(AddSignature(path, "clerk"));
  EXPECT_FALSE(AddSignature(path, "@"));
  EXPECT_TRUE(Entries(path).empty());
  EXPECT_TRUE(DocumentSigningKey(false).empty()) << "no key is made for a refused signature";
  EXPECT_TRUE(SigningKeyForSigning(true).empty());
  EXPECT_EQ(Run().result, kReportRunRefused);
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
