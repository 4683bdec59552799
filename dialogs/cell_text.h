// The text of a record list's cells: a field's text, or the value of a calculated column,
// an expression evaluated for the row's record, optionally followed by ';' and a format
// part evaluated with "_value" bound to the value. Calculated columns run under a time
// budget: a column whose evaluation takes longer than the document's limit (35 ms when 0)
// is marked slow and shows ">calc too slow<"; once ten are marked every calculated column
// does, until a drawing pass starts 10 ticks or more after the last mark. Expressions run
// with the record-evaluation flag set (no file, network, process or record-writing
// built-ins), since any user may store them in a layout. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/record_columns.h"

class CRecord;
class CNameTable;
class CVariable;
class CompiledExpression;
struct ScriptValue;

constexpr const char kCalcTooSlow[] = ">calc too slow<";
constexpr int kMaxSlowColumns = 10;

// Length 1 to 16, every character a digit or '.', or '-' first.
bool IsNumericText(std::string_view text);
// Exactly 14 digits (yyyymmddhhmmss), the first at most '2', the hour's tens at most '2'.
bool IsTimestampText(std::string_view text);
// The n-th (from 0) tab-separated element; the last ends at the first newline.
std::string NthTabField(std::string_view text, int n);
// Splits an expression at its first ';' outside quotes, backquotes and brackets into the
// value part and the format part; false (format empty) when it has none.
bool SplitFormatPart(std::string_view expression, std::string& value, std::string& format);
// A number of a calculated column: in a 'D' column money style (two decimals) when it has
// at most two decimals, else up to eight decimals without trailing zeros; in an 'R' column
// (cached cells) always the latter; empty for other kinds (the caller converts).
std::string FormatColumnNumber(double value, char kind);
// A field column's text: "bad field # %d" outside -10 .. 255, else the record's field text.
std::string FieldCellText(CRecord& record, std::int16_t field);

class CColumnCalculator {
 public:
  // Milliseconds of a steady clock; tests inject their own.
  using Clock = std::function<double()>;
  explicit CColumnCalculator(CRecord* record, Clock clock = nullptr);
  ~CColumnCalculator();
  CColumnCalculator(const CColumnCalculator&) = delete;
  CColumnCalculator& operator=(const CColumnCalculator&) = delete;

  // The text of calculated column index for the record as it stands now.
  std::string CellText(int index, const RecordListColumn& column);
  // The value of the column's expression as text, with no formatting; false when the
  // column is slow or the expression fails (the sort by a calculated column uses it).
  bool Evaluate(int index, const RecordListColumn& column, std::string& text, double* number);

  void SetTimeLimit(int milliseconds) { mLimit = milliseconds > 0 ? milliseconds : 35; }
  void SetTimingOff(bool off) { mTimingOff = off; }
  // A drawing pass starts: the slow marks are forgotten 10 ticks after the last one.
  void StartDrawing();
  int SlowCount() const { return mSlowCount; }
  // Forgets compiled expressions (the columns changed).
  void ForgetColumns();
  // The column's expression as a server's row cache reads it: the value part read against
  // the record's names, its constants folded, printed back with the table's field names;
  // "error in column expr" when it does not read.
  std::string ServerExpression(const RecordListColumn& column);
  // The text a server sent for a calculated column, as the column shows it: its format
  // part run with "_value" holding the text (a date for a time stamp, a number when it
  // reads as one); without a
  // format part a number in a 'D' or 'R' column formatted as such, other text unchanged.
  std::string FormatSentText(int index, const RecordListColumn& column, const std::string& sent);
  // Binds "stocktakeLocation" for these columns to the location whose stocktake figures
  // they show: read here as a text, and sent to a server as one, so that the server works
  // the figures out for this list's location rather than for its own.
  void SetStocktakeLocation(const std::string& location);

 private:
  void MakeNames();
  // Every reference to "stocktakeLocation" in the tree becomes the bound location's text.
  void BindLocationLiterals(ScriptValue* operand) const;
  struct Compiled;
  Compiled* CompiledFor(int index, const RecordListColumn& column);
  bool IsMarkedSlow(int index) const;
  void MarkSlow(int index);

  CRecord* mRecord;
  Clock mClock;
  std::unique_ptr<CNameTable, void (*)(CNameTable*)> mNames;
  std::unique_ptr<CNameTable, void (*)(CNameTable*)> mFormatNames;
  CVariable* mValueVariable = nullptr;  // "_value", held by mFormatNames
  std::map<int, std::unique_ptr<Compiled>> mCompiled;
  std::optional<std::string> mStocktakeLocation;  // unset: the language's global
  int mLimit = 35;
  bool mTimingOff = false;
  int mSlow[kMaxSlowColumns] = {};
  int mSlowCount = 0;
  double mLastSlowMark = 0;
};
