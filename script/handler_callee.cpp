/*
 * Packs a handler's interned name into the spare bytes behind the routine of a callee descriptor
 * and reads it back from there, so that asking for a callee's name touches the identifier only
 * when no such name is stored.
 */
#include "script/handler_callee.h"

#include <cstring>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/operand_node.h"

namespace {

// Auxiliary bytes 0 to 7 hold the routine; the interned name follows.
constexpr std::size_t kNameByte = sizeof(void*);

}  // namespace

ScriptValue MakeHandlerCallee(CIdentifier* handler, bool byName) {
  ScriptValue callee =
      MakeCalleeDescriptor(kValueHandler, handler, reinterpret_cast<BuiltinRoutine>(gCompiledHandlerRoutine));
  // Null is stored too, so that a reader finds defined bytes.
  const unsigned char* name = byName && handler ? PStrIntern(handler->mName) : nullptr;
  std::memcpy(callee.auxiliary.bytes + kNameByte, &name, sizeof name);
  return callee;
}

ConstStr255Param HandlerCalleeName(const ScriptValue& callee) {
  if (callee.kind != kValueHandler) return nullptr;
  const unsigned char* name = nullptr;
  // Copied with memcpy because a byte array promises no pointer alignment.
  std::memcpy(&name, callee.auxiliary.bytes + kNameByte, sizeof name);
  return name;
}

ConstStr255Param CalleeName(const ScriptValue& callee) {
  if (ConstStr255Param name = HandlerCalleeName(callee)) return name;
  const CIdentifier* identifier = CalleeIdentifier(callee);
  return identifier ? identifier->mName : nullptr;
}
