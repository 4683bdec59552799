/*
 * Implements the script functions that read the clock or work on dates, each taking its arguments
 * from a list and storing one value in result. Argument helpers return false on failure, and the
 * function then leaves at once with result untouched. Time stamps are taken once as seconds plus
 * microseconds and turned into text by two formatters that share one UTC-or-local breakdown.
 * Nothing is kept between calls.
 */
#include "script/builtins/clock_builtins.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/calendar_utils.h"
#include "foundation/encodings_strftime.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/date_builtins.h"
#include "script/parser.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Bytes of a custom time-stamp text, its terminator included.
constexpr std::size_t kPatternOutputSize = 256;

std::tm BrokenDown(std::int64_t seconds, bool utc) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (utc)
    gmtime_r(&t, &fields);
  else
    localtime_r(&t, &fields);
  return fields;
}

}  // namespace

int WeekOfYear(Date1904 date) {
  // Stepping back from 4 January to a Monday gives the first day of week 1. For 15 July 2024 that
  // is 1 January, 196 days earlier, so 196 / 7 + 1 = 29.
  Date1904 monday = MakeDate(4, 1, DateYear(date));
  while (DayOfWeek1to7(monday) != 1) monday -= kSecondsPerDay;
  const auto days = static_cast<std::int32_t>(date - monday) / static_cast<std::int32_t>(kSecondsPerDay);
  // The floor matters for days before week 1: 1 January 2021 is 3 days before Monday the 4th, and
  // floor(-3 / 7.0) + 1 is 0, which becomes 53.
  const int week = int(std::floor(days / 7.0)) + 1;
  return week == 0 ? 53 : week;
}

std::string FormatTimeStamp(const PreciseTime& time, bool utc, int format) {
  char text[96];
  switch (format) {
    case kTimeStampUnix:
      std::snprintf(text, sizeof text, "%" PRId64, time.seconds);
      return text;
    case kTimeStampUnixMs:
      // Integer division cuts the microseconds, so 999999 gives .999 and never carries into the
      // seconds; the zero padding keeps 5000 as .005.
      std::snprintf(text, sizeof text, "%" PRId64 ".%03d", time.seconds, int(time.microseconds / 1000));
      return text;
    case kTimeStampUnixUs:
      std::snprintf(text, sizeof text, "%" PRId64 ".%06d", time.seconds, int(time.microseconds));
      return text;
    default:
      break;
  }
  const std::tm fields = BrokenDown(time.seconds, utc);
  const char* pattern = format == kTimeStampISO8601 ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S";
  std::strftime(text, sizeof text, pattern, &fields);
  // Copied out because the next call reuses the same buffer for the fraction.
  std::string stamp = text;
  std::snprintf(text, sizeof text, ".%03d%s", int(time.microseconds / 1000), utc ? "Z" : "");
  return stamp + text;
}

std::string FormatTimeStampPattern(const PreciseTime& time, bool utc, const std::string& pattern) {
  if (pattern.empty()) return {};
  const std::tm fields = BrokenDown(time.seconds, utc);
  char text[kPatternOutputSize];
  const std::size_t length = CheckedStrftime(text, sizeof text, pattern.c_str(), &fields);
  return std::string(text, length);
}

void IntrinsicTime(CParser*, ParameterArray* args, ScriptValue* result) {
  // Only the number 0 selects UTC here, the reverse of TimeStamp, where a non-zero number does.
  const bool utc = args->Count() >= 1 && (*args)[0]->kind == kValueNumber && (*args)[0]->payload.number == 0;
  result->SetDate(utc ? UTCDateTimeNow() : DateTimeNow());
}

void IntrinsicTimeStamp(CParser* parser, ParameterArray* args, ScriptValue* result) {
  PreciseTime now;
  PreciseSystemTime(&now);
  const bool utc = args->Count() >= 1 && (*args)[0]->kind == kValueNumber && (*args)[0]->payload.number != 0;
  if (args->Count() < 2) {
    SetTextResult(result, FormatTimeStamp(now, utc, kTimeStampDefault));
    return;
  }
  const ScriptValue& format = *(*args)[1];
  if (format.kind == kValueNumber) {
    // A fraction is cut off, and an unlisted number such as 77 gives the default format.
    const double number = format.payload.number;
    // -1 takes the custom-format road with an empty format.
    SetTextResult(result, number == -1 ? std::string() : FormatTimeStamp(now, utc, int(number)));
    return;
  }
  std::string pattern;
  if (!TextArgument(parser, args, 1, pattern)) return;
  SetTextResult(result, FormatTimeStampPattern(now, utc, pattern));
}

void IntrinsicTimeAdd(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  Date1904 date = 0;
  if (!DateKindArgument(parser, args, 0, kErrTypeConversion, date)) return;
  ScriptValue& seconds = *(*args)[1];
  ValueToNumber(seconds);
  // A value that cannot become a number, an error value included, ends as a type conversion error.
  if (seconds.kind != kValueNumber) {
    ReportError(parser, kErrTypeConversion);
    return;
  }
  // Truncation follows the addition: 90.9 adds 90 seconds, but -0.5 moves a whole second back.
  const double sum = std::trunc(double(date) + seconds.payload.number);
  // Stored in 32 bits as the date arithmetic of the language does.
  result->SetDate(static_cast<Date1904>(static_cast<std::int64_t>(std::isfinite(sum) ? sum : 0)));
}

void IntrinsicTimeDiff(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  Date1904 first = 0, second = 0;
  if (!DateKindArgument(parser, args, 0, kErrTypeConversion, first)) return;
  if (!DateKindArgument(parser, args, 1, kErrTypeConversion, second)) return;
  // The signed cast makes an earlier second date negative, for instance -86400 for the day before;
  // the sign holds for gaps below 2^31 seconds, about 68 years.
  SetNumberResult(result, static_cast<std::int32_t>(second - first));
}

void IntrinsicToday(CParser*, ParameterArray* args, ScriptValue* result) {
  // Only the presence of an argument counts, so Today(0) equals Today(1).
  result->SetDate(DateToday(args->Count() >= 1));
}

void IntrinsicWeekOfYear(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  Date1904 date = 0;
  if (!DateKindArgument(parser, args, 0, kErrDateRequired, date)) return;
  SetNumberResult(result, WeekOfYear(date));
}

void IntrinsicYear(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  Date1904 date = 0;
  if (!DateKindArgument(parser, args, 0, kErrDateRequired, date)) return;
  SetNumberResult(result, DateYear(date));
}
