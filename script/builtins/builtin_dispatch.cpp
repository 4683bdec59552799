// CallIntrinsic: a by-name call of a built-in or public handler from the system's own code.
#include "script/builtins/builtin_dispatch.h"

#include <chrono>
#include <string>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// A call this long risks the server dropping the connection for want of network idle.
constexpr std::chrono::minutes kSlowCall{4};

// Clears the argument copies however the call ends.
class StArgumentSlots {
 public:
  // CallIntrinsic tests count against this fixed size before it fills a slot, so a larger count
  // cannot write past the array.
  ScriptValue slots[kMaxIntrinsicArguments];
  ~StArgumentSlots() {
    for (ScriptValue& slot : slots) slot.Clear();
  }
};

// Keeps the global parser's error state across the call and hands out what the call added.
class StParserErrorState {
 public:
  // Setting mError to kScriptNoError matters because an error left from earlier work would
  // otherwise be returned as this call's own. The error position is saved but not reset.
  explicit StParserErrorState(CParser* parser) : mParser(parser), mError(parser->mError), mErrorPos(parser->mErrorPos) {
    parser->mError = kScriptNoError;
  }
  ~StParserErrorState() {
    mParser->mError = mError;
    mParser->mErrorPos = mErrorPos;
  }
  // Has meaning while the object lives; the destructor puts the earlier error back over the one
  // read here.
  ScriptErrorCode Recorded() const { return mParser->mError; }

 private:
  CParser* mParser;
  ScriptErrorCode mError;
  std::int32_t mErrorPos;
};

}  // namespace

ScriptErrorCode CallIntrinsic(ConstStr255Param name, ScriptValue* result, std::int32_t count,
                              const ScriptValue* const* values) {
  if (count > kMaxIntrinsicArguments) BV_FAIL("too many args");
  const auto started = std::chrono::steady_clock::now();
  const std::string text = PStrToString(name);
  CIdentifier* identifier = gNameTable ? CNameTable::Lookup(gNameTable, name, kWholeChain) : nullptr;
  // The error code is the same as after a call that went well, so the log line is what tells the
  // two apart. result stays as the caller set it.
  if (!identifier || !gParser) {
    LogMessage("[ERROR] Function not found: %s", text.c_str());
    return kScriptNoError;
  }

  StArgumentSlots arguments;
  ParameterArray parameters;
  for (std::int32_t i = 0; i < count; ++i) {
    // A null entry still takes a place: its slot stays as constructed and is passed on, so the
    // arguments after it keep their positions.
    if (values[i]) values[i]->CopyTo(arguments.slots[i]);
    // parameters holds pointers into arguments, which is declared first and so outlives it.
    parameters.values.push_back(&arguments.slots[i]);
  }

  ScriptErrorCode recorded = kScriptNoError;
  {
    StParserErrorState errorState(gParser);
    const ScriptValue& value = identifier->mValue;
    // An identifier of any other kind than these two is not called, and the function returns
    // kScriptNoError.
    if (value.kind == kValueFunction) {
      gParser->CallFunction(value, &parameters, result);
    } else if (value.kind == kValueHandler && gCompiledHandlerRoutine) {
      result->SetNumber(1);
      const ScriptValue callee = MakeCalleeDescriptor(kValueHandler, identifier,
                                                      reinterpret_cast<BuiltinRoutine>(gCompiledHandlerRoutine));
      gParser->CallFunction(callee, &parameters, result);
    }
    // Read inside the block, since its end runs the destructor that restores the parser's earlier
    // error.
    recorded = errorState.Recorded();
  }

  // The elapsed time is tested first, so a quick call does not ask the value source about the
  // document.
  if (std::chrono::steady_clock::now() - started >= kSlowCall && GlobalValueSource().IsServerDocument())
    LogMessage("[ERROR] Intrinsic function %s took more than 4 minutes to execute; we may suffer disconnection due "
               "to lack of network idle",
               text.c_str());
  return recorded;
}

ScriptErrorCode CallIntrinsic(ConstStr255Param name, ScriptValue* result,
                              std::initializer_list<const ScriptValue*> values) {
  // The list's backing array lives until this call returns, so passing its bare pointer is sound.
  return CallIntrinsic(name, result, static_cast<std::int32_t>(values.size()), values.begin());
}
