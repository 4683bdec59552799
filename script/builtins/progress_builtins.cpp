// SetProgressMessage: the text the script progress window shows for the running script;
// ProgressStopped: whether the user stopped the progress window.
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_windows.h"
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

void IntrinsicProgressStopped(CParser*, IntrinsicArgs*, ScriptValue* result) {
  SetNumberResult(result, 0);
  if (!gProgress) return;
  // The script takes the window's Stop over: the run time makes no stop test of its own. The
  // window offers Stop, and a step redraws it, which lets a click on Stop through.
  gProgress->mHandledByScript = true;
  gProgress->mStoppable = true;
  gProgress->SetValue(gProgress->mValue - gProgress->mBase + 1);
  if (gProgress && !gProgress->mStop) return;
  ScriptWindows().StopBusyCursor();
  SetNumberResult(result, 1);
}
