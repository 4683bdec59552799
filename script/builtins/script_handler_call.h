// Calls a script's own handler by name from inside a built-in: the callbacks of curl
// transfers and of the stream XML parser run the handlers a script named for them, on the
// main thread, within the running script's call.
#pragma once

#include <string>
#include <vector>

#include "script/script_value.h"

class CNameTable;
class CParser;

// Runs the handler named name (looked up in names and its parents) with args, which are
// cleared afterwards; false when the name is no handler (nothing runs, result untouched).
// result starts as the number 1. A script error inside the handler does not unwind into
// the caller (a C library's callback): result becomes an error value instead.
bool CallScriptHandlerByName(CParser* parser, CNameTable* names, const std::string& name,
                             std::vector<ScriptValue>& args, ScriptValue& result);
