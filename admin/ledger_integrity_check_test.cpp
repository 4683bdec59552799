// The ledger integrity check over a settled book: clean books check clean, and each planted
// fault (a ledger balance changed, a ledger of the wrong type, a debtor's balance a cent
// out, an almost-zero stock quantity) gives its line; forcing balances mends the debtor.
#include "admin/ledger_integrity_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounting/settlement_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "foundation/dates.h"
#include "platform/ui_port.h"
#include "records/log_record.h"

namespace {

using settlement_test::SettlementTest;

class LedgerCheckTest : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    Invoice("DI", "INV1", 100);
    Invoice("CI", "BILL1", 40);
  }

  // The check's lines.
  static std::vector<std::string> Check(bool force = false) {
    return diagnostic_test::CheckLines(&CheckChartStructure, force);
  }

  // Rewrites the record of table whose text field equals text, the fields posting keeps
  // (balances) included.
  static void Change(std::int16_t table, std::int16_t field, const std::string& text,
                     const std::function<void(CRecord&)>& change) {
    Owned<CRecord> record = posting_books::FindByText(table, field, text);
    ASSERT_EQ(record->Selection()->Count(), 1) << text;
    record->ReadLocked();
    change(*record);
    ASSERT_EQ(record->Write(), noErr);
    record->Unlock();
  }
};

TEST_F(LedgerCheckTest, SettledBooksCheckClean) {
  EXPECT_EQ(Check(), std::vector<std::string>{"Ledgers OK"});
}

TEST_F(LedgerCheckTest, EachPlantedFaultGivesItsLine) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a ledger balance changed",
       [] {
         Change(kLedgerTable, LedgerFields::Concat, "5000-",
                [](CRecord& r) { static_cast<CLedger&>(r).WBalance(2503, static_cast<CLedger&>(r).RBalance(2503) + 7); });
       },
       {"Period M3:, balance anomaly of 7.00", "GL is out of balance (!)", "Problems found in ledgers"}},
      {"a ledger of another type",
       [] { Change(kLedgerTable, LedgerFields::Concat, "6000-", [](CRecord& r) { SetField16(r, LedgerFields::Type, TwoCharCode('I', 'N')); }); },
       {"Mismatched ledger type for 6000-", "Problems found in ledgers"}},
      {"a debtor a cent out",
       [] {
         Change(kNameTable, NameFields::Code, "C1",
                [](CRecord& r) { static_cast<CName&>(r).AddToAgingBalance(0.01, NameServices().AgingCycle()); });
       },
       {"Debtor: C1 bal = 115.01; OPs = 0.00; receivable = 115.00; apparent bal = 115.00",
        "Debtors: Sum Names = 115.01; OPs = 0.00; Receivables = 115.00; AccRec = 115.00", "Problems found in ledgers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.plant();
    EXPECT_EQ(Check(), c.lines);
  }
}

TEST_F(LedgerCheckTest, ForcingBalancesMendsTheDebtor) {
  Change(kNameTable, NameFields::Code, "C1",
         [](CRecord& r) { static_cast<CName&>(r).AddToAgingBalance(-5, NameServices().AgingCycle()); });
  std::vector<std::string> lines = Check(true);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "forcing balance...");
  EXPECT_EQ(Check(), std::vector<std::string>{"Ledgers OK"});
}

TEST_F(LedgerCheckTest, AnAlmostZeroStockQuantityIsReported) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  SetTextField(*item, ProductFields::Code, "W1");
  SetField32(*item, ProductFields::Flags, 0x8);
  SetDoubleField(*item, ProductFields::StockOnHand, 1e-9);
  ASSERT_EQ(item->Write(), noErr);
  EXPECT_EQ(Check(), (std::vector<std::string>{"Product W1 has inexactly zero SOH", "Problems found in ledgers"}));
}

// Log records dated after the time given are offered for repair: No leaves them, Yes
// writes each again and adds the repair's own log record; none ahead asks nothing.
TEST_F(LedgerCheckTest, LogRecordsDatedAheadAreRewrittenOnlyOnYes) {
  const auto logCount = [] {
    OwnedRecord log = NewRecordOnSelection(kLogTable);
    log->Selection()->SelectAll();
    return log->Selection()->Count();
  };
  const Str255 text = {4, 't', 'e', 's', 't'};
  CLog().AddEntry(MakeFourCharCode("cust"), text);
  const std::int32_t before = logCount();
  const std::uint32_t now = DateTimeNow();
  HeadlessUIPort& port = TheHeadlessUIPort();
  port.Reset();
  EXPECT_EQ(FixFutureLogDates(now + 3600), 0);
  EXPECT_TRUE(port.Alerts().empty()) << "asked with no record ahead";
  port.QueueAnswer(2);
  EXPECT_EQ(FixFutureLogDates(now - 3600), 0);
  EXPECT_EQ(logCount(), before);
  port.QueueAnswer(1);
  EXPECT_EQ(FixFutureLogDates(now - 3600), before);
  EXPECT_EQ(logCount(), before + 1);
  ASSERT_EQ(port.Alerts().size(), 2u);
  EXPECT_EQ(port.Alerts()[0].message, "There are log records with incorrect dates. Fix?");
  port.Reset();
}

}  // namespace
