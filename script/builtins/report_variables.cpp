/*
 * The name and value pairs of a report request become fixed constants in a name table, each typed
 * as a date, a number or text by the look of its value. DisposeReportSettings empties such a table
 * again, and StCallerVariables puts a caller's table in scope for its own lifetime, with the
 * global names as parent.
 */
#include "script/builtins/report_variables.h"

#include <cctype>
#include <string>

#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

constexpr std::size_t kMaxPairName = 32;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

// Accepts digits, commas and points with at least one digit: "1,234.5" is a number, while "-5" and
// ".," stay text.
bool NumberText(const std::string& text) {
  bool digit = false;
  for (unsigned char c : text) {
    if (std::isdigit(c)) {
      digit = true;
    } else if (c != ',' && c != '.') {
      return false;
    }
  }
  return digit;
}

// The date of eight digits YYYYMMDD when the user's date format writes it and reads it
// back unchanged; 0 otherwise.
Date1904 EightDigitDate(const std::string& text) {
  if (text.size() != 8 || !AllDigits(text)) return 0;
  Str255 digits;
  StringToPStr(text, digits);
  const Date1904 date = ParseDateByFormat(kDateStyleDigits, digits);
  if (date == 0) return 0;
  // A day or month out of range that the parser carried into the next one is no date.
  Str255 digitsBack;
  // If the parser carries 20240230 over to 1 March, it is written back as 20240301, which differs
  // from the input and is refused.
  FmtDtoP_Fixed(kDateStyleDigits, date, digitsBack);
  if (PStrToString(digitsBack) != text) return 0;
  Str255 written;
  FormatDateDefault(date, written);
  // The second round trip uses the user's own format; one that drops the century, for instance,
  // may read back another date, which also gives 0.
  return StartNumFormatter().ParseDate(written) == date ? date : 0;
}

}  // namespace

void SetReportSettingsFromPairs(CNameTable& names, const AssociativeList& pairs) {
  for (std::size_t i = 0; i < pairs.Count(); ++i) {
    const std::string value = CutReportText(pairs.ValueAt(i));
    Str255 name;
    StringToPStr(pairs.NameAt(i), name, kMaxPairName);
    auto* constant = new CConstant;
    constant->SetName(name);
    constant->mFixed = true;
    // The date test must come first, since eight digits also pass as a number: 20240315 becomes a
    // date, and 20241399, which is none, falls through to the number.
    if (const Date1904 date = EightDigitDate(value)) {
      constant->mValue.SetDate(date);
    } else if (NumberText(value)) {
      Str255 text;
      StringToPStr(value, text);
      constant->SetNumber(CNumFormatter::ParseNumber(0, text));
    } else {
      constant->SetText(value);
    }
    names.Insert(constant);
  }
}

void DisposeReportSettings(CNameTable& names) {
  // Counting down keeps the indexes still to be visited valid even if disposing an identifier
  // takes it out of the table.
  for (std::int32_t i = names.Count(); i >= 1; --i) {
    if (CIdentifier* identifier = names.IdentifierAt(i)) identifier->Dispose();
  }
  names.Init(names.mParent, nullptr);
}

StCallerVariables::StCallerVariables(CNameTable* variables) : mVariables(variables) {
  // The global table must not become its own parent, as a lookup climbing the parents would then
  // never end. mScope stays empty here, which tells the destructor there is nothing to undo.
  if (!mVariables || mVariables == gNameTable) return;
  mSavedParent = mVariables->mParent;
  mVariables->mParent = gNameTable;
  mScope.emplace(mVariables);
}

StCallerVariables::~StCallerVariables() {
  if (!mScope) return;
  // Undone in reverse: the scope ends while the table still has the global parent, then the old
  // parent returns. The table must outlive this object.
  mScope.reset();
  mVariables->mParent = mSavedParent;
}

std::string CutReportText(const std::string& text, std::size_t limit) {
  Str255 cut;
  StringToPStr(text, cut, limit);
  return PStrToString(cut);
}
