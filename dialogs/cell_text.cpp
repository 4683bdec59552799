/*
 * Turns a record's field or a column's expression into the text a list cell shows. An expression
 * is split into value and format parts, compiled once per column index, then evaluated against
 * what the record holds at each call. The compiled trees refer to name tables built on first use,
 * so the trees must be dropped before the tables. CellText and Evaluate share the slow marks,
 * checking them before an evaluation and perhaps adding one after it. FormatSentText joins at the
 * format part with a value worked out elsewhere, while ServerExpression prints the value part back
 * instead of running it.
 */
#include "dialogs/cell_text.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dialogs/enumeration_popup.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "script/builtins/record_fields.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/value_conversions.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"

namespace {

// A steady clock does not follow changes of the system time, which could otherwise make a column
// look slow.
double SteadyMilliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DisposeNames(CNameTable* names) { NameTableDisposer()(names); }

std::string FormatNumber(std::int32_t format, double value) {
  Str255 out;
  StartNumFormatter().FormatNumber(format, value, out);
  return PStrToString(out);
}

// The ticks (1/60 s) of a millisecond count.
double Ticks(double milliseconds) { return milliseconds * 60.0 / 1000.0; }

// The language's global an item list's stocktake columns name for their location.
constexpr char kStocktakeLocationName[] = "stocktakeLocation";

}  // namespace

// One column's cached compilation. A failed compile is kept too, with its ok flag false, so a
// broken expression is not compiled again for each row.
struct CColumnCalculator::Compiled {
  std::string expression;  // the column's text they were made from
  std::unique_ptr<CompiledExpression> value, format;
  bool valueOk = false, formatOk = false, hasFormat = false;
};

bool IsNumericText(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0))) return false;
  }
  return true;
}

bool IsTimestampText(std::string_view text) {
  if (text.size() != 14) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return text[0] <= '2' && text[8] <= '2';
}

// Cuts the text to its first line, then drops n leading elements. For "a, b, c" separated by tabs
// and n = 2, two removals leave "c"; too few tabs give an empty string.
std::string NthTabField(std::string_view text, int n) {
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos) text = text.substr(0, end);
  for (int i = 0; i < n; ++i) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return {};
    text.remove_prefix(tab + 1);
  }
  return std::string(text.substr(0, text.find('\t')));
}

// Scans once, keeping the open quote character and the bracket depth. Inside quotes only the same
// quote character counts, so brackets and semicolons there are plain text.
// "Balance;NumToText(_value, 9)" splits at index 7, whereas the semicolons in if(a, ";", `;`) are
// all quoted and nothing splits.
bool SplitFormatPart(std::string_view expression, std::string& value, std::string& format) {
  char quote = 0;
  int depth = 0;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '`') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ';' && depth == 0) {
      value = expression.substr(0, i);
      format = expression.substr(i + 1);
      return true;
    }
  }
  value = expression;
  format.clear();
  return false;
}

std::string FormatColumnNumber(double value, char kind) {
  if (kind == 'D') {
    // A remainder after scaling to hundredths means more than two decimals: 12.5 gives 1250 and
    // takes format 1 ("12.50"), 0.125 gives 12.5 and takes format 9 ("0.125").
    const double hundredths = 100.0 * std::fabs(value);
    return FormatNumber(hundredths - std::floor(hundredths) < 1e-7 ? 1 : 9, value);
  }
  if (kind == 'R') return FormatNumber(9, value);
  return {};
}

std::string FieldCellText(CRecord& record, std::int16_t field) {
  if (field < -10 || field > 255) {
    char text[32];
    std::snprintf(text, sizeof text, "bad field # %d", field);
    return text;
  }
  // A payment method shows its name, not its number.
  if (EnumerationPopupItems(record.TableNumber(), field))
    return EnumerationName(record.TableNumber(), field, std::int32_t(RawField16(record, field)));
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

CColumnCalculator::CColumnCalculator(CRecord* record, Clock clock)
    : mRecord(record),
      mClock(clock ? std::move(clock) : Clock(&SteadyMilliseconds)),
      mNames(nullptr, &DisposeNames),
      mFormatNames(nullptr, &DisposeNames) {}

CColumnCalculator::~CColumnCalculator() {
  mCompiled.clear();  // the trees go before the tables they name
}

void CColumnCalculator::ForgetColumns() { mCompiled.clear(); }

// Builds a chain of tables on the first call: the globals, above them the record's names, above
// those a table with "_value". Value parts compile against the middle table and format parts
// against the last, so only a format part is given "_value". A set mNames marks the chain as
// built.
void CColumnCalculator::MakeNames() {
  if (mNames) return;
  // The language's globals and built-ins sit above the record's names: a column may name
  // preferredContactRole or Today() as well as the record's fields and methods. Never a
  // script's own table current now: the names outlive it.
  if (!GlobalNameTable()) MakeParser();
  mNames.reset(new CNameTable(GlobalNameTable(), "columns"));
  AddRecordFields(mNames.get(), mRecord, false);
  AddVirtualFieldsAndMethods(mNames.get(), mRecord);
  mFormatNames.reset(new CNameTable(mNames.get(), "format"));
  mValueVariable = NewIdentifier(PStrConstant("_value"), kValueNumber, 0.0);
  mFormatNames->Insert(mValueVariable);
  // Put in the columns' own table, the bound location is found there ahead of the global of the
  // same name.
  if (mStocktakeLocation) {
    Str255 location;
    StringToPStr(*mStocktakeLocation, location);
    mNames->Insert(NewIdentifier(PStrConstant(kStocktakeLocationName), kValueText, location));
  }
}

void CColumnCalculator::SetStocktakeLocation(const std::string& location) {
  // An unset location differs from an empty one, so a first call with "" still binds the name.
  if (mStocktakeLocation == location) return;
  mStocktakeLocation = location;
  // The names are made again with the new binding, and the columns compiled against them.
  mCompiled.clear();
  // The format table goes first because its parent is mNames. The next CompiledFor or
  // ServerExpression builds both again.
  mFormatNames.reset();
  mNames.reset();
  // The variable went with its table; MakeNames sets the pointer anew.
  mValueVariable = nullptr;
}

// Walks the tree and overwrites matching leaves in place. Without a bound location the tree stays
// as it is, and the name is sent as written.
void CColumnCalculator::BindLocationLiterals(ScriptValue* operand) const {
  if (!operand || !mStocktakeLocation) return;
  if (IsNode(*operand)) {
    BindLocationLiterals(NodeLeft(*operand));
    BindLocationLiterals(NodeRight(*operand));
    return;
  }
  if (!IsIdentifierReference(*operand)) return;
  ConstStr255Param name = ReferenceName(*operand);
  // The name is a Pascal string: its length is in byte 0 and its characters start at byte 1.
  if (!name || !StrCaseEqual(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]), kStocktakeLocationName))
    return;
  ScriptValue text;
  text.kind = kValueText;
  text.payload.handle = NewTextHandle(*mStocktakeLocation);
  text.MoveTo(*operand);
}

std::string CColumnCalculator::FormatSentText(int index, const RecordListColumn& column, const std::string& sent) {
  // This must come first, even for text already worked out: it makes the names, and with them
  // mValueVariable.
  Compiled* compiled = CompiledFor(index, column);
  if (!compiled->hasFormat) {
    if (IsNumericText(sent) && (column.kind == 'D' || column.kind == 'R'))
      return FormatColumnNumber(std::atof(sent.c_str()), column.kind);
    return sent;
  }
  // A format part that does not compile leaves the sent text as it came.
  if (!compiled->formatOk) return sent;
  SavedFlagRestorer noSideEffects;
  mValueVariable->mValue.Clear();
  // Tested before the number, because fourteen digits also pass IsNumericText: "20250131235959"
  // has to become a date for Year(_value) to give 2025.
  if (IsTimestampText(sent)) {
    // yyyymmddhhmmss: a date with its time.
    auto digits = [&](std::size_t at, std::size_t count) { return std::atoi(sent.substr(at, count).c_str()); };
    DateFields fields;
    fields.year = digits(0, 4);
    fields.month = digits(4, 2);
    fields.day = digits(6, 2);
    fields.hour = digits(8, 2);
    fields.minute = digits(10, 2);
    fields.second = digits(12, 2);
    mValueVariable->mValue.kind = kValueDate;
    mValueVariable->mValue.payload.date = FieldsToDate(fields);
  } else if (IsNumericText(sent)) {
    mValueVariable->mValue.kind = kValueNumber;
    mValueVariable->mValue.payload.number = std::atof(sent.c_str());
  } else {
    mValueVariable->mValue.kind = kValueText;
    mValueVariable->mValue.payload.handle = NewTextHandle(sent);
  }
  ScriptValue& formatted = compiled->format->Evaluate();
  std::string text = compiled->format->Text(formatted);
  compiled->format->Release();
  return CutUTF8(text, 255);
}

std::string CColumnCalculator::ServerExpression(const RecordListColumn& column) {
  MakeNames();
  std::string value, format;
  SplitFormatPart(column.expression, value, format);
  CParser parser;
  ScriptValue root;
  parser.mBuildTree = true;
  bool read = parser.ParseExpression(value.c_str(), root, mNames.get()) && !root.IsError();
  parser.mBuildTree = false;
  char text[1000] = {};
  if (read) {
    parser.FoldConstants(&root);
    // Replaced after folding, so the location's text takes no part in it. With MAIN bound,
    // SOHForLocation(stocktakeLocation) prints as SOHForLocation("MAIN").
    BindLocationLiterals(&root);
    read = parser.mError == kScriptNoError && !root.IsError();
    if (read) parser.NodeToText(&root, text, true);
  }
  // Runs on success and failure alike; the printed text is already in the local buffer.
  root.Clear();
  parser.ReleaseOperands();
  return read ? text : "error in column expr";
}

CColumnCalculator::Compiled* CColumnCalculator::CompiledFor(int index, const RecordListColumn& column) {
  std::unique_ptr<Compiled>& slot = mCompiled[index];
  // The text is compared as well as the index, so a column whose expression was edited is compiled
  // again in its slot.
  if (slot && slot->expression == column.expression) return slot.get();
  MakeNames();
  slot = std::make_unique<Compiled>();
  slot->expression = column.expression;
  std::string value, format;
  slot->hasFormat = SplitFormatPart(column.expression, value, format);
  slot->value = std::make_unique<CompiledExpression>(mNames.get());
  slot->valueOk = slot->value->Compile(value.c_str());
  if (slot->hasFormat) {
    slot->format = std::make_unique<CompiledExpression>(mFormatNames.get());
    slot->formatOk = slot->format->Compile(format.c_str());
  }
  return slot.get();
}

bool CColumnCalculator::IsMarkedSlow(int index) const {
  // A full list stops every calculated column, including those that were not marked.
  if (mSlowCount >= kMaxSlowColumns) return true;
  for (int i = 0; i < mSlowCount; ++i)
    if (mSlow[i] == index) return true;
  return false;
}

// Callers turn away marked columns before evaluating, so an index is not entered twice.
void CColumnCalculator::MarkSlow(int index) {
  if (mSlowCount < kMaxSlowColumns) mSlow[mSlowCount] = index;
  ++mSlowCount;
  mLastSlowMark = mClock();
}

void CColumnCalculator::StartDrawing() {
  // Ten ticks are about 167 ms. Counted from the last mark, 100 ms (6 ticks) keeps the marks and
  // 200 ms (12 ticks) clears them all.
  if (mSlowCount && Ticks(mClock() - mLastSlowMark) >= 10) mSlowCount = 0;
}

bool CColumnCalculator::Evaluate(int index, const RecordListColumn& column, std::string& text, double* number) {
  if (!mTimingOff && IsMarkedSlow(index)) {
    text = kCalcTooSlow;
    return false;
  }
  Compiled* compiled = CompiledFor(index, column);
  if (!compiled->valueOk) {
    text = "error in column expr";
    return false;
  }
  SavedFlagRestorer noSideEffects;
  const double start = mClock();
  ScriptValue& value = compiled->value->Evaluate();
  const bool ok = !value.IsError();
  // A result that is not a number gives NAN. On the early returns above, the caller's number is
  // left untouched.
  if (number) *number = value.kind == kValueNumber ? value.payload.number : NAN;
  text = compiled->value->Text(value);
  compiled->value->Release();
  // The limit is checked only afterwards: an overrunning evaluation still delivers its text, and
  // later calls get the notice.
  if (!mTimingOff && mClock() - start > mLimit) MarkSlow(index);
  return ok;
}

std::string CColumnCalculator::CellText(int index, const RecordListColumn& column) {
  if (column.expression.empty()) return "calculation missing";
  if (!mTimingOff && IsMarkedSlow(index)) return kCalcTooSlow;
  Compiled* compiled = CompiledFor(index, column);
  if (!compiled->valueOk) return "error in column expr";
  SavedFlagRestorer noSideEffects;
  // Taken after CompiledFor, so compiling is not charged to the column, while the value and format
  // parts count together.
  const double start = mClock();
  ScriptValue& value = compiled->value->Evaluate();
  std::string text;
  // An error value, or a format part that failed to compile, takes the plain branch and shows the
  // value's own text.
  if (compiled->hasFormat && compiled->formatOk && !value.IsError()) {
    mValueVariable->mValue.Clear();
    // Copied into "_value" before the release, since value is a reference to the compiled
    // expression's result.
    value.CopyTo(mValueVariable->mValue);
    compiled->value->Release();
    ScriptValue& formatted = compiled->format->Evaluate();
    text = compiled->format->Text(formatted);
    compiled->format->Release();
  } else {
    if (value.kind == kValueNumber && column.kind == 'D') text = FormatColumnNumber(value.payload.number, 'D');
    else text = compiled->value->Text(value);
    compiled->value->Release();
  }
  if (!mTimingOff && mClock() - start > mLimit) MarkSlow(index);
  return CutUTF8(text, 1020);
}
