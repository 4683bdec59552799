#include "script/builtins/picture_item_builtins.h"

#include <cstdint>
#include <string>

#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_windows.h"
#include "script/error_codes.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kSpecBytes = 255;

// The open window of argument 0 (else 42) and the item of argument 1 (a number, truncated,
// or an item's name; else 17); null after the error raised.
CForm* WindowAndItem(CParser* parser, ParameterArray* args, std::int16_t& item) {
  const ScriptValue& value = *(*args)[0];
  CForm* window = value.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(value.payload.scriptHandle) : nullptr;
  if (!window) {
    ReportObjectNotFound(parser);
    return nullptr;
  }
  const ScriptValue& id = *(*args)[1];
  if (id.kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 1, number)) return nullptr;
    item = static_cast<std::int16_t>(number);
    return window;
  }
  if (!id.IsText()) {
    ReportError(parser, kErrTypeConversion);
    return nullptr;
  }
  item = ScriptWindows().FindItemIndex(*window, std::string(id.Text()));
  return window;
}

}  // namespace

void IntrinsicLoadPicture(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  std::int16_t item = -1;
  CForm* window = WindowAndItem(parser, args, item);
  if (!window) return;
  std::string spec;
  if (!TextArgument(parser, args, 2, spec)) return;
  if (!ScriptWindows().LoadPicture(*window, item, CutUTF8(spec, kSpecBytes))) ReportError(parser, kWindowValueNotValid);
}

void IntrinsicSavePicture(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::int16_t item = -1;
  CForm* window = WindowAndItem(parser, args, item);
  if (!window) return;
  std::string path;
  if (!ScriptWindows().SavePicture(*window, item, path)) return ReportError(parser, kWindowValueNotValid);
  SetTextResult(result, path);
}
