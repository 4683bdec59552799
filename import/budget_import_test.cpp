// The budget import on a real document: figures placed by period into budget A or B,
// negated credits, the settings a text suggests, and a text with bad lines that names each
// line and changes no budget.
#include "import/budget_import.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "documents/new_document.h"
#include "foundation/dates.h"
#include "import/table_import_test_util.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/schema_tables.h"

namespace {

using table_import::TableImportTest;

class BudgetImportTest : public TableImportTest {
 protected:
  void SetUp() override {
    TableImportTest::SetUp();
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(29, 2, 2024));
    AddChart("4000\tSales\tIN\t\t*\t\t3900\n5000\tRent\tEX\t\t*\t\t3900\n");
    current = PeriodTable().CurrentPeriod();
    ASSERT_EQ(current, 202);
  }
  bool Import(const std::string& text, BudgetImportSettings settings) {
    table_import::gMessages.clear();
    result = ImportResult();
    return ImportBudgets(text, CompleteBudgetSettings(text, settings), result);
  }
  std::int32_t Budget(const std::string& concat, int periodsAfterCurrent, bool b = false) {
    Owned<CRecord> ledger = FindRecordByText(kLedgerTable, LedgerFields::Concat, concat);
    EXPECT_TRUE(ledger) << concat;
    if (!ledger) return 0;
    return static_cast<CLedger&>(*ledger).RBudget(PeriodTable().AddPeriods(current, periodsAfterCurrent), b);
  }
  std::string AllMessages() const {
    std::string all;
    for (const std::string& text : table_import::gMessages) all += text + "\n";
    return all;
  }

  std::int16_t current = 0;
};

TEST_F(BudgetImportTest, FiguresGoIntoConsecutivePeriodsOfTheChosenBudget) {
  // A line of headings, then "4000" (looked up as 4000-) and "5000-" as it stands.
  const std::string text = "Account\tP1\tP2\tP3\r4000\t100\t200\t300\r5000-\t10\t\t30.4\r";
  ASSERT_TRUE(Import(text, {})) << AllMessages();
  EXPECT_EQ(result.updated, 2);
  EXPECT_EQ(Budget("4000-", 0), 100);
  EXPECT_EQ(Budget("4000-", 1), 200);
  EXPECT_EQ(Budget("4000-", 2), 300);
  EXPECT_EQ(Budget("5000-", 1), 0);  // a blank figure
  EXPECT_EQ(Budget("5000-", 2), 30);
  EXPECT_EQ(Budget("4000-", 0, true), 0);

  BudgetImportSettings intoB;
  intoB.budgetB = true;
  intoB.creditsPositive = true;
  intoB.firstPeriod = PeriodTable().AddPeriods(current, 1);
  ASSERT_TRUE(Import("4000\t500\t600\n", intoB)) << AllMessages();
  EXPECT_EQ(Budget("4000-", 1, true), -500);
  EXPECT_EQ(Budget("4000-", 2, true), -600);
  EXPECT_EQ(Budget("4000-", 1), 200);  // budget A untouched
}

TEST_F(BudgetImportTest, BadLinesAreNamedAndNothingIsWritten) {
  BudgetImportSettings two;
  two.periods = 2;
  two.headings = 0;
  const std::string text =
      "4000\t1\t2\n"
      "9999\t1\t2\n"
      "5000\t1\n"
      "5000\t1\tlots\n"
      "5000\t1\t2\t3\n"
      "\n"
      "4000-NORTH-SHORE-X\t1\t2\n";
  EXPECT_FALSE(Import(text, two));
  EXPECT_EQ(AllMessages(),
            "Line 2: The account \xE2\x80\x9C" "9999-\xE2\x80\x9D does not exist.\n"
            "Line 3: Not enough fields.\n"
            "Line 4: Bad field type (Budget 2).\n"
            "Line 5: Too many fields.\n"
            "Line 7: Field too long (Account Code).\n");
  EXPECT_EQ(result.errors, 5);
  EXPECT_EQ(result.updated, 0);
  EXPECT_EQ(Budget("4000-", 0), 0);
}

TEST_F(BudgetImportTest, SettingsTheTextSuggests) {
  struct Case {
    std::string text;
    std::int16_t periods;
    int headings;
  };
  const std::int16_t year = PeriodTable().PeriodsPerYear();
  const Case cases[] = {
      {"Account\t2024/1\t2024/2\n4000\t1\t2\n", 2, 1},
      {":heading\t1\n", 1, 1},
      {"/x\t1\t2\t3\t\n", 3, 1},  // a TAB ending the line opens no field
      {"4000\t1\t2\t3\t4\n", 4, 0},
      {"4000" + [] {
         std::string cells;
         for (int i = 0; i < 49; ++i) cells += "\t1";
         return cells;
       }() + "\n", year, 0},  // 50 fields: more than 48 periods
      {"", year, 0},
  };
  for (const Case& c : cases) {
    const BudgetImportSettings settings = CompleteBudgetSettings(c.text, {});
    EXPECT_EQ(settings.periods, c.periods) << c.text;
    EXPECT_EQ(settings.headings, c.headings) << c.text;
    EXPECT_EQ(settings.firstPeriod, current) << c.text;
  }
  // Ten periods ahead leaves room for nine more before the eighteenth.
  BudgetImportSettings late;
  late.periods = 12;
  late.firstPeriod = PeriodTable().AddPeriods(current, 10);
  EXPECT_EQ(CompleteBudgetSettings("", late).periods, 9);
  // A first period that is no period, or one the budgets do not reach, is refused whole.
  for (const std::int16_t first : {std::int16_t(113), std::int16_t(PeriodTable().AddPeriods(current, 19))}) {
    BudgetImportSettings wrong;
    wrong.periods = 1;
    wrong.headings = 0;
    wrong.firstPeriod = first;
    EXPECT_FALSE(ImportBudgets("4000\t1\n", wrong, result)) << first;
    EXPECT_EQ(result.errors, 1);
  }
}

}  // namespace
