// Code-list records over the real storage engine: the prefix in front of a stored code,
// and which codes may be deleted while accounts or departments still use them.
#include "records/general.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using namespace record_test;
namespace F = GeneralFields;

class GeneralTest : public RecordDatabaseTest {
 protected:
  GeneralTest() : RecordDatabaseTest(&CurrentSchema()) {}

  // A General record of a list, its code stashed under that list's prefix.
  Owned<CRecord> Code(unsigned char prefix, const std::string& code) {
    Owned<CRecord> record = Attached(NewRecordForTable, kGeneralTable);
    static_cast<CGeneral&>(*record).SetPrefix(prefix);
    record->Stash(F::Code, P(code));
    return record;
  }
  // Writes a record of another table with the fields given as text.
  void Add(std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& fields) {
    Owned<CRecord> record = Attached(NewRecordForTable, table);
    for (const auto& [field, text] : fields) record->Stash(field, P(text));
    ASSERT_EQ(record->Write(), noErr);
  }
  static std::string Stored(CRecord& record) {
    Str255 raw;
    record.GetRawField(F::Code, raw);
    return Text(raw);
  }
  static std::string Shown(CRecord& record) {
    Str255 text;
    record.GetFieldText(F::Code, text);
    return Text(text);
  }
};

TEST_F(GeneralTest, TheCodeIsStoredBehindItsListsPrefixAndShownWithout) {
  struct Case {
    unsigned char prefix;
    std::string code, stored, shown;
  };
  const Case cases[] = {
      {'C', "SALES", "CSALES", "SALES"},
      {'S', "ABCDEFGHI", "SABCDEFG", "ABCDEFG"},                             // cut to 7
      {'D', "ABCDE\xC3\xA9Z", "DABCDE\xC3\xA9", "ABCDE\xC3\xA9"},            // 7 bytes, é whole
      {'D', "ABCDEF\xC3\xA9", "DABCDEF", "ABCDEF"},                          // é split by the cut goes
      {'Y', "", "Y", ""},
      {' ', "X", " X", "X"},                                                 // a window has not set a list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Owned<CRecord> record = Code(c.prefix, c.code);
    ASSERT_EQ(record->Write(), noErr);
    Owned<CRecord> reloaded = Attached(NewRecordForTable, kGeneralTable);
    ASSERT_TRUE(SelectSlot(*reloaded, record->Selection()->CurrentSlot()));
    ASSERT_TRUE(reloaded->LoadAt(0));
    EXPECT_EQ(Stored(*reloaded), c.stored);
    EXPECT_EQ(Shown(*reloaded), c.shown);
  }
  // Other fields are CRecord's.
  Owned<CRecord> year = Code('Y', "");
  year->Stash(F::Description, P("2025/26"));
  Str255 text;
  year->GetFieldText(F::Description, text);
  EXPECT_EQ(Text(text), "2025/26");
}

TEST_F(GeneralTest, ACategoryOrGroupStaysWhileAnAccountUsesIt) {
  Add(kAccountTable, {{AccountFields::Code, "1-1000"}, {AccountFields::Category, "sales"}});
  Add(kAccountTable, {{AccountFields::Code, "1-2000"}, {AccountFields::Group, "WEST"}});
  EXPECT_FALSE(Code('C', "SALES")->CanDelete());
  EXPECT_TRUE(Code('C', "WEST")->CanDelete()) << "a group's code is not a category";
  EXPECT_FALSE(Code('S', "WEST")->CanDelete());
  EXPECT_TRUE(Code('S', "SALES")->CanDelete());
  EXPECT_TRUE(Code('Y', "SALES")->CanDelete()) << "year names are never in use";
}

TEST_F(GeneralTest, ACategoryShownInAWindowStays) {
  struct Windows : MRecordServices {
    bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void*) override {
      return table == kGeneralTable && Text(code) == "OPEN";
    }
  } windows;
  SetRecordServices(&windows);
  EXPECT_TRUE(Code('C', "OPEN")->IsOpenInWindow());
  EXPECT_FALSE(Code('C', "OPEN")->CanDelete());
  EXPECT_TRUE(Code('C', "SHUT")->CanDelete());
  EXPECT_TRUE(Code('S', "OPEN")->CanDelete()) << "only categories ask the windows";
}

TEST_F(GeneralTest, AClassificationStaysWhileADepartmentUsesIt) {
  {
    Owned<CSelection> probe(NewSelection(kDepartmentTable));
    if (probe->Search(kSearchNew, DepartmentFields::Classification, kRelationEqual,
                      reinterpret_cast<std::intptr_t>(static_cast<ConstStr255Param>(P("X")))) == kSearchRefusedErr) {
      GTEST_SKIP() << "the selection engine does not search fields without a key yet";
    }
  }
  Add(kDepartmentTable, {{DepartmentFields::Code, "D1"}, {DepartmentFields::Classification, "SHOP"}});
  EXPECT_FALSE(Code('D', "shop")->CanDelete());
  EXPECT_TRUE(Code('D', "WHOLE")->CanDelete());
}

}  // namespace
