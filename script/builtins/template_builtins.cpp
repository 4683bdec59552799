// _GetFunctionTemplate: the call template of a built-in function or of an event handler a
// script can define, as the script editor's completion offers it.
#include <string>

#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/script_value.h"

void IntrinsicGetFunctionTemplate(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string name;
  if (!TextArgument(parser, args, 0, name)) return;
  // GetHandlerTemplate cuts the name to 255 bytes.
  const char* found = GetHandlerTemplate(name.c_str());
  SetTextResult(result, found ? found : "");
}
