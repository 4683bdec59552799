// The accounts export over a small chart: one line per ledger (deleted departments left
// out), the columns by their bits, balance and budget runs, the control lines, and the
// refusals, as a table of cases compared with the whole file.
#include "export/accounts_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "documents/global.h"
#include "export/export_test_util.h"
#include "records/ledger.h"

namespace {

using namespace export_test;
using record_test::SetCode;

// Writes one account straight to its table. A failed ASSERT leaves just this helper, so SetUp
// would carry on with the next record.
void AddAccount(const char* code, const char* description, const char type[3], const char system[3],
                std::uint16_t flags, const std::string& comments) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  record_test::SetText(*account, AccountFields::Code, code);
  record_test::SetText(*account, AccountFields::Description, description);
  SetCode(*account, AccountFields::Type, type);
  SetCode(*account, AccountFields::System, system);
  account->SetField(AccountFields::Flags, &flags);
  if (!comments.empty()) record_test::StashText(*account, AccountFields::Comments, comments);
  ASSERT_EQ(account->Write(), noErr);
}

// Writes one ledger with its amounts by period. The account code and department are both set
// before BuildAccountDeptCode is called.
void AddLedger(const char* code, const char* department, const char type[3], const char system[3],
               book_test::PeriodAmounts balances, book_test::PeriodAmounts budgets = {}) {
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  record->Clear();
  auto& ledger = static_cast<CLedger&>(*record);
  record_test::SetText(ledger, LedgerFields::AccountCode, code);
  record_test::SetText(ledger, LedgerFields::Department, department);
  SetCode(ledger, LedgerFields::Type, type);
  SetCode(ledger, LedgerFields::System, system);
  ledger.BuildAccountDeptCode();
  for (const auto& [period, amount] : balances) ledger.WBalance(period, amount);
  // Budgets are stored as whole numbers, which is why the expected budget columns read 300 where
  // balances read 20.00.
  for (const auto& [period, amount] : budgets) ledger.WBudget(period, std::int32_t(amount), false);
  ASSERT_EQ(record->Write(), noErr);
}

// Serves departments and general records alike; the caller passes the field numbers that belong to
// the table.
void AddCoded(std::int16_t table, std::int16_t codeField, std::int16_t descriptionField, const char* code,
              const char* description) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  record_test::SetText(*record, codeField, code);
  record_test::SetText(*record, descriptionField, description);
  ASSERT_EQ(record->Write(), noErr);
}

// Gives each test the same three accounts and five ledgers, and a selection holding the accounts.
// The expected texts depend on these amounts and codes, so a change in SetUp has to be carried
// through the cases below.
class AccountsExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // The line breaks and the tab are deliberate: the export has to turn them into \x0B and a
    // space, or one record would spread over several lines or columns.
    AddAccount("1000", "Sales\r\nsplit", "IN", "  ", 0x8000, "Note one\r\nNote two\tend");
    AddLedger("1000", "A", "IN", "  ", {{201, 10.5}, {202, 20}}, {{202, 300}, {203, 400}});
    AddLedger("1000", "B", "IN", "  ", {{202, -5.25}});
    // No expected text contains this ledger or its amount of 1, which is how the tests see that it
    // was left out.
    AddLedger("1000", "~~DEL", "IN", "  ", {{202, 1}});
    AddAccount("1200", "Bank", "CA", "BK", 0x2, "");
    // Period 112 is directly followed by 201, so a run of three from 112 covers 112, 201 and 202.
    AddLedger("1200", "", "CA", "BK", {{112, 7}, {202, 99.99}});
    AddAccount("1300", "Other bank", "CA", "BK", 0, "");
    AddLedger("1300", "", "CA", "BK", {});
    AddCoded(kDepartmentTable, DepartmentFields::Code, DepartmentFields::Description, "A", "Alpha");
    // The first letter of a general code becomes the control letter and the rest the code: "SG1"
    // is expected as ">S", "G1" and "CCAT" as ">C", "CAT".
    AddCoded(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "SG1", "Group one");
    AddCoded(kGeneralTable, GeneralFields::Code, GeneralFields::Description, "CCAT", "Category");
    gGlobal->SetText("gstSuspenseAccount", "1300");
    gGlobal->SetText("preferredBank", "9999");  // no such account: no line
    accounts.reset(NewSelection(kAccountTable));
    for (const char* code : {"1000", "1200", "1300"}) {
      Str255 value = {0};
      StringToPStr(code, value);
      accounts->Search(kSearchAdd, AccountFields::Code, kRelationEqual, reinterpret_cast<std::intptr_t>(value));
    }
  }

  // Runs the export into a file; its result and the file's content.
  std::pair<OSErr, std::string> Export(AccountsExportSettings settings) {
    // The file is replaced on each call, so the cases of one test can share a name. The text is
    // read back by path without a Close here, so the export itself must have brought its bytes to
    // disk.
    Owned<CTextFile> file = FileNamed("accounts.txt");
    EXPECT_EQ(file->CreateReplacing(0, 0, false), noErr);
    settings.file = file.get();
    settings.selection = accounts.get();
    const OSErr result = ExportAccounts(settings);
    return {result, ReadTextFile(PathOf("accounts.txt"))};
  }

  // Headings are asked of the book's periods rather than spelled out, so the cases hold however a
  // period is named.
  std::string PeriodName(std::int16_t period) {
    Str255 name;
    return PStrToString(periods->GetPeriodAndYearName(period, name));
  }

  Owned<CSelection> accounts;
};

TEST_F(AccountsExportTest, ColumnsAndRunsAsTheBitsAsk) {
  struct Case {
    const char* what;
    std::uint32_t columns;
    std::int16_t firstBalance, balanceCount, firstBudget, budgetCount;
    std::string expected;
  };
  // The account code is written even with no bits set; bit 0x1 adds the heading line. The type
  // column shows the system code where there is one: 1200 has type CA and system BK and prints BK,
  // while 1000 has a blank system and prints IN. With 202 current, the balance run 201,5 shrinks
  // to two columns, yet the budget run may go on to 203.
  const Case cases[] = {
      {"codes only, deleted department left out", 0, 0, 0, 0, 0, "1000-A\r\n1000-B\r\n1200\r\n1300\r\n"},
      {"comments only, line breaks cleaned", 0x20000, 0, 0, 0, 0,
       "1000-A\tNote one\x0BNote two end\r\n1000-B\tNote one\x0BNote two end\r\n1200\t\r\n1300\t\r\n"},
      {"header, description, type, header flag", 0x1 | 0x2 | 0x4 | 0x40000, 0, 0, 0, 0,
       "Account\tDescription\tType\tHeader\r\n1000-A\tSales\x0Bsplit\tIN\t1\r\n1000-B\tSales\x0Bsplit\tIN\t1\r\n"
       "1200\tBank\tBK\t0\r\n1300\tOther bank\tBK\t0\r\n"},
      {"three balance columns to the current period", 0x1 | 0x80, 112, 3, 0, 0,
       "Account\t" + PeriodName(112) + "\t" + PeriodName(201) + "\t" + PeriodName(202) +
           "\r\n1000-A\t0.00\t10.50\t20.00\r\n1000-B\t0.00\t0.00\t-5.25\r\n1200\t7.00\t0.00\t99.99\r\n"
           "1300\t0.00\t0.00\t0.00\r\n"},
      {"a balance run past the current period is cut", 0x80, 201, 5, 0, 0,
       "1000-A\t10.50\t20.00\r\n1000-B\t0.00\t-5.25\r\n1200\t0.00\t99.99\r\n1300\t0.00\t0.00\r\n"},
      {"budgets of two periods", 0x1 | 0x100, 0, 0, 202, 2,
       "Account\t(" + PeriodName(202) + ")\t(" + PeriodName(203) +
           ")\r\n1000-A\t300\t400\r\n1000-B\t0\t0\r\n1200\t0\t0\r\n1300\t0\t0\r\n"},
  };
  StQuietLog quiet;
  for (const Case& c : cases) {
    AccountsExportSettings settings;
    settings.columns = c.columns;
    settings.firstBalancePeriod = c.firstBalance;
    settings.balancePeriodCount = c.balanceCount;
    settings.firstBudgetPeriod = c.firstBudget;
    settings.budgetPeriodCount = c.budgetCount;
    const auto [result, text] = Export(settings);
    EXPECT_EQ(result, noErr) << c.what;
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

TEST_F(AccountsExportTest, ControlLinesFollowTheLedgerLines) {
  AccountsExportSettings settings;
  settings.columns = 0;
  // Nothing in the fixture's own text contains ">", so finding none proves that no control line
  // was written.
  EXPECT_EQ(Export(settings).second.find(">"), std::string::npos);

  settings.columns = kAccountsControlLines;
  // Export takes its settings by value, so the file pointer of the first call is not carried into
  // this one.
  const auto [result, text] = Export(settings);
  EXPECT_EQ(result, noErr);
  EXPECT_EQ(text,
            "1000-A\r\n1000-B\r\n1200\r\n1300\r\n"
            ">U\t1200\r\n"
            ">P\tA\tAlpha\r\n"
            ">C\tCAT\tCategory\r\n"
            ">S\tG1\tGroup one\r\n"
            ">g\t1300\r\n");
}

TEST_F(AccountsExportTest, RefusalsLeaveNothingWritten) {
  AccountsExportSettings settings;
  settings.selection = accounts.get();
  StQuietLog quiet;
  // Headless, the save prompt is cancelled.
  EXPECT_EQ(ExportAccounts(settings), -128);
  // With a file given but no selection, the export must fail before it creates anything, hence the
  // check that the path does not exist.
  settings.selection = nullptr;
  Owned<CTextFile> file = FileNamed("none.txt");
  settings.file = file.get();
  EXPECT_NE(ExportAccounts(settings), noErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.txt")));
}

TEST_F(AccountsExportTest, WriteControlAccountLineNeedsTheAccount) {
  Owned<CTextFile> file = FileNamed("control.txt");
  ASSERT_EQ(file->Create(0, 0, false), noErr);
  // WriteControlAccountLine gets a file that is already open; opening it is the caller's part.
  ASSERT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  EXPECT_EQ(WriteControlAccountLine(*file, 'w', "1200"), noErr);
  // An unknown code and an empty one both count as success with nothing written, so a caller can
  // pass an unset preference without testing it first.
  EXPECT_EQ(WriteControlAccountLine(*file, 'd', "9999"), noErr);
  EXPECT_EQ(WriteControlAccountLine(*file, 'e', ""), noErr);
  // Closed before reading, so that the buffered line is in the file.
  ASSERT_EQ(file->Close(), noErr);
  EXPECT_EQ(ReadTextFile(PathOf("control.txt")), ">w\t1200\r\n");
}

}  // namespace
