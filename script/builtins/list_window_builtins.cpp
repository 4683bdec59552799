/*
 * Checks and converts the arguments of script calls that open list windows, search in one, show a
 * selection or follow a link, then leaves the window work to ScriptWindows(). A helper that
 * returns false ends the call at once. The calls that open windows fill in a ScriptListWindow
 * first and set their result only when the window code returns noErr; any other code is raised as
 * a script error.
 */
#include "script/builtins/list_window_builtins.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_windows.h"
#include "script/error_codes.h"
#include "script/script_value.h"

namespace {

// Byte limits for CutTextArgument: the first for window, table and view names, the second for
// searches and for Navigator's two texts.
constexpr std::size_t kIdentifierBytes = 32, kSearchBytes = 255;
constexpr std::int16_t kErrUnknownTable = 29;
constexpr std::int16_t kScriptTableLimit = 32;
constexpr std::uint32_t kDefaultModes = 0x8000;

// Argument index as text cut to bytes.
bool CutTextArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::size_t bytes, std::string& out) {
  if (!TextArgument(parser, args, index, out)) return false;
  // A longer text is shortened without an error, so names that differ only past the limit become
  // the same name.
  out = CutUTF8(out, bytes);
  return true;
}

// The table of that name (ASCII case ignored), else 29 raised.
bool TableOfName(CParser* parser, const std::string& name, std::int16_t& table) {
  Str255 pascal;
  StringToPStr(name, pascal);
  table = FindTableByName(pascal);
  // A table found at index 32 or above is refused with the same error as an unknown name; 31 is
  // the last one accepted.
  if (table >= 0 && table < kScriptTableLimit) return true;
  ReportError(parser, kErrUnknownTable);
  return false;
}

// Argument index, when given, as the mode bits (truncated).
bool ModesArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::uint32_t& modes) {
  modes = kDefaultModes;
  // Only a missing argument keeps the default: an explicit 0 gives no mode bits, and -1 sets all
  // 32.
  if (args->Count() <= index) return true;
  std::int32_t number = 0;
  if (!TruncatedArgument(parser, args, index, number)) return false;
  modes = static_cast<std::uint32_t>(number);
  return true;
}

// The script events inside which Navigator may not follow a link.
bool RefusesNavigation(const char* event) {
  static constexpr const char* kEvents[] = {"AllowDeleteRecords", "AllowPostTransactions", "Before", "CancelForm",
                                            "Close", "ConfirmClose", "Edit field ItemHit", "EnterCell", "EnterField",
                                            "ExitedCell", "ExitedField", "TweakColumnList", "UserLoggingOut",
                                            "ValidateCell", "ValidateField"};
  // With no event in progress nothing is refused.
  if (!event) return false;
  for (const char* refused : kEvents)
    if (std::strcmp(refused, event) == 0) return true;
  return false;
}

// An argument of another kind counts as absent and raises nothing. The pointer refers to the
// caller's argument, not to a copy, so it must not outlive args.
const ScriptValue* PropertiesArgument(ParameterArray* args, std::int32_t index) {
  return args->Count() > index && (*args)[index]->kind == kValueArray ? (*args)[index] : nullptr;
}

}  // namespace

void IntrinsicCreateListWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, args, 6)) return;
  ScriptListWindow list;
  std::string table;
  // The chain stops at the first failure. Modes are read before the table is looked up, so a bad
  // modes argument hides an unknown table; IntrinsicModalListWindow does these two the other way
  // round.
  if (!CutTextArgument(parser, args, 0, kIdentifierBytes, list.name) ||
      !CutTextArgument(parser, args, 1, kIdentifierBytes, list.recordWindow) ||
      !CutTextArgument(parser, args, 2, kIdentifierBytes, table) ||
      !CutTextArgument(parser, args, 3, kSearchBytes, list.search) || !TextArgument(parser, args, 4, list.columns) ||
      !TextArgument(parser, args, 5, list.expressions) || !ModesArgument(parser, args, 6, list.modes) ||
      !TableOfName(parser, table, list.table))
    return;
  list.properties = PropertiesArgument(args, 7);
  ScriptHandle reference = 0;
  const std::int16_t code = ScriptWindows().CreateListWindow(list, reference);
  if (code != noErr) return ReportError(parser, code);
  result->SetHandle(reference);
}

void IntrinsicModalListWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, args, 5)) return;
  ScriptListWindow list;
  std::string table;
  // There is no record window argument here, so from the table on each index is one lower than in
  // IntrinsicCreateListWindow.
  if (!CutTextArgument(parser, args, 0, kIdentifierBytes, list.name) ||
      !CutTextArgument(parser, args, 1, kIdentifierBytes, table) ||
      !CutTextArgument(parser, args, 2, kSearchBytes, list.search) || !TextArgument(parser, args, 3, list.columns) ||
      !TextArgument(parser, args, 4, list.expressions) || !TableOfName(parser, table, list.table) ||
      !ModesArgument(parser, args, 5, list.modes))
    return;
  list.properties = PropertiesArgument(args, 6);
  std::string answer;
  const std::int16_t code = ScriptWindows().RunModalListWindow(list, answer);
  if (code != noErr) return ReportError(parser, code);
  SetTextResult(result, answer);
}

void IntrinsicFindRecordsInListWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2) || !RequireDocumentAccess(parser)) return;
  // Set before the window is looked up: a value that is not a handle, or a handle without a
  // window, gives 0 and no error.
  SetNumberResult(result, 0);
  const ScriptValue& value = *(*args)[0];
  CForm* window = value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
  if (!window) return;
  std::string search;
  if (!CutTextArgument(parser, args, 1, kSearchBytes, search)) return;
  // A negative return from the search also reaches the script as 0.
  SetNumberResult(result, std::max(ScriptWindows().FindRecordsInListWindow(*window, search), 0));
}

void IntrinsicDisplaySelection(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  const ScriptValue& first = *(*args)[0];
  if (first.kind != kValueSelection || !first.payload.selection) return ReportError(parser, kErrTypeConversion);
  std::string view;
  if (args->Count() > 1 && !CutTextArgument(parser, args, 1, kIdentifierBytes, view)) return;
  // A third argument that is not a number counts as false instead of raising an error.
  const bool replace = args->Count() > 2 && (*args)[2]->kind == kValueNumber && (*args)[2]->payload.number != 0;
  ScriptWindows().DisplaySelection(*first.payload.selection, view, replace);
}

void IntrinsicNavigator(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string link, coach;
  if (!CutTextArgument(parser, args, 0, kSearchBytes, link)) return;
  if (args->Count() > 1 && !CutTextArgument(parser, args, 1, kSearchBytes, coach)) return;
  // An empty link is let through during any event. RefusesNavigation is false for null, so the
  // event name logged below is never null.
  if (!link.empty() && RefusesNavigation(gEventInProgress)) {
    LogMessage("[ERROR] Cannot call Navigator from %s", gEventInProgress);
    return ReportError(parser, kErrPrivilege);
  }
  // An omitted coach text and an empty one both arrive as null.
  ScriptWindows().FollowNavigatorLink(link, coach.empty() ? nullptr : &coach);
}
