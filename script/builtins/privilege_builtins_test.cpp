// The privilege built-ins through the real parser: names looked up as table patterns, and
// Allowed following the installed privilege test.
#include "script/builtins/privilege_builtins.h"

#include <gtest/gtest.h>

#include "foundation/password_utils.h"
#include "records/field_numbers.h"
#include "records/privileges.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_test_util.h"
#include "script/global_value_source.h"

namespace {

using PrivilegeBuiltinsTest = builtin_test::BuiltinTest;

TEST_F(PrivilegeBuiltinsTest, NamesAndTests) {
  // A name may be a pattern: "@Exporting@" finds privilege 45. A name without a match answers -1
  // as an ordinary number, while a missing argument is an error.
  const builtin_test::Case cases[] = {
      {"GetPrivilegeByName(\"@Exporting@\")", "45"},
      {"GetPrivilegeByName(\"write access\")", "32"},
      {"GetPrivilegeByName(\"Backup\")", "-1"},
      {"GetPrivilegeByName(\"Sharing\")", "34"},
      {"Allowed(\"@Exporting@\")", "1"},  // no privilege test installed: not in force
      {"Allowed()", "error 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
  // This test refuses privilege 45 and every call that is not quiet, so each 1 below also proves
  // that Allowed asks quietly. An unknown name arrives as -1, which differs from 45 and therefore
  // passes.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool quiet) { return quiet && privilege != 45; });
  EXPECT_EQ(Shown("Allowed(\"@Exporting@\")"), "0");
  EXPECT_EQ(Shown("Allowed(\"@Importing@\")"), "1");
  EXPECT_EQ(Shown("Allowed(\"no such privilege\")"), "1") << "tested as -1";
}

}  // namespace

namespace {

using namespace record_test;

// A document that is open for RequireDocument.
class OpenDocumentSource : public CGlobalValueSource {
 public:
  bool IsDocumentOpen() override { return true; }
};

// Authenticate against real log-in records: the script built-ins in their scripts' table
// over a document of record files.
class AuthenticateTest : public RecordDatabaseTest {
 protected:
  AuthenticateTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    InstallBuiltinFunctions();
    MakeParser();
    mScripts = new CNameTable(gNameTable, "scripts");
    // Authenticate is looked up through this table, which is why Shown hands mScripts to the
    // parser instead of relying on the global names.
    RegisterIntrinsics(mScripts, true);
    // RequireDocument now finds an open document; without this source each call would end in error
    // 20.
    SetGlobalValueSource(&mDocument);
    // The single non-zero digit gives Alice write access but not exporting. Her password is hashed
    // from "Wonder", and the cases type it in other letter cases.
    AddLogin("Alice", "AL", HashPasswordMD5Hex("Wonder"), "00000080" + std::string(56, '0'), 0);
    // Boss holds no privilege digit at all, so a 1 for a named privilege can come only from the
    // flag 0x8000.
    AddLogin("Boss", "BS", HashPasswordMD5Hex("root"), std::string(64, '0'), std::int16_t(0x8000));
    AddLogin("Nopass", "NP", "", std::string(64, 'f'), 0);
    // The twins share a name and differ in initials and password. T1 has to be written first,
    // because the cases expect the first record to decide.
    AddLogin("Twin", "T1", HashPasswordMD5Hex("first"), std::string(64, 'f'), 0);
    AddLogin("Twin", "T2", HashPasswordMD5Hex("second"), std::string(64, 'f'), 0);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    SetGlobalValueSource(nullptr);
    mScripts->DisposeAll();
    DisposeParser();
    SetAddBuiltinsHook(nullptr);
    RecordDatabaseTest::TearDown();
  }
  void AddLogin(const std::string& name, const std::string& initials, const std::string& hash,
                const std::string& privileges, std::int16_t flags) {
    Owned<CRecord> login = Attached(NewRecordForTable, kLoginTable);
    login->Clear();
    SetText(*login, LoginFields::Name, name);
    SetText(*login, LoginFields::Initials, initials);
    SetText(*login, LoginFields::Password, hash);
    SetText(*login, LoginFields::Privileges, privileges);
    // The flags are passed by address as a 16-bit value, so 0x8000 is stored as the sign bit.
    login->SetField(LoginFields::Flags, &flags);
    ASSERT_EQ(login->Write(), noErr);
  }
  // The value of the expression as text, or "error N".
  std::string Shown(const std::string& expression) {
    CParser parser;
    ScriptValue value;
    parser.ParseExpression(expression.c_str(), value, mScripts);
    std::string shown;
    // An error value is shown by its code and never converted to text, which lets a table row
    // expect "error 6" like any other answer.
    if (value.IsError()) {
      shown = "error " + std::to_string(value.payload.code);
    } else {
      ValueToText(parser.Modes(), value, kFormatDefault, 0);
      shown.assign(value.Text());
    }
    // By now shown has its own copy of the text, so the value and the parser's operands can be
    // given up.
    value.Clear();
    parser.ReleaseOperands();
    return shown;
  }

  OpenDocumentSource mDocument;
  CNameTable* mScripts = nullptr;
};

TEST_F(AuthenticateTest, PasswordsAndPrivilegesOfAnotherUser) {
  // An unknown privilege name gives a number below the first real privilege, so Authenticate
  // answers 0 even for Boss, whose flag otherwise grants everything. The Twin rows show that a
  // wrong password on the first record does not lead on to the second.
  const builtin_test::Case cases[] = {
      {"Authenticate(\"Alice\", \"wonder\")", "1"},  // passwords are not case-sensitive
      {"Authenticate(\"al\", \"WONDER\")", "1"},     // by initials
      {"Authenticate(\"Alice\", \"wander\")", "0"},
      {"Authenticate(\"Carol\", \"wonder\")", "0"},
      {"Authenticate(\"Alice\", \"wonder\", \"write access\")", "1"},
      {"Authenticate(\"Alice\", \"wonder\", \"@Exporting@\")", "0"},
      {"Authenticate(\"Alice\", \"wander\", \"write access\")", "0"},
      {"Authenticate(\"Alice\", \"wonder\", \"no such privilege\")", "0"},
      {"Authenticate(\"Boss\", \"root\", \"@Exporting@\")", "1"},  // the master holds all
      {"Authenticate(\"Boss\", \"root\", \"no such privilege\")", "0"},
      {"Authenticate(\"Nopass\", \"\")", "0"},  // no password is never a way in
      {"Authenticate(\"Twin\", \"first\")", "1"},
      {"Authenticate(\"Twin\", \"second\")", "0"},  // the first record of the name decides
      {"Authenticate(\"Alice\")", "error 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
}

TEST_F(AuthenticateTest, NeedsADocument) {
  // Undoes the fixture's source. The document is checked before the arguments are read, so correct
  // credentials still give error 20.
  SetGlobalValueSource(nullptr);
  EXPECT_EQ(Shown("Authenticate(\"Alice\", \"wonder\")"), "error 20");
}

}  // namespace
