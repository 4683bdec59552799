/*
 * Holds the schedule of a message record and converts it to and from a line of five
 * blank-separated parts: start date, day of the month, months, weekday, and an end date or count.
 * Clear sets the default schedule, ScheduleText writes the line and ParseScheduleText reads one
 * into the record's fields. A "*" is written for a part that does not apply. The preset start date
 * and the returned text are static and shared by all messages, so a returned text lasts until the
 * next ScheduleText call.
 */
#include "records/message.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "storage/block_header.h"

namespace {

// Used once: the next Clear of any message takes it and sets it back to 0, which means no preset.
Date1904 sPresetStartDate = 0;
Str255 sScheduleText;

// Longest part of a schedule line that is read.
constexpr std::size_t kMostPartBytes = 32;
// One more than the longest month; in a schedule line any day above 31 is read as the last day.
constexpr int kLastDayOfMonth = 32;

// A whole number as a byte field holds it.
int ToByte(std::int32_t value) { return std::clamp<std::int32_t>(value, 0, 255); }

void AppendPart(std::string& line, ConstStr255Param part) {
  if (!line.empty()) line += ' ';
  line.append(reinterpret_cast<const char*>(part + 1), part[0]);
}

void AppendPart(std::string& line, const char* part) {
  if (!line.empty()) line += ' ';
  line += part;
}

// The blank-separated parts of a line, each cut to kMostPartBytes (whole characters).
using Part = std::array<unsigned char, 256>;
std::vector<Part> SplitParts(ConstStr255Param text) {
  std::vector<Part> parts;
  int at = 1;
  while (at <= text[0]) {
    while (at <= text[0] && text[at] == ' ') ++at;
    const int start = at;
    while (at <= text[0] && text[at] != ' ') ++at;
    // Reached when blanks end the line: there is no further part to add.
    if (at == start) break;
    Part& part = parts.emplace_back();
    // Only the copy is shortened. The scan has already passed the whole part, so the bytes beyond
    // 32 are dropped and do not start a new part.
    const std::size_t n = UTF8CutLength(text + start, std::min<std::size_t>(std::size_t(at - start), kMostPartBytes));
    part[0] = static_cast<unsigned char>(n);
    std::memcpy(part.data() + 1, text + start, n);
  }
  return parts;
}

}  // namespace

void CMessage::SetPresetStartDate(Date1904 date) { sPresetStartDate = date; }

Date1904 CMessage::NextMonthStart(Date1904 today) {
  // In December this asks for month 13, so it relies on MakeDate to carry over into January.
  return MakeDate(DateDay(today), DateMonth(today) + 1, DateYear(today));
}

// ---- Field access ----

std::uint8_t CMessage::ByteField(std::int16_t field) { return *FieldBytes(field); }

// The cast keeps the low byte, so 300 would be stored as 44; values from a parsed line go through
// ToByte first.
void CMessage::SetByteField(std::int16_t field, int value) { *FieldBytes(field) = static_cast<unsigned char>(value); }

Date1904 CMessage::DateField(std::int16_t field) { return ReadLittle32(FieldBytes(field)); }

void CMessage::SetDateField(std::int16_t field, Date1904 date) { WriteLittle32(FieldBytes(field), date); }

// ---- Record operations ----

void CMessage::Clear() {
  CRecord::Clear();
  const Date1904 start = sPresetStartDate ? sPresetStartDate : NextMonthStart(DateToday());
  // Without this, later new messages would start on the same preset date.
  sPresetStartDate = 0;
  using namespace MessageFields;
  const struct {
    std::int16_t field;
    int value;
  } defaults[] = {{LastDay, 0}, {NDaily, 1},  {NWeekly, 0},   {NMonthly, 1},          {Once, 0},
                  {XTimes, 0},  {Forever, 1}, {Day, DateDay(start)}, {DayOfWeek, 0}, {N, 1},
                  {X, 11},      {AvoidWeekends, 0}, {Reverse, 0}};
  for (const auto& value : defaults) SetByteField(value.field, value.value);
  SetDateField(EndDate, 0);
  SetDateField(StartDate, start);
}

// A new message starting on the 15th reads as its start date followed by "15 1 * *".
StringPtr CMessage::ScheduleText() {
  using namespace MessageFields;
  const CNumFormatter& formatter = StartNumFormatter();
  std::string line;
  Str255 part;
  AppendPart(line, formatter.FormatDate(kDateStyleShort, DateField(StartDate), part));
  AppendPart(line, formatter.FormatNumber(0, ByteField(LastDay) ? kLastDayOfMonth : ByteField(Day), part));
  if (ByteField(NMonthly) != 0) {
    AppendPart(line, formatter.FormatNumber(0, ByteField(NMonthly), part));
  } else {
    AppendPart(line, "*");
  }
  const int dayOfWeek = ByteField(DayOfWeek);
  if (ByteField(NDaily) == 0 && ByteField(LastDay) == 0 && dayOfWeek != 0) {
    // DayOfWeek counts from Sunday as 1, the line from Monday as 1: 1 becomes 7, 2 becomes 1 and 7
    // becomes 6.
    AppendPart(line, std::to_string(dayOfWeek == 1 ? 7 : dayOfWeek - 1).c_str());
  } else {
    AppendPart(line, "*");
  }
  // A count takes precedence over an end date. X keeps its default of 11 without being shown,
  // because XTimes is 0.
  if (ByteField(XTimes)) {
    AppendPart(line, std::to_string(ByteField(Once) ? 1 : ByteField(X)).c_str());
  } else if (ByteField(Once)) {
    AppendPart(line, "1");
  } else if (DateField(EndDate) != 0) {
    AppendPart(line, formatter.FormatDate(kDateStyleShort, DateField(EndDate), part));
  } else {
    AppendPart(line, "*");
  }
  CToPStr(line.c_str(), sScheduleText);
  return sScheduleText;
}

void CMessage::ParseScheduleText(ConstStr255Param text) {
  using namespace MessageFields;
  const std::vector<Part> parts = SplitParts(text);
  // The checks come before the first field is set, so a refused line leaves the record as it was.
  // Parts after the fifth are ignored.
  if (parts.size() < 5) return;
  const CNumFormatter& formatter = StartNumFormatter();
  const Date1904 start = formatter.ParseDate(parts[0].data());
  if (start == 0) return;
  const std::int32_t day = ParseInteger(parts[1].data());
  std::int32_t count = ToByte(ParseInteger(parts[2].data()));
  const std::int32_t weekday = ParseInteger(parts[3].data());
  // A weekday outside Monday (1) to Sunday (7) has no DayOfWeek: the line is refused.
  if (weekday < 0 || weekday > 7) return;
  // The separator must be known before the next test, which uses it to tell a date from a count.
  if (DateSeparator == 0) FindDateSeparator();
  Date1904 end = 0;
  std::int32_t times = 0;
  // With "/" as separator, "31/12/26" is an end date and "12" means twelve times.
  if (PStrFindChar(parts[4].data(), DateSeparator, 1) != 0) {
    end = formatter.ParseDate(parts[4].data());
  } else {
    times = ToByte(ParseInteger(parts[4].data()));
  }

  SetDateField(StartDate, start);
  SetDateField(NextDate, start);
  // Zero and negative days become 1. A day of 32 is stored as it is and sets LastDay below.
  SetByteField(Day, day <= 0 ? 1 : ToByte(day));
  // Every flag the line decides is set from it, so a line read into a record that held
  // another schedule leaves no stale "last day", "x times" or "once" behind.
  const bool lastDay = ByteField(Day) > 31;
  SetByteField(LastDay, lastDay);
  // A last-day schedule needs a month interval, so a missing count becomes every month.
  if (lastDay && count == 0) count = 1;
  SetByteField(Forever, end == 0 && times == 0);
  SetByteField(N, ToByte(count));
  SetByteField(NMonthly, count != 0);
  SetByteField(X, times);
  SetByteField(XTimes, times > 0);
  SetByteField(Once, times == 1);
  SetDateField(EndDate, end);
  SetByteField(NDaily, weekday == 0);
  // The reverse of the shift in ScheduleText: 7 becomes 1 and 1 becomes 2. For weekday 0 the old
  // DayOfWeek stays, but ScheduleText ignores it while NDaily is set.
  if (weekday != 0) SetByteField(DayOfWeek, weekday == 7 ? 1 : weekday + 1);
}
