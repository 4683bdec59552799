// Columns of a custom report: the period each column stands for, the figures of a ledger
// by column type with their signs, Calculation columns, the Column Headings line with its
// cache, and totals lines printed from an accumulator.
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "accounting/periods.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "reports/interp/data/column_first_periods_table.h"
#include "reports/interp/data/column_periods_table.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/value_conversions.h"

using reports_interp_data::kColumnPeriodsTable;
using reports_interp_data::kColumnFirstPeriodsTable;

namespace {

// Works out what each report column shows on a ledger line, on the headings line and on a totals
// line. ComputeLineValues goes through the columns from left to right, adding raw figures to mLine
// and signed ones to mAdj. AccumulateLine adds mLine to the active accumulators, and
// PrintTotalsLine prints one of them by putting a copy in the place of mAdj, where CalculateColumn
// looks up its operands. The loops use the members columnNumber and columnPeriod as their current
// position, so both are changed after a call.
constexpr std::int32_t kColumnCode = 0, kColumnDescription = 1, kColumnBlank = 2, kColumnAccountant = 39;
constexpr std::int32_t kColumnTwoOperands = 17, kColumnExpression = 18;

// Each code must have two characters, as both are packed into the number compared.
bool TypeIn(std::uint16_t type, std::initializer_list<const char*> codes) {
  for (const char* code : codes)
    if (type == TwoCharCode(code[0], code[1])) return true;
  return false;
}

// The period a row of a column-period table gives a column of type in the run period p
// with the column's parameter x: from p, from the start of p's year (base Y) or to the
// start of the year it lands in (base A), moved by years of n periods, a constant and x
// (or x capped at n). False, out untouched, when the table has no row for the type.
bool PeriodByRule(const TsvTable& t, std::int32_t type, std::int16_t p, int x, const CPeriods& periods,
                  std::int16_t& out) {
  for (std::size_t i = 0; i < t.rows; ++i) {
    // The first row with the type decides.
    if (std::atoi(t.Cell(i, t.Column("type"))) != type) continue;
    const int n = periods.PeriodsPerYear();
    const std::string base = t.Cell(i, t.Column("base"));
    const std::string use = t.Cell(i, t.Column("parameter"));
    // Years become periods here: -1 year at 12 periods a year gives an offset of -12.
    int offset = std::atoi(t.Cell(i, t.Column("years"))) * n + std::atoi(t.Cell(i, t.Column("constant")));
    if (use == "X") offset += x;
    // With 12 periods a year, a parameter of 15 adds 12.
    if (use == "min") offset += std::min(x, n);
    // A period is the year times 100 plus its number in the year, so base Y turns 2407 into 2401
    // before moving.
    out = periods.AddPeriods(base == "Y" ? std::int16_t(p - p % 100 + 1) : p, offset);
    // Base A goes back to the start of the year after moving: landing on 2305 gives 2301.
    if (base == "A") out = std::int16_t(out - out % 100 + 1);
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::int32_t> CRGTerp::ColumnTypes() const {
  std::vector<std::int32_t> types;
  for (const CRGColumn& column : mDocument.columns) types.push_back(column.columnType);
  return types;
}

// Replaces the three line accumulators, and with them whatever they held, by new ones shaped to
// the document's present columns.
void CRGTerp::MakeLineAccumulators() {
  const std::vector<std::int32_t> types = ColumnTypes();
  mSys.reset(new CAccumulator());
  mSys->Init(" sys", types);
  mLine.reset(new CAccumulator());
  mLine->Init(" line", types);
  mAdj.reset(new CAccumulator());
  mAdj->Init(" adj", types);
}

void CRGTerp::ResizeAccumulators() {
  const std::vector<std::int32_t> types = ColumnTypes();
  // The table also holds the accumulators' variables, so the cast picks out the accumulators. Its
  // entries count from 1.
  for (std::int32_t i = 1; i <= mAccumulatorNames->Count(); ++i)
    if (auto* accumulator = dynamic_cast<CAccumulator*>(mAccumulatorNames->IdentifierAt(i))) accumulator->Resize(types);
}

void CRGTerp::AddColumnVariables() {
  for (const CRGColumn& column : mDocument.columns) {
    // A column without an ident cannot be named in a formula and gets no variable.
    if (column.ident.empty()) continue;
    auto* variable = new CColumnVar(this);
    Str255 name = {0};
    StringToPStr(column.ident, name, kMaxIdentifierName);
    variable->SetName(name);
    mReportNames->Insert(variable);
  }
}

// A new accumulator brings its variables with it: "Sales" with a column "Jan" adds "Sales.count"
// and "Sales.Jan". makeInactive has no effect on one that already exists.
CAccumulator* CRGTerp::FindOrMakeAccumulator(const std::string& name, bool makeInactive) {
  Str255 pname = {0};
  // Cut to 31 characters here and again in Init, so that a longer name finds its accumulator the
  // next time.
  StringToPStr(name, pname, 31);
  if (auto* found = dynamic_cast<CAccumulator*>(CNameTable::Lookup(mAccumulatorNames, pname, 1))) return found;
  auto* accumulator = new CAccumulator();
  accumulator->Init(name.substr(0, 31), ColumnTypes());
  if (makeInactive) accumulator->mActive = false;
  mAccumulatorNames->Insert(accumulator);
  Str255 varName = {0};
  StringToPStr(name + ".count", varName, kMaxIdentifierName);
  // Column -1 marks the count; the variables of real columns below are numbered from 1.
  auto* count = new CAccumColVar(accumulator, -1);
  count->SetName(varName);
  mAccumulatorNames->Insert(count);
  for (std::size_t c = 0; c < mDocument.columns.size(); ++c) {
    if (mDocument.columns[c].ident.empty()) continue;
    auto* variable = new CAccumColVar(accumulator, std::int16_t(c + 1));
    StringToPStr(name + "." + mDocument.columns[c].ident, varName, kMaxIdentifierName);
    variable->SetName(varName);
    mAccumulatorNames->Insert(variable);
  }
  return accumulator;
}

void CRGTerp::AccumulateLine() {
  for (std::int32_t i = 1; i <= mAccumulatorNames->Count(); ++i) {
    auto* accumulator = dynamic_cast<CAccumulator*>(mAccumulatorNames->IdentifierAt(i));
    // Takes mLine, the figures before their signs are adjusted. Inactive accumulators are passed
    // over.
    if (accumulator && accumulator->mActive) accumulator->Add(*mLine);
  }
}

// The column counts from 1. When its type has no rule, or there are no periods, columnPeriod keeps
// what it held before.
void CRGTerp::SetColumnPeriod(std::int32_t column) {
  if (const CPeriods* periods = Periods())
    PeriodByRule(kColumnPeriodsTable, ColumnTypeAt(column), period,
                 mDocument.columns[std::size_t(column - 1)].periodParameter, *periods, columnPeriod);
}

std::int16_t CRGTerp::FirstPeriodNeeded(const CRGColumn& column, std::int16_t f) const {
  // Without periods or a rule for the type the answer is f itself.
  std::int16_t first = f;
  if (const CPeriods* periods = Periods())
    PeriodByRule(kColumnFirstPeriodsTable, column.columnType, f, column.periodParameter, *periods, first);
  return first;
}

// withCalculations decides whether Calculation columns are added at all, and adjusted whether mAdj
// is filled besides mLine. Without periods nothing is computed.
void CRGTerp::ComputeLineValues(CLedger& ledger, bool withCalculations, bool adjusted) {
  const CPeriods* periods = Periods();
  if (!periods) return;
  const std::int16_t p = period;
  const int n = periods->PeriodsPerYear();
  const std::int16_t yearStart = std::int16_t(p - p % 100 + 1);
  // The last period of a period's year: 2407 becomes 2412 with 12 periods a year.
  const auto lastOfYear = [&](std::int16_t q) { return std::int16_t(q - q % 100 + n); };
  for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
    const CRGColumn& column = mDocument.columns[std::size_t(columnNumber - 1)];
    const std::int32_t t = column.columnType;
    const bool budgetB = column.budget != 0;
    SetColumnPeriod(columnNumber);
    const std::int16_t g = columnPeriod;
    double x = 0;
    bool add = true;
    switch (t) {
      // These columns carry no figure, so nothing is added for them.
      case 0: case 1: case 2: case 39: case 40:
        add = false;
        break;
      case 3: case 4: case 6: case 7: case 23: case 24: case 25: case 26:
        // A period after the run's own has no actual to show: it takes the budget if one of the
        // two header flags asks for it, else it stays 0.
        if (g > p) {
          if (headerFlags & (0x8 | 0x400)) x = ledger.RBudget(g, (headerFlags & 0x400) != 0);
        } else {
          x = ledger.RActual(g);
        }
        break;
      case 5: x = ledger.RYearToDate(p); break;
      // The year to date as it stood one full year earlier: run period 2407 looks at 2307.
      case 8: x = ledger.RYearToDate(periods->AddPeriods(p, -n)); break;
      case 9: case 10: case 12: case 13: case 30: case 32: case 34: case 35: case 36:
      case 29: case 31: case 33:
        x = ledger.RBudget(g, budgetB);
        break;
      case 11: x = ledger.RBudgetYearToDate(p, budgetB); break;
      case 14: x = ledger.RBudgetYearToDate(periods->AddPeriods(p, -n), budgetB); break;
      case 37: x = ledger.RBudgetYearToDate(periods->AddPeriods(p, n), budgetB); break;
      case 15: case 16: case 38: {
        // Adds up the budget of the whole year that the column's period falls in, from its first
        // period on.
        const std::int16_t first = std::int16_t(g - g % 100 + 1);
        for (int k = 0; k < n; ++k) x += ledger.RBudget(periods->AddPeriods(first, k), budgetB);
        break;
      }
      case 19: x = ledger.RBalance(p); break;
      case 22: x = ledger.RBalance(periods->AddPeriods(p, -n)); break;
      case 20: {
        const std::int16_t c = periods->Current();
        // In the current year this stops at the current period, in another year at the last one.
        // With 2405 current, a run in 2402 reads 2405 and a run in 2307 reads 2312.
        x = ledger.RYearToDate(c / 100 == p / 100 ? c : lastOfYear(p));
        break;
      }
      // The full previous year: from 2407 back to 2401, one period earlier to 2312.
      case 21: x = ledger.RYearToDate(lastOfYear(periods->AddPeriods(yearStart, -1))); break;
      case 27: case 28: case 41: case 42:
        // A future balance is the balance at p plus the budgets after it up to g: from 2410 to
        // 2502, those of 2411, 2412, 2501 and 2502. The test on q ends the loop if AddPeriods
        // yields no valid period.
        if (g > p) {
          x = ledger.RBalance(p);
          if (headerFlags & (0x8 | 0x400))
            for (std::int16_t q = periods->AddPeriods(p, 1); q > 0 && q <= g; q = periods->AddPeriods(q, 1))
              x += ledger.RBudget(q, (headerFlags & 0x8) == 0);
        } else {
          x = ledger.RBalance(g);
        }
        break;
      case kColumnTwoOperands:
      case kColumnExpression: {
        std::string text;
        // Operands come from mAdj, which at this point holds the new figures of the columns to the
        // left only.
        x = CalculateColumn(columnNumber, text);
        add = withCalculations;
        break;
      }
      default:
        add = false;
        break;
    }
    if (!add) continue;
    mLine->AddToColumn(columnNumber, x);
    if (!adjusted) continue;
    // Operands taken from mAdj already have their signs, so a calculated result is not turned
    // again.
    if (t != kColumnTwoOperands && t != kColumnExpression) x = SignedValue(column, RawField16(ledger, LedgerFields::Type), x);
    mAdj->AddToColumn(columnNumber, x);
  }
}

double CRGTerp::SignedValue(const CRGColumn& column, std::uint16_t type, double x) const {
  // Setting 1 always reverses, 3 goes by the account type, and other settings leave the figure
  // alone.
  if (column.signs == 1) return -x;
  if (column.signs != 3) return x;
  // Credit types show with their natural sign; in a floating part an account of the
  // opposite side shows as the part's side does.
  const bool flip = FloatingRuleApplies() && NaturalSign(type) != NaturalSign(mPartAccountType);
  if (TypeIn(type, {"CA", "CS", "EX", "TA"})) return flip ? -x : x;
  // An income of -500 shows as 500, or stays -500 when flipped.
  if (TypeIn(type, {"CL", "IN", "SA", "SF", "TL"})) return flip ? x : -x;
  return x;
}

// The listed types give -1 and every other type 1; SignedValue only compares two of these results.
int NaturalSign(std::uint16_t type) { return TypeIn(type, {"CL", "IN", "I_", "SA", "TL"}) ? -1 : 1; }

// Returns the column's number. The text is filled in two cases, an error message or a column of
// format -1, and the number is then 0.
double CRGTerp::CalculateColumn(std::int32_t columnIndex, std::string& text) {
  const CRGColumn& column = mDocument.columns[std::size_t(columnIndex - 1)];
  text.clear();
  if (column.columnType == kColumnExpression) {
    // The formula's first byte is its length and the characters follow it.
    const std::string formula(reinterpret_cast<const char*>(column.formula.data()) + 1, column.formula[0]);
    ScriptValue value;
    if (!Evaluate(formula, InnermostNames(), value)) {
      errorCode = value.IsError() ? value.payload.code : 1;
      std::string message = ParserErrorText(value);
      message += column.ident.empty() ? " in column calculation in column #" + std::to_string(columnIndex)
                                      : " in column calculation in column " + column.ident;
      errorText = message.substr(0, 255);
      text = errorText;
      // Cleared only now, since the message was built from the value.
      value.Clear();
      return 0;
    }
    if (column.format == -1) {
      ValueToText(mParser->Modes(), value, kFormatDefault, 0);
      text = std::string(value.Text());
      value.Clear();
      return 0;
    }
    ValueToNumber(value);
    // A result that does not convert to a number counts as 0.
    const double x = value.kind == kValueNumber ? value.payload.number : 0;
    value.Clear();
    return x;
  }
  if (column.columnType != kColumnTwoOperands) return 0;
  const std::string first = column.FormulaFirst(), second = column.FormulaSecond();
  // An operand left out makes the result 0, before the operator is looked at.
  if (first.empty() || second.empty()) return 0;
  const auto operand = [&](const std::string& text) -> double {
    // A first character that is a digit makes the operand a number, so it is not looked up as a
    // column.
    if (std::isdigit(static_cast<unsigned char>(text[0]))) return ReadNumber(text);
    const auto findColumn = [&](const std::string& ident) {
      std::int32_t found = 0;
      // The search ignores case and does not stop at a match, so of two columns with the same
      // ident the last one counts.
      for (std::size_t c = 0; c < mDocument.columns.size(); ++c)
        if (!mDocument.columns[c].ident.empty() && strcasecmp(mDocument.columns[c].ident.c_str(), ident.c_str()) == 0)
          found = std::int32_t(c + 1);
      return found;
    };
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
      // "Sales.Jan" reads column Jan of the accumulator Sales, which is created here if it does
      // not exist yet.
      CAccumulator* accumulator = FindOrMakeAccumulator(text.substr(0, dot), false);
      return accumulator->ValueAt(findColumn(text.substr(dot + 1)));
    }
    // During PrintTotalsLine this is the copy of the totals, so the same formula then works on
    // totals.
    return mAdj->ValueAt(findColumn(text));
  };
  const double a = operand(first), b = operand(second);
  switch (column.FormulaOperator()) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
    case '%':
      // Both operators give a percentage: 50 and 200 yield 25. A divisor that counts as zero gives
      // infinity instead of a division.
      return IsZeroAmount(b) ? std::numeric_limits<double>::infinity() : a * 100 / b;
    default:
      return std::numeric_limits<double>::infinity();
  }
}

void CRGTerp::PrintColumnHeadings(bool printNow, bool asPageHeading) {
  // Headings are evaluated once and then reused, so a change of period shows in them only after
  // the cached ruler has been dropped.
  if (!mHeadingRulerCache) {
    // Columns whose type has no period rule keep this value or that of the column before.
    columnPeriod = period;
    mLineBuffer.clear();
    for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
      const CRGColumn& column = mDocument.columns[std::size_t(columnNumber - 1)];
      if (column.columnType >= 3 && column.columnType <= 42) SetColumnPeriod(columnNumber);
      std::string text;
      EvaluateText(column.heading, text, nullptr);
      EvaluateCell(text, nullptr, -1, nullptr);
      // A column this narrow shows no text, but its empty field is still appended so that later
      // fields stay on their tabs.
      if (column.width <= 4) text.clear();
      AppendField(text);
    }
    EndLine();
    mHeadingTextCache = mLineBuffer;
    mHeadingRulerCache = std::make_unique<CRepRuler>(mColumnRuler);
    // The flag is set on the copy, leaving mColumnRuler fit for ordinary lines.
    mHeadingRulerCache->rulerFlags = std::int16_t(mHeadingRulerCache->rulerFlags | kRulerPageHeading);
  }
  // Keeps the headings from standing alone on the last line of a page.
  if (mReport->LinesLeft() < 2) mReport->ForcePageBreak();
  CRepRuler ruler = *mHeadingRulerCache;
  if (printNow) {
    mReport->SetRuler(&ruler);
    mReport->PutLine(mHeadingTextCache);
    // The report was given the address of the local ruler, so it must be switched back before that
    // ruler goes out of scope.
    mReport->SetRuler(&mColumnRuler);
  }
  if (asPageHeading) mReport->SetPageHeading(std::make_unique<CRepRuler>(ruler), mHeadingTextCache);
}

// Returns the index, from 0, of the last code, description or accountant column, or -1 when there
// is none.
std::int32_t CRGTerp::PrintTotalsLine(CAccumulator& accumulator, const std::string& code, const std::string& name) {
  mLineBuffer.clear();
  Owned<CAccumulator> totals(static_cast<CAccumulator*>(accumulator.Clone()));
  // The copy takes the place of mAdj, so that calculations read the totals while the accumulator
  // itself stays unchanged.
  mAdj.swap(totals);
  for (std::int32_t c = 1; c <= std::int32_t(mDocument.columns.size()); ++c) {
    const CRGColumn& column = mDocument.columns[std::size_t(c - 1)];
    // Ratios must be worked out again from totals: 50 of 200 and 30 of 100 are 25 and 30 percent,
    // but together 80 of 300, about 26.7 and not 55. An expression with another accumMode keeps
    // its accumulated sum.
    if (column.columnType == kColumnTwoOperands || (column.columnType == kColumnExpression && column.accumMode == 0)) {
      std::string text;
      columnNumber = std::int16_t(c);
      // Stored at once, so that a calculation further right can use the result.
      mAdj->StashColumn(c, CalculateColumn(c, text));
    }
  }
  std::int32_t lastTab = -1;
  for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
    const CRGColumn& column = mDocument.columns[std::size_t(columnNumber - 1)];
    const std::size_t index = std::size_t(columnNumber - 1);
    std::string text;
    bool figures = false;
    switch (column.columnType) {
      case kColumnCode: text = code; lastTab = std::int32_t(index); break;
      case kColumnDescription: text = name; lastTab = std::int32_t(index); break;
      case kColumnBlank: break;
      case kColumnAccountant: lastTab = std::int32_t(index); break;
      default: {
        figures = true;
        const double value = mAdj->ValueAt(columnNumber);
        // Format -1 shows no figure, just the currency symbol or a percent sign as the flags say.
        if (column.format == -1) {
          text = (column.numberFlags & 0x1) ? PStrToString(StartNumFormatter().mCurrencySymbol)
                 : (column.numberFlags & 0x2) ? "%" : "";
        } else if ((column.numberFlags & 0x4) && std::fabs(value) <= kMoneyTolerance) {
          // With flag 0x4 a total within the money tolerance of zero prints as empty, and its tab
          // is marked to match.
          if (index < mColumnRuler.tabs.size())
            mColumnRuler.tabs[index].flags = std::int16_t(mColumnRuler.tabs[index].flags | kTabPlainWhenEmpty);
        } else {
          text = FormatNumber(ColumnFormat(column), value);
        }
      }
    }
    // The part's cell runs for its format and width; in a column of figures what it shows on
    // a line stays off the total, elsewhere (a label, a code) its text is the line's.
    std::string cellText = text;
    EvaluateCell(cellText, nullptr, -1, nullptr);
    if (!figures) text = cellText;
    if (column.width <= 4) text.clear();
    AppendField(text);
  }
  EndLine();
  SendLine(mCurrentPart);
  // Gives mAdj its own figures back; the copy is released when the method returns.
  mAdj.swap(totals);
  return lastTab;
}
