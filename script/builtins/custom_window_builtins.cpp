/*
 * Lets scripts open, close, find and raise windows, read and write their properties, and run the
 * modal record windows. Each built-in checks its arguments, turns them into plain values with the
 * helpers below and leaves the window work to ScriptWindows(). On failure it returns early without
 * setting a result, usually after reporting an error to the parser. Scripts refer to an open
 * window by a handle, which is looked up again on each call, so a handle kept after its window has
 * closed is noticed rather than followed.
 */
#include "script/builtins/custom_window_builtins.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_windows.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kWindowIdentifierMax = 32;
// At most 32 bytes, so a cut name fits easily into a Str255, which holds 255.
constexpr std::size_t kPropertyNameMax = 32;
constexpr std::int16_t kErrNotARecordWindow = 24;

// Argument 0 as a window identifier: text, cut to 32 bytes.
bool IdentifierArgument(CParser* parser, ParameterArray* args, std::string& name) {
  if (!TextArgument(parser, args, 0, name)) return false;
  name = CutUTF8(name, kWindowIdentifierMax);
  return true;
}

// The open window argument 0 names, else 42.
CForm* OpenWindowArgument(CParser* parser, ParameterArray* args) {
  // Reads argument 0 without checking the count, so callers must have made sure that there is one.
  // A value that is not a handle and a handle whose window is gone are reported alike.
  const ScriptValue& value = *(*args)[0];
  CForm* window = value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
  if (!window) ReportObjectNotFound(parser);
  return window;
}

// Argument index when it is a property array, else null (any other kind is ignored).
const ScriptValue* PropertyArgument(ParameterArray* args, std::int32_t index) {
  // The count is tested first, so the argument may be left out. The pointer leads into the
  // argument list and is good only as long as that list.
  return args->Count() > index && (*args)[index]->kind == kValueArray ? (*args)[index] : nullptr;
}

// Argument index as a property name: text, cut to 32 bytes, as a length-prefixed name.
bool PropertyNameArgument(CParser* parser, ParameterArray* args, std::int32_t index, Str255 name) {
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  StringToPStr(CutUTF8(text, kPropertyNameMax), name);
  return true;
}

}  // namespace

// The second argument, a property array, is optional. The result is set only when the window ran
// without an error code, and is then the answer text.
void IntrinsicModalWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  std::string answer;
  const std::int16_t code = ScriptWindows().RunModalCustomWindow(name, PropertyArgument(args, 1), answer);
  if (code != noErr) return ReportError(parser, code);
  SetTextResult(result, answer);
}

void IntrinsicCreateWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  std::int32_t mode = 0;
  // Without a second argument the mode stays 0. Only exactly 1 turns the flag on; 2 or -1 act like
  // 0. Properties are read from the third place, so a script that passes them must give a mode
  // too.
  if (args->Count() > 1 && !TruncatedArgument(parser, args, 1, mode)) return;
  ScriptHandle reference = 0;
  const std::int16_t code = ScriptWindows().CreateCustomWindow(name, mode == 1, PropertyArgument(args, 2), reference);
  if (code != noErr) return ReportError(parser, code);
  result->SetHandle(reference);
}

void IntrinsicCloseWindow(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  CForm* window = OpenWindowArgument(parser, args);
  if (!window) return;
  // CloseLater only schedules the closing, so a second call can still find the window by its
  // handle. That call gets the same error as for an unknown window, and the log line tells the
  // cases apart.
  if (ScriptWindows().IsClosing(*window)) {
    LogMessage("[ERROR] CloseWindow called on window that is already closing");
    return ReportObjectNotFound(parser);
  }
  ScriptWindows().CloseLater(*window);
}

void IntrinsicSelectWindow(CParser* parser, ParameterArray* args, ScriptValue*) {
  // A missing argument is reported as an object not found, not as a wrong count, and extra
  // arguments are ignored. The test also guards the read of argument 0 in OpenWindowArgument.
  if (args->Count() < 1) return ReportObjectNotFound(parser);
  if (CForm* window = OpenWindowArgument(parser, args)) ScriptWindows().BringToFront(*window);
}

void IntrinsicGetWindowByID(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckExactCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  CForm* window = ScriptWindows().FindDocumentWindow(name);
  // No match is not an error: the script gets handle 0 and can test for it.
  result->SetHandle(window ? ScriptWindows().HandleForWindow(*window) : 0);
}

void IntrinsicGetWindowProperty(CParser* parser, ParameterArray* args, ScriptValue* result) {
  Str255 name;
  // The name is converted before the window is looked up, so with both wrong the name's failure
  // comes first.
  if (!CheckExactCount(parser, args, 2) || !PropertyNameArgument(parser, args, 1, name)) return;
  CForm* window = OpenWindowArgument(parser, args);
  if (!window) return;
  const ScriptValue* properties = ScriptWindows().WindowProperties(*window);
  // A window whose properties are not an array has no table to search and counts as having no such
  // property.
  CIdentifier* found = properties && properties->kind == kValueArray
                           ? CNameTable::Lookup(properties->payload.array, name, kWholeChain)
                           : nullptr;
  CVariable* property = found ? found->AsVariable() : nullptr;
  // A missing property, or an identifier that is not a variable, gives handle 0 without an error,
  // the same answer IntrinsicGetWindowByID gives for an unknown window.
  if (!property) return result->SetHandle(0);
  result->Clear();
  property->GetValue(*result);
}

void IntrinsicSetWindowProperty(CParser* parser, ParameterArray* args, ScriptValue*) {
  Str255 name;
  if (!CheckExactCount(parser, args, 3) || !PropertyNameArgument(parser, args, 1, name)) return;
  CForm* window = OpenWindowArgument(parser, args);
  if (!window) return;
  ScriptValue* properties = ScriptWindows().WindowProperties(*window);
  // A window that offers no place for properties ignores the call silently.
  if (!properties) return;
  // The table is made on the first write; any value of another kind held there gives way to it.
  if (properties->kind != kValueArray) properties->SetArray(new CAssociativeArray);
  CAssociativeArray* table = properties->payload.array;
  const ScriptValue& value = *(*args)[2];
  // Only arrays need this check, as they are shared by reference. Comparing the pointers catches a
  // script that reads an array property, changes it and sets it again: the change is already
  // visible through the shared array, so nothing is inserted.
  if (value.kind == kValueArray) {
    CIdentifier* held = CNameTable::Lookup(table, name, 1);
    CVariable* variable = held ? held->AsVariable() : nullptr;
    if (variable && variable->mValue.kind == kValueArray && variable->mValue.payload.array == value.payload.array)
      return;  // that very array is the property already
  }
  // The variable gets its value before it enters the table, and nothing here frees it after the
  // insertion.
  CVariable* property = NewIdentifier(name, kValueEmpty);
  value.CopyTo(property->mValue);  // texts duplicated, an array shared: one more reference
  table->Insert(property);
}

namespace {

// The type codes a script may give the new record of each window.
bool KnownNewType(ScriptRecordWindow which, const std::string& code) {
  // The comparison is exact, so "po" is not "PO". Any window other than the transaction window is
  // checked against the job sheet codes.
  static const std::vector<std::string> kTransactionTypes = {"CI", "CP", "CR", "DI", "JN", "PO", "QU", "SO"};
  static const std::vector<std::string> kJobSheetTypes = {"BU", "PE"};
  const auto& known = which == ScriptRecordWindow::kTransaction ? kTransactionTypes : kJobSheetTypes;
  return std::find(known.begin(), known.end(), code) != known.end();
}

void RunModalRecordWindow(ScriptRecordWindow which, CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, args, 1)) return;
  const ScriptValue& first = *(*args)[0];
  // The first argument's kind decides what the window opens on: a number, a selection, or a text
  // that may name a type for a new record. Any other kind leaves the choice as constructed, and
  // the window is still run.
  ScriptRecordChoice choice;
  if (first.kind == kValueNumber) {
    choice.kind = ScriptRecordChoice::Kind::kNumber;
    if (!TruncatedArgument(parser, args, 0, choice.number)) return;
  } else if (first.kind == kValueSelection) {
    choice.kind = ScriptRecordChoice::Kind::kSelection;
    choice.selection = first.payload.selection;
  } else if (first.IsText()) {
    std::string text;
    if (!TextArgument(parser, args, 0, text)) return;
    text = CutUTF8(text, kWindowIdentifierMax);
    // One letter makes a code with a blank, which no window knows.
    const std::string code = text.size() == 1 ? text + " " : text.substr(0, 2);
    // Only the first two bytes count: "PO123" gives "PO", which the transaction window knows. An
    // unknown code such as "ZZ" is no error; it just leaves newType unset.
    if (!text.empty() && KnownNewType(which, code)) choice.newType = code;
  }
  // The script gets 1 or 0 for the window's outcome, never an error from the run itself.
  SetNumberResult(result, ScriptWindows().RunModalRecordWindow(which, choice, PropertyArgument(args, 1)) ? 1 : 0);
}

}  // namespace

void IntrinsicModalTransactionWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  RunModalRecordWindow(ScriptRecordWindow::kTransaction, parser, args, result);
}

// Differs from the transaction built-in only in the window passed on, which also selects the
// codes: "PE" is accepted here and ignored there.
void IntrinsicModalJobsheetEntryWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  RunModalRecordWindow(ScriptRecordWindow::kJobSheetItem, parser, args, result);
}

void IntrinsicButtonHighlighting(CParser* parser, ParameterArray* args, ScriptValue*) {
  std::string names[3];
  if (!CheckExactCount(parser, args, 4)) return;
  // Argument 0 is the window, so name i comes from argument i + 1. All three are converted before
  // the window is looked up, so a bad name stops the call even when the window is closed.
  for (std::int32_t i = 0; i < 3; ++i)
    if (!TextArgument(parser, args, i + 1, names[i])) return;
  const ScriptValue& value = *(*args)[0];
  // Looks the handle up itself because OpenWindowArgument would report an error for a closed
  // window, which this built-in must pass over.
  CForm* window = value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
  if (!window) return;  // a window that is not open: nothing at all
  if (!ScriptWindows().SetRecordNavigationButtons(*window, names[0], names[1], names[2]))
    ReportError(parser, kErrNotARecordWindow);
}
