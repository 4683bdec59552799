// The callee descriptor of a call to a script handler (kind 18). A call compiled into an
// operand tree may run long after the handler it was compiled against is gone: exporting a
// library function of the same name disposes the earlier export, unloading a script
// disposes its exports, SwizzleHandler renames or deletes a handler. Such a call carries
// the handler's interned name, by which the run time finds the handler when the call runs;
// the identifier in the descriptor then only marks it as a handler call and is never read.
// A descriptor made at run time for a handler at hand carries no name: that handler runs.
#pragma once

#include "foundation/types.h"
#include "script/script_value.h"

class CIdentifier;

// A handler call with gCompiledHandlerRoutine; byName: found again by name when it runs.
ScriptValue MakeHandlerCallee(CIdentifier* handler, bool byName);
// The interned name of a call by name; null for any other descriptor.
ConstStr255Param HandlerCalleeName(const ScriptValue& callee);
// The name of what a descriptor calls, without reading a handler that may be gone (the
// interned name of a call by name, else the identifier's own); null without an identifier.
ConstStr255Param CalleeName(const ScriptValue& callee);
