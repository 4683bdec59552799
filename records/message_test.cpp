// Message records over the real storage engine: the schedule of a new message, and the
// schedule text written and read back.
#include "records/message.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;
namespace F = MessageFields;

// The schedule fields of a message by name, as numbers (dates as Date1904).
using Schedule = std::map<std::string, std::uint32_t>;

// Each schedule field, and whether it is a date (else a byte).
const std::map<std::string, std::pair<std::int16_t, bool>>& ScheduleFields() {
  // Built on the first call and shared by every later one, so Read and Write go by the same names
  // and types.
  static const std::map<std::string, std::pair<std::int16_t, bool>> fields = {
      {"LastDay", {F::LastDay, false}},     {"NDaily", {F::NDaily, false}},   {"NWeekly", {F::NWeekly, false}},
      {"NMonthly", {F::NMonthly, false}},   {"Once", {F::Once, false}},       {"XTimes", {F::XTimes, false}},
      {"Forever", {F::Forever, false}},     {"Day", {F::Day, false}},         {"DayOfWeek", {F::DayOfWeek, false}},
      {"N", {F::N, false}},                 {"X", {F::X, false}},             {"AvoidWeekends", {F::AvoidWeekends, false}},
      {"Reverse", {F::Reverse, false}},     {"StartDate", {F::StartDate, true}}, {"EndDate", {F::EndDate, true}},
      {"NextDate", {F::NextDate, true}}};
  return fields;
}

// Collects all sixteen schedule fields by name, so two messages compare with one map equality and
// a field that changed unexpectedly shows up in the failure text.
Schedule Read(CRecord& record) {
  Schedule values;
  unsigned char raw[256];
  for (const auto& [name, field] : ScheduleFields()) {
    record.GetRawField(field.first, raw);
    // A date is put together from four bytes, lowest first: 04 03 02 01 reads as 0x01020304. A
    // byte field takes raw[0] alone, because the buffer is shared by all fields and its other
    // bytes may be left from the field before.
    values[name] = field.second ? std::uint32_t(raw[0]) | std::uint32_t(raw[1]) << 8 | std::uint32_t(raw[2]) << 16 |
                                      std::uint32_t(raw[3]) << 24
                                : raw[0];
  }
  return values;
}

// Sets just the named fields and leaves the others as they are. A misspelt name throws from at()
// instead of being passed over.
void Write(CRecord& record, const Schedule& values) {
  for (const auto& [name, value] : values) {
    const unsigned char bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                    std::uint8_t(value >> 24)};
    record.SetField(ScheduleFields().at(name).first, bytes);
  }
}

// Formats through the application's own formatter, so the expected lines follow whatever short
// date style it uses rather than one fixed spelling.
std::string DateText(Date1904 date) {
  Str255 text;
  return Text(StartNumFormatter().FormatDate(kDateStyleShort, date, text));
}

class MessageTest : public RecordDatabaseTest {
 protected:
  MessageTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void TearDown() override {
    // The preset start date is process-wide; one left unused by a test would otherwise become the
    // start of a message in the next test.
    CMessage::SetPresetStartDate(0);
    RecordDatabaseTest::TearDown();
  }

  // A new message starting on `start`.
  Owned<CRecord> NewMessage(Date1904 from) {
    Owned<CRecord> record = Attached(NewRecordForTable, kMessageTable);
    // The preset must be in place before Clear, which takes the start date from it and then
    // forgets it.
    CMessage::SetPresetStartDate(from);
    record->Clear();
    return record;
  }
  static CMessage& Msg(Owned<CRecord>& record) { return static_cast<CMessage&>(*record); }

  // The dates are day, month, year. `from` is initialised from `start`, so `start` has to stay
  // declared before it.
  const Date1904 start = MakeDate(15, 3, 2026);
  const Date1904 end = MakeDate(1, 9, 2026);
  const std::string from = DateText(start);
};

TEST_F(MessageTest, ANewMessageRunsMonthlyForEverFromThePresetOrNextMonth) {
  Owned<CRecord> preset = NewMessage(MakeDate(31, 5, 2026));
  // All sixteen fields are listed because the maps are compared whole. Day 31 comes from the
  // preset date, and LastDay stays 0: a start on the last day of May does not by itself mean the
  // last day of each month.
  const Schedule expected = {{"LastDay", 0}, {"NDaily", 1}, {"NWeekly", 0}, {"NMonthly", 1}, {"Once", 0},
                             {"XTimes", 0}, {"Forever", 1}, {"Day", 31}, {"DayOfWeek", 0}, {"N", 1},
                             {"X", 11}, {"AvoidWeekends", 0}, {"Reverse", 0}, {"StartDate", MakeDate(31, 5, 2026)},
                             {"EndDate", 0}, {"NextDate", 0}};
  EXPECT_EQ(Read(*preset), expected);

  // The preset served once; the next message starts on today's day of next month.
  Owned<CRecord> next = Attached(NewRecordForTable, kMessageTable);
  next->Clear();
  const Date1904 today = DateToday();
  const Schedule values = Read(*next);
  EXPECT_EQ(values.at("StartDate"), MakeDate(DateDay(today), DateMonth(today) + 1, DateYear(today)));
  // Day is compared with the day of the start date, not with today's, so the check holds however
  // MakeDate treats a day that next month lacks.
  EXPECT_EQ(values.at("Day"), std::uint32_t(DateDay(values.at("StartDate"))));

  EXPECT_EQ(CMessage::NextMonthStart(MakeDate(14, 12, 2026)), MakeDate(14, 1, 2027)) << "month 13 carries";
}

TEST_F(MessageTest, ScheduleTextPrintsTheFiveParts) {
  struct Case {
    const char* name;
    Schedule set;
    std::string text;
  };
  // Each case changes a few fields of a new message on 15 March, whose plain line is the date and
  // "15 1 * *". The stored weekday counts from Sunday as 1, the text from Monday as 1, so stored 1
  // prints 7 and stored 2 prints 1. Once wins over a count: X 6 with Once set prints 1.
  const Case cases[] = {
      {"monthly for ever", {}, from + " 15 1 * *"},
      {"last day of each month", {{"LastDay", 1}}, from + " 32 1 * *"},
      {"no month count", {{"NMonthly", 0}}, from + " 15 * * *"},
      {"Sunday, stored as 1", {{"NDaily", 0}, {"DayOfWeek", 1}}, from + " 15 1 7 *"},
      {"Monday, stored as 2", {{"NDaily", 0}, {"DayOfWeek", 2}}, from + " 15 1 1 *"},
      {"weekday ignored while daily", {{"DayOfWeek", 3}}, from + " 15 1 * *"},
      {"weekday ignored on the last day", {{"NDaily", 0}, {"DayOfWeek", 3}, {"LastDay", 1}}, from + " 32 1 * *"},
      {"x times", {{"XTimes", 1}, {"X", 6}, {"Forever", 0}}, from + " 15 1 * 6"},
      {"x times and once", {{"XTimes", 1}, {"X", 6}, {"Once", 1}}, from + " 15 1 * 1"},
      {"once", {{"Once", 1}}, from + " 15 1 * 1"},
      {"until an end date", {{"Forever", 0}, {"EndDate", end}}, from + " 15 1 * " + DateText(end)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case keeps the fields set by one case out of the next.
    Owned<CRecord> record = NewMessage(start);
    Write(*record, c.set);
    EXPECT_EQ(Text(Msg(record).ScheduleText()), c.text);
  }
}

TEST_F(MessageTest, ParseScheduleTextSetsTheScheduleFromALine) {
  struct Case {
    std::string line;
    Schedule expected;  // fields that differ from a new message's on `start`
  };
  // Differs from the preset start, so the first case shows that StartDate comes from the line.
  const Date1904 other = MakeDate(2, 2, 2026);
  // Every accepted line also sets NextDate to its start date. Day 32 sets LastDay and lifts a
  // month count of 0 to 1, whereas day 15 keeps the 0 and clears NMonthly. Day 0 becomes 1.
  // Weekday 3 in the text is stored as 4, and 7 as 1.
  const Case cases[] = {
      {DateText(other) + " 15 1 * *", {{"StartDate", other}, {"NextDate", other}}},
      {from + " 32 0 * *", {{"NextDate", start}, {"Day", 32}, {"LastDay", 1}}},  // a count of 0 becomes 1
      {from + " 0 3 * *", {{"NextDate", start}, {"Day", 1}, {"N", 3}}},
      {from + " 15 0 * *", {{"NextDate", start}, {"N", 0}, {"NMonthly", 0}}},
      {from + " 15 1 7 *", {{"NextDate", start}, {"NDaily", 0}, {"DayOfWeek", 1}}},
      {from + " 15 1 3 *", {{"NextDate", start}, {"NDaily", 0}, {"DayOfWeek", 4}}},
      {from + " 15 1 * 1", {{"NextDate", start}, {"X", 1}, {"XTimes", 1}, {"Once", 1}, {"Forever", 0}}},
      {from + " 15 1 * 4", {{"NextDate", start}, {"X", 4}, {"XTimes", 1}, {"Forever", 0}}},
      {from + " 15 1 * " + DateText(end), {{"NextDate", start}, {"X", 0}, {"EndDate", end}, {"Forever", 0}}},
      {"  " + from + "   15 1 * *  extra", {{"NextDate", start}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Owned<CRecord> record = NewMessage(start);
    Schedule expected = Read(*record);
    // A new message holds 11 here; a line ending in '*' or in an end date leaves 0, so only the
    // cases with a count name X again.
    expected["X"] = 0;  // the line decides the count
    for (const auto& [name, value] : c.expected) expected[name] = value;
    Msg(record).ParseScheduleText(P(c.line));
    EXPECT_EQ(Read(*record), expected);
  }
}

TEST_F(MessageTest, ALineThatIsNoScheduleChangesNothing) {
  // In turn: four parts instead of five, a first part that is no date, a weekday above 7, and an
  // empty line.
  for (const std::string& line : {from + " 15 1 *", std::string("soon 15 1 * *"), from + " 15 1 8 *", std::string()}) {
    SCOPED_TRACE(line);
    Owned<CRecord> record = NewMessage(start);
    const Schedule before = Read(*record);
    Msg(record).ParseScheduleText(P(line));
    EXPECT_EQ(Read(*record), before);
  }
}

TEST_F(MessageTest, AReadLineReplacesTheFlagsOfTheScheduleBefore) {
  // A message that ran on the last day, once, is given a line with day 10 and 4 times.
  Owned<CRecord> record = NewMessage(start);
  // These flags all contradict the next line. Were LastDay left set, the day would print as 32;
  // were Once left set, the count would print as 1.
  Write(*record, {{"LastDay", 1}, {"Once", 1}, {"XTimes", 1}, {"X", 1}});
  Msg(record).ParseScheduleText(P(from + " 10 1 * 4"));
  EXPECT_EQ(Text(Msg(record).ScheduleText()), from + " 10 1 * 4");
  // The same record now goes from a count to an end date, so XTimes has to be cleared for the date
  // to be printed.
  Msg(record).ParseScheduleText(P(from + " 10 1 * " + DateText(end)));
  EXPECT_EQ(Text(Msg(record).ScheduleText()), from + " 10 1 * " + DateText(end));
}

TEST_F(MessageTest, ScheduleTextRoundTripsThroughAStoredRecord) {
  // Between them the lines cover a weekday, the last day with a count, no month count with an end
  // date, and a single run. '*' as month count is stored as 0 and has to come back as '*'.
  for (const std::string& line : {from + " 15 1 7 *", from + " 32 1 * 3", from + " 1 * 2 " + DateText(end),
                                 from + " 28 1 * 1"}) {
    SCOPED_TRACE(line);
    // The preset lies years away from the start date of the lines, so a start date that was not
    // taken from the line could not pass unnoticed.
    Owned<CRecord> record = NewMessage(MakeDate(1, 1, 2030));
    Msg(record).ParseScheduleText(P(line));
    ASSERT_EQ(record->Write(), noErr);
    Owned<CRecord> stored = Attached(NewRecordForTable, kMessageTable);
    // A second record loads the slot just written, so the text is made from stored bytes and not
    // from the buffer that parsed the line.
    ASSERT_TRUE(SelectSlot(*stored, record->Selection()->CurrentSlot()));
    ASSERT_TRUE(stored->LoadAt(0));
    EXPECT_EQ(Text(Msg(stored).ScheduleText()), line);
  }
}

}  // namespace
