// The account movements report over a book document (current period 202), and the
// movements a custom report prints under its account lines with "Print_Movements".
#include "reports/run/account_movements_report.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/tax_table.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "reports/run/report_run.h"
#include "reports/run/run_test_util.h"

namespace {

using book_test::AddLedger;
using book_test::SetMoney;
using book_test::SetText;

// One detail line for AddTransaction. The account is given in its stored form, with the dash:
// "4000-".
struct Line {
  const char* account;
  double debit, credit, tax;
};

// A transaction of the period and date, posted or not, with its lines.
void AddTransaction(const char* type, const char* ourRef, const char* theirRef, std::int16_t period, bool posted,
                    std::initializer_list<Line> lines) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Clear();
  SetText(*transaction, TransactionFields::OurRef, ourRef);
  SetText(*transaction, TransactionFields::TheirRef, theirRef);
  SetText(*transaction, TransactionFields::Type, type);
  SetText(*transaction, TransactionFields::Status, posted ? "P" : "U");
  transaction->SetField(TransactionFields::Period, &period);
  // The month comes from the period and the day tells the periods apart: 201 gives 10 January,
  // printed as 01/10/24, and 202 gives 12 February, printed as 02/12/24.
  const std::uint32_t date = MakeDate(period % 100 == 1 ? 10 : 12, period % 100, 2024);
  transaction->SetField(TransactionFields::TransDate, &date);
  // A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
  // as failed. It also requires the helper to return void.
  ASSERT_EQ(transaction->Write(), noErr);
  // Read after the write, when the transaction has its sequence number. The detail lines refer to
  // it as their parent, so they can only be written afterwards.
  const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
  for (const Line& l : lines) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    line->SetField(DetailFields::Period, &period);
    SetText(*line, DetailFields::Account, l.account);
    SetText(*line, DetailFields::Description, std::string("Line of ") + ourRef);
    SetMoney(*line, DetailFields::Debit, l.debit);
    SetMoney(*line, DetailFields::Credit, l.credit);
    SetMoney(*line, DetailFields::Tax, l.tax);
    ASSERT_EQ(line->Write(), noErr);
  }
}

void AddAccount(const char* code, const char* type, const char* name) {
  OwnedRecord record = NewRecordOnSelection(kAccountTable);
  record->Clear();
  SetTextField(*record, AccountFields::Code, code);
  // Packs the two characters with the first in the high byte, the order in which TypeText takes
  // them apart: "IN" is stored as 0x494E.
  SetField16(*record, AccountFields::Type, std::uint16_t((type[0] << 8) | type[1]));
  SetTextField(*record, AccountFields::Description, name);
  ASSERT_EQ(record->Write(), noErr);
}

// Sets up a small book with a sales and a wages account, three posted transactions and one
// unposted. The ledger figures are closing balances by period and must agree with the posted
// lines: sales go from -100 to -330, which is the 230 credited by INV2. Change one side and the
// other has to follow.
class AccountMovementsTest : public run_test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    AddAccount("4000", "IN", "Sales");
    AddAccount("6000", "EX", "Wages");
    AddLedger("4000", "", "IN", {{112, 0}, {201, -100}, {202, -330}});
    AddLedger("6000", "", "EX", {{112, 0}, {201, 0}, {202, 115}});
    AddTransaction("DI", "INV1", "PO7", 201, true, {{"4000-", 0, 100, 15}});
    AddTransaction("DI", "INV2", "", 202, true, {{"4000-", 0, 230, 30}});
    AddTransaction("CP", "CHQ1", "", 202, true, {{"6000-", 115, 0, 15}});
    // The odd amount makes a slip visible: if unposted lines got through, 999.00 would appear in
    // the February block and its total, and the exact comparison would fail.
    AddTransaction("DI", "INV3", "", 202, false, {{"4000-", 0, 999, 0}});  // not posted
  }
  // Runs the report over periods 201 and 202 and returns its text. No selection is passed, so the
  // ledgers are chosen by the two codes, and two empty codes mean all ledgers.
  std::string Print(const std::string& from, const std::string& to) {
    CReport report;
    report.Setup("Account Movements", nullptr, nullptr);
    std::string text;
    report.textResult = &text;
    AccountMovementsRequest request;
    // None of the bits for title, date and page numbers is set, so the text compared holds only
    // the body of the report.
    request.params.flags = 0x04;
    request.params.fromPeriod = 201;
    request.params.toPeriod = 202;
    request.params.destination = kReportTextInMemory;
    request.fromCode = from;
    request.toCode = to;
    PrintAccountMovements(report, request, nullptr);
    return text;
  }
};

TEST_F(AccountMovementsTest, EachLedgerPrintsItsPeriodsWithTheirPostedLinesAndTotals) {
  // Opening = closing - movement of each period; an income ledger's credit with tax adds
  // the tax with the sign of a credit, turned for the income type: +15.00.
  EXPECT_EQ(Print("4000", "4000"),
            "\r\n\r\n 4000 : Sales\r\n\r\n"
            "Jan:2024\tOpen: 0.00\tThis Period: (100.00)\tClose: (100.00)\r\n"
            "\t\t\t\t\t\tGST\t\tDebit\tCredit\t\r\n"
            "P\tDI\t01/10/24\t\tINV1 [PO7]\tLine of INV1\t15.00\t\t0.00\t100.00\t\r\n"
            "\t\t\t\t\t\t15.00\t\t0.00\t100.00\t\r\n"
            "Feb:2024\tOpen: (100.00)\tThis Period: (230.00)\tClose: (330.00)\r\n"
            "\t\t\t\t\t\tGST\t\tDebit\tCredit\t\r\n"
            "P\tDI\t02/12/24\t\tINV2\tLine of INV2\t30.00\t\t0.00\t230.00\t\r\n"
            "\t\t\t\t\t\t30.00\t\t0.00\t230.00\t\r\n");

  // The wages ledger has one line, in period 202, so its January shows the case of a period
  // without lines.
  const std::string all = Print("", "");
  EXPECT_LT(all.find("4000"), all.find("6000")) << "ledgers ascending";
  // A ledger without lines in a period still prints that period, but no heading or totals.
  const std::size_t expense = all.find(" 6000 :");
  // Has to stop the test here, because substr throws when it is given npos.
  ASSERT_NE(expense, std::string::npos) << all;
  const std::string block = all.substr(expense);
  EXPECT_NE(block.find("Open: 0.00\tThis Period: 0.00\tClose: 0.00"), std::string::npos) << block;
  EXPECT_EQ(block.find("Debit\tCredit"), block.rfind("Debit\tCredit")) << "one column heading: one period has lines";
}

// A line whose transaction is gone is logged and left out; the lines after it still print.
TEST_F(AccountMovementsTest, ALineWithoutItsTransactionIsLeftOutAndTheListGoesOn) {
  const std::int16_t period = 202;
  // No transaction has this sequence number, so the lookup in PrintTransactionList finds nothing
  // for the line.
  const std::int32_t missing = 999999;
  OwnedRecord orphan = NewRecordOnSelection(kDetailTable);
  orphan->Clear();
  orphan->SetField(DetailFields::ParentSeq, &missing);
  orphan->SetField(DetailFields::Period, &period);
  book_test::SetText(*orphan, DetailFields::Account, "4000-");
  book_test::SetText(*orphan, DetailFields::Description, "Orphan");
  ASSERT_EQ(orphan->Write(), noErr);
  Owned<CSelection> lines(NewSelection(kDetailTable));
  // Takes every detail line in the book, posted or not. PrintTransactionList does not filter by
  // status, which is why INV3 is expected below although the full report leaves it out.
  lines->SelectAll();
  CReport report;
  report.Setup("Lines", nullptr, nullptr);
  std::string text;
  report.textResult = &text;
  ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
  const std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(167, nullptr);  // the transaction columns
  report.SetRuler(ruler.get());
  // False means the list was not cancelled; leaving out a line does not change the result.
  EXPECT_FALSE(report.PrintTransactionList(*lines, CReport::TransactionListColumn::kStatus, false, false));
  // The ruler is declared after the report and so is destroyed first; the report must not still
  // point to it then.
  report.SetRuler(nullptr);
  report.CloseReport(true);
  EXPECT_EQ(text.find("Orphan"), std::string::npos) << text;
  for (const char* ref : {"INV1 [PO7]", "INV2", "CHQ1", "INV3"}) EXPECT_NE(text.find(ref), std::string::npos) << ref << text;
}

// The first four cases have zero net, where the transaction type decides; the other four have a
// net, and its sign decides. For "JN" on "IN" the tax of 15 is negated twice, for the transaction
// and for the account type, and comes out as +15. The last case shows that a negative tax loses
// its own sign once there is a net.
TEST(SignedLineTaxTest, TheSignFollowsTheLineTheTransactionAndTheAccountType) {
  struct Case {
    double debit, credit, tax;
    const char* transaction;
    const char* account;
    double expected;
  } cases[] = {
      {0, 0, 15, "CI", "EX", 15},    {0, 0, 15, "CI", "IN", -15},  {0, 0, 15, "JN", "EX", -15},
      {0, 0, 15, "JN", "IN", 15},    {115, 0, 15, "DI", "EX", 15}, {0, 115, 15, "DI", "EX", -15},
      {0, 115, 15, "DI", "SA", 15},  {115, 0, -15, "DI", "EX", 15},
  };
  for (const Case& c : cases) {
    // The inputs are added to the message because the cases share one line of code, and a failure
    // would not otherwise show which one it was.
    EXPECT_DOUBLE_EQ(SignedLineTax(c.debit, c.credit, c.tax, c.transaction, c.account), c.expected)
        << c.debit << " " << c.credit << " " << c.transaction << " " << c.account;
  }
}

TEST_F(AccountMovementsTest, ACustomReportPrintsMovementsUnderItsAccountLines) {
  CReportDocument report;
  report.reportFlags = 0;
  report.columns = {interp_test::MakeColumn(0, "Code", "Code", 80), interp_test::MakeColumn(1, "Name", "Name", 120)};
  // Only account 4000 is in the report, so the wages line of the same period must not appear.
  CRGPart accounts = interp_test::MakePart(kPartAccountCode, "4000");
  report.parts = {accounts};
  report.params.flags = 0x74;  // Print_Movements, zero balances shown
  const std::string path = Save(report, "Movements.crep");
  const ReportRequest request = RunText(path);
  ASSERT_EQ(request.result, 0) << request.message;
  // The account's line, then its one posted line of the period, its department first
  // (none here); neither the other period's line nor the unposted one.
  EXPECT_EQ(output, "4000\tSales\r\n\tDI\t02/12/24\t\tINV2\tLine of INV2\t0.00\t230.00\t\r\n");
}

}  // namespace
