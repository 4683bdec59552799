/*
 * Turns script calls into requests to the window layer: three built-ins choose or run completion
 * and validation sources for an edit field, and one runs a table's code check. Each checks the
 * argument count, resolves the window from argument 0, then converts its remaining arguments and
 * finds the field before it hands both to the object ScriptWindows() returns. The helpers report
 * failure through a null or false return, at which the built-in simply ends; a conversion error
 * has been raised by then. Nothing is kept here between calls.
 */
#include "script/builtins/window_field_builtins.h"

#include <cstdint>
#include <string>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_windows.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kTextArgumentBytes = 255;
constexpr std::size_t kCodeTextBytes = 31, kTableNameBytes = 32;
constexpr std::int16_t kAccountCodes = 0, kLedgerCodes = 1;
constexpr std::string_view kListRule = "List:";

MScriptWindows& Windows() { return ScriptWindows(); }

// Null both for a value that is no handle and for a handle without an open window; callers treat
// the two alike and end without an error.
CForm* ResolveWindow(const ScriptValue& value) {
  if (value.kind != kValueHandle) return nullptr;
  return Windows().FindWindowForHandle(value.payload.scriptHandle);
}

// The edit field of argument 1 (a number, truncated, or an item's name); null when the item
// is no edit field, and when the argument does not convert (its error raised). item is
// the field's item.
CPane* FieldArgument(CParser* parser, ParameterArray* args, CForm& window, std::int16_t& item) {
  // Set first so that a failed conversion never leaves the caller with a stale item number.
  item = -1;
  if ((*args)[1]->kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 1, number)) return nullptr;
    item = static_cast<std::int16_t>(number);
  } else {
    std::string name;
    if (!TextArgument(parser, args, 1, name)) return nullptr;
    item = Windows().FindItemIndex(window, name);
  }
  // Items count from 1, so with 3 items 1 to 3 pass and 0 and 4 do not. The result of a name
  // lookup goes through the same test.
  if (item < 1 || item > Windows().ItemCount(window)) return nullptr;
  return Windows().EditField(window, item);
}

CPane* FieldArgument(CParser* parser, ParameterArray* args, CForm& window) {
  std::int16_t item = -1;
  return FieldArgument(parser, args, window, item);
}

// Argument index, when given, as a flag: true when absent or not 0.
bool FlagArgument(CParser* parser, ParameterArray* args, std::int32_t index, bool absent, bool& flag) {
  flag = absent;
  // The index counts from 0: with three arguments, index 3 is the absent fourth, as 3 <= 3, and
  // the default stands.
  if (args->Count() <= index) return true;
  double number = 0;
  if (!NumberArgument(parser, args, index, number)) return false;
  // Negative numbers and fractions count as set too, since 0.5 is not 0.
  flag = number != 0;
  return true;
}

// Argument index, when given, as a whole number (0 when absent).
bool KindArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& kind) {
  kind = 0;
  // An absent argument ends the test at once with kind 0, so nothing is converted and no error can
  // arise.
  return args->Count() <= index || TruncatedArgument(parser, args, index, kind);
}

bool IsTab(char c) { return c == '\t' || c == '\v'; }

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  // Empty or all-blank text has no first character to keep; without this exit substr would be
  // given npos as its start and throw.
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(first, last - first + 1);
}

// One line for each element of the array, in order: " name\t text\n", the text trimmed and
// its tabs and line feeds made "_" so that the line keeps its form.
std::string LinesOfArray(CAssociativeArray& array) {
  // An element named A1 with the text " red<TAB>box " gives the line " A1<TAB> red_box", ended by
  // a line feed. An element that is no variable keeps an empty text but still gets a line.
  std::string lines;
  for (std::int32_t n = 1; n <= array.Count(); ++n) {
    CIdentifier* element = array.IdentifierAt(n);
    if (!element) continue;
    std::string text;
    if (CVariable* variable = element->AsVariable()) variable->GetStringValue(text);
    text = Trimmed(text);
    for (char& c : text)
      if (IsTab(c) || c == '\n') c = '_';
    lines += " " + PStrToString(element->mName) + "\t " + text + "\n";
  }
  return lines;
}

}  // namespace

bool IsCompletionData(std::string_view lines) {
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    // Literal data is cut to 255 bytes before it gets here, so its last line may stop anywhere;
    // judging it would reject data whose complete lines are all well formed.
    if (end == std::string_view::npos) break;  // the unfinished last line
    const std::string_view line = lines.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    // The size is tested first because an empty line has no character 0. In " A<TAB> Apple" the
    // TAB is at 2, the lowest position that leaves room for a code; in " <TAB> Apple" it is at 1
    // and the line fails.
    if (line.size() < 2 || line[0] != ' ' || tab == std::string_view::npos || tab < 2) return false;
    if (tab + 1 >= line.size() || line[tab + 1] != ' ') return false;
    // Position 0 is known to be a blank and the TAB found above is skipped, so this finds a second
    // TAB or a vertical tab on either side of it.
    for (std::size_t i = 1; i < line.size(); ++i)
      if (i != tab && IsTab(line[i])) return false;
    start = end + 1;
  }
  return true;
}

// The source is converted before the field, so when arguments 1 and 2 are both unusable the error
// raised is that of argument 2. The kinds of source are then tried in order: array, empty text,
// "List:" prefix, leading blank, table name.
void IntrinsicAutoFillField(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!RequireDocument(parser) || !CheckExactCount(parser, args, 3)) return;
  CForm* window = ResolveWindow(*(*args)[0]);
  if (!window) return;
  const ScriptValue& source = *(*args)[2];
  CAssociativeArray* array = source.kind == kValueArray ? source.payload.array : nullptr;
  std::string name;
  if (!array) {
    if (!TextArgument(parser, args, 2, name)) return;
    name = CutText(name, kTextArgumentBytes);
  }
  CPane* field = FieldArgument(parser, args, *window);
  if (!field) return;
  // Must precede the empty-name test, since name is never filled for an array.
  if (array) return Windows().CompleteFromLines(*field, LinesOfArray(*array));
  if (name.empty()) return;
  // The prefix matches in any case, and what follows goes on unchanged: "list:Colours" asks for
  // the validation list "Colours".
  if (name.size() >= kListRule.size() && StrCaseEqual(std::string_view(name).substr(0, kListRule.size()), kListRule))
    return Windows().CompleteFromValidationList(*field, name.substr(kListRule.size()));
  if (name[0] == ' ') {
    if (IsCompletionData(name)) return Windows().CompleteFromLines(*field, name);
    LogMessage("[ERROR] AutoFillField: autocomplete data does not conform to format \" code\\t description\\n\"");
    return;
  }
  Str255 table;
  StringToPStr(name, table);
  const std::int16_t number = FindTableByName(table);
  // A negative number means that no table has this name, and the field is left as it was.
  if (number >= 0) Windows().CompleteFromTable(*field, number);
}

void IntrinsicValidateFieldWithValidationString(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  // The answer is 0 from here on, so each early return below reports "not passed" without setting
  // it again.
  SetNumberResult(result, 0);
  CForm* window = ResolveWindow(*(*args)[0]);
  if (!window) return;
  std::string rule;
  if (!TextArgument(parser, args, 2, rule)) return;
  rule = CutText(rule, kTextArgumentBytes);
  // A list reference names a grid's cell editor, which is no edit field: nothing checked.
  if ((*args)[1]->kind == kValueHandle) return;
  CPane* field = FieldArgument(parser, args, *window);
  if (field) SetNumberResult(result, Windows().ValidateFieldText(*field, rule) ? 1 : 0);
}

void IntrinsicAutoFillAcctDeptField(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!RequireDocument(parser) || !CheckExactCount(parser, args, 3)) return;
  CForm* window = ResolveWindow(*(*args)[0]);
  if (!window) return;
  // The item number is needed besides the field, because the text is read by window and item.
  std::int16_t item = -1;
  CPane* field = FieldArgument(parser, args, *window, item);
  if (!field) return;
  double wantDepartment = 0;
  if (!NumberArgument(parser, args, 2, wantDepartment)) return;
  std::string text;
  Windows().GetItemText(*window, item, text);
  // A code that names its department already completes from the account-department codes.
  if (CutText(text, kCodeTextBytes).find('-') != std::string::npos)
    return Windows().CompleteFromTable(*field, kLedgerCodes);
  Windows().CompleteFromAccounts(*field, wantDepartment != 0);
}

void IntrinsicCheckCodeField(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  SetNumberResult(result, 0);
  CForm* window = ResolveWindow(*(*args)[0]);
  if (!window) return;
  std::string tableName;
  if (!TextArgument(parser, args, 2, tableName)) return;
  CPane* field = FieldArgument(parser, args, *window);
  Str255 table;
  StringToPStr(CutText(tableName, kTableNameBytes), table);
  ScriptCodeCheck check;
  check.table = FindTableByName(table);
  // Tested only after both lookups, so a bad field argument has raised its error even when the
  // table is unknown too.
  if (!field || check.table < 0) return;
  // Arguments 3 and 4 mean different things to different tables, so each is read in every form and
  // the check uses what suits its table. For ("Name", 1, 2) customerKind is 1 and supplierKind 2,
  // while the flags all become true. One failed conversion ends the call with the answer 0.
  if (!FlagArgument(parser, args, 3, true, check.chooseExplicitly) ||
      !FlagArgument(parser, args, 4, true, check.offerDepartments) ||
      !KindArgument(parser, args, 3, check.customerKind) || !KindArgument(parser, args, 4, check.supplierKind) ||
      !FlagArgument(parser, args, 3, false, check.allowNewProduct))
    return;
  // A sixth argument names the account types allowed: one type code of exactly two
  // characters, anything else a text of types of any ordinary account.
  if (check.table == kAccountCodes && args->Count() > 5) {
    std::string types;
    if (!TextArgument(parser, args, 5, types)) return;
    types = CutText(types, kTextArgumentBytes);
    check.byType = true;
    // "CA" gives accountType "CA" and empty accountTypes; "CA,CL" or "S" gives "**" and goes whole
    // into accountTypes.
    check.accountType = types.size() == 2 ? types : "**";
    check.accountTypes = types.size() == 2 ? std::string() : types;
  }
  SetNumberResult(result, Windows().CheckCodeField(*field, check) ? 1 : 0);
}
