// SetProgressMessage: the text the script progress window shows for the running script.
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

void IntrinsicSetProgressMessage(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1, 1)) return;
  Str255 message;
  ValueToPString(parser->Modes(), *(*args)[0], message);
  parser->SetProgressMessage(message);
  result->SetNumber(1);
}
