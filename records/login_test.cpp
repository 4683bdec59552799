// Log-in records over the real storage engine: a new record's privileges, the summary the
// users list shows, the master user, duplicates and which records may be deleted.
#include "records/login.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Sixty-four zero digits: a privilege text with no privilege held.
const std::string kNothing(64, '0');

// Builds log-in records over the current schema and reads their fields as the users list would.
class LoginTest : public RecordDatabaseTest {
 protected:
  LoginTest() : RecordDatabaseTest(&CurrentSchema()) {}
  // Returns a filled record that has not been written; a test that needs it found by a search must
  // call Write. The default password is non-empty, so the summary carries no password remark
  // unless a test asks for one.
  Owned<CRecord> Login(const std::string& initials, const std::string& privileges, std::int16_t flags = 0,
                       const std::string& password = "0123456789abcdef0123456789abcdef") {
    Owned<CRecord> record = Attached(NewRecordForTable, kLoginTable);
    record->Clear();
    record->Stash(LoginFields::Initials, P(initials));
    record->Stash(LoginFields::Password, P(password));
    // An empty argument leaves the full privileges that Clear has just set.
    if (!privileges.empty()) record->Stash(LoginFields::Privileges, P(privileges));
    record->SetField(LoginFields::Flags, &flags);
    return record;
  }
  static CLogin& AsLogin(Owned<CRecord>& record) { return static_cast<CLogin&>(*record); }
  static std::string Text(CRecord& record, std::int16_t field) {
    Str255 text = {0};
    // Reads through the virtual short-field path, so computed fields and the master's replaced
    // privileges are included.
    return PStrToString(record.ShortFieldText(field, text));
  }
};

// The percentages round down: write access alone counts as 0% but removes "Read-only", and adding
// the administrator privilege (digit 8 becoming a) reaches 1%. The master case stores no privilege
// and still shows 100%.
TEST_F(LoginTest, Summaries) {
  const struct {
    const char* what;
    std::string privileges;  // "" keeps a new record's
    std::int16_t flags;
    const char* password;
    const char* summary;
  } cases[] = {
      {"new record", "", 0, "", "Administrator 100% (No password set!) "},
      {"master with a stored text of nothing", kNothing, std::int16_t(0x8000), "x", "Master Administrator 100% "},
      {"nothing held", kNothing, 0, "x", "Read-only 0% "},
      {"write access only", "00000080" + std::string(56, '0'), 0, "x", "0% "},
      {"write access and administrator", "000000a0" + std::string(56, '0'), 0, "x", "Administrator 1% "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Owned<CRecord> login = Login("u1", c.privileges, c.flags, c.password);
    EXPECT_EQ(Text(*login, kLoginPrivilegeSummaryField), c.summary);
  }
  Owned<CRecord> master = Login("adm", kNothing, std::int16_t(0x8000));
  EXPECT_EQ(Text(*master, LoginFields::Privileges), kAllPrivilegesText) << "the master holds everything";
}

TEST_F(LoginTest, ANewRecordHoldsEveryPrivilege) {
  Owned<CRecord> login = Attached(NewRecordForTable, kLoginTable);
  login->Clear();
  EXPECT_EQ(Text(*login, LoginFields::Privileges), kAllPrivilegesText);
}

TEST_F(LoginTest, ADuplicateIsNeitherMasterNorCloudUser) {
  // Flags 0x8005 combine the master bit, the cloud bit and 0x0004; the last has to survive
  // duplication.
  Owned<CRecord> login = Login("adm", "00000080" + std::string(56, '0'), std::int16_t(0x8000 | 0x0004 | 0x0001));
  login->Stash(LoginFields::Name, P("Admin"));
  login->Stash(LoginFields::Email, P("a@b.c"));
  std::int16_t level = 3;
  login->SetField(LoginFields::SecurityLevel, &level);
  // The record is stored before it is duplicated, so the copy starts from an existing record.
  ASSERT_EQ(login->Write(), noErr);
  login->PrepareDuplicate();
  for (std::int16_t field : {LoginFields::Initials, LoginFields::Name, LoginFields::Password, LoginFields::Email})
    EXPECT_EQ(Text(*login, field), "") << field;
  // 0x8005 without 0x8000 and 0x0001 leaves 0x0004.
  EXPECT_EQ(RawValue<std::int16_t>(*login, LoginFields::Flags), 0x0004);
  EXPECT_EQ(RawValue<std::int16_t>(*login, LoginFields::SecurityLevel), 3);
  EXPECT_EQ(Text(*login, LoginFields::Privileges), "00000080" + std::string(56, '0'));
}

TEST_F(LoginTest, TheMasterStaysAndARoleGoesOnlyWhenUnused) {
  // These two records are never written: the master and a plain user are decided from their flags,
  // without a search.
  EXPECT_FALSE(Login("adm", "", std::int16_t(0x8000))->CanDelete());
  EXPECT_TRUE(Login("u1", "")->CanDelete());
  Owned<CRecord> role = Login(" 01", "", 0x0002, "*");
  // Role and user are both written because the deletion check searches stored records.
  ASSERT_EQ(role->Write(), noErr);
  Owned<CRecord> user = Login("u2", "");
  user->Stash(LoginFields::Role, P(" 01"));
  ASSERT_EQ(user->Write(), noErr);
  EXPECT_FALSE(role->CanDelete());
  // Clearing the field in memory is not enough; the role becomes free once the user is written
  // again.
  user->Stash(LoginFields::Role, P(""));
  ASSERT_EQ(user->Write(), noErr);
  EXPECT_TRUE(role->CanDelete());
}

}  // namespace
