// Test support for the enquiry figures: a copy of the sample document (as the banking tests
// make it) whose Account, Transaction, Detail, Ledger, Payments, Product and Name tables are also exported
// to an SQLite database, so that the figures can be checked against independent sums.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "accounting/periods.h"
#include "dialogs/sample_books_test_util.h"
#include "export/sqlite_oracle_test_util.h"
#include "foundation/object.h"
#include "platform/testing/run_tool.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file.h"
#include "storage/text_file.h"

namespace enquiry_test {

class EnquirySampleTest : public banking_test::SampleBooksTest {
 protected:
  void SetUp() override {
    SampleBooksTest::SetUp();
    if (HasFatalFailure()) return;
    periods = CPeriods::Installed();
    current = periods->Current();
  }

  // Exports the tables into database (again after a change); false without sqlite3.
  bool ExportToSqlite() {
    if (!HaveTool("sqlite3")) return false;
    database = folder + "/books.sqlite";
    return ExportTablesToSqlite(folder + "/books.sql", database,
                                {kAccountTable, kTransactionTable, kDetailTable, kLedgerTable, kPaymentsTable,
                                 kProductTable, kNameTable});
  }

  // The query's output, its final line end removed.
  std::string Query(const std::string& sql) const {
    std::string out = RunOracle({"sqlite3", "-separator", "\t", database, sql}).value_or("");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  double QueryNumber(const std::string& sql) const {
    const std::string out = Query(sql);
    return out.empty() ? 0 : std::strtod(out.c_str(), nullptr);
  }

  const CPeriods* periods = nullptr;
  std::int16_t current = 0;
  std::string database;
};

}  // namespace enquiry_test
