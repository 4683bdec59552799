// Script handle registries: every object a built-in gives a script to hold (a curl transfer,
// an open file, a parser, a document, a database connection) lives in its family's registry
// until the script frees it or unloads. A script sees an opaque handle (value kind 12) that
// is honoured only while its object is registered in the family asked for; handles are
// never reused within a run, so a stale or forged number finds nothing (error 42) and a
// freed object is never reached. The unload report frees what a script left open and logs
// it per family (data/handle_families.tsv). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "script/operand_node.h"
#include "script/script_value.h"

class CParser;

// The families, in the order of the unload report.
enum class ScriptHandleFamily : std::uint8_t { kCurl, kFile, kJson, kSqlite, kExpat, kXml, kXmlWriter };

// An object held through a handle; the registry owns it and destroys it when it is freed.
class MScriptHandleObject {
 public:
  virtual ~MScriptHandleObject() = default;
  // A busy object (an asynchronous transfer still running) survives its script's unload.
  virtual bool Busy() const { return false; }
};

// Who made an object: the run-time context of the script (one per loaded script).
using ScriptHandleOwner = const void*;

// Registers object (not null) as owned by owner; the new handle, never 0.
ScriptHandle AddScriptHandle(ScriptHandleFamily family, ScriptHandleOwner owner,
                             std::unique_ptr<MScriptHandleObject> object);
// The object registered under handle in family, or null.
MScriptHandleObject* FindScriptHandle(ScriptHandleFamily family, ScriptHandle handle);
// The object a value of kind 12 names in family, as T; null for any other value.
template <class T>
T* FindScriptHandleObject(ScriptHandleFamily family, const ScriptValue& value) {
  if (value.kind != kValueHandle) return nullptr;
  return dynamic_cast<T*>(FindScriptHandle(family, value.payload.scriptHandle));
}
// Unregisters handle and hands its object to the caller; null when it is not registered.
std::unique_ptr<MScriptHandleObject> RemoveScriptHandle(ScriptHandleFamily family, ScriptHandle handle);
// The number of live objects of family.
std::size_t ScriptHandleCount(ScriptHandleFamily family);
// The owner recorded for handle (null when not registered).
ScriptHandleOwner ScriptHandleOwnerOf(ScriptHandleFamily family, ScriptHandle handle);

// The argument at index as an object of family: error 42 "Object not found" when it is not
// a registered handle of that family.
template <class T>
T* HandleArgument(CParser* parser, ParameterArray* args, std::int32_t index, ScriptHandleFamily family);

// Called by the script host when a script unloads, after its Unload handler ran: frees
// every object owner still holds, family by family, and logs each family's count under
// the script's name. Busy objects are logged as still running and left without an owner
// (their completion then frees them and calls nothing). Nothing is
// logged for a family without leftovers.
void ReportLeakedHandles(ScriptHandleOwner owner, std::string_view scriptName);

// ---- implementation of the template ----
void ReportObjectNotFound(CParser* parser);
template <class T>
T* HandleArgument(CParser* parser, ParameterArray* args, std::int32_t index, ScriptHandleFamily family) {
  T* object = FindScriptHandleObject<T>(family, *args->values[index]);
  if (!object) ReportObjectNotFound(parser);
  return object;
}
