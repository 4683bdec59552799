// The importers of fixed columns (user records, contact persons, memos, recipes) on a real
// document, reached through the shared import operation by their table keywords: what a
// line adds, replaces or deletes, and that a bad line anywhere is named and writes nothing.
#include "import/fixed_layout_import.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "accounting/stock_check.h"
#include "foundation/associative_list.h"
#include "import/api_import.h"
#include "import/table_import_test_util.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

using namespace table_import;

// Runs each import by its table keyword and reads the tables back through fresh records, so the
// tests compare what was stored and not what the importer holds in memory.
class FixedLayoutImportTest : public TableImportTest {
 protected:
  // Gives the error text, empty for a run without errors; the counts of created and updated
  // records land in output.
  std::string Import(const std::string& keyword, const std::string& data) {
    // Cleared first, so that the counts of an earlier import cannot pass for those of this one.
    output.clear();
    return APIImport(data, {}, keyword, output, AssociativeList());
  }
  static void AddName(const std::string& code) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    SetTextField(*name, NameFields::Code, code);
    ASSERT_EQ(name->Write(), noErr);
  }
  // The cost is what the recipe tests add up; an empty cogs makes an item that a recipe refuses as
  // a part.
  static void AddItem(const std::string& code, std::uint32_t flags, double cost, const std::string& cogs = "5000") {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, code);
    SetTextField(*item, ProductFields::COGAcct, cogs);
    SetField32(*item, ProductFields::Flags, flags);
    SetDoubleField(*item, ProductFields::CostPrice, cost);
    ASSERT_EQ(item->Write(), noErr);
  }
  // The rows of table whose link field holds the record's sequence number, in Order.
  static std::string Rows(std::int16_t table, std::int16_t link, std::uint32_t parent, std::int16_t order,
                          std::int16_t text) {
    OwnedRecord rows = NewRecordOnSelection(table);
    rows->Selection()->Search(kSearchNew, link, kRelationEqual, std::intptr_t(parent));
    // Keyed by the order number, so the rows come out sorted whatever order the search gives. Rows
    // sharing a number are joined under it, as in "1:Ann;Bob;", so a duplicate number shows up in
    // the comparison and does not hide a row.
    std::map<std::uint16_t, std::string> ordered;
    for (std::int32_t i = 0; i < rows->Selection()->Count(); ++i)
      if (rows->LoadAt(i)) ordered[RawField16(*rows, order)] += TextOf(*rows, text) + ";";
    std::string joined;
    for (const auto& [number, row] : ordered) joined += std::to_string(number) + ":" + row;
    return joined;
  }
  static std::uint32_t SequenceOf(std::int16_t table, std::int16_t field, const std::string& code) {
    Owned<CRecord> record = FindOneByCode(table, field, code);
    // 0 stands for a code that is not stored.
    return record ? record->Selection()->CurrentSequenceNumber() : 0;
  }
  static std::string UserData(const std::string& key) {
    Owned<CRecord> record = FindOneByCode(kUserTable, UserFields::Key, key);
    // The marker tells a missing record from one whose data is empty, which matters for the
    // deletion test.
    return record ? TextOf(*record, UserFields::Data) : "<none>";
  }

  std::string output;
};

TEST_F(FixedLayoutImportTest, UserLinesAddReplaceAndDelete) {
  ASSERT_EQ(Import(":/USER", "abc\tfirst\ngone\tsoon\n"), "");
  EXPECT_EQ(output, "created: 2; updated: 0");
  // A stored key with data replaces it, an empty data column deletes it, a new key adds.
  ASSERT_EQ(Import(":/USER", "abc\tsecond\ngone\t\nk@y\tthird\n"), "");
  // A deletion counts as an update: abc replaced and gone deleted make 2, and k@y is the one
  // created.
  EXPECT_EQ(output, "created: 1; updated: 2");
  EXPECT_EQ(UserData("abc"), "second");
  EXPECT_EQ(UserData("gone"), "<none>");
  // The key was given as k@y; the '@' is stored as '_'.
  EXPECT_EQ(UserData("k_y"), "third");
  EXPECT_EQ(Count(kUserTable), 2);
}

TEST_F(FixedLayoutImportTest, User2KeyIsDeveloperKeyAndKey) {
  // This line fills all twelve columns, while the line for developer key 8 stops after the third,
  // so columns missing at the end of a line are accepted.
  const std::string line = "7\tprefs\t1\t2\t1.5\t0\t\t\tone\t\tlong text\t3\n";
  ASSERT_EQ(Import(":/USER2", line + "8\tprefs\t9\n"), "");
  EXPECT_EQ(output, "created: 2; updated: 0");
  // Data fields all empty (Int3 aside) delete the record of that developer key only.
  ASSERT_EQ(Import(":/USER2", "7\tprefs\t0\t0\t0\t0\t\t\t\t\t\t5\n"), "");
  EXPECT_EQ(output, "created: 0; updated: 1");
  // Both records had the key prefs; the one left is that of developer key 8.
  EXPECT_EQ(Count(kUser2Table), 1);
  // A developer key of 0 is an error of its line; the good line before it is not written.
  EXPECT_EQ(Import(":/USER2", "9\tother\t1\n0\tbad\t1\n"), "Line 2: devkey must be nonzero\n");
  EXPECT_EQ(Count(kUser2Table), 1);
}

TEST_F(FixedLayoutImportTest, ContactsAttachToTheirNameInOrder) {
  AddName("ABC_CO");
  // The parent is found from "abc co" and "abc_co" alike, since case and blanks are evened out.
  // Ann asks for place 1; Bob and Cat give 0 and are put after the last contact, at 2 and 3.
  ASSERT_EQ(Import(":/PERSON", "abc co\t1\tAnn\tBoss\nabc_co\t0\tBob\nABC_CO\t0\tCat\n"), "");
  EXPECT_EQ(output, "created: 3; updated: 0");
  const std::uint32_t parent = SequenceOf(kNameTable, NameFields::Code, "ABC_CO");
  EXPECT_EQ(Rows(kContactsTable, ContactsFields::ParentSeq, parent, ContactsFields::Order, ContactsFields::Contact),
            "1:Ann;2:Bob;3:Cat;");
  // The line has no order column, yet the memo gets number 1; its last column, the recall date,
  // may be empty.
  ASSERT_EQ(Import(":/MEMO", "ABC_CO\t2026-01-05\tCalled\t\n"), "");
  EXPECT_EQ(Rows(kMemoTable, MemoFields::NameSeq, parent, MemoFields::Order, MemoFields::Text), "1:Called;");
}

TEST_F(FixedLayoutImportTest, ABadLineIsNamedAndNothingIsWritten) {
  AddName("ABC_CO");
  struct Case {
    const char* keyword;
    std::string data;
    const char* error;
    std::int16_t table;
  };
  const Case cases[] = {
      {":/PERSON", "ABC_CO\t0\tAnn\nNOBODY\t0\tBob\n", "Line 2: The Name “NOBODY” does not exist.\n", kContactsTable},
      {":/PERSON", "ABC_CO\t0\tAnn\n\t0\tBob\n", "Line 2: Name code missing.\n", kContactsTable},
      {":/PERSON", "ABC_CO\t0\tAnn\nABC_CO\t0\tBob\t" + std::string(200, 'x') + "\n",
       "Line 2: Field too long (Position).\n", kContactsTable},
      {":/USER", "key\tdata\n" + std::string(2100, 'k') + "\n", "Line 2: Record too long.\n", kUserTable},
      // Text in a date column is no date (the date reader alone would make one of it).
      {":/MEMO", "ABC_CO\t2026-01-05\tok\t\nABC_CO\tnot a date\tx\t\n", "Line 2: Bad field type (Memo.Date).\n",
       kMemoTable},
      {":/MEMO", "ABC_CO\t\tok\t\nABC_CO\t2026-01-05\tx\tsoon\n", "Line 2: Bad field type (Memo.RecallDate).\n",
       kMemoTable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Import(c.keyword, c.data), c.error) << c.data.substr(0, 40);
    EXPECT_EQ(Count(c.table), 0) << c.data.substr(0, 40);
  }
}

// KIT and BOX are stocked items without a cost, to be built from A, B and C at 2, 3 and 5.
// Different part costs let the total show which rows and quantities were used.
class RecipeImportTest : public FixedLayoutImportTest {
 protected:
  void SetUp() override {
    FixedLayoutImportTest::SetUp();
    AddItem("KIT", kProductStocked, 0);
    AddItem("BOX", kProductStocked, 0);
    AddItem("A", 0, 2);
    AddItem("B", 0, 3);
    AddItem("C", 0, 5);
  }
  // The part codes by order number, as in "1:A;2:B;", or an empty string for an item without a
  // recipe.
  static std::string Recipe(const std::string& code) {
    return Rows(kBuildTable, BuildFields::ProductSeq, SequenceOf(kProductTable, ProductFields::Code, code),
                BuildFields::Order, BuildFields::PartCode);
  }
  // The item must exist, as the found record is used without a test for null.
  static double Cost(const std::string& code) {
    Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, code);
    return RawValue<double>(*item, ProductFields::CostPrice);
  }
  static bool Built(const std::string& code) {
    Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, code);
    return (RawField32(*item, ProductFields::Flags) & kItemBuilt) != 0;
  }
};

TEST_F(RecipeImportTest, LinesOfAnItemReplaceItsRecipeAndCost) {
  ASSERT_EQ(Import(":/BUILD", "kit\t1\ta\tfirst\nKIT\t2\tB\t\nKIT\t3\tC\t\n"), "");
  EXPECT_EQ(Recipe("KIT"), "1:A;2:B;3:C;");
  // 1 x 2 for A, 2 x 3 for B and 3 x 5 for C make 23; the lower-case codes of the first line
  // belong to the same group.
  EXPECT_DOUBLE_EQ(Cost("KIT"), 23);
  EXPECT_TRUE(Built("KIT"));
  // KIT, BOX, then KIT again: the second group of KIT is what remains.
  ASSERT_EQ(Import(":/BUILD", "KIT\t1\tA\t\nBOX\t4\tB\t\nKIT\t1\tC\t\nKIT\t1\tB\t\n"), "");
  EXPECT_EQ(Recipe("KIT"), "1:C;2:B;");
  // Only the second group counts: 5 for C and 3 for B make 8, with the order numbers starting
  // again at 1.
  EXPECT_DOUBLE_EQ(Cost("KIT"), 8);
  EXPECT_EQ(Recipe("BOX"), "1:B;");
  // Four of B at 3 each; the KIT lines on both sides leave BOX alone.
  EXPECT_DOUBLE_EQ(Cost("BOX"), 12);
}

TEST_F(RecipeImportTest, ABadRowLeavesEveryRecipeAsItWas) {
  AddItem("NOCOGS", 0, 1, "");
  // The recipe every case must leave behind, with a cost of 2. The two-line cases for KIT begin
  // with a good row for B, which would give "1:B;" and a cost of 3 if it were written.
  ASSERT_EQ(Import(":/BUILD", "KIT\t1\tA\t\n"), "");
  const struct {
    std::string data;
    const char* error;
  } cases[] = {
      {"KIT\t1\tB\t\nKIT\t1000000\tC\t\n", "Line 2: Build qty too big or negative.\n"},
      {"KIT\t1\tB\t\nKIT\t1\tNOCOGS\t\n",
       "Line 2: This product (NOCOGS) is not allowed here (check that it is set up to buy/sell as appropriate)\n"},
      {"KIT\t1\tB\t\nKIT\t1\tNONE\t\n", "Line 2: The product code “NONE” does not exist.\n"},
      {"KIT\t1\tB\t\nA\t1\tB\t\n", "Line 2: “A” is not a stocked item.\n"},
      {"KIT\t1\t\t\n", "Line 1: Product code missing.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Import(":/BUILD", c.data), c.error) << c.data;
    EXPECT_EQ(Recipe("KIT"), "1:A;") << c.data;
    EXPECT_DOUBLE_EQ(Cost("KIT"), 2) << c.data;
  }
}

}  // namespace
