// The GST return report of a fixture book as golden text on the invoice basis and on the
// payments basis (a receipt of 50.00 on an invoice of 100.00 at 15 %: GST 6.52, net
// 43.48), its per-code totals against an SQLite aggregate of the book's exported lines and
// allocations, and the report the GST cycle runner prints through once installed.
#include "reports/gst_return_report.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "accounting/gst_cycle.h"
#include "accounting/gst_test_util.h"
#include "reports/golden_file_test_util.h"
#include "reports/report_device.h"

namespace {

using gst_test::GSTBooksTest;

class GSTReturnReportTest : public GSTBooksTest {
 protected:
  std::string Print(std::uint32_t flags, SGSTReturn* computed = nullptr) {
    Owned<CSelection> source(NewGSTSourceSelection(EndDate()));
    std::string text;
    CReport report;
    report.Setup("GST Report", nullptr, nullptr);
    report.textResult = &text;
    SGSTReturn r;
    EXPECT_TRUE(GSTReport(report, {kReportTextInMemory, flags}, *source, CurrentGSTReturnSettings(), r));
    if (computed) *computed = r;
    return text;
  }
};

TEST_F(GSTReturnReportTest, InvoiceAndPaymentsBasisAsGoldenText) {
  MakeBook();
  const std::string invoice = Print(kGSTShowTransactions | kGSTShowDetails);
  EXPECT_EQ(invoice, golden_file::Golden("gst_return_invoice_basis.txt", invoice));
  settings.incomeInvoice = settings.expensesInvoice = false;
  const std::string payments = Print(kGSTShowTransactions);
  EXPECT_EQ(payments, golden_file::Golden("gst_return_payments_basis.txt", payments));
  EXPECT_NE(payments.find("RC1 (INV1)"), std::string::npos);
}

// The book exported into SQLite and the return's per-code totals summed there.
class CSQLiteBook {
 public:
  CSQLiteBook() {
    sqlite3_open(":memory:", &mDb);
    Exec("CREATE TABLE trans(seq INTEGER, type TEXT, gross REAL);"
         "CREATE TABLE line(parent INTEGER, code TEXT, tax REAL, gross REAL);"
         "CREATE TABLE alloc(invoice INTEGER, cash INTEGER, amount REAL, cycle INTEGER);");
    const Date1904 end = MakeDate(31, 1, 2025);
    Walk(kTransactionTable, [&](CRecord& r, std::uint32_t seq) {
      if (RawValue<Date1904>(r, TransactionFields::TransDate) > end) return;
      Insert("trans", {std::to_string(seq), Quoted(r, TransactionFields::Type),
                       std::to_string(r.GetNumber(TransactionFields::Gross))});
    });
    Walk(kDetailTable, [&](CRecord& r, std::uint32_t) {
      Insert("line", {std::to_string(RawValue<std::int32_t>(r, DetailFields::ParentSeq)),
                      Quoted(r, DetailFields::TaxCode), std::to_string(r.GetNumber(DetailFields::Tax)),
                      std::to_string(r.GetNumber(DetailFields::Gross))});
    });
    Walk(kPaymentsTable, [&](CRecord& r, std::uint32_t) {
      Insert("alloc", {std::to_string(RawValue<std::int32_t>(r, PaymentsFields::InvoiceID)),
                       std::to_string(RawValue<std::int32_t>(r, PaymentsFields::CashTrans)),
                       std::to_string(r.GetNumber(PaymentsFields::Amount)),
                       std::to_string(RawValue<std::int16_t>(r, PaymentsFields::GSTCycle))});
    });
  }
  ~CSQLiteBook() { sqlite3_close(mDb); }

  // code -> {gst, net} of a side: rows of (seq, factor) of the side's counted transactions.
  std::map<std::string, std::pair<double, double>> Totals(const std::string& counted) {
    std::map<std::string, std::pair<double, double>> out;
    const std::string sql = "WITH counted(seq, f) AS (" + counted +
                            ") SELECT line.code, SUM(ROUND(line.tax * f, 2)), SUM(ROUND((line.gross - line.tax) * f, "
                            "2)) FROM counted JOIN line ON line.parent = counted.seq GROUP BY line.code";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(mDb);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      out[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = {sqlite3_column_double(statement, 1),
                                                                               sqlite3_column_double(statement, 2)};
    }
    sqlite3_finalize(statement);
    return out;
  }
  // Invoice basis: cash transactions without allocations whole, invoices less what was
  // reported before.
  static std::string InvoiceBasis(const char* cash, const char* invoice) {
    return std::string("SELECT seq, 1 FROM trans WHERE type LIKE '") + cash +
           "%' AND seq NOT IN (SELECT cash FROM alloc) UNION ALL SELECT seq, 1 - COALESCE((SELECT SUM(amount) FROM "
           "alloc WHERE invoice = seq AND cycle <> 0), 0) / gross FROM trans WHERE type LIKE '" +
           invoice + "%'";
  }
  // Payments basis: each open allocation in proportion to its invoice's gross.
  static std::string PaymentsBasis(const char* cash) {
    return std::string("SELECT i.seq, a.amount / i.gross FROM alloc a JOIN trans c ON c.seq = a.cash JOIN trans i "
                       "ON i.seq = a.invoice WHERE c.type LIKE '") +
           cash + "%' AND a.cycle = 0 AND a.invoice > 0 UNION ALL SELECT seq, 1 FROM trans WHERE type LIKE '" + cash +
           "%' AND seq NOT IN (SELECT cash FROM alloc)";
  }

 private:
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  template <class Visit>
  static void Walk(std::int16_t table, Visit visit) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Selection()->SelectAll();
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
      ASSERT_TRUE(record->LoadAt(i));
      visit(*record, record->Selection()->CurrentSequenceNumber());
    }
  }
  static std::string Quoted(CRecord& record, std::int16_t field) {
    Str255 text;
    record.GetFieldText(field, text);
    return "'" + PStrToString(text) + "'";
  }
  void Insert(const std::string& table, const std::vector<std::string>& values) {
    std::string sql = "INSERT INTO " + table + " VALUES(";
    for (const std::string& value : values) sql += value + ",";
    sql.back() = ')';
    Exec(sql);
  }
  sqlite3* mDb = nullptr;
};

TEST_F(GSTReturnReportTest, TotalsEqualAnSQLiteAggregateOfTheExportedLines) {
  MakeBook();
  for (bool invoiceBasis : {true, false}) {
    settings.incomeInvoice = settings.expensesInvoice = invoiceBasis;
    SGSTReturn computed;
    Print(0, &computed);
    CSQLiteBook book;
    const auto received = book.Totals(invoiceBasis ? CSQLiteBook::InvoiceBasis("CR", "DI") : CSQLiteBook::PaymentsBasis("CR"));
    const auto paid = book.Totals(invoiceBasis ? CSQLiteBook::InvoiceBasis("CP", "CI") : CSQLiteBook::PaymentsBasis("CP"));
    for (const CGSTEntry& entry : computed.main.entries) {
      SCOPED_TRACE(entry.key + (invoiceBasis ? " invoice basis" : " payments basis"));
      const auto r = received.count(entry.key) ? received.at(entry.key) : std::pair<double, double>{0, 0};
      const auto p = paid.count(entry.key) ? paid.at(entry.key) : std::pair<double, double>{0, 0};
      EXPECT_NEAR(entry.receivedGST, r.first, 1e-9);
      EXPECT_NEAR(entry.receivedNet, r.second, 1e-9);
      EXPECT_NEAR(entry.paidGST, p.first, 1e-9);
      EXPECT_NEAR(entry.paidNet, p.second, 1e-9);
    }
    std::map<std::string, int> keys;
    for (const auto& [code, totals] : received) keys[code];
    for (const auto& [code, totals] : paid) keys[code];
    EXPECT_EQ(computed.main.entries.size(), keys.size());
  }
}

TEST_F(GSTReturnReportTest, TheCycleRunnerPrintsThroughTheInstalledReport) {
  MakeBook();
  InstallGSTReturnReport();
  std::string text;
  SGSTRunRequest request;
  request.textResult = &text;
  request.flags = kGSTShowTransactions;
  EXPECT_EQ(RunGSTReport(request), EGSTOutcome::kReported);
  EXPECT_NE(text.find("Payments Received for 1 month period ending"), std::string::npos) << text;
  EXPECT_NE(text.find("INV1"), std::string::npos);
  SetGSTReportRoutine(nullptr);
}

}  // namespace
