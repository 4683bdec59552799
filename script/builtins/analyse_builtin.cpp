// Analyse: the analysis engine run from an expression. The built-in reads its arguments
// into the engine's parameters (AnalysisSpec) and returns the engine's tab-separated text;
// when the engine fails the result is the error value 21, set and not raised, so an
// expression can test it with TypeOf. Registered from data/intrinsics/analyse.tsv. Main
// thread.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "foundation/builtin_strings.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "records/table_lookup.h"
#include "script/builtins/analysis_spec.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/error_codes.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "storage/schema.h"

namespace {

// Null until an engine is installed, and null again after a process state reset; RunAnalysisToText
// then answers no text.
AnalysisTextRoutine sEngine = nullptr;
const ProcessStateReset kResetEngine([] { sEngine = nullptr; });

constexpr std::size_t kKindMax = 32;
// Breakdowns beyond the third and columns beyond the fifteenth are dropped without an error.
constexpr int kMaxBreakdowns = 3;
constexpr std::size_t kMaxColumns = 15;
// Tells the engine that from and to are seconds since 1904 and not period numbers.
constexpr std::uint32_t kFlagDateRange = 0x10;
// The code here clears this bit but does not set it, so its starting state is the default of
// AnalysisSpec.
constexpr std::uint32_t kFlagNoGrandTotal = 0x2000;
constexpr std::int16_t kLowestPeriod = 101;

// The breakdown items of text: up to three, a bracketed expression keeping its commas.
std::vector<std::string> BreakdownItems(std::string text) {
  std::vector<std::string> items;
  while (!text.empty() && items.size() < kMaxBreakdowns) {
    std::size_t comma = text.find(',');
    // In "[If(a,b)],Code" the first comma is at 5, between the brackets at 0 and 8, so the search
    // resumes from 8 and splits at 9, giving "[If(a,b)]" and "Code".
    const std::size_t open = text.find('['), close = text.find(']');
    if (comma != std::string::npos && open < comma && close != std::string::npos && close > comma)
      comma = text.find(',', close);
    items.push_back(text.substr(0, comma));
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    // When only spaces remain, the search finds nothing and the whole rest is erased, so a
    // trailing comma adds no empty item.
    text.erase(0, text.find_first_not_of(' '));
  }
  return items;
}

// The output columns of text: kinds 1 to 11 (others 2), "^" headings from that column on,
// "#" marking the analysis.
std::vector<AnalysisSpec::Column> OutputColumns(std::string text, std::int16_t nameList, bool& marked) {
  std::vector<AnalysisSpec::Column> columns;
  // Stays on once set: "1,3^,4" gives headings to the second and third columns.
  bool headings = false;
  while (!text.empty() && columns.size() < kMaxColumns) {
    const std::size_t comma = text.find(',');
    std::string item = CutUTF8(text.substr(0, comma), comma == std::string::npos ? text.size() : comma);
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    text.erase(0, text.find_first_not_of(' '));
    // The "#" is looked for before the "^", so an item with both marks must be written "3^#".
    if (!item.empty() && item.back() == '#') {
      marked = true;
      item.pop_back();
    }
    if (!item.empty() && item.back() == '^') {
      headings = true;
      item.pop_back();
    }
    AnalysisSpec::Column column;
    char* end = nullptr;
    // Reads the leading digits and ignores what follows; an item without digits gives 0 and so
    // becomes kind 2, as does 12.
    const long kind = std::strtol(item.c_str(), &end, 10);
    column.kind = kind >= 1 && kind <= 11 ? std::int32_t(kind) : 2;
    if (headings) column.heading = GetIndCString(nameList, std::int16_t(column.kind));
    columns.push_back(column);
  }
  return columns;
}

// Folds ASCII letters only, so "JOB sheets" matches "Job"; a text shorter than the prefix does not
// match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// A range argument: a date as it is, or a number truncated toward zero (dates given as
// numbers of seconds since 1904 run past 32 signed bits, so the number is kept whole).
struct RangeValue {
  // Selects the member that holds the value: seconds when true, number when false.
  bool date = false;
  std::uint32_t seconds = 0;
  std::int64_t number = 0;
};
bool ReadRange(CParser* parser, ParameterArray* args, std::int32_t index, RangeValue& out) {
  const ScriptValue& value = *(*args)[index];
  if (value.kind == kValueDate) {
    out.date = true;
    out.seconds = value.payload.date;
    return true;
  }
  if (value.kind == kValueNumber) {
    const double number = std::trunc(value.payload.number);
    // NaN is replaced first because converting it to an integer is undefined. The clamp keeps the
    // magnitude within 32 unsigned bits, so the later cast to that type loses nothing.
    out.number = std::isnan(number) ? 0 : std::int64_t(std::clamp(number, -4294967295.0, 4294967295.0));
    return true;
  }
  // Other kinds go through the general conversion, which is limited to 32 signed bits.
  std::int32_t whole = 0;
  if (!TruncatedArgument(parser, args, index, whole)) return false;
  out.number = whole;
  return true;
}

}  // namespace

void SetAnalysisTextRoutine(AnalysisTextRoutine routine) { sEngine = routine; }

// A missing engine and a failing one look the same to the caller: both give no text.
std::optional<std::string> RunAnalysisToText(const AnalysisSpec& spec, CNameTable* names) {
  if (!sEngine) return std::nullopt;
  return sEngine(spec, names);
}

// The arguments are, in order, basis, source table, search, breakdowns, columns, from and to, then
// optionally the kind letters and a filter. All names are resolved and the range is settled before
// the engine is called.
void IntrinsicAnalyse(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 7)) return;
  if (!RequireDocumentAccess(parser)) return;
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  std::string texts[5];
  for (std::int32_t i = 0; i < 5; ++i) {
    if (!TextArgument(parser, args, i, texts[i])) return;
    texts[i] = CutUTF8(texts[i], kBookArgumentMax);
  }
  // A kind given by the script replaces all four letters and does not add to them.
  std::string kind = "IEBU", filter;
  if (args->Count() > 7 && !TextArgument(parser, args, 7, kind)) return;
  if (args->Count() > 8 && !TextArgument(parser, args, 8, filter)) return;
  kind = CutUTF8(kind, kKindMax);
  // A check-only parse stops here, after the text arguments have converted but before ranges,
  // tables and fields are looked at.
  if (parser->mCheckOnly) return SetTextResult(result, "");
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return ReportError(parser, kErrNoContext);

  RangeValue from, to;
  if (!ReadRange(parser, args, 5, from) || !ReadRange(parser, args, 6, to)) return;
  // Date values pass unchanged. With 202 as the current period, numbers 5 and 230 become 101 and
  // 202.
  if (!from.date) from.number = std::max<std::int64_t>(from.number, kLowestPeriod);
  if (!to.date) to.number = std::min<std::int64_t>(to.number, periods->Current());

  AnalysisSpec spec;
  Str255 source;
  CToPStr(texts[1].c_str(), source, 255);
  spec.sourceTable = FindTableByName(source);
  if (spec.sourceTable < 0) return ReportError(parser, kErrUnknownFile);
  for (const std::string& item : BreakdownItems(texts[3])) {
    AnalysisSpec::Breakdown breakdown;
    if (!item.empty() && item[0] == '[') {
      const std::size_t close = item.find(']');
      breakdown.table = spec.sourceTable;
      // For "[Qty*2]" the closing bracket is at 6, so five characters from 1 give "Qty*2". Without
      // a closing bracket the rest of the item is taken.
      breakdown.expression = item.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      spec.breakdowns.push_back(breakdown);
      continue;
    }
    const FileDotField named = ParseFileDotField(item);
    if (named.table < 0) return ReportError(parser, kErrUnknownFile);
    // Table 0 without a dot means a bare field name, which belongs to the source table. The table
    // must be settled before the field is looked up in it.
    breakdown.table = named.table == 0 && !named.hasDot ? spec.sourceTable : named.table;
    Str255 name;
    StringToPStr(named.field, name);
    breakdown.field = FindFieldIndex(breakdown.table, name);
    // Field indexes start at 1, so anything lower means the table has no such field. The item is
    // logged because the error code is the same as for an unknown table.
    if (breakdown.field < 1) {
      LogMessage("[ERROR] bad field name: '%s'", item.c_str());
      return ReportError(parser, kErrUnknownFile);
    }
    spec.breakdowns.push_back(breakdown);
  }

  const std::string& basis = texts[0];
  if (StartsWithNoCase(basis, "Job"))
    spec.flags |= 0x400;
  else if (StartsWithNoCase(basis, "Led"))
    spec.flags |= 0x10000;
  else if (StartsWithNoCase(basis, "Off"))
    spec.flags |= 0x8000;
  bool marked = false;
  // The value names of the basis: transaction details, job sheet items or ledgers.
  const std::int16_t nameList = (spec.flags & 0x400) ? 151 : (spec.flags & 0x10000) ? 156 : 148;
  spec.columns = OutputColumns(texts[4], nameList, marked);
  // A single column over two or more breakdowns switches the mode, and only then does the "#" mark
  // have an effect.
  if (spec.columns.size() == 1 && spec.breakdowns.size() >= 2) {
    spec.mode = 2;
    if (marked) spec.flags &= ~kFlagNoGrandTotal;
  }
  struct KindFlag {
    char letter;
    std::uint32_t set;
  };
  // Letters count in upper case, in any order, and unknown ones are ignored. The default "IEBU"
  // sets 0x1, 0x2, 0x1000 and 0x804, together 0x1807.
  for (const KindFlag& letter : {KindFlag{'I', 0x1}, {'E', 0x2}, {'B', 0x1000}, {'U', 0x804}, {'F', 0x20008},
                                 {'Z', 0x40000}})
    if (kind.find(letter.letter) != std::string::npos) spec.flags |= letter.set;
  if (kind.find('T') != std::string::npos) spec.flags &= ~kFlagNoGrandTotal;

  const bool ledgers = spec.flags & (0x10000 | 0x8000);
  const std::uint32_t fromValue = from.date ? from.seconds : std::uint32_t(std::max<std::int64_t>(from.number, 0));
  // A negative number becomes 0 here, since the unsigned cast would turn it into a huge value that
  // reads as a date.
  const std::uint32_t toValue = to.date ? to.seconds : std::uint32_t(std::max<std::int64_t>(to.number, 0));
  if (!ledgers) {
    // Period numbers lie below 100000, while as seconds since 1904 that figure is already passed
    // early on 2 January 1904, so the size tells the two apart. Both ends must be below it to
    // count as periods.
    if (fromValue < 100000 && toValue < 100000) {
      if (!periods->IsValidPeriod(std::int16_t(toValue))) return ReportError(parser, kErrInvalidPeriod);
      spec.from = std::max<std::uint32_t>(fromValue, kLowestPeriod);
      spec.to = std::max<std::uint32_t>(toValue, kLowestPeriod);
    } else {
      spec.from = fromValue;
      spec.to = toValue;
      spec.flags |= kFlagDateRange;
    }
  } else if (fromValue > 99999 || toValue > 99999) {
    // The ledger bases work in periods, so dates are converted, and ends given in reverse are
    // swapped. With 202 current, a March to January range becomes 201 to 203.
    std::int16_t a = periods->DateToPeriod(fromValue, false), b = periods->DateToPeriod(toValue, false);
    if (a > b) std::swap(a, b);
    // A start below 101, or one at or after the current period, reduces the range to the current
    // period alone: 202 to 203 becomes 202 to 202.
    if (a < kLowestPeriod || a >= periods->Current()) a = b = periods->Current();
    spec.from = std::uint32_t(a);
    spec.to = std::uint32_t(b);
  } else {
    if (!periods->IsValidPeriod(std::int16_t(toValue))) return ReportError(parser, kErrInvalidPeriod);
    spec.from = std::max<std::uint32_t>(fromValue, kLowestPeriod);
    spec.to = std::max<std::uint32_t>(toValue, kLowestPeriod);
  }
  spec.search = texts[2];
  spec.filter = CutUTF8(filter, kBookArgumentMax);

  // The script's name table goes along, so the engine receives the scope the expression runs in.
  const std::optional<std::string> text = RunAnalysisToText(spec, parser->mNames);
  if (!text) {
    result->Clear();
    result->kind = kValueError;
    result->payload.code = kErrBadSearch;
    return;
  }
  SetTextResult(result, *text);
}
