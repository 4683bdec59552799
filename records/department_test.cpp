// Department records over the real storage engine: who may delete a department, and
// that one named by a department group stays.
#include "records/department.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Records are made through NewRecordForTable and held as CRecord, so the tests reach CDepartment's
// overrides the way generic record code does.
class DepartmentTest : public RecordDatabaseTest {
 protected:
  DepartmentTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void TearDown() override {
    // Cleared so that a later test does not start with Check still installed.
    SetCheckPrivilegeHook(nullptr);
    RecordDatabaseTest::TearDown();
  }
  // The record is only stashed, not written: CanDelete reads the code from the record's own
  // fields.
  Owned<CRecord> Department(const std::string& code) {
    Owned<CRecord> record = Attached(NewRecordForTable, kDepartmentTable);
    record->Stash(DepartmentFields::Code, P(code));
    return record;
  }
  // The link must be written, because CanDelete searches stored Link records. A failed ASSERT_EQ
  // ends this helper, not the calling test.
  void Link(const std::string& dept, const std::string& group) {
    Owned<CRecord> link = Attached(NewRecordForTable, kLinkTable);
    link->Stash(LinkFields::Dept, P(dept));
    link->Stash(LinkFields::Group, P(group));
    ASSERT_EQ(link->Write(), noErr);
  }

  // The privilege test double: the privileges asked, and the answer.
  static inline std::vector<std::pair<std::int16_t, bool>> asked;
  // Static because Check is passed as a plain function; values survive from test to test, so a
  // test using them sets them first.
  static inline bool granted = true;
  static bool Check(std::int16_t privilege, bool quiet) {
    asked.emplace_back(privilege, quiet);
    return granted;
  }
};

TEST_F(DepartmentTest, ADepartmentInAGroupStays) {
  Link("D1", "GROUP");
  // The link holds "D1", so this also pins that a difference in case does not free the department.
  EXPECT_FALSE(Department("d1")->CanDelete());
  EXPECT_TRUE(Department("D2")->CanDelete());
  EXPECT_TRUE(Department("GROUP")->CanDelete()) << "a group's code is not a department of it";
}

TEST_F(DepartmentTest, OnlyAUserWhoMayDeleteAccountsDeletesADepartment) {
  SetCheckPrivilegeHook(Check);
  asked.clear();
  granted = false;
  // No link names D2, so the refusal can come only from the privilege.
  EXPECT_FALSE(Department("D2")->CanDelete());
  EXPECT_EQ(asked, (std::vector<std::pair<std::int16_t, bool>>{{kDeleteAccountsPrivilege, true}})) << "asked quietly";
  granted = true;
  EXPECT_TRUE(Department("D2")->CanDelete());
}

TEST_F(DepartmentTest, IsOpenInWindowAsksForTheDepartmentsCode) {
  struct Windows : MRecordServices {
    // True for one table and one code only, which shows that both arguments were passed on
    // correctly.
    bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void*) override {
      return table == kDepartmentTable && Text(code) == "D1";
    }
  } windows;
  SetRecordServices(&windows);
  EXPECT_TRUE(Department("D1")->IsOpenInWindow());
  EXPECT_FALSE(Department("D2")->IsOpenInWindow());
}

}  // namespace
