// Off-ledger records through the real storage engine, with a period table double at period
// 2512 of 12-period years: the value and budget windows, doubles kept unrounded through
// storage, the writers' failures, Accumulate and IsZero, the text getters with their older
// linked-account fields, duplicates, and the deletion check of currencies in use.
#include "records/off_ledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;
using testing::HasSubstr;

// The document's period table: current period 2512, 12 periods a year.
class PeriodsDouble : public MPeriodTable {
 public:
  // Fixes the windows that the tests below rely on: values run from 1805 (7 years and 7 months
  // back, 91 periods) to 2512, budgets from 2307 (29 back) to 2706 (18 ahead).
  std::int16_t CurrentPeriod() override { return 2512; }
};

class OffLedgerTest : public RecordDatabaseTest {
 protected:
  OffLedgerTest() : RecordDatabaseTest(&CurrentSchema()) {}

  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetPeriodTable(&periods);
    // Saved because a test switches the flag, which outlives the fixture.
    savedHeadless = HeadlessFlag;
  }
  void TearDown() override {
    HeadlessFlag = savedHeadless;
    // The installed pointer refers to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    SetPeriodTable(nullptr);
    RecordDatabaseTest::TearDown();
  }

  Owned<CRecord> NewRecord(std::int16_t table) { return Attached(NewRecordForTable, table); }
  // A cast to a reference throws if the factory made an object of another class, so a wrong table
  // mapping fails the test at once.
  static COffLedger& AsOff(CRecord& record) { return dynamic_cast<COffLedger&>(record); }

  static void SetText(CRecord& record, std::int16_t field, const std::string& text) {
    // The whole buffer is zeroed because SetField copies the field's full width; otherwise stray
    // stack bytes after the text would be stored too.
    Str255 bytes = {};
    CToPStr(text.c_str(), bytes);
    record.SetField(field, bytes);
  }
  static std::string Text(StringPtr text) { return PStrToString(text); }

  // The record exists only in memory until the caller writes it.
  Owned<CRecord> NewOffLedger(const std::string& kind, const std::string& name) {
    Owned<CRecord> record = NewRecord(kOffLedgerTable);
    SetText(*record, OffLedgerFields::Kind, kind);
    SetText(*record, OffLedgerFields::Name, name);
    return record;
  }

  // A new object reading the stored record of the same Slot.
  Owned<CRecord> Reread(CRecord& written) {
    // A fresh object has none of the writer's buffer, so what it returns must have come from
    // storage. The record passed in must have been written first, so that its current slot names a
    // stored record.
    Owned<CRecord> record = NewRecord(kOffLedgerTable);
    EXPECT_TRUE(SelectSlot(*record, written.Selection()->CurrentSlot()));
    EXPECT_EQ(record->ReadCurrent(), noErr);
    return record;
  }

  void StoreAccount(const std::string& code, const std::string& currency) {
    Owned<CRecord> account = NewRecord(kAccountTable);
    SetText(*account, AccountFields::Code, code);
    SetText(*account, AccountFields::Currency, currency);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(account->Write(), noErr);
  }

  PeriodsDouble periods;
  bool savedHeadless = false;
};

TEST_F(OffLedgerTest, ValuesAndBudgetsKeepTheirWindowsAndExactDoublesThroughStorage) {
  Owned<CRecord> record = NewOffLedger("CUR", "USD");
  COffLedger& rate = AsOff(*record);
  const double exact = 1.0 / 3.0;  // no rounding to cents
  // 1805 is the oldest period with a value, slot 0.
  rate.WBalance(1805, exact);
  rate.WBalance(2501, -2.5e15);  // beyond what money holds: doubles have no such limit
  rate.WBalance(2512, 1.08765);
  // 2307 and 2706 are the two ends of the budget window, slots 0 and 47.
  rate.WBudget(2307, 7.125);
  rate.WBudget(2512, exact);
  rate.WBudget(2706, -4);
  ASSERT_EQ(rate.Write(), noErr);

  Owned<CRecord> stored = Reread(rate);
  COffLedger& read = AsOff(*stored);
  struct Case {
    std::int16_t period;
    double value;
    double budget;
  };
  // Periods just inside and just outside the window edges, so a slot calculation that is off by
  // one shows up. 2511 was never set and must not pick up its neighbour's value.
  const Case cases[] = {
      {1804, 0, 0},       {1805, exact, 0},     {2501, -2.5e15, 0}, {2511, 0, 0},
      {2512, 1.08765, exact}, {2306, 0, 0}, {2307, 0, 7.125}, {2706, 0, -4}, {2707, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    // RBalance fails for a period after the current one, so the later periods are checked for
    // their budget only.
    if (c.period <= 2512) {
      EXPECT_EQ(read.RBalance(c.period), c.value);
    }
    EXPECT_EQ(read.RBudget(c.period), c.budget);
  }
  // Slot 0 is Balance91 and the current period Balance00; budgets from Budget29 on.
  EXPECT_EQ(read.GetNumber(OffLedgerFields::Balance91), exact);
  EXPECT_EQ(read.GetNumber(OffLedgerFields::Balance00), 1.08765);
  EXPECT_EQ(read.GetNumber(OffLedgerFields::Budget29), 7.125);
  EXPECT_EQ(read.GetNumber(OffLedgerFields::Budget00), exact);
  EXPECT_EQ(read.GetNumber(OffLedgerFields::BudgetNext18), -4);
}

TEST_F(OffLedgerTest, PeriodsOutsideTheWindowsFailAndLeaveTheFigures) {
  Owned<CRecord> record = NewOffLedger("FC", "Plan");
  COffLedger& off = AsOff(*record);
  // Known figures in every value slot and one budget slot, so that a stray 9 from a failed write
  // below would be seen at the end.
  off.WBalance(-1, 3);
  off.WBudget(2512, 5);

  // A later period fails in a windowed and a headless run alike.
  for (bool headless : {false, true}) {
    HeadlessFlag = headless;
    EXPECT_THROW(off.RBalance(2601), FatalExit);
    EXPECT_THAT(GetLastMessage(), HasSubstr("period out of range (COffLedger::RBalance"));
  }
  struct Case {
    const char* what;
    std::int16_t period;
    bool budget;
  };
  // Period 0 is refused like any period outside the window; only -1 has a special meaning to
  // WBalance.
  const Case failures[] = {
      {"later value", 2601, false},  {"older value", 1804, false}, {"period 0", 0, false},
      {"later budget", 2707, true},  {"older budget", 2306, true},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    if (c.budget) {
      EXPECT_THROW(off.WBudget(c.period, 9), FatalExit);
      // The writers fail with an empty text, so the message starts directly with the part that
      // names the method.
      EXPECT_THAT(GetLastMessage(), testing::StartsWith("  (COffLedger::WBudget"));
    } else {
      EXPECT_THROW(off.WBalance(c.period, 9), FatalExit);
      EXPECT_THAT(GetLastMessage(), testing::StartsWith("  (COffLedger::WBalance"));
    }
  }
  for (int slot = 0; slot < kBalanceSlots; ++slot) EXPECT_EQ(off.StoredValue(slot), 3) << slot;
  // Only the current period's budget, slot 29, was set; the others must still be 0.
  for (int slot = 0; slot < kBudgetSlots; ++slot) EXPECT_EQ(off.StoredBudget(slot), slot == kCurrentBudgetSlot ? 5 : 0);
}

TEST_F(OffLedgerTest, SettingAllValuesLeavesBudgetsAndIsZeroLooksOnlyAtValues) {
  Owned<CRecord> record = NewOffLedger("FC", "Plan");
  COffLedger& off = AsOff(*record);
  off.WBudget(2512, 8);
  EXPECT_TRUE(off.IsZero());  // budgets are not looked at

  off.WBalance(-1, 1.5);
  for (int slot = 0; slot < kBalanceSlots; ++slot) EXPECT_EQ(off.StoredValue(slot), 1.5) << slot;
  EXPECT_EQ(off.RBudget(2512), 8);
  EXPECT_EQ(off.RBudget(2511), 0);

  struct Case {
    double value;
    bool zero;
  };
  // The limit itself, 0.0001, already counts as a figure on either side of zero.
  const Case cases[] = {{0.00009, true}, {-0.00009, true}, {0.0001, false}, {-0.0001, false}, {1e300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Clears what the previous case left, so that the oldest slot alone decides the result.
    off.WBalance(-1, 0);
    off.WBalance(1805, c.value);  // the oldest slot counts too
    EXPECT_EQ(off.IsZero(), c.zero);
  }
}

TEST_F(OffLedgerTest, AccumulateAddsTheOthersFiguresIntoTheObjectCalledOn) {
  Owned<CRecord> totalRecord = NewOffLedger("FC", "Total");
  Owned<CRecord> partRecord = NewOffLedger("FC", "Part");
  COffLedger& total = AsOff(*totalRecord);
  COffLedger& part = AsOff(*partRecord);
  total.WBalance(-1, 0.1);
  total.WBudget(2307, 1);
  part.WBalance(1805, 0.2);
  part.WBalance(2512, 2.5);
  part.WBudget(2307, 0.5);
  part.WBudget(2706, 3);

  total.Accumulate(part);
  // The expected value is written as a sum because 0.1 + 0.2 in doubles is not equal to the
  // literal 0.3.
  EXPECT_EQ(total.RBalance(1805), 0.1 + 0.2);  // added as doubles, not rounded
  EXPECT_EQ(total.RBalance(2001), 0.1);
  EXPECT_EQ(total.RBalance(2512), 2.6);
  EXPECT_EQ(total.RBudget(2307), 1.5);
  // The total had no budget here, so 0 + 3 gives the part's own figure.
  EXPECT_EQ(total.RBudget(2706), 3);
  // The other record is read, never written.
  EXPECT_EQ(part.RBalance(2001), 0);
  EXPECT_EQ(part.RBudget(2307), 0.5);

  // Writers change only the object they are called on.
  part.WBalance(2512, 7);
  part.WBudget(2512, 7);
  EXPECT_EQ(total.RBalance(2512), 2.6);
  EXPECT_EQ(total.RBudget(2512), 0);
}

TEST_F(OffLedgerTest, TextGettersFallBackToTheOlderLinkedAccountFields) {
  Owned<CRecord> record = NewOffLedger("CUR", "USD");
  COffLedger& off = AsOff(*record);
  SetText(off, OffLedgerFields::Description, "US dollar");
  SetText(off, OffLedgerFields::Flags + 1, "1100");  // older LinkedAccountU
  SetText(off, OffLedgerFields::Flags + 2, "1200");  // older LinkedAccountR
  // Only the R account gets a newer value as well, so one getter has to fall back and the other
  // must ignore the 1200 in its older field.
  SetText(off, OffLedgerFields::LinkedAccountR, "4100-NORTH");
  const std::int32_t flags = -7;
  off.SetField(OffLedgerFields::Flags, &flags);
  ASSERT_EQ(off.Write(), noErr);

  Owned<CRecord> stored = Reread(off);
  COffLedger& read = AsOff(*stored);
  Str255 text;
  // One buffer serves all the getters because Text makes a std::string of the result before the
  // next call overwrites it.
  EXPECT_EQ(Text(read.GetCode(text)), "CUR");
  EXPECT_EQ(Text(read.GetName(text)), "USD");
  EXPECT_EQ(Text(read.GetDescription(text)), "US dollar");
  EXPECT_EQ(Text(read.GetLinkedAccountU(text)), "1100");  // empty: the older field
  EXPECT_EQ(Text(read.GetLinkedAccountR(text)), "4100-NORTH");
  EXPECT_EQ(read.GetFlags(), -7);

  // With both the newer and the older field empty, the fallback still ends in an empty string.
  Owned<CRecord> blank = NewRecord(kOffLedgerTable);
  EXPECT_EQ(Text(AsOff(*blank).GetLinkedAccountU(text)), "");
  EXPECT_EQ(Text(AsOff(*blank).GetName(text)), "");
}

TEST_F(OffLedgerTest, ADuplicateStartsWithoutANameAndKeepsTheFigures) {
  Owned<CRecord> record = NewOffLedger("FC", "Plan A");
  COffLedger& off = AsOff(*record);
  SetText(off, OffLedgerFields::Description, "Forecast");
  off.WBalance(2512, 12.5);
  ASSERT_EQ(off.Write(), noErr);

  Owned<CRecord> copyRecord = Reread(off);
  COffLedger& copy = AsOff(*copyRecord);
  copy.PrepareDuplicate();
  Str255 text;
  EXPECT_EQ(Text(copy.GetName(text)), "");
  EXPECT_EQ(Text(copy.GetDescription(text)), "Forecast");
  EXPECT_EQ(copy.RBalance(2512), 12.5);
  ASSERT_EQ(copy.Write(), noErr);
  // Two records show that the write after PrepareDuplicate added one instead of replacing the
  // record that was read.
  EXPECT_EQ(copy.Selection()->TableRecordCount(), 2);
  // Reading by the first record's slot shows that clearing the name touched the duplicate alone.
  Owned<CRecord> original = Reread(off);
  EXPECT_EQ(Text(AsOff(*original).GetName(text)), "Plan A");
}

TEST_F(OffLedgerTest, ACurrencyInUseByAnAccountCannotBeDeleted) {
  StoreAccount("1100", "EUR");
  StoreAccount("1200", "");
  struct Case {
    const char* kind;
    const char* name;
    bool canDelete;
  };
  const Case before[] = {
      {"CUR", "USD", true},   // no account uses it yet
      {"CUR", "EUR", false},  // 1100 does
      {"cur", "EUR", false},  // kinds compare caselessly, as currency searches do
      {"FC", "EUR", true},    // not a currency: never checked
  };
  for (const Case& c : before) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.name);
    // The records are never written: CanDelete takes kind and name from the object itself and
    // looks only for stored accounts.
    EXPECT_EQ(AsOff(*NewOffLedger(c.kind, c.name)).CanDelete(), c.canDelete);
  }
  StoreAccount("1300", "USD");
  // The same currency could be deleted before account 1300 was stored; each call searches afresh,
  // so the answer changes.
  EXPECT_FALSE(AsOff(*NewOffLedger("CUR", "USD")).CanDelete());
}

}  // namespace
