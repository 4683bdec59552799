// The payments-on-invoices importer on a real document: receipts and payments that name
// their invoices (one or several in a column) or have them worked out, posted with their
// allocations so that the books stay sound, and every refusal named by line with nothing
// written; the shared import operation reaching it by table name.
#include "import/import_payments.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/allocation_records.h"
#include "import/statement_test_util.h"
#include "records/field_numbers.h"
#include "server/distributed_lock.h"

namespace {

using namespace statement_test;
using trn_import_test::DateText;
using trn_import_test::kGS;

class ImportPaymentsTest : public StatementTest {
 protected:
  // A line of the Payments map's columns: NameCode, InvoiceID, Amount, TransDate, Analysis,
  // Description, Gross, Type, Contra and the rest empty.
  static std::string Line(const std::string& name, const std::string& invoices, const std::string& amounts,
                          const std::string& gross, const std::string& type = "CR") {
    return name + "\t" + invoices + "\t" + amounts + "\t" + DateText(20, 2, 2024) + "\t\tImported\t" + gross + "\t" +
           type + "\t1000\t\t\t\t\t\n";
  }
  std::string ImportPayments(const std::string& lines) {
    AssociativeList parameters;
    parameters.Add("filename", "Payments");
    output.clear();
    return APIImport("Name\tInvoice\tAmount\tDate\tAnalysis\tDescription\tGross\tType\tBank\n" + lines, {}, {}, output,
                     parameters);
  }
  static double Paid(std::uint32_t invoice) {
    return FindBySequence(kTransactionTable, std::int32_t(invoice))->GetNumber(TransactionFields::AmtPaid);
  }
};

TEST_F(ImportPaymentsTest, ReceiptsAndPaymentsPayTheirInvoicesAndPost) {
  const std::uint32_t first = PostedInvoice("DI", "INV1", 100);   // 115.00
  const std::uint32_t second = PostedInvoice("DI", "INV2", 200);  // 230.00
  const std::uint32_t third = PostedInvoice("DI", "INV3", 10);    // 11.50
  const std::uint32_t bill = PostedInvoice("CI", "BILL1", 100);   // 115.00
  ASSERT_EQ(ImportPayments(Line("CUST", "INV1", "115.00", "115.00") +
                           Line("cust", std::string("INV2") + kGS + "@" + std::to_string(third),
                                std::string("30") + kGS + "1.50", "31.50") +
                           Line("SUPP", "BILL1", "100", "100", "CP")),
            "");
  EXPECT_EQ(output, "created: 3; updated: 0");
  EXPECT_DOUBLE_EQ(Paid(first), 115);
  EXPECT_DOUBLE_EQ(Paid(second), 30);
  EXPECT_DOUBLE_EQ(Paid(third), 1.5);
  EXPECT_DOUBLE_EQ(Paid(bill), 100);
  EXPECT_NO_FATAL_FAILURE(ExpectSoundBooks());
}

TEST_F(ImportPaymentsTest, WorkedOutInvoicesTakeTheAmountByDueDate) {
  const std::uint32_t first = PostedInvoice("DI", "INV1", 100);   // 115.00
  const std::uint32_t second = PostedInvoice("DI", "INV2", 200);  // 230.00
  CMapList map = BuildDefaultImportMap(kPaymentsTable);
  for (CMapEntry& entry : map.entries)
    if (entry.table == kPaymentsTable) entry.kind = kMapWorkItOut;
  HandOverImportMap(map);
  ImportResult ran;
  CMemTextFile* source = MemTextFileWith("Header\n" + Line("CUST", "", "", "200"));
  Owned<CImportPayment> importer(new CImportPayment);
  importer->OpenSource(source);
  EXPECT_TRUE(importer->Run(ran)) << AllMessages();
  importer.reset();
  source->Dispose();
  EXPECT_DOUBLE_EQ(Paid(first), 115);
  EXPECT_DOUBLE_EQ(Paid(second), 85);
  EXPECT_NO_FATAL_FAILURE(ExpectSoundBooks());
}

// A worked-out receipt over two invoices and a credit note between them (due in that
// order), by the map's credit handling: smart uses credits only as far as the amount needs
// them, strict top-down takes a credit whole, ignoring credits leaves them at 0.
struct SpreadCase {
  const char* name;
  std::uint16_t options;
  const char* gross;
  double first, credit, second;
};

class ImportPaymentsSpreadTest : public ImportPaymentsTest, public testing::WithParamInterface<SpreadCase> {};

TEST_P(ImportPaymentsSpreadTest, SpreadsTheReceiptOldestFirst) {
  const SpreadCase& c = GetParam();
  const std::uint32_t first = PostedInvoice("DI", "INV1", 100);     // 115.00
  const std::uint32_t credit = PostedInvoice("DI", "INV2", -50);    // -57.50
  const std::uint32_t second = PostedInvoice("DI", "INV3", 200);    // 230.00
  CMapList map = BuildDefaultImportMap(kPaymentsTable);
  for (CMapEntry& entry : map.entries)
    if (entry.table == kPaymentsTable) entry.kind = kMapWorkItOut;
  map.options |= c.options;
  HandOverImportMap(map);
  ImportResult ran;
  CMemTextFile* source = MemTextFileWith("Header\n" + Line("CUST", "", "", c.gross));
  Owned<CImportPayment> importer(new CImportPayment);
  importer->OpenSource(source);
  EXPECT_TRUE(importer->Run(ran)) << AllMessages();
  importer.reset();
  source->Dispose();
  EXPECT_NEAR(Paid(first), c.first, 0.001);
  EXPECT_NEAR(Paid(credit), c.credit, 0.001);
  EXPECT_NEAR(Paid(second), c.second, 0.001);
  EXPECT_NO_FATAL_FAILURE(ExpectSoundBooks());
}

INSTANTIATE_TEST_SUITE_P(Methods, ImportPaymentsSpreadTest,
                         testing::Values(SpreadCase{"SmartCoveringAll", 0, "400", 115, 0, 230},
                                         SpreadCase{"SmartShort", 0, "200", 115, -57.5, 142.5},
                                         SpreadCase{"StrictTopDown", kMapStrictTopDown, "400", 115, -57.5, 230},
                                         SpreadCase{"IgnoreCredits", kMapIgnoreCredits, "200", 115, 0, 85}),
                         [](const testing::TestParamInfo<SpreadCase>& info) { return std::string(info.param.name); });

TEST_F(ImportPaymentsTest, ARefusedLineIsNamedAndNothingIsWritten) {
  PostedInvoice("DI", "INV1", 100);
  PostedInvoice("CI", "BILL1", 100);
  const std::size_t before = Transactions().size();
  const struct {
    std::string line;
    const char* error;
  } cases[] = {
      {Line("CUST", "NONE", "10", "10"),
       "Line 2: The reference “NONE” does not uniquely identify any outstanding invoice for “CUST”\n"},
      {Line("CUST", "INV1", "200", "200"), "Line 2: Can’t overpay a creditor invoice or debtor credit note.\n"},
      {Line("SUPP", "BILL1", "50", "60", "CP"), "Line 2: Details don’t match gross.\n"},
      {Line("NOBODY", "INV1", "10", "10"),
       "Line 2: The Name “NOBODY” does not exist.\n"
       "Line 2: The reference “INV1” does not uniquely identify any outstanding invoice for “NOBODY”\n"},
      // Two lines that together pay more than the invoice owes.
      {Line("CUST", "INV1", "112", "112"), "Line 2: Can’t overpay a creditor invoice or debtor credit note.\n"},
      {Line("SUPP", "INV1", "10", "10"),
       "Line 2: The Name “SUPP” is not of the correct type.\n"
       "Line 2: The reference “INV1” does not uniquely identify any outstanding invoice for “SUPP”\n"},
      {Line("CUST", "INV1", "10", "10", "JN"), "Line 2: “JN” is not a valid transaction type.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImportPayments(Line("CUST", "INV1", "5", "5") + c.line), c.error) << c.line;
    EXPECT_EQ(Transactions().size(), before) << c.line;
  }
}

// An XML import file of payments: each transaction element with its invoices in a subfile
// of Payments records, posted with its allocations; a record naming no invoice refuses the
// whole table, naming the line of its element.
TEST_F(ImportPaymentsTest, AnXMLFileOfReceiptsPaysTheInvoicesItsSubfilesName) {
  const std::uint32_t first = PostedInvoice("DI", "INV1", 100);   // 115.00
  const std::uint32_t second = PostedInvoice("DI", "INV2", 200);  // 230.00
  const std::size_t before = Transactions().size();
  auto Receipt = [](const std::string& gross, const std::string& invoices) {
    return "<transaction><type>CR</type><namecode>CUST</namecode><contra>1000</contra>"
           "<transdate>20240220</transdate><description>By XML</description><gross>" + gross +
           "</gross>\n<subfile>" + invoices + "</subfile></transaction>\n";
  };
  auto Invoice = [](const std::string& reference, const std::string& amount) {
    return "<payments><invoiceid>" + reference + "</invoiceid><amount>" + amount + "</amount></payments>";
  };
  auto ImportXML = [this](const std::string& records) {
    output.clear();
    return APIImport("<?xml version=\"1.0\"?>\n<table name=\"Payments\">\n" + records + "</table>\n", {}, "xml",
                     output, {});
  };
  const std::string refused = ImportXML(Receipt("115.00", Invoice("INV1", "115.00")) + Receipt("5", Invoice("NONE", "5")));
  EXPECT_NE(refused.find("Line 5: The reference “NONE” does not uniquely identify"), std::string::npos) << refused;
  EXPECT_EQ(Transactions().size(), before);
  EXPECT_DOUBLE_EQ(Paid(first), 0);

  ASSERT_EQ(ImportXML(Receipt("145.00", Invoice("INV1", "115.00") + Invoice("INV2", "30")) +
                      Receipt("20", Invoice("INV2", "20"))),
            "");
  EXPECT_EQ(output, "created: 2; updated: 0");
  EXPECT_DOUBLE_EQ(Paid(first), 115);
  EXPECT_DOUBLE_EQ(Paid(second), 50);
  EXPECT_NO_FATAL_FAILURE(ExpectSoundBooks());
}

// An invoice that another window of the program is allocating to is not paid by the import
// until that window lets it go; the import's own claims end with the run.
TEST_F(ImportPaymentsTest, AnInvoiceClaimedElsewhereIsRefusedUntilReleased) {
  const std::uint32_t invoice = PostedInvoice("DI", "INV1", 100);
  const std::size_t before = Transactions().size();
  MDistributedLock window;
  ASSERT_TRUE(window.LockTransaction(invoice));
  EXPECT_EQ(ImportPayments(Line("CUST", "INV1", "15", "15")), "Line 1: Could not lock the invoice for payment\n");
  EXPECT_EQ(Transactions().size(), before);
  window.ReleaseAll();
  EXPECT_EQ(ImportPayments(Line("CUST", "INV1", "15", "15")), "");
  EXPECT_DOUBLE_EQ(Paid(invoice), 15);
  EXPECT_TRUE(window.LockTransaction(invoice));
  EXPECT_NO_FATAL_FAILURE(ExpectSoundBooks());
}

}  // namespace
