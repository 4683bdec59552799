/*
 * Answers script calls that build, format and split dates and that convert between dates and
 * accounting periods. Each built-in checks its argument count first where it has one to check,
 * because the later helpers index the argument list directly. A failed check raises its error in
 * the parser and the built-in returns with the result unset. Period built-ins then fetch the
 * document's periods through DocumentPeriods and convert their arguments. A period number is year
 * * 100 + period, so 2502 is period 2 of year 25.
 */
#include "script/builtins/date_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "accounting/due_dates.h"
#include "accounting/periods.h"
#include "foundation/calendar_utils.h"
#include "foundation/encodings_strftime.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"

namespace {

constexpr ScriptErrorCode kErrInvalidPeriod = 28;
// Date forms of DateToText and FormatDate.
constexpr std::int32_t kFirstDateForm = -13;
constexpr std::int32_t kLastDateForm = 3;
// The period that Quarter reads while an expression is only being checked.
constexpr std::int16_t kCheckOnlyPeriod = 101;
// Bytes of a DateToText pattern's output, its terminator included.
constexpr std::size_t kPatternOutputSize = 256;

std::string PText(ConstStr255Param text) { return PStrToString(text); }

// The open document's periods, or error 20.
CPeriods* DocumentPeriods(CParser* parser) {
  // RequireDocument's failure needs no further report here; the second error covers an open
  // document for which no periods are installed. On null, callers just return.
  if (!RequireDocument(parser)) return nullptr;
  CPeriods* periods = CPeriods::Installed();
  if (!periods) ReportError(parser, kErrNoContext);
  return periods;
}

// A whole-number period argument (floor(x + 0.5), within 16 bits).
bool PeriodArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int16_t& out) {
  std::int32_t whole = 0;
  if (!WholeArgument(parser, args, index, whole)) return false;
  // Holds large numbers at the ends of the range instead of letting the cast wrap: 40000 becomes
  // 32767, not -25536, so it cannot turn into some other period number.
  out = static_cast<std::int16_t>(whole < -32768 ? -32768 : whole > 32767 ? 32767 : whole);
  return true;
}

// A period argument that must be valid (else error 28).
bool ValidPeriodArgument(CParser* parser, ParameterArray* args, std::int32_t index, const CPeriods& periods,
                         std::int16_t& out) {
  // On failure out may already hold the converted but invalid number, so callers may use it only
  // after true.
  if (!PeriodArgument(parser, args, index, out)) return false;
  if (periods.IsValidPeriod(out)) return true;
  ReportError(parser, kErrInvalidPeriod);
  return false;
}

std::string DefaultDateText(Date1904 date) {
  // Date 0 stands for no date and gives empty text instead of a formatted day.
  if (date == 0) return {};
  Str255 text;
  return PText(FormatDateDefault(date, text));
}

// A strftime pattern over the stored wall-clock time of the date (broken down as UTC).
std::string DatePatternText(Date1904 date, const std::string& pattern) {
  if (pattern.empty()) return {};
  // Widened to 64 bits before the subtraction, so a date before 1970 becomes a negative time
  // instead of wrapping around. Breaking it down as UTC keeps the clock time as stored: 3723
  // seconds past midnight print as 01:02:03 in any time zone.
  const auto t = static_cast<std::time_t>(static_cast<std::int64_t>(date) - kUnixEpochIn1904);
  std::tm fields{};
  gmtime_r(&t, &fields);
  char text[kPatternOutputSize];
  // The returned length decides how much of the buffer is used, so a pattern that yields 0 gives
  // empty text and the buffer's contents are not read.
  return std::string(text, CheckedStrftime(text, sizeof text, pattern.c_str(), &fields));
}

// True for empty text as well, so DateToText tests for emptiness before it asks. A minus sign is
// not a digit: "-9" as text counts as a pattern, -9 as a number is a form.
bool IsDigitsOnly(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Day, Month, DayOfWeek: one date argument through a calendar function.
void DatePart(CParser* parser, ParameterArray* args, ScriptValue* result, int (*part)(Date1904)) {
  if (!CheckExactCount(parser, args, 1)) return;
  Date1904 date = 0;
  if (!DateKindArgument(parser, args, 0, kErrDateRequired, date)) return;
  SetNumberResult(result, part(date));
}

}  // namespace

bool DateKindArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int16_t code, Date1904& out) {
  // Indexes without a bounds check; the caller must have made sure that the argument exists. On
  // failure out keeps its value.
  const ScriptValue& value = *(*args)[index];
  if (value.kind != kValueDate) {
    ReportError(parser, code);
    return false;
  }
  out = value.payload.date;
  return true;
}

std::int32_t AgeByPeriod(const CPeriods& periods, std::int16_t p, std::int16_t r) {
  const int perYear = periods.PeriodsPerYear();
  // Counts whole years in periods and adds the difference within the year. With 13 periods, 2501
  // against 2412 gives 1 + 13 - 12 = 2.
  std::int32_t age = p % 100 + (p / 100 - r / 100) * perYear - r % 100;
  // With 13 periods, 2412 against 2501 gives 12 - 13 - 1 = -2. If period 13 of year 24 ends on the
  // same date as period 12, it has no length and the age becomes -1.
  if (p / 100 < r / 100 && perYear == 13) {
    const std::int16_t twelfth = static_cast<std::int16_t>(p / 100 * 100 + 12);
    if (periods.EndDate(twelfth + 1) == periods.EndDate(twelfth)) ++age;
  }
  return age;
}

void IntrinsicDate(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  std::int32_t day = 0, month = 0, year = 0;
  // Converted from left to right, stopping at the first failure, so a single error is reported.
  // MakeDate carries overflowing parts on: day 31 of month 13 in 2024 is 31 January 2025.
  if (!WholeArgument(parser, args, 0, day) || !WholeArgument(parser, args, 1, month) ||
      !WholeArgument(parser, args, 2, year))
    return;
  result->SetDate(MakeDate(day, month, year));
}

void IntrinsicDateToText(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  ScriptValue& first = *(*args)[0];
  Date1904 date = 0;
  // Text is parsed as a date here, unlike in the other built-ins, which refuse it with
  // kErrDateRequired. Any kind besides text and date is refused here too.
  if (first.kind == kValueText) {
    Str255 text;
    CToPStr(std::string(first.Text()).c_str(), text, 32);
    date = StartNumFormatter().ParseDate(text);
  } else if (!DateKindArgument(parser, args, 0, kErrDateRequired, date)) {
    return;
  }
  if (args->Count() < 2) {
    SetTextResult(result, DefaultDateText(date));
    return;
  }
  const ScriptValue& format = *(*args)[1];
  // Text made of digits falls through and is read as a form number, so "0" and 0 give the same
  // result. Other text, the empty one included, is a pattern.
  if (format.kind == kValueText && (format.Text().empty() || !IsDigitsOnly(format.Text()))) {
    SetTextResult(result, DatePatternText(date, std::string(format.Text())));
    return;
  }
  std::int32_t form = 0;
  if (!WholeArgument(parser, args, 1, form)) return;
  // An unknown form is no error: 99 gives the same text as leaving the form out.
  if (form < kFirstDateForm || form > kLastDateForm) {
    SetTextResult(result, DefaultDateText(date));
    return;
  }
  Str255 text;
  SetTextResult(result, PText(StartNumFormatter().FormatDate(form, date, text)));
}

void IntrinsicDay(CParser* parser, ParameterArray* args, ScriptValue* result) { DatePart(parser, args, result, DateDay); }
void IntrinsicMonth(CParser* parser, ParameterArray* args, ScriptValue* result) {
  DatePart(parser, args, result, DateMonth);
}
void IntrinsicDayOfWeek(CParser* parser, ParameterArray* args, ScriptValue* result) {
  DatePart(parser, args, result, DayOfWeek1to7);
}

// The arguments are not looked at, so extra ones raise no count error here; the same holds for
// FirstUnlockedPeriod.
void IntrinsicCurrentPeriod(CParser* parser, ParameterArray*, ScriptValue* result) {
  if (CPeriods* periods = DocumentPeriods(parser)) SetNumberResult(result, periods->Current());
}

void IntrinsicFirstUnlockedPeriod(CParser* parser, ParameterArray*, ScriptValue* result) {
  if (CPeriods* periods = DocumentPeriods(parser)) SetNumberResult(result, periods->FirstUnlockedPeriod());
}

void IntrinsicDateToPeriod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  // The document is tested before the date, so without one a wrong argument kind goes unreported
  // and the document error comes instead.
  CPeriods* periods = DocumentPeriods(parser);
  if (!periods) return;
  Date1904 date = 0;
  if (!DateKindArgument(parser, args, 0, kErrDateRequired, date)) return;
  SetNumberResult(result, periods->DateToPeriod(date, false));
}

void IntrinsicPeriodToDate(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CPeriods* periods = DocumentPeriods(parser);
  std::int16_t period = 0;
  // The null test must come first, since the next operand dereferences periods.
  if (!periods || !ValidPeriodArgument(parser, args, 0, *periods, period)) return;
  result->SetDate(periods->EndDate(period));
}

void IntrinsicPeriodName(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CPeriods* periods = DocumentPeriods(parser);
  std::int16_t period = 0;
  if (!periods || !PeriodArgument(parser, args, 0, period)) return;
  // Starts as an empty Pascal string, because an invalid period skips the naming and still returns
  // this text; PeriodName(9999) is "" without an error.
  Str255 name = {0};
  if (periods->IsValidPeriod(period)) periods->GetPeriodAndYearName(period, name);
  SetTextResult(result, PText(name));
}

void IntrinsicPeriodOffset(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CPeriods* periods = DocumentPeriods(parser);
  std::int16_t period = 0;
  std::int32_t offset = 0;
  // Both arguments are converted before the period is validated, so an offset that cannot be
  // converted is reported ahead of an invalid period.
  if (!periods || !PeriodArgument(parser, args, 0, period) || !WholeArgument(parser, args, 1, offset)) return;
  if (!periods->IsValidPeriod(period)) {
    LogMessage("[ERROR] invalid period %d", int(period));
    ReportError(parser, kErrInvalidPeriod);
    return;
  }
  SetNumberResult(result, periods->AddPeriods(period, offset));
}

void IntrinsicPeriodToNum(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CPeriods* periods = DocumentPeriods(parser);
  if (!periods) return;
  // While an expression is only being checked, the argument is not validated and 1 stands in for
  // the index; count and document errors are still raised.
  if (parser->mCheckOnly) {
    SetNumberResult(result, 1);
    return;
  }
  std::int16_t period = 0;
  if (!ValidPeriodArgument(parser, args, 0, *periods, period)) return;
  SetNumberResult(result, periods->HistoryItemForPeriod(period, false));
}

void IntrinsicNumToPeriod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CPeriods* periods = DocumentPeriods(parser);
  std::int32_t index = 0;
  if (!periods || !WholeArgument(parser, args, 0, index)) return;
  SetNumberResult(result, periods->PeriodForHistoryItem(index, false));
}

void IntrinsicAgeByPeriod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2) || !RequireDocumentAccess(parser)) return;
  CPeriods* periods = DocumentPeriods(parser);
  std::int16_t p = 0, r = 0;
  // p is validated before r, so when both are bad the error comes from the first. AgeByPeriod
  // relies on both being valid, as it does no checks of its own.
  if (!periods || !ValidPeriodArgument(parser, args, 0, *periods, p) ||
      !ValidPeriodArgument(parser, args, 1, *periods, r))
    return;
  SetNumberResult(result, AgeByPeriod(*periods, p, r));
}

void IntrinsicQuarter(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  CPeriods* periods = DocumentPeriods(parser);
  if (!periods) return;
  std::int32_t count = 4;
  if (args->Count() >= 2 && !TruncatedArgument(parser, args, 1, count)) return;
  const int perYear = periods->PeriodsPerYear();
  // A count without a whole quarter length of at least one period has no quarters.
  if (count <= 0 || count > perYear) {
    ReportError(parser, kErrNumberRange);
    return;
  }
  // Only a count of exactly 2 changes the default letter; 12 parts without a prefix argument are
  // still marked Q.
  std::string prefix = count == 2 ? "H" : "Q";
  if (args->Count() >= 3) {
    std::string text;
    if (!TextArgument(parser, args, 2, text)) return;
    Str255 cut;
    // Passing through a Pascal string cuts a long prefix to the 255 bytes that its length byte can
    // express.
    CToPStr(text.c_str(), cut, 255);
    prefix = PText(cut);
  }
  const int length = perYear / count;
  std::string yearText;
  int quarter = 0;
  if ((*args)[0]->kind == kValueDate) {
    const Date1904 date = (*args)[0]->payload.date;
    // Rounds up to the part that contains the month: with a length of 3, August gives (8 + 2) / 3
    // = 3. A date uses its calendar month and year, whatever financial year it falls in.
    quarter = (DateMonth(date) + length - 1) / length;
    yearText = std::to_string(DateYear(date));
  } else {
    std::int16_t period = kCheckOnlyPeriod;
    if (!parser->mCheckOnly && !PeriodArgument(parser, args, 0, period)) return;
    if (!periods->IsValidPeriod(period)) {
      ReportError(parser, kErrInvalidPeriod);
      return;
    }
    // The same rounding on the period within its year: 2412 gives (12 + 2) / 3 = 4. The year text
    // is the financial year's name, so the result reads FY24:Q4 where a date would give 2024:Q4.
    quarter = (period % 100 + length - 1) / length;
    Str255 name;
    yearText = PText(periods->GetYearName(period / 100, name));
  }
  SetTextResult(result, yearText + ":" + prefix + std::to_string(quarter));
}

void IntrinsicCalcDueDate(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  Date1904 date = 0;
  std::int32_t terms = 0;
  if (!DateKindArgument(parser, args, 0, kErrDateRequired, date) || !TruncatedArgument(parser, args, 1, terms)) return;
  // Terms are a 16-bit number; beyond it they are held at its ends rather than wrapped.
  result->SetDate(DueDateForTerms(date, std::int16_t(std::clamp<std::int32_t>(terms, INT16_MIN, INT16_MAX))));
}
