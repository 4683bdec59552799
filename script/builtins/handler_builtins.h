// The handler built-ins: CallHandler calls a handler or built-in whose name a script
// computes (optionally "Script:Handler", in another loaded script's scope), SwizzleHandler
// renames, duplicates or deletes a handler, GetCallingModuleName names the script whose
// handler called the running one. They work on the name tables of the script layer; what
// only the script run time knows (the loaded scripts, the calling handler) comes through
// MScriptHandlerServices, which the run time installs at start-up. Registered from
// data/intrinsics/handler.tsv. Main thread.
#pragma once

#include <string>

#include "foundation/types.h"
#include "script/operand_node.h"

class CIdentifier;
class CNameTable;
class CParser;
struct ScriptValue;

// The run time's side of the handler built-ins; the defaults know no scripts.
class MScriptHandlerServices {
 public:
  virtual ~MScriptHandlerServices() = default;
  // The scope (own name table) of the first active loaded script named name (ASCII case
  // ignored), or null.
  virtual CNameTable* LoadedScriptScope(ConstStr255Param) { return nullptr; }
  // The name of the script holding the handler that called the running one through a
  // handler call; false when there is none.
  virtual bool CallingScriptName(std::string&) { return false; }
  // True while handler runs or waits on the call stack for a handler it called.
  virtual bool IsOnCallStack(const CIdentifier*) { return false; }
};

// Installed by the script run time at start-up (null: the defaults).
void InstallScriptHandlerServices(MScriptHandlerServices* services);
MScriptHandlerServices& ScriptHandlerServices();

// CallHandler(handlerName, ...): the named handler (kind 18) or built-in (kind 5) called
// with the remaining arguments; its result. An unknown name logs "[ERROR] Handler %s not
// found" and leaves the result as preset.
void IntrinsicCallHandler(CParser* parser, ParameterArray* args, ScriptValue* result);
// SwizzleHandler(oldName, newName, [bDup]): renames the handler (kept in name order), or
// with bDup inserts a copy named newName beside it, or with an empty newName removes and
// frees it. A newName in use or an oldName that is no handler is logged; nothing changes.
void IntrinsicSwizzleHandler(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetCallingModuleName(): the calling handler's script name, else the result as preset.
void IntrinsicGetCallingModuleName(CParser* parser, ParameterArray* args, ScriptValue* result);
