#include "script/builtins/custom_window_builtins.h"

#include <cstdint>
#include <string>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_windows.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kWindowIdentifierMax = 32;

// Argument 0 as a window identifier: text, cut to 32 bytes.
bool IdentifierArgument(CParser* parser, ParameterArray* args, std::string& name) {
  if (!TextArgument(parser, args, 0, name)) return false;
  name = CutUTF8(name, kWindowIdentifierMax);
  return true;
}

// The open window argument 0 names, else 42.
CForm* OpenWindowArgument(CParser* parser, ParameterArray* args) {
  const ScriptValue& value = *(*args)[0];
  CForm* window = value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
  if (!window) ReportObjectNotFound(parser);
  return window;
}

}  // namespace

void IntrinsicModalWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  std::string answer;
  const std::int16_t code = ScriptWindows().RunModalCustomWindow(name, answer);
  if (code != noErr) return ReportError(parser, code);
  SetTextResult(result, answer);
}

void IntrinsicCreateWindow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckArgumentCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  std::int32_t mode = 0;
  if (args->Count() > 1 && !TruncatedArgument(parser, args, 1, mode)) return;
  ScriptHandle reference = 0;
  const std::int16_t code = ScriptWindows().CreateCustomWindow(name, mode == 1, reference);
  if (code != noErr) return ReportError(parser, code);
  result->SetHandle(reference);
}

void IntrinsicCloseWindow(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  CForm* window = OpenWindowArgument(parser, args);
  if (!window) return;
  if (ScriptWindows().IsClosing(*window)) {
    LogMessage("[ERROR] CloseWindow called on window that is already closing");
    return ReportObjectNotFound(parser);
  }
  ScriptWindows().CloseLater(*window);
}

void IntrinsicSelectWindow(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (args->Count() < 1) return ReportObjectNotFound(parser);
  if (CForm* window = OpenWindowArgument(parser, args)) ScriptWindows().BringToFront(*window);
}

void IntrinsicGetWindowByID(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string name;
  if (!CheckExactCount(parser, args, 1) || !IdentifierArgument(parser, args, name)) return;
  CForm* window = ScriptWindows().FindDocumentWindow(name);
  result->SetHandle(window ? ScriptWindows().HandleForWindow(*window) : 0);
}
