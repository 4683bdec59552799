// Tax-rate records over the real storage engine: the rate of a code on a date (simple,
// with a second tax added or compounded, and combined codes whose components come from a
// tax-table double), duplicating, and the deletion check.
#include "records/tax_rate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/money.h"
#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

using namespace record_test;
namespace F = TaxRateFields;

// Stores a value's bytes (machine order, as records hold them) into a field.
template <class T>
void Put(CRecord& record, std::int16_t field, T value) {
  // T must match the field's stored type, because these bytes reach SetField unconverted. That is
  // why calls with a literal name the type, as in Put<std::int16_t>: a bare 3 would deduce int and
  // hand over an int's bytes for a short field.
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  record.SetField(field, bytes);
}

// The tax table double: fixed rates by code (0 for others), each question noted with the
// date it was asked for; records by code for FindRate.
class FakeTaxTable : public MTaxTable {
 public:
  // Only the key's presence counts, so an entry mapped to false would still be held. With an empty
  // map the answer is false for every code, which the end of the in-use test relies on.
  bool HasCode(ConstStr255Param code) override { return held.count(Text(code)) > 0; }
  double RateForCode(ConstStr255Param code, Date1904 date) override {
    // The question is noted before the lookup, so codes without a rate are recorded too. Tests
    // clear asked and askedDates separately, so equal indexes describe the same question only
    // while both were cleared together.
    asked.push_back(Text(code));
    askedDates.push_back(date);
    const auto found = rates.find(Text(code));
    return found == rates.end() ? 0 : found->second;
  }
  CTaxRate* FindRate(ConstStr255Param code) override {
    // The map holds plain pointers, so the test's own records must outlive every question. A
    // missing code gives null, the case "P7+MISSING" exercises.
    const auto found = records.find(Text(code));
    return found == records.end() ? nullptr : found->second;
  }

  std::map<std::string, double> rates;
  std::map<std::string, CTaxRate*> records;
  std::map<std::string, bool> held;
  std::vector<std::string> asked;
  std::vector<Date1904> askedDates;
};

// Each test gets a fresh fixture and so an empty table double. The rate methods receive it as an
// argument; the deletion check reaches it only after SetDocumentTaxTable.
class TaxRateTest : public RecordDatabaseTest {
 protected:
  TaxRateTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void TearDown() override {
    // The in-use test installs the address of the member table, which dies with the fixture.
    // Restoring the default here keeps the document's table from pointing at a destroyed object in
    // the next test.
    SetDocumentTaxTable(nullptr);
    RecordDatabaseTest::TearDown();
  }

  // A new tax rate of the code and type; Combination for a combined code.
  Owned<CRecord> Rate(const std::string& code, std::int16_t type, const std::string& combination = "") {
    // The record lives in memory only until a test calls Write. Texts go in through Stash, while
    // the numeric type is put as raw bytes.
    Owned<CRecord> record = Attached(NewRecordForTable, kTaxRateTable);
    record->Stash(F::TaxCode, P(code));
    Put<std::int16_t>(*record, F::Type, type);
    record->Stash(F::Combination, P(combination));
    return record;
  }
  // The cast is unchecked, so it holds only for records created for kTaxRateTable, as Rate does.
  static CTaxRate& Tax(Owned<CRecord>& record) { return static_cast<CTaxRate&>(*record); }

  // Writes a record of another table with one text field set.
  void AddWithText(std::int16_t table, std::int16_t field, const std::string& text) {
    Owned<CRecord> record = Attached(NewRecordForTable, table);
    // An account is written only with a code of its own.
    if (table == kAccountTable) record->Stash(AccountFields::Code, P("1-" + std::to_string(1100 + mAccounts++)));
    record->Stash(field, P(text));
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(record->Write(), noErr);
  }
  int mAccounts = 0;

  // Whether the engine searches fields without a key (the scan path of the selections).
  static bool EngineScans() {
    Owned<CSelection> probe(NewSelection(kTaxRateTable));
    // Only the refusal code counts as "cannot scan". A search that runs and finds nothing still
    // answers true.
    return probe->Search(kSearchNew, F::Type, kRelationEqual, 3) != kSearchRefusedErr;
  }

  // These two dates are neighbours on either side of the boundary, so an off-by-one in the date
  // comparison shows up as the wrong period's rate.
  const Date1904 change = MakeDate(1, 7, 2025);
  const Date1904 dayBefore = MakeDate(30, 6, 2025);
  FakeTaxTable table;
};

TEST_F(TaxRateTest, SimpleRatesChangeOnTheirDateAndAddOrCompoundASecondTax) {
  struct Case {
    const char* name;
    double rate1, rate2, combine1, combine2;
    std::int16_t combine;
    Date1904 date;
    double first, combined;
  };
  // With 5 and 7 percent the two modes are easy to tell apart: added they give 0.05 + 0.07 = 0.12,
  // compounded 1.05 * 1.07 - 1 = 0.1235. Two rows set only the other period's bit, to prove that
  // it has no effect on the period being asked for.
  const Case cases[] = {
      {"first rate the day before the change", 10, 15, 0, 0, 0, dayBefore, 0.10, 0.10},
      {"second rate from the change date on", 10, 15, 0, 0, 0, change, 0.15, 0.15},
      {"second tax compounded by bit 0x2", 0, 5, 0, 7, CTaxRate::kCompoundSecond, change, 0.05, 0.1235},
      {"second tax added without the bit", 0, 5, 0, 7, CTaxRate::kCompoundFirst, change, 0.05, 0.12},
      {"first period compounds by bit 0x1", 5, 0, 7, 0, CTaxRate::kCompoundFirst, dayBefore, 0.05, 0.1235},
      {"first period adds under bit 0x2 alone", 5, 0, 7, 0, CTaxRate::kCompoundSecond, dayBefore, 0.05, 0.12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<CRecord> record = Rate("G", CTaxRate::kSimpleType);
    Put(*record, F::Rate1, c.rate1);
    Put(*record, F::Rate2, c.rate2);
    Put(*record, F::CombineRate1, c.combine1);
    Put(*record, F::CombineRate2, c.combine2);
    Put(*record, F::Combine, c.combine);
    Put<std::uint32_t>(*record, F::Date, change);
    // FirstRate leaves the second tax out, so it stays at 0.05 in the rows where CombinedRate
    // gives 0.12 or 0.1235. For a type 1 code Type1Rate must equal it.
    EXPECT_DOUBLE_EQ(Tax(record).FirstRate(c.date, table), c.first);
    EXPECT_DOUBLE_EQ(Tax(record).Type1Rate(c.date, table), c.first);
    EXPECT_NEAR(Tax(record).CombinedRate(c.date, table), c.combined, 1e-12);
  }
  EXPECT_TRUE(table.asked.empty()) << "a simple code never asks the tax table";
}

TEST_F(TaxRateTest, CurrentCombinedRateIsTheSecondPeriodsAndOnlyType1CountsForType1Rate) {
  // Type 4 follows the simple rate path for the full and the first rate, but contributes nothing
  // to Type1Rate.
  Owned<CRecord> record = Rate("G", 4);
  Put(*record, F::Rate1, 10.0);
  Put(*record, F::Rate2, 5.0);
  Put(*record, F::CombineRate2, 7.0);
  Put<std::int16_t>(*record, F::Combine, CTaxRate::kCompoundSecond);
  Put<std::uint32_t>(*record, F::Date, MakeDate(1, 1, 2039));  // the second period is still to come
  // No date is passed: the result comes from Rate2 and CombineRate2, 1.05 * 1.07 - 1, even though
  // the change date lies ahead.
  EXPECT_NEAR(Tax(record).CurrentCombinedRate(table), 0.1235, 1e-12);
  EXPECT_DOUBLE_EQ(Tax(record).FirstRate(dayBefore, table), 0.10);
  EXPECT_EQ(Tax(record).Type1Rate(dayBefore, table), 0) << "type 4 is not type 1";
}

TEST_F(TaxRateTest, CombinedCodesWalkTheirComponentsThroughTheTaxTable) {
  table.rates = {{"G5", 0.05}, {"P7", 0.07}, {"X10", 0.10}};
  struct Case {
    const char* combination;
    double combined;
    double first;
  };
  // The walk goes strictly left to right, without precedence for the star. "G5+P7*X10" runs 1,
  // 1.05, 1.12, 1.232 and gives 0.232; "P7*G5+X10" runs 1, 1.07, 1.1235, 1.2235 and gives 0.2235.
  const Case cases[] = {
      {"G5+P7", 0.12, 0.05},
      {"G5*P7", 0.1235, 0.05},
      {"G5+P7*X10", (1 + 0.05 + 0.07) * 1.10 - 1, 0.05},
      {"P7*G5+X10", 1.07 * 1.05 + 0.10 - 1, 0.07},
      {"G5+", 0.05, 0.05},   // an empty component ends the walk
      {"G5++P7", 0.05, 0.05},
      {"+G5", 0, 0},         // the first component is empty
      {"NONE+G5", 0.05, 0},  // a code the table does not know has rate 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combination);
    Owned<CRecord> record = Rate("C", CTaxRate::kCombinedType, c.combination);
    // Cleared for each row, so the loop below checks just the dates this row's two calls passed
    // on.
    table.askedDates.clear();
    EXPECT_NEAR(Tax(record).CombinedRate(change, table), c.combined, 1e-12);
    EXPECT_NEAR(Tax(record).FirstRate(change, table), c.first, 1e-12);
    for (Date1904 date : table.askedDates) EXPECT_EQ(date, change);
  }

  Owned<CRecord> record = Rate("C", CTaxRate::kCombinedType, "G5*P7");
  table.asked.clear();
  // The result is ignored; the call is made for the questions it leaves in asked.
  Tax(record).FirstRate(change, table);
  EXPECT_EQ(table.asked, std::vector<std::string>{"G5"}) << "only the first component is asked";
  table.askedDates.clear();
  EXPECT_NEAR(Tax(record).CurrentCombinedRate(table), 0.1235, 1e-12);
  // An ASSERT, since the next line indexes the vector. Two components mean two questions.
  ASSERT_EQ(table.askedDates.size(), 2u);
  EXPECT_EQ(table.askedDates[0], DateToday());
}

TEST_F(TaxRateTest, Type1RateOfACombinedCodeCountsOnlyComponentsOfType1) {
  table.rates = {{"G5", 0.05}, {"P7", 0.07}, {"X10", 0.10}};
  // P7 is given type 4 although the table has a rate for it, so a component must be judged by its
  // record's type and not by whether it has a rate.
  Owned<CRecord> g5 = Rate("G5", CTaxRate::kSimpleType), p7 = Rate("P7", 4), x10 = Rate("X10", CTaxRate::kSimpleType);
  table.records = {{"G5", &Tax(g5)}, {"P7", &Tax(p7)}, {"X10", &Tax(x10)}};
  struct Case {
    const char* combination;
    double type1;
  };
  // A component that does not take part leaves the running value alone: "P7*G5" is 1.05 - 1. In
  // "P7+MISSING" one component has the wrong type and the other has no record, so nothing is left.
  const Case cases[] = {
      {"G5+P7", 0.05},
      {"P7*G5", 0.05},
      {"G5*X10", 1.05 * 1.10 - 1},
      {"P7+MISSING", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combination);
    Owned<CRecord> record = Rate("C", CTaxRate::kCombinedType, c.combination);
    EXPECT_NEAR(Tax(record).Type1Rate(change, table), c.type1, 1e-12);
  }
}

TEST_F(TaxRateTest, CombinationUsesCodeMatchesWholeComponentsWithoutLetterCase) {
  // This splits into GST, pst, two empty components and X. Unlike the rate walk, the search goes
  // on past empty components, so X is still found, and the empty code matches one of them.
  Owned<CRecord> combined = Rate("C", CTaxRate::kCombinedType, "GST+pst*++X");
  const struct {
    const char* code;
    bool uses;
  } cases[] = {{"gst", true}, {"PST", true}, {"X", true}, {"", true}, {"GS", false}, {"GSTX", false}, {"C", false}};
  for (const auto& c : cases) EXPECT_EQ(Tax(combined).CombinationUsesCode(P(c.code)), c.uses) << c.code;
  // The Combination text is filled in on purpose: for a simple type it must be ignored.
  Owned<CRecord> simple = Rate("S", CTaxRate::kSimpleType, "GST+PST");
  EXPECT_FALSE(Tax(simple).CombinationUsesCode(P("GST")));
}

TEST_F(TaxRateTest, DuplicateClearsTheAccumulatedAmountsAndTheReportCycle) {
  const std::int16_t amounts[] = {F::GSTReceived, F::NetReceived, F::GSTPaid, F::NetPaid, F::PSTReceived, F::PSTPaid};
  Owned<CRecord> original = Rate("G", CTaxRate::kSimpleType);
  Put(*original, F::Rate1, 12.5);
  for (std::int16_t field : amounts) original->Stash(field, P("123.45"));
  Put<std::int16_t>(*original, F::ReportCycleStart, 3);
  Put<std::int16_t>(*original, F::ReportCycleEnd, 4);
  Put<std::uint32_t>(*original, F::ReportDate, change);
  ASSERT_EQ(original->Write(), noErr);
  // The same object is about to become the copy, so the original's slot has to be noted before
  // PrepareDuplicate.
  const std::uint32_t originalSlot = original->Selection()->CurrentSlot();

  original->PrepareDuplicate();
  ASSERT_EQ(original->Write(), noErr);
  const std::uint32_t copySlot = original->Selection()->CurrentSlot();
  // The second Write must have added a record instead of overwriting the first; otherwise the loop
  // below would compare one record with itself.
  ASSERT_NE(copySlot, originalSlot);

  for (const auto& [slot, cleared] : {std::pair{copySlot, true}, std::pair{originalSlot, false}}) {
    SCOPED_TRACE(cleared ? "copy" : "original");
    // A fresh record reads the slot back, so the checks see what was stored and not what the
    // duplicated object still holds in memory.
    Owned<CRecord> stored = Attached(NewRecordForTable, kTaxRateTable);
    ASSERT_TRUE(SelectSlot(*stored, slot));
    ASSERT_TRUE(stored->LoadAt(0));
    for (std::int16_t field : amounts) EXPECT_EQ(stored->GetNumber(field), cleared ? 0 : 123.45);
    Str255 text;
    for (std::int16_t field : {F::ReportCycleStart, F::ReportCycleEnd}) {
      stored->GetFieldText(field, text);
      EXPECT_EQ(Text(text), cleared ? "0" : field == F::ReportCycleStart ? "3" : "4");
    }
    unsigned char date[4];
    // The date is compared as its raw number, where 0 means cleared, so no date formatting takes
    // part.
    stored->GetRawField(F::ReportDate, date);
    std::uint32_t reportDate;
    std::memcpy(&reportDate, date, 4);
    EXPECT_EQ(reportDate, cleared ? 0 : change);
    EXPECT_EQ(stored->GetNumber(F::Rate1), 12.5) << "the rate itself is copied";
  }
}

TEST_F(TaxRateTest, StarCanNeverBeDeletedAndAnEmptyCodeAlwaysCan) {
  // The rule for "*" needs no search, so this test runs even where the engine refuses scans.
  AddWithText(kAccountTable, AccountFields::TaxCode, "*");
  EXPECT_FALSE(Rate("*", CTaxRate::kSimpleType)->CanDelete());
  EXPECT_TRUE(Rate("", CTaxRate::kSimpleType)->CanDelete());
}

TEST_F(TaxRateTest, ACodeInUseByALineAnAccountOrACombinationStays) {
  if (!EngineScans()) GTEST_SKIP() << "the selection engine does not search fields without a key yet";
  SetDocumentTaxTable(&table);
  table.held = {{"DL", true}, {"AC", true}, {"CM", true}, {"FREE", true}};
  // Each code is used in exactly one place, so each check has to work by itself: DL on a line, AC
  // on an account in the other letter case, CM as the second component of a stored combination.
  AddWithText(kDetailTable, DetailFields::TaxCode, "DL");
  AddWithText(kAccountTable, AccountFields::TaxCode, "ac");
  Owned<CRecord> combined = Rate("C", CTaxRate::kCombinedType, "G+CM");
  ASSERT_EQ(combined->Write(), noErr);
  for (const char* used : {"DL", "AC", "CM"}) EXPECT_FALSE(Rate(used, CTaxRate::kSimpleType)->CanDelete()) << used;
  EXPECT_TRUE(Rate("FREE", CTaxRate::kSimpleType)->CanDelete());

  // A code the tax table does not hold is not looked for on lines and accounts, but a
  // combination that lists it still keeps it.
  table.held.clear();
  // The line with DL is still in the database; only the table's answer has changed since the loop
  // above.
  EXPECT_TRUE(Rate("DL", CTaxRate::kSimpleType)->CanDelete());
  EXPECT_FALSE(Rate("CM", CTaxRate::kSimpleType)->CanDelete());
}

TEST_F(TaxRateTest, IsOpenInWindowAsksForTheTaxCode) {
  struct Windows : MRecordServices {
    // Answering for one table and one code shows that both are passed on: "H" would come out true
    // if the code were ignored.
    bool AnyRecordWindowOpen(std::int16_t t, ConstStr255Param code, const void*) override {
      return t == kTaxRateTable && Text(code) == "G";
    }
  } windows;
  SetRecordServices(&windows);
  EXPECT_TRUE(Rate("G", CTaxRate::kSimpleType)->IsOpenInWindow());
  EXPECT_FALSE(Rate("H", CTaxRate::kSimpleType)->IsOpenInWindow());
}

}  // namespace
