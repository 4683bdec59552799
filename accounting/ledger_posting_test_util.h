// Test support for the posting units: a real document at current period 2503 of 12-period
// years, with accounts, ledgers and detail lines made through the real record classes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/ledger_posting.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"

namespace posting_test {

using namespace record_test;

class PeriodsDouble : public MPeriodTable {
 public:
  // The period is fixed, so the balances a test expects do not depend on the day it runs.
  std::int16_t CurrentPeriod() override { return 2503; }
};

class LedgerFixture : public RecordDatabaseTest {
 protected:
  LedgerFixture() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The table points at a member of this fixture, so TearDown must unset it before the fixture
    // is destroyed.
    SetPeriodTable(&periods);
    carry.Init(kCarryKeyWidth, kCarryValueWidth);
  }
  void TearDown() override {
    SetPeriodTable(nullptr);
    RecordDatabaseTest::TearDown();
  }

  Owned<CRecord> NewRecord(std::int16_t table) { return Attached(NewRecordForTable, table); }
  // The cast is to a reference, so a record of another class throws std::bad_cast instead of being
  // used as a ledger.
  static CLedger& AsLedger(CRecord& record) { return dynamic_cast<CLedger&>(record); }

  // An account of the chart with its ledger (not yet written).
  Owned<CRecord> NewLedger(const std::string& account, const char type[3], const std::string& pandl = "") {
    Owned<CRecord> chart = NewRecord(kAccountTable);
    SetText(*chart, AccountFields::Code, account);
    SetCode(*chart, AccountFields::Type, type);
    SetText(*chart, AccountFields::PandL, pandl);
    // Only the chart account is written here. The ledger is returned in memory with the same code
    // and type, and the test decides when to store it.
    EXPECT_EQ(chart->Write(), noErr);
    Owned<CRecord> record = NewRecord(kLedgerTable);
    SetText(*record, LedgerFields::AccountCode, account);
    SetCode(*record, LedgerFields::Type, type);
    AsLedger(*record).BuildAccountDeptCode();
    return record;
  }
  // The line gets no account and is not written; a test that needs either must add it.
  Owned<CRecord> NewLine(std::int16_t period, double debit, double credit) {
    Owned<CRecord> line = NewRecord(kDetailTable);
    line->SetField(DetailFields::Period, &period);
    SetMoney(*line, DetailFields::Debit, debit);
    SetMoney(*line, DetailFields::Credit, credit);
    return line;
  }
  // The one ledger stored, read afresh.
  Owned<CRecord> StoredLedger() {
    Owned<CRecord> stored = NewRecord(kLedgerTable);
    EXPECT_EQ(stored->Selection()->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0)), noErr);
    // EXPECT does not stop the test, so with another count the failure is reported and the first
    // row is still read.
    EXPECT_EQ(stored->Selection()->Count(), 1);
    stored->Selection()->GoToFirst();
    EXPECT_EQ(stored->ReadCurrent(), noErr);
    return stored;
  }
  static std::vector<double> Balances(CLedger& ledger) {
    std::vector<double> out;
    // Six periods ending at the current one and crossing a year end: 2412 is followed by 2501, so
    // the results are in posting order, oldest first.
    for (std::int16_t p : {2410, 2411, 2412, 2501, 2502, 2503}) out.push_back(ledger.RBalance(p));
    return out;
  }

  PeriodsDouble periods;
  CStringTable carry;
};

}  // namespace posting_test
