// The GST return report of a fixture book as golden text on the invoice basis and on the
// payments basis (a receipt of 50.00 on an invoice of 100.00 at 15 %: GST 6.52, net
// 43.48), its per-code totals against an SQLite aggregate of the book's exported lines and
// allocations, and the report the GST cycle runner prints through once installed.
#include "reports/gst_return_report.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "accounting/detail_lines.h"
#include "accounting/gst_cycle.h"
#include "accounting/gst_reprint.h"
#include "accounting/gst_test_util.h"
#include "reports/golden_file_test_util.h"
#include "reports/report_device.h"

namespace {

using gst_test::GSTBooksTest;

// Runs the whole report into memory over the fixture's book, so that tests can check both the text
// and the figures behind it.
class GSTReturnReportTest : public GSTBooksTest {
 protected:
  std::string Print(std::uint32_t flags, SGSTReturn* computed = nullptr) {
    // GSTReport releases this selection's lock itself, so no unlock is needed here.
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

// Details are shown only in the first text, so the two golden files cover both row layouts as well
// as both bases.
TEST_F(GSTReturnReportTest, InvoiceAndPaymentsBasisAsGoldenText) {
  MakeBook();
  const std::string invoice = Print(kGSTShowTransactions | kGSTShowDetails);
  // While the golden files are being rewritten, Golden returns the text it has just stored, so
  // this comparison then checks nothing.
  EXPECT_EQ(invoice, golden_file::Golden("gst_return_invoice_basis.txt", invoice));
  settings.incomeInvoice = settings.expensesInvoice = false;
  const std::string payments = Print(kGSTShowTransactions);
  EXPECT_EQ(payments, golden_file::Golden("gst_return_payments_basis.txt", payments));
  // Checked apart from the golden file, so that rewriting the file cannot lose it: a receipt is
  // listed with the invoice it pays in brackets.
  EXPECT_NE(payments.find("RC1 (INV1)"), std::string::npos);
}

// The book exported into SQLite and the return's per-code totals summed there.
class CSQLiteBook {
 public:
  // Builds a second, independent calculation: the book's raw records go into three tables and
  // plain SQL does the sums, with nothing taken from ComputeGSTReturn.
  CSQLiteBook() {
    sqlite3_open(":memory:", &mDb);
    Exec("CREATE TABLE trans(seq INTEGER, type TEXT, gross REAL);"
         "CREATE TABLE line(parent INTEGER, code TEXT, tax REAL, gross REAL);"
         "CREATE TABLE alloc(invoice INTEGER, cash INTEGER, amount REAL, cycle INTEGER);");
    // Has to match the end date of the fixture's cycle, as later transactions are not exported.
    const Date1904 end = MakeDate(31, 1, 2025);
    Walk(kTransactionTable, [&](CRecord& r, std::uint32_t seq) {
      if (RawValue<Date1904>(r, TransactionFields::TransDate) > end) return;
      Insert("trans", {std::to_string(seq), Quoted(r, TransactionFields::Type),
                       std::to_string(r.GetNumber(TransactionFields::Gross))});
    });
    // Lines and allocations are exported without a date test; lines of a transaction that was left
    // out drop away in the join of Totals.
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
    // Rounds each line before summing, since a sum rounded once could differ by a cent. For the
    // receipt of 50.00 on the invoice of 100.00 the factor is 0.5: tax 13.04 gives 6.52 and net
    // 86.96 gives 43.48.
    const std::string sql = "WITH counted(seq, f) AS (" + counted +
                            ") SELECT line.code, SUM(ROUND(line.tax * f, 2)), SUM(ROUND((line.gross - line.tax) * f, "
                            "2)) FROM counted JOIN line ON line.parent = counted.seq GROUP BY line.code";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(mDb);
    // One row per tax code. A code without counted lines has no row, so the caller must handle its
    // absence.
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
    // Cash has factor 1, but only if no allocation names it. An invoice of 100 with 40 allocated
    // in numbered cycles counts 1 - 40 / 100 = 0.6; COALESCE turns the null sum of an invoice
    // without such allocations into 0, which keeps its factor at 1.
    return std::string("SELECT seq, 1 FROM trans WHERE type LIKE '") + cash +
           "%' AND seq NOT IN (SELECT cash FROM alloc) UNION ALL SELECT seq, 1 - COALESCE((SELECT SUM(amount) FROM "
           "alloc WHERE invoice = seq AND cycle <> 0), 0) / gross FROM trans WHERE type LIKE '" +
           invoice + "%'";
  }
  // Payments basis: each open allocation in proportion to its invoice's gross.
  static std::string PaymentsBasis(const char* cash) {
    // The sequence number returned is the invoice's, not the receipt's, because the invoice's
    // lines carry the tax codes; each is taken at amount / gross. An allocation counts only while
    // its cycle is 0. Cash that no allocation names is added whole, from its own lines.
    return std::string("SELECT i.seq, a.amount / i.gross FROM alloc a JOIN trans c ON c.seq = a.cash JOIN trans i "
                       "ON i.seq = a.invoice WHERE c.type LIKE '") +
           cash + "%' AND a.cycle = 0 AND a.invoice > 0 UNION ALL SELECT seq, 1 FROM trans WHERE type LIKE '" + cash +
           "%' AND seq NOT IN (SELECT cash FROM alloc)";
  }

 private:
  void Exec(const std::string& sql) {
    char* error = nullptr;
    // SQLite allocates the message, so it is freed only after the check has used it; on success
    // the pointer is null and freeing it does nothing.
    EXPECT_EQ(sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // Passes each record with its sequence number, the key that joins the exported tables. A record
  // that fails to load ends this walk and fails the test, but the caller carries on.
  template <class Visit>
  static void Walk(std::int16_t table, Visit visit) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Selection()->SelectAll();
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
      ASSERT_TRUE(record->LoadAt(i));
      visit(*record, record->Selection()->CurrentSequenceNumber());
    }
  }
  // As an SQL text literal; the numbers are inserted bare.
  static std::string Quoted(CRecord& record, std::int16_t field) {
    Str255 text;
    record.GetFieldText(field, text);
    return "'" + PStrToString(text) + "'";
  }
  void Insert(const std::string& table, const std::vector<std::string>& values) {
    std::string sql = "INSERT INTO " + table + " VALUES(";
    for (const std::string& value : values) sql += value + ",";
    // Each value leaves a comma behind it and the last comma becomes the closing bracket:
    // VALUES(1,'CR',50, turns into VALUES(1,'CR',50).
    sql.back() = ')';
    Exec(sql);
  }
  sqlite3* mDb = nullptr;
};

TEST_F(GSTReturnReportTest, TotalsEqualAnSQLiteAggregateOfTheExportedLines) {
  MakeBook();
  // Nothing is finalised in between, so both passes work on the same book and differ only in the
  // basis.
  for (bool invoiceBasis : {true, false}) {
    settings.incomeInvoice = settings.expensesInvoice = invoiceBasis;
    SGSTReturn computed;
    Print(0, &computed);
    CSQLiteBook book;
    // The two-letter prefixes pick the transaction types of a side, cash first, then invoices. The
    // payments basis needs the cash prefix alone, since it reaches the invoices through their
    // allocations.
    const auto received = book.Totals(invoiceBasis ? CSQLiteBook::InvoiceBasis("CR", "DI") : CSQLiteBook::PaymentsBasis("CR"));
    const auto paid = book.Totals(invoiceBasis ? CSQLiteBook::InvoiceBasis("CP", "CI") : CSQLiteBook::PaymentsBasis("CP"));
    for (const CGSTEntry& entry : computed.main.entries) {
      SCOPED_TRACE(entry.key + (invoiceBasis ? " invoice basis" : " payments basis"));
      // An entry holds both sides, so a code used on one side only has no SQL row on the other and
      // is compared with 0.
      const auto r = received.count(entry.key) ? received.at(entry.key) : std::pair<double, double>{0, 0};
      const auto p = paid.count(entry.key) ? paid.at(entry.key) : std::pair<double, double>{0, 0};
      EXPECT_NEAR(entry.receivedGST, r.first, 1e-9);
      EXPECT_NEAR(entry.receivedNet, r.second, 1e-9);
      EXPECT_NEAR(entry.paidGST, p.first, 1e-9);
      EXPECT_NEAR(entry.paidNet, p.second, 1e-9);
    }
    // The loop above cannot notice a code that the return lacks altogether. Counting the distinct
    // codes of both sides closes that gap; keys[code] stands alone because it only has to insert
    // the key.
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
  // The CReport is made inside the installed routine, so the text comes back only through this
  // pointer.
  request.textResult = &text;
  request.flags = kGSTShowTransactions;
  EXPECT_EQ(RunGSTReport(request), EGSTOutcome::kReported);
  EXPECT_NE(text.find("Payments Received for 1 month period ending"), std::string::npos) << text;
  EXPECT_NE(text.find("INV1"), std::string::npos);
  // The routine is shared by the whole process: left installed, it would also serve the tests that
  // follow.
  SetGSTReportRoutine(nullptr);
}

// The summary by currencies: each currency's block holds its own codes and counts, the home
// currency's with or without a code of its own, never a "None" code made of a cut key.
TEST_F(GSTReturnReportTest, TheSummaryByCurrenciesKeepsEachCurrencysCodes) {
  MakeBook();
  // In the second pass the home currency has no code, so its entries are known only by not
  // starting with USD.
  for (const std::string home : {"NZD", ""}) {
    SGSTReturn computed;
    // Filled by hand rather than computed, so that the codes and counts of each currency are known
    // exactly.
    computed.settings = CurrentGSTReturnSettings();
    computed.settings.baseCurrency = home;
    // Two currencies are the least for which the section is printed.
    computed.currencies = {home, "USD"};
    const std::string none, usd = "USD";
    // An empty currency stands for the home one: the checks below expect G and E in the home block
    // in both passes.
    computed.byCurrency.Add("G", 15, 100, 0, kGSTReceived, 3, &none, home);
    computed.byCurrency.Add("E", 0, 40, 0, kGSTPaid, 2, &none, home);
    computed.byCurrency.Add("Z", 0, 2400, 0, kGSTPaid, 1, &usd, home);
    std::string text;
    CReport report;
    report.Setup("GST Report", nullptr, nullptr);
    report.textResult = &text;
    // PrintGSTReturn neither opens nor closes the report, so the test does both.
    ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
    PrintGSTReturn(report, computed, 0);
    report.CloseReport(true);
    const std::size_t homeBlock = text.find(home.empty() ? "Transactions in the Home Currency" : "Transactions in Currency NZD");
    const std::size_t usdBlock = text.find("Transactions in Currency USD");
    ASSERT_NE(homeBlock, std::string::npos) << text;
    ASSERT_LT(homeBlock, usdBlock) << text;
    // The home block runs up to the dollar heading and the dollar block to the end, so a code
    // printed under the wrong currency is caught.
    const std::string homeText = text.substr(homeBlock, usdBlock - homeBlock);
    const std::string usdText = text.substr(usdBlock);
    // A key with nothing left after its currency is cut off would print as "None", and no entry
    // here lacks a tax code.
    EXPECT_EQ(text.find("None"), std::string::npos) << text;
    EXPECT_NE(homeText.find("\tG\t15.00\t3\t"), std::string::npos) << homeText;
    EXPECT_NE(homeText.find("\tE\t0.00\t2\t"), std::string::npos) << homeText;
    EXPECT_EQ(homeText.find("\tZ\t"), std::string::npos) << "the dollar row is not the home currency's\n" << homeText;
    // 3 received and 2 paid; counting the dollar entry too would make it 6.
    EXPECT_NE(homeText.find("Total\t\t\t5\t"), std::string::npos) << homeText;
    EXPECT_NE(usdText.find("\tZ\t0.00\t1\t\tUSD 2,400.00"), std::string::npos) << usdText;
    EXPECT_EQ(usdText.find("\tG\t"), std::string::npos) << usdText;
  }
}

// The printer's rulers go with it: none stays current on the device, where the next writer
// of a report chain would measure its lines with freed memory.
TEST_F(GSTReturnReportTest, NoRulerOfThePrinterStaysCurrentAfterIt) {
  MakeBook();
  Owned<CSelection> source(NewGSTSourceSelection(EndDate()));
  const SGSTReturn computed = ComputeGSTReturn(*source, CurrentGSTReturnSettings());
  // GSTReport, which otherwise releases the lock, is not used in this test.
  source->UnlockSelection();
  // Without flags only the summaries are printed; with them the list ruler and the page headings
  // come into play as well. Both ways must leave the device clear.
  for (const std::uint32_t flags : {0u, std::uint32_t(kGSTShowTransactions | kGSTShowDetails)}) {
    std::string text;
    CReport report;
    report.Setup("GST Report", nullptr, nullptr);
    report.textResult = &text;
    ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
    PrintGSTReturn(report, computed, flags);
    EXPECT_EQ(report.CurrentRuler(), nullptr) << flags;
    report.Printf("after\n");
    report.CloseReport(true);
    EXPECT_NE(text.find("after"), std::string::npos);
  }
}

// ---- Reprints of finalised cycles ----

class GSTReprintTest : public GSTReturnReportTest {
 protected:
  // The base fixture is set up first and torn down last, so the routine is installed only while
  // the fixture stands.
  void SetUp() override {
    GSTReturnReportTest::SetUp();
    InstallGSTReturnReport();
  }
  void TearDown() override {
    SetGSTReportRoutine(nullptr);
    GSTReturnReportTest::TearDown();
  }
  // Prints and finalises the current cycle; its figures.
  SGSTReturn Finalise() {
    // Goes through the cycle runner, which also moves the book on to the next cycle: after cycle
    // 3, a second call works on cycle 4.
    SGSTRunRequest request;
    std::string text;
    request.textResult = &text;
    request.choice.finalise = true;
    SGSTReturn computed;
    EXPECT_EQ(RunGSTReport(request, &computed), EGSTOutcome::kFinalised);
    return computed;
  }
  // Takes params by plain reference because ReprintGSTCycles loads log entries into it.
  std::string Reprint(SGSTReprintParams& params) {
    SGSTRunRequest request;
    std::string text;
    request.textResult = &text;
    request.flags = kGSTShowTransactions;
    EXPECT_TRUE(ReprintGSTCycles(request, params));
    return text;
  }
  static void ExpectSameFigures(const CGSTTab& a, const CGSTTab& b) {
    // Leaves the helper when the sizes differ, before the loop reads both tables with the same
    // index. The entries must also come in the same order.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
      SCOPED_TRACE(a.entries[i].key);
      EXPECT_EQ(a.entries[i].key, b.entries[i].key);
      EXPECT_NEAR(a.entries[i].receivedGST, b.entries[i].receivedGST, 0.001);
      EXPECT_NEAR(a.entries[i].receivedNet, b.entries[i].receivedNet, 0.001);
      EXPECT_EQ(a.entries[i].receivedCount, b.entries[i].receivedCount);
      EXPECT_NEAR(a.entries[i].paidGST, b.entries[i].paidGST, 0.001);
      EXPECT_NEAR(a.entries[i].paidNet, b.entries[i].paidNet, 0.001);
      EXPECT_EQ(a.entries[i].paidCount, b.entries[i].paidCount);
    }
  }
  // A missing tax code gives -1, so the comparison fails instead of a null record being read.
  static double Stored(const char* code, std::int16_t field) {
    Owned<CRecord> record = FindRecordByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    return record ? record->GetNumber(field) : -1;
  }
  static std::int16_t StoredShort(const char* code, std::int16_t field) {
    Owned<CRecord> record = FindRecordByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    return record ? RawValue<std::int16_t>(*record, field) : -1;
  }

  // Finalises cycle 3 on the basis and checks that its reprint gives the same figures.
  void CheckReprint(bool invoiceBasis) {
    MakeBook();
    settings.incomeInvoice = settings.expensesInvoice = invoiceBasis;
    // The figures as they stood at finalisation; the reprint is measured against them.
    const SGSTReturn original = Finalise();
    const std::vector<std::int32_t> entries = FinalisationLogEntries(false);
    ASSERT_EQ(entries.size(), 1u);
    SGSTReprintParams params;
    // Cycle, months, end date and bases must come back from the log as they were finalised, since
    // the reprint has nothing else to go by for them.
    ASSERT_TRUE(LoadGSTLogEntry(entries[0], params));
    EXPECT_EQ(params.cycle, 3);
    EXPECT_EQ(params.months, 1);
    EXPECT_EQ(params.endDate, MakeDate(31, 1, 2025));
    EXPECT_EQ(params.incomeInvoiceBasis, invoiceBasis);
    // The cycle has moved on; the reprint still counts what cycle 3 stamped.
    Owned<CSelection> source(NewGSTReprintSourceSelection(params.endDate));
    // Computed directly before anything is printed, so that wrong figures and wrong text fail in
    // separate checks.
    const SGSTReturn again = ComputeGSTReturn(*source, GSTReprintSettings(params, 3, *source));
    ExpectSameFigures(again.main, original.main);
    EXPECT_EQ(again.journalCount, original.journalCount);
    const std::string text = Reprint(params);
    EXPECT_NE(text.find(invoiceBasis ? "REPRINT FOR CYCLE: 3; Payments Received for 1 month period ending"
                                     : "REPRINT FOR CYCLE: 3; Payments Made for 1 month period ending"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("INV2"), std::string::npos);  // after the cycle
  }
};

TEST_F(GSTReprintTest, AReprintOfACycleFinalisedOnTheInvoiceBasisGivesItsFiguresAgain) { CheckReprint(true); }
TEST_F(GSTReprintTest, AReprintOfACycleFinalisedOnThePaymentsBasisGivesItsFiguresAgain) { CheckReprint(false); }

TEST_F(GSTReprintTest, AnEntryWithoutBasesTakesThemFromTheStampedInvoices) {
  MakeBook();
  Finalise();
  SGSTReprintParams params;
  params.cycle = 3;  // a log entry of an old version: no Info2, no date
  Owned<CSelection> source(NewGSTReprintSourceSelection(0));
  const SGSTReturnSettings s = GSTReprintSettings(params, 3, *source);
  // params names no basis, so the invoices that cycle 3 stamped have to supply it.
  EXPECT_TRUE(s.incomeInvoiceBasis);
  EXPECT_TRUE(s.expensesInvoiceBasis);
  EXPECT_EQ(s.endDate, EndDate());  // the current settings (cycle 4's end)
  EXPECT_EQ(GSTParamsText(params), "Reprinting GST report for cycle 3.");
}

TEST_F(GSTReprintTest, AMultiCycleReprintPrintsEachCycleAndStoresTheGrandTotal) {
  MakeBook();
  const SGSTReturn first = Finalise();
  const SGSTReturn second = Finalise();  // cycle 4 holds INV2
  SGSTReprintParams params;
  // The order in which the log returns them does not matter, as the reprint sorts its own copy.
  params.entries = FinalisationLogEntries(false);
  ASSERT_EQ(params.entries.size(), 2u);
  params.useReprintFigures = true;
  EXPECT_EQ(GSTParamsText(params), "Reprinting report for multiple selected tax cycles");
  const std::string text = Reprint(params);
  std::size_t separators = 0;
  for (std::size_t at = text.find("######"); at != std::string::npos; at = text.find("######", at + 1)) ++separators;
  // A separator follows each cycle, the last one included, so two cycles give two.
  EXPECT_EQ(separators, 2u) << text;
  EXPECT_NE(text.find("REPRINT FOR CYCLE: 4;"), std::string::npos);
  EXPECT_NE(text.find("Grand total for selected GST cycles."), std::string::npos) << text;
  // The range of cycles is read from the code "*", the figures from the tax codes themselves.
  EXPECT_EQ(StoredShort("*", TaxRateFields::ReportCycleStart), 3);
  EXPECT_EQ(StoredShort("*", TaxRateFields::ReportCycleEnd), 4);
  CGSTTab grand;
  // The expected sums are rebuilt from the two finalisations, not from the reprint, with the same
  // adding routine.
  AddIntoGrandTab(grand, first.main);
  AddIntoGrandTab(grand, second.main);
  EXPECT_NEAR(Stored("G", TaxRateFields::GSTReceived), grand.Find("G")->receivedGST, 0.001);
  EXPECT_NEAR(Stored("G", TaxRateFields::GSTPaid), grand.Find("G")->paidGST, 0.001);
}

}  // namespace
