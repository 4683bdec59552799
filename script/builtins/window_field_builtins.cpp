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
constexpr std::string_view kListRule = "List:";

MScriptWindows& Windows() { return ScriptWindows(); }

CForm* ResolveWindow(const ScriptValue& value) {
  if (value.kind != kValueHandle) return nullptr;
  return Windows().FindWindowForHandle(value.payload.scriptHandle);
}

// The edit field of argument 1 (a number, truncated, or an item's name); null when the item
// is no edit field, and when the argument does not convert (its error raised).
CPane* FieldArgument(CParser* parser, ParameterArray* args, CForm& window) {
  std::int16_t item = -1;
  if ((*args)[1]->kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 1, number)) return nullptr;
    item = static_cast<std::int16_t>(number);
  } else {
    std::string name;
    if (!TextArgument(parser, args, 1, name)) return nullptr;
    item = Windows().FindItemIndex(window, name);
  }
  if (item < 1 || item > Windows().ItemCount(window)) return nullptr;
  return Windows().EditField(window, item);
}

bool IsTab(char c) { return c == '\t' || c == '\v'; }

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(first, last - first + 1);
}

// One line for each element of the array, in order: " name\t text\n", the text trimmed and
// its tabs and line feeds made "_" so that the line keeps its form.
std::string LinesOfArray(CAssociativeArray& array) {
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
    if (end == std::string_view::npos) break;  // the unfinished last line
    const std::string_view line = lines.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (line.size() < 2 || line[0] != ' ' || tab == std::string_view::npos || tab < 2) return false;
    if (tab + 1 >= line.size() || line[tab + 1] != ' ') return false;
    for (std::size_t i = 1; i < line.size(); ++i)
      if (i != tab && IsTab(line[i])) return false;
    start = end + 1;
  }
  return true;
}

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
  if (array) return Windows().CompleteFromLines(*field, LinesOfArray(*array));
  if (name.empty()) return;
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
  if (number >= 0) Windows().CompleteFromTable(*field, number);
}

void IntrinsicValidateFieldWithValidationString(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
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
