#include "script/builtins/balance_builtins.h"

#include <algorithm>
#include <functional>
#include <string>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/decimal_sum.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/ledger.h"
#include "records/off_ledger.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "selection/search_expression.h"

namespace {

// Ticks within which a repeated search counts as the same call.
constexpr std::uint32_t kSameSearchTicks = 2;

// The last search of GetBalance or GetMovement during a report, kept for the process.
struct SearchMemory {
  bool remembered = false;
  std::string text;
  std::uint32_t tick = 0;
};
SearchMemory sLastSearch;
std::uint32_t (*sTicks)() = nullptr;
const ProcessStateReset kResetLastSearch([] {
  sLastSearch = {};
  sTicks = nullptr;
});

std::uint32_t Now() { return sTicks ? sTicks() : Ticks(); }

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

void WarnOfRepeatedSearch(CParser* parser, const std::string& search, const char* warning) {
  if (!parser->mErrorList || !parser->mReportExtraMessage) return;
  const bool repeated = sLastSearch.remembered
                            ? SameIgnoringAsciiCase(search, sLastSearch.text) &&
                                  Now() - sLastSearch.tick < kSameSearchTicks
                            : search.empty();
  if (repeated) StringToPStr(warning, parser->mExtraMessage);
  sLastSearch = {true, search, Now()};
}

// The budget a text asks for: 'A' or 'B' as its first character, else none (0).
char BudgetChoice(const std::string& text) {
  return !text.empty() && (text[0] == 'A' || text[0] == 'B') ? text[0] : 0;
}

enum class PeriodAnswer { kPeriod, kBeforeData, kFailed };

// A period-or-date argument (see the header). Budgets reach future periods through their
// dates; cap limits numbers to the current period.
PeriodAnswer ResolvePeriod(CParser* parser, ParameterArray* args, std::int32_t index, const CPeriods& periods,
                           bool budget, bool cap, std::int16_t& period) {
  const ScriptValue& value = *(*args)[index];
  if (value.kind == kValueDate) {
    period = budget ? periods.DateToPeriodExtended(value.payload.date) : periods.DateToPeriod(value.payload.date, false);
  } else {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, index, number)) return PeriodAnswer::kFailed;
    period = std::int16_t(std::clamp<std::int32_t>(number, INT16_MIN, INT16_MAX));
    if (cap && period > periods.Current()) period = periods.Current();
  }
  if (period < periods.FirstPeriodWithData()) return PeriodAnswer::kBeforeData;
  if (periods.IsValidPeriod(period)) return PeriodAnswer::kPeriod;
  ReportError(parser, kErrInvalidPeriod);
  return PeriodAnswer::kFailed;
}

// The document's periods, or error 20 (with the document rules checked first).
const CPeriods* BookPeriods(CParser* parser) {
  if (!RequireDocumentAccess(parser)) return nullptr;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) ReportError(parser, kErrNoContext);
  return periods;
}

// Runs the search on a new selection of the table: the selection, or null after error 21.
// The search is compiled and run before any period is looked at, so a bad search is an
// error whatever the periods turn out to be.
Owned<CSelection> SearchedSelection(CParser* parser, std::int16_t table, const std::string& search) {
  Owned<CSelection> selection(NewSelection(table));
  if (!selection || !RunBuiltinSearch(parser, search, selection.get(), false, false)) {
    ReportError(parser, kErrBadSearch);
    return Owned<CSelection>();
  }
  return selection;
}

// Adds what value answers for each record of the selection, as exact as the amounts are
// (decimal_sum.h).
template <class Record>
double SumOverSelection(std::int16_t table, CSelection& selection, const std::function<double(Record&)>& value) {
  Owned<CRecord> record(NewRecordForTable(table));
  auto* typed = dynamic_cast<Record*>(record.get());
  if (!typed) return 0;
  record->AttachSelection(&selection);
  CDecimalSum total;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    if (record->LoadAt(i)) total.Add(value(*typed));
  }
  return total.Total();
}

// The search, then the sum over what it found; false after error 21.
template <class Record>
bool SumOverSearch(CParser* parser, std::int16_t table, const std::string& search,
                   const std::function<double(Record&)>& value, double& sum) {
  Owned<CSelection> selection = SearchedSelection(parser, table, search);
  if (!selection) return false;
  sum = SumOverSelection<Record>(table, *selection, value);
  return true;
}

// What GetBalance and GetMovement share, up to the periods: the rules, cash mode, the
// search, the optional budget argument (at budgetIndex, after the required ones) and the
// repeated-search warning; the result is then 0. False when the call goes no further (an
// error, or a context that only checks).
struct LedgerCall {
  const CPeriods* periods = nullptr;
  std::string search;
  char budget = 0;
};
bool StartLedgerCall(CParser* parser, ParameterArray* args, std::int32_t budgetIndex, const char* warning,
                     ScriptValue* result, LedgerCall& call) {
  if (!CheckArgumentCount(parser, args, budgetIndex)) return false;
  call.periods = BookPeriods(parser);
  if (!call.periods) return false;
  if (gReportOnCashBasis) {
    ReportError(parser, kErrNotInCashMode);
    return false;
  }
  if (!TextArgument(parser, args, 0, call.search)) return false;
  call.search = CutUTF8(call.search, kBookArgumentMax);
  if (args->Count() > budgetIndex) {
    std::string text;
    if (!TextArgument(parser, args, budgetIndex, text)) return false;
    call.budget = BudgetChoice(text);
  }
  WarnOfRepeatedSearch(parser, call.search, warning);
  result->SetNumber(0);
  return !parser->mCheckOnly;
}

}  // namespace

void SetRepeatedSearchClock(std::uint32_t (*ticks)()) { sTicks = ticks; }

void IntrinsicGetBalance(CParser* parser, ParameterArray* args, ScriptValue* result) {
  LedgerCall call;
  if (!StartLedgerCall(parser, args, 2, kSameSearchWarningBalance, result, call)) return;
  Owned<CSelection> ledgers = SearchedSelection(parser, kLedgerTable, call.search);
  if (!ledgers) return;
  const CPeriods* periods = call.periods;
  const char budget = call.budget;
  std::int16_t period = 0;
  const PeriodAnswer answer = ResolvePeriod(parser, args, 1, *periods, budget != 0, budget == 0, period);
  if (answer != PeriodAnswer::kPeriod) return;
  const std::function<double(CLedger&)> value = [&](CLedger& ledger) {
    return budget ? double(ledger.RBudget(period, budget == 'B')) : ledger.RBalance(period);
  };
  result->SetNumber(SumOverSelection<CLedger>(kLedgerTable, *ledgers, value));
}

void IntrinsicGetMovement(CParser* parser, ParameterArray* args, ScriptValue* result) {
  LedgerCall call;
  if (!StartLedgerCall(parser, args, 3, kSameSearchWarningMovement, result, call)) return;
  Owned<CSelection> ledgers = SearchedSelection(parser, kLedgerTable, call.search);
  if (!ledgers) return;
  const CPeriods* periods = call.periods;
  const char budget = call.budget;
  std::int16_t from = 0, to = 0;
  const PeriodAnswer fromAnswer = ResolvePeriod(parser, args, 1, *periods, budget != 0, false, from);
  if (fromAnswer == PeriodAnswer::kFailed) return;
  const PeriodAnswer toAnswer = ResolvePeriod(parser, args, 2, *periods, budget != 0, false, to);
  if (toAnswer == PeriodAnswer::kFailed || fromAnswer != PeriodAnswer::kPeriod || toAnswer != PeriodAnswer::kPeriod ||
      from > to)
    return;
  const std::int16_t current = periods->Current();
  const std::function<double(CLedger&)> value = [&](CLedger& ledger) {
    double movement = 0;
    for (std::int16_t g = from; g > 0 && g <= to; g = periods->AddPeriods(g, 1)) {
      if (!budget && g > current) break;
      movement += budget ? double(ledger.RBudget(g, budget == 'B')) : ledger.RActual(g);
    }
    return movement;
  };
  result->SetNumber(SumOverSelection<CLedger>(kLedgerTable, *ledgers, value));
}

void IntrinsicGetOffBalance(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  const CPeriods* periods = BookPeriods(parser);
  if (!periods) return;
  std::string search;
  if (!TextArgument(parser, args, 0, search)) return;
  search = CutUTF8(search, kBookArgumentMax);
  result->SetNumber(0);
  const bool budget = args->Count() > 2;
  std::int16_t period = 0;
  if (ResolvePeriod(parser, args, 1, *periods, budget, !budget, period) != PeriodAnswer::kPeriod) return;
  double sum = 0;
  const std::function<double(COffLedger&)> value = [&](COffLedger& record) {
    return budget ? record.RBudget(period) : record.RBalance(period);
  };
  if (SumOverSearch<COffLedger>(parser, kOffLedgerTable, search, value, sum)) result->SetNumber(sum);
}

namespace {

constexpr std::size_t kCurrencyCodeMax = 32;

// A currency code argument that the document knows (the empty code and the home code
// always), cut to kCurrencyCodeMax bytes; else error 27.
bool CurrencyArgument(CParser* parser, ParameterArray* args, std::int32_t index, Str255 code) {
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  const std::string cut = CutUTF8(text, kCurrencyCodeMax);
  StringToPStr(cut, code);
  if (cut.empty() || cut == Currencies().homeCode || CurrencyExists(code)) return true;
  ReportError(parser, kErrUnknownCurrency);
  return false;
}

}  // namespace

void IntrinsicCurrencyConvert(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3) || !RequireDocument(parser)) return;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) {
    ReportError(parser, kErrNoContext);
    return;
  }
  double amount = 0;
  Str255 from, to;
  if (!NumberArgument(parser, args, 0, amount)) return;
  std::int16_t period = periods->Current();
  if (args->Count() > 3) {
    const ScriptValue& value = *(*args)[3];
    if (value.kind == kValueDate) {
      period = periods->DateToPeriod(value.payload.date, false);
    } else {
      std::int32_t number = 0;
      if (!TruncatedArgument(parser, args, 3, number)) return;
      period = std::int16_t(std::clamp<std::int32_t>(number, periods->FirstPeriodWithData(), periods->Current()));
      if (!periods->IsValidPeriod(period)) {
        ReportError(parser, kErrInvalidPeriod);
        return;
      }
    }
  }
  if (!CurrencyArgument(parser, args, 1, from) || !CurrencyArgument(parser, args, 2, to)) return;
  // A refused rate (a code held by several currencies, a zero rate) is 0: no conversion.
  const double fromRate = GetCurrencyRateForPeriod(from, period);
  const double toRate = GetCurrencyRateForPeriod(to, period);
  if (fromRate == 0 || toRate == 0) {
    ReportError(parser, kErrUnknownCurrency);
    return;
  }
  result->SetNumber(amount / fromRate * toRate);
}
