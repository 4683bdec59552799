// SysLog: joins its arguments as Concat does and writes them to the program's log; in a
// run without windows it also stands in for SetProgressMessage.
#include <string>

#include "foundation/log.h"
#include "script/record_evaluation.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/script_value.h"

void IntrinsicConcat(CParser* parser, IntrinsicArgs* args, ScriptValue* result);

void IntrinsicSysLog(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (gNoSideEffects) {
    parser->SetError(kErrNotNow);
    return;
  }
  IntrinsicConcat(parser, args, result);
  if (!result->IsText()) {
    LogMessage("[ERROR] error in syslog");
    return;
  }
  // Scripts that log heavily keep the log file open until its next idle close.
  SetKeepLogOpen(true);
  LogMessage("%s", std::string(result->Text()).c_str());
}
