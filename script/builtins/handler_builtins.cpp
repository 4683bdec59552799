/*
 * Lets scripts call, rename, copy and delete handlers by computed name. Names are cut to 62 bytes,
 * turned into Pascal strings and looked up from the parser's scope through the whole chain.
 * Changes are made in the table that holds the handler. A handler deleted while it is on the call
 * stack waits in sRetired, which is gone through at the next SwizzleHandler call and emptied at a
 * process state reset.
 */
#include "script/builtins/handler_builtins.h"

#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "script/builtins/builtin_args.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kHandlerNameMax = 62;
constexpr std::size_t kScriptNameMax = 31;

MScriptHandlerServices sDefaultServices;
MScriptHandlerServices* sServices = nullptr;

// Never null: without installed services the defaults answer, which know no scripts and report
// nothing on the call stack.
MScriptHandlerServices& Services() { return sServices ? *sServices : sDefaultServices; }

// Handlers deleted while on the call stack, freed once they are off it.
std::vector<CHandler*> sRetired;

void FreeRetiredHandlers(bool all) {
  MScriptHandlerServices& services = Services();
  // The predicate frees the handler as well as choosing it; answering true drops the pointer, so
  // that it is not disposed of twice.
  std::erase_if(sRetired, [&](CHandler* handler) {
    if (!all && services.IsOnCallStack(handler)) return false;
    handler->Dispose();
    return true;
  });
}

const ProcessStateReset kResetHandlerServices([] {
  FreeRetiredHandlers(true);
  sServices = nullptr;
});

// Text argument index cut to 62 bytes.
bool HandlerNameArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::string& name) {
  if (!TextArgument(parser, args, index, name)) return false;
  if (name.size() > kHandlerNameMax) name.resize(kHandlerNameMax);
  return true;
}

// Returns the caller's buffer so that the call fits inside an argument list; the string lives only
// as long as that buffer.
Str255& ToPStr(const std::string& text, Str255& out) {
  CToPStr(text.c_str(), out, 255);
  return out;
}

void LogNotFound(const std::string& name) { LogMessage("[ERROR] Handler %s not found", name.c_str()); }

}  // namespace

BV_STARTUP_CODE void InstallScriptHandlerServices(MScriptHandlerServices* services) { sServices = services; }
MScriptHandlerServices& ScriptHandlerServices() { return Services(); }

void IntrinsicCallHandler(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string name;
  if (!HandlerNameArgument(parser, args, 0, name)) return;
  CNameTable* scope = parser->mNames;
  const std::size_t colon = name.find(':');
  if (colon != std::string::npos) {
    std::string script = name.substr(0, colon);
    // The cut falls between UTF-8 characters, so the name may end up shorter than 31 bytes.
    if (script.size() > kScriptNameMax)
      script.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(script.data()), kScriptNameMax));
    Str255 scriptName;
    // When the script is not found, the search stays in the running script's scope. For
    // "Other:Run" the colon is at 5, and erasing 6 bytes leaves "Run".
    if (CNameTable* other = ScriptHandlerServices().LoadedScriptScope(ToPStr(script, scriptName))) scope = other;
    name.erase(0, colon + 1);
  }
  Str255 handlerName;
  CIdentifier* identifier = CNameTable::Lookup(scope, ToPStr(name, handlerName), kWholeChain);
  ParameterArray rest;
  // The name itself is not passed on: CallHandler("Foo", 1, 2) calls Foo with 1 and 2.
  for (std::int32_t i = 1; i < args->Count(); ++i) rest.values.push_back((*args)[i]);
  (*args)[0]->Clear();
  if (identifier && HandlerOf(identifier) && gCompiledHandlerRoutine) {
    const ScriptValue callee = MakeCalleeDescriptor(kValueHandler, identifier,
                                                    reinterpret_cast<BuiltinRoutine>(gCompiledHandlerRoutine));
    return parser->CallFunction(callee, &rest, result);
  }
  // An identifier that is neither a handler nor a built-in with a routine falls through and is
  // logged as not found.
  if (identifier && identifier->mValue.kind == kValueFunction && CalleeRoutine(identifier->mValue))
    return parser->CallFunction(identifier->mValue, &rest, result);
  LogNotFound(name);
}

void IntrinsicSwizzleHandler(CParser* parser, ParameterArray* args, ScriptValue*) {
  FreeRetiredHandlers(false);
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string oldName, newName;
  if (!HandlerNameArgument(parser, args, 0, oldName) || !HandlerNameArgument(parser, args, 1, newName)) return;
  bool duplicate = false;
  // The number is truncated first, so 0.5 still means a rename.
  if (args->Count() > 2 && (*args)[2]->kind == kValueNumber)
    duplicate = static_cast<std::int64_t>((*args)[2]->payload.number) != 0;
  Str255 oldPName, newPName;
  CNameTable* holder = nullptr;
  // holder receives the table in which the handler was found, which may be an outer one; the
  // changes below must go to that table.
  auto* handler = HandlerOf(CNameTable::Lookup(parser->mNames, ToPStr(oldName, oldPName), kWholeChain, &holder));
  // The whole chain is searched, so a new name that would hide an outer one is refused too. An
  // empty name skips this and leaves newPName unset, which is why deletion returns before newPName
  // is used.
  if (!newName.empty() && CNameTable::Lookup(parser->mNames, ToPStr(newName, newPName), kWholeChain)) {
    LogMessage("[ERROR] Destination name %s exists", newName.c_str());
    return;
  }
  if (!handler || !holder) return LogNotFound(oldName);
  if (newName.empty()) {
    // Taken out of the table at once, so that later lookups miss it even if its memory must wait
    // until the running call has ended.
    holder->Remove(handler);
    if (Services().IsOnCallStack(handler))
      sRetired.push_back(handler);
    else
      handler->Dispose();
    return;
  }
  if (duplicate) {
    auto* copy = static_cast<CHandler*>(handler->Clone());
    copy->SetName(newPName);
    holder->Insert(copy);
    return;
  }
  // Out and in again, so that the table stays in name order.
  holder->Remove(handler);
  handler->SetName(newPName);
  holder->Insert(handler);
}

void IntrinsicGetCallingModuleName(CParser*, ParameterArray*, ScriptValue* result) {
  std::string name;
  if (ScriptHandlerServices().CallingScriptName(name)) result->SetText(name);
}
