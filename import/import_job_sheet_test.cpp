// The job sheet importer on a real document: statuses, the account and cost centre a
// resource gives, the worked-out type, the reopening of a job, and every check with its
// message (a bad line anywhere writes nothing).
#include "import/import_job_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "import/import_products.h"
#include "import/table_import_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

using namespace table_import;

class ImportJobSheetTest : public TableImportTest {
 protected:
  void SetUp() override {
    TableImportTest::SetUp();
    // The three items divide the work. LABOUR is sold but not stocked, and its dashed ledger tests
    // the split into account and cost centre. WIDGET is stocked, with no stock account and a
    // cost-of-goods account that is not created here. BUYONLY lacks the sold flag.
    AddItem("LABOUR", kItemSold, "5100-20");
    AddItem("WIDGET", kItemSold | kItemStocked, "5000");
    AddItem("BUYONLY", kItemBought, "5000");
    OwnedRecord job = NewRecordOnSelection(kJobTable);
    job->Clear();
    SetTextField(*job, JobFields::Code, "J1");
    // The job starts as CO, so that finding OP later proves an item changed it.
    SetCode(*job, JobFields::Status, "CO");
    ASSERT_EQ(job->Write(), noErr);
    OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
    department->Clear();
    // Matches the "-20" of LABOUR's ledger; centre 30 is not added, and one of the cases relies on
    // that.
    SetTextField(*department, DepartmentFields::Code, "20");
    ASSERT_EQ(department->Write(), noErr);
  }
  static void AddItem(const std::string& code, std::uint32_t flags, const std::string& costOfGoods) {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, code);
    SetTextField(*item, ProductFields::COGAcct, costOfGoods);
    SetField32(*item, ProductFields::Flags, flags);
    ASSERT_EQ(item->Write(), noErr);
  }
  static void SetCode(CRecord& record, std::int16_t field, const char* code) {
    Str255 text;
    StringToPStr(code, text);
    record.Stash(field, text);
  }
  static CMapList Map() {
    using namespace JobSheetFields;
    // The order must match Header and the tabs in each test line.
    CMapList map = MapOf(kJobSheetTable, {Job, Qty, Resource, CostCentre, CostPrice, SellPrice, Account, Status});
    // Type has no column in the lines; this entry has the importer work it out, which brings
    // StashType into the test.
    map.entries.push_back({kJobSheetTable, Type, 0, kMapWorkItOut, 0, std::nullopt});
    return map;
  }
  static const char* Header() { return "Job\tQty\tResource\tCentre\tCost\tSell\tAccount\tStatus\n"; }
  static std::string Code(CRecord& record, std::int16_t field) {
    Str255 text;
    record.GetFieldText(field, text);
    return PStrToString(text);
  }
  // The stored items, each as "status type account/centre".
  static std::string Items() {
    // Joins the items in the order the selection gives them, and the expected text of the first
    // test depends on that order.
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Selection()->SelectAll();
    std::string all;
    for (std::int32_t i = 0; i < item->Selection()->Count(); ++i)
      if (item->LoadAt(i))
        all += Code(*item, JobSheetFields::Status) + " " + Code(*item, JobSheetFields::Type) + " " +
               TextOf(*item, JobSheetFields::Account) + "/" + TextOf(*item, JobSheetFields::CostCentre) + ";";
    return all;
  }
};

TEST_F(ImportJobSheetTest, StatusesAccountsAndTypes) {
  ASSERT_TRUE(Import<CImportJobEntry>(Map(), std::string(Header()) +
                                                 "j1\t1\tlabour\t\t10\t20\t\tBudget\n"
                                                 "J1\t1\tLABOUR\t\t-10\t\t4000\tbudget\n"
                                                 "J1\t1\tLABOUR\t\t10\t20\t\tActual\n"
                                                 "J1\t-2\tLABOUR\t\t0\t0\t\tx\n"
                                                 "J1\t1\tLABOUR\t\t10\t20\t\t\n"))
      << (gMessages.empty() ? "" : gMessages.back());
  EXPECT_EQ(Items(), "BU EX 5100/20;BU IN 4000/20;PE EX 5100/20;PE EX 5100/20;PE EX 5100/20;");
  // A pending item reopens its completed job.
  Owned<CRecord> job = FindOneByCode(kJobTable, JobFields::Code, "J1");
  EXPECT_EQ(Code(*job, JobFields::Status), "OP");
}

TEST_F(ImportJobSheetTest, EveryCheckNamesItsLineAndABadLineWritesNothing) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"J1\t-2\tLABOUR\t\t0\t50\t\tActual\n", "Line 2: The sign of the qty, cost and sell prices must be the same"},
      {"J1\t1\tLABOUR\t\t-5\t50\t\tActual\n", "Line 2: The sign of the qty, cost and sell prices must be the same"},
      {"J1\t1\t\t\t0\t0\t\tActual\n", "Line 2: Product code missing."},
      {"J1\t1\tNONE\t\t0\t0\t\tActual\n", "Line 2: The product code “NONE” does not exist."},
      {"J1\t1\tBUYONLY\t\t0\t0\t\tActual\n",
       "Line 2: This product (BUYONLY) is not allowed here (check that it is set up to buy/sell as appropriate)"},
      {"J9\t1\tLABOUR\t\t0\t0\t\tActual\n", "Line 2: The job code “J9” does not exist."},
      {"J1\t1\tLABOUR\t30\t0\t0\t\tActual\n", "Line 2: Department “30” does not exist."},
      // A stocked resource drawn for the job: what would stop its stock journal.
      {"J1\t0\tWIDGET\t\t0\t0\t\tActual\n", "Line 2: A stocked item drawn for a job needs a quantity."},
      {"J1\t1\tWIDGET\t\t0\t0\t\tActual\n", "Line 2: The stocked item WIDGET has no stock account."},
      {"J1\t1\tWIDGET\t\t0\t0\t\tActual\n", "Line 2: The account \u201C5000\u201D does not exist."},
  };
  // A good line goes before each bad one, so the count of 0 shows that one error holds back the
  // whole source. The last two cases send the same WIDGET line: the check goes on after the
  // missing stock account and also reports the unknown account 5000, so a single import logs both
  // messages.
  for (const auto& c : cases) {
    EXPECT_FALSE(Import<CImportJobEntry>(Map(), std::string(Header()) + "J1\t1\tLABOUR\t\t1\t2\t\tActual\n" + c.line))
        << c.line;
    EXPECT_TRUE(Logged(c.message)) << c.line << (gMessages.empty() ? "" : gMessages.back());
    EXPECT_EQ(Count(kJobSheetTable), 0) << c.line;
  }
}

}  // namespace
