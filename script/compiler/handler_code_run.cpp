// Compiled handlers: the loop that runs a handler's code over its frame (what each step does
// is what the general run does for the part of the instruction it stands for; see
// handler_code.h and script_runtime.cpp).
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "script/builtins/text_builtins.h"
#include "script/compiler/compiled_call.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code.h"
#include "script/compiler/handler_code_run_fused.h"
#include "script/compiler/handler_code_run_names.h"
#include "script/compiler/handler_code_run_state.h"
#include "script/compiler/handler_code_run_values.h"
#include "script/compiler/handler_code_steps.h"
#include "script/compiler/script_debugging.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

struct CHandlerCode::Activation {
  RunState state;
  const Step* steps;
  ScriptValue* registers;  // the frame's
  ScriptValue* result;
  bool elevated;
  bool mayNest;  // whether any instruction's trees can meet the nesting limit from its depth
  // Where the loop starts on it again: the run's own handler's first step, or past the call
  // step of a callee an error ended (a normal return goes on past its call step in the loop,
  // which stores nothing here).
  const Step* step;
  Activation* caller = nullptr;   // null: the run's own handler
  const Step* call = nullptr;     // the caller's call step

  Activation(CCompiler* compiler, const CHandlerCode& code, HandlerFrame& frame, CHandler* handler,
             ScriptValue* into)
      : state{compiler, code, frame, compiler->mNesting}, steps(code.mSteps.data()),
        registers(frame.registers), result(into), elevated(handler && handler->mElevated),
        mayNest(state.base > code.mNestingRoom) {}

  // The call step at of the caller (arity arguments in registers, -1: the step's count)
  // entering its handler to run in the loop: the callee, at set to the step it starts on;
  // null when the call goes the ordinary way (CallStep), at unchanged.
  template <int arity>
  static Activation* Enter(Activation* caller, const Step*& at, ScriptValue* registers);
  // The callee's end (failure: the error that ended it, reported at its level as its own
  // run reports it, the argument arrays in use put back to arrays), and the caller going on
  // past its call step: the step it goes on at in next (none: its record's step, which the
  // loop starts on again).
  static Activation* Return(Activation* callee, const Exception* failure, std::size_t arrays, const Step** next);
  // The same for an exception no run catches: the callee's call ended as it unwinds.
  static Activation* Abandon(Activation* callee, std::size_t arrays);

  // Past a call step whose handler's call ended: what CallStep does after a call (the
  // arguments moved into the callee's parameters, those it has none for released when it
  // was entered), and the caller's elevation again, which the callee's run leaves.
  Activation* PastCall() {
    state.compiler->mNesting = state.base;
    if (gElevated != elevated) gElevated = elevated;  // (most calls leave it so: no store)
    return this;
  }
};

namespace {

// What a handler's call made by the run time around its run (CallHandler, RunGuarded), for
// a callee the loop runs: its frame (the arguments moved into it), its call frame and its
// run's saved names, made in that order and ended in the reverse (the compiler and the
// code are its activation's). Nothing is kept that the call finds elsewhere at its end: the
// frame stack's top before the call is where the call's push began (the call itself), the
// handler is the newest call frame's, the caller's step is its call step's instruction, and
// the operands' floor is the caller's (SavedNames).
struct CalleeCall {
  HandlerFrame frame;
  SavedNames run;
  // Inline: made out of line, its arguments past the registers' go through the stack.
  [[gnu::always_inline]] CalleeCall(CCompiler* compiler, CHandler* handler, CNameTable* parent,
                                    const ValueArguments& arguments, char* storage, bool plain)
      : frame(FrameIn(*handler->mCode, parent, storage)) {
    if (plain)
      MakePlainFrame(*handler->mCode, arguments, frame);
    else
      MakeFrame(*handler->mCode, arguments, frame);
    StCallFrame::Enter(handler);
    run = SavedNames::Enter(compiler, parent);
  }
  // finished: the callee's run came to its end (not stopped by an error); pc: the caller's
  // step.
  void End(CCompiler* compiler, const CHandlerCode& code, bool finished, std::int32_t pc) {
    run.Leave(compiler);
    compiler->mPc = pc;
    StCallFrame::LeaveNested(compiler);
    EndFrame(code, frame, finished);
    gFrameStack.PopTo(this);
  }
};

// A callee's activation, on the frame stack before its frame (the call first, so that the
// run's state goes before it); ended by End (its run finished or not), then destroyed.
struct CalleeActivation : CalleeCall, CHandlerCode::Activation {
  [[gnu::always_inline]] CalleeActivation(CCompiler* compiler, CHandler* handler, CNameTable* parent,
                                          const ValueArguments& arguments, char* storage, ScriptValue* result,
                                          bool plain)
      : CalleeCall(compiler, handler, parent, arguments, storage, plain),
        Activation(compiler, *handler->mCode, frame, handler, result) {}
  // The call ended and the activation gone (the argument arrays put back to arrays where an
  // error stopped the run; a finished run took none it did not give back); the caller's
  // step its call step's instruction.
  static void Finish(CalleeActivation* callee, bool finished, std::size_t arrays) {
    if (!finished) sArgumentArraysInUse = arrays;
    const std::int32_t pc = callee->call->pc;
    callee->End(callee->state.compiler, callee->state.code, finished, pc);
    callee->~CalleeActivation();
  }
};
constexpr std::size_t kCalleeBytes = (sizeof(CalleeActivation) + 15) & ~std::size_t{15};

// Whether the loop runs the handler site reaches, tested once a handler generation (every
// change of what it tests makes a new one): the site still reaching its handler from the
// compiler's table, runnable, of this compiler, with its code current, and calls running
// compiled code; noted with it, whether the call of count arguments makes a plain frame.
[[gnu::noinline]] bool LoopReachesSite(CCompiler* compiler, HandlerCallSite& site, std::int32_t count) {
  if (!ReachesSite(compiler, site) || !RunsCompiledCode(compiler)) return false;
  const CHandler& handler = *site.handler;
  if (handler.mCompiler != compiler || !handler.mCode || handler.mCodeSerial != compiler->mCodeSerial) return false;
  site.plainFrame = handler.mCode->PlainFrame() && handler.mCode->ParameterCount() == count;
  site.loopSerial = gHandlerGeneration;
  return true;
}

// A handler's call of count arguments that the loop does not enter, as kCall makes it (out
// of line: the calls of a count's own step that get here are the few the loop declines).
[[gnu::noinline]] void CallHandlerGenerally(RunState& state, const Step& s, std::size_t count, HandlerCallSite& site) {
  CallStep(state, s, count, site);
}

}  // namespace

template <int arity>
[[gnu::always_inline]] inline CHandlerCode::Activation* CHandlerCode::Activation::Enter(Activation* caller, const Step*& at, ScriptValue* registers) {
  const Step& s = *at;
  RunState& state = caller->state;
  CCompiler* const compiler = state.compiler;
  // (A deactivated script's call, and one past the stack limit, which the callee's run
  // refuses or fails as it starts, go the ordinary way; so does one where operands stand
  // above the floor, which the callee would take for its own.) The tests of a call's entry
  // are joined by | where each reads a field and nothing more: one branch for each group, as
  // most calls pass them all.
  if ((gNoSideEffects != 0) | (compiler->mError == kErrUserBreak) | compiler->mDeactivated |
      (compiler->mRunOperands.Size() != compiler->mRunFloor)) [[unlikely]]
    return nullptr;
  ScriptValue* const arguments = registers + s.other;
  // (A count known here makes the moves and tests below of that many, without a loop.)
  const auto count = arity >= 0 ? std::int32_t{arity} : static_cast<std::int32_t>(s.token2);
  if (AnyList(arguments, count)) return nullptr;
  // What CallHandlerAtSite and CallHandler would find before they run the code: the site
  // still reaching its handler from this table (the rest tested once a generation); a
  // frame free.
  HandlerCallSite& site = state.code.mSites[static_cast<std::size_t>(s.token)];
  if (((site.loopSerial != gHandlerGeneration) | (site.from != compiler->mNames)) &&
      !LoopReachesSite(compiler, site, count)) [[unlikely]]
    return nullptr;
  CHandler* const handler = site.handler;
  if ((gFrameTop + 1 >= kScriptFrameCount) | (compiler->mCallDepth + 1 >= kScriptStackLimit)) [[unlikely]]
    return nullptr;
  // The result is set by the callee's return (the number 1 where it returns no value, or
  // before an instruction run the general way, whose return may leave it) or by its
  // failure's report; until then it owns nothing.
  ScriptValue* const result = &registers[s.target];
  ReleaseResult(result);
  compiler->mNesting = state.base + s.level;
  // One push: the activation and the callee's frame.
  auto* storage = static_cast<char*>(gFrameStack.PushWhole(kCalleeBytes + StCompiledFrame::Bytes(*handler->mCode)));
  auto* callee = new (storage) CalleeActivation(compiler, handler, NonLocalParent(compiler->mNames),
                                                ValueArguments{arguments, count}, storage + kCalleeBytes, result,
                                                site.plainFrame);
  callee->caller = caller;
  callee->call = &s;
  // (A plain frame has a parameter for each argument.)
  if (!site.plainFrame)
    for (std::int32_t i = handler->mCode->ParameterCount(); i < count; ++i) Empty(arguments[i]);
  // The run's start (StartNestedRun, its refusals tested above).
  if (gErrorReported) gErrorReported = false;  // (most calls find it so: no store)
  // The callee's first instruction's poll made here where it passes (as the step makes it),
  // the callee started past it; else the step polls.
  const Step* const first = callee->steps;
  if (first->op == Op::kStep && PollPasses(callee->state, *first, callee->mayNest)) {
    PassPoll(compiler, *first, callee->elevated);
    at = first + 1;
  } else {
    compiler->mPc = handler->mFirstInstruction;
    at = first;
  }
  return callee;
}

[[gnu::always_inline]] inline CHandlerCode::Activation* CHandlerCode::Activation::Return(Activation* callee, const Exception* failure, std::size_t arrays, const Step** next) {
  auto* call = static_cast<CalleeActivation*>(callee);
  Activation* const caller = callee->caller;
  const Step* const past = callee->call + 1;
  if (failure) {
    // As the callee's own run: its state restored before the error is reported.
    callee->state.compiler->mNesting = callee->state.base;
    sArgumentArraysInUse = arrays;
    ReportRunFailure(callee->state.compiler, *failure, callee->result,
                     RunLocals([callee] { return callee->state.Table(); }));
  }
  CalleeActivation::Finish(call, !failure, arrays);
  if (next)
    *next = past;
  else
    caller->step = past;
  return caller->PastCall();
}

CHandlerCode::Activation* CHandlerCode::Activation::Abandon(Activation* callee, std::size_t arrays) {
  Activation* const caller = callee->caller;
  CalleeActivation::Finish(static_cast<CalleeActivation*>(callee), false, arrays);
  return caller;
}

void CHandlerCode::Run(CCompiler* compiler, CHandler* handler, HandlerFrame& frame, ScriptValue* result) const {
  Activation own(compiler, *this, frame, handler, result);
  own.step = own.steps;
  // The run's nesting and argument arrays put back on every way out. Every callee the loop
  // enters finds the arrays in use as the run began: a call step takes none, and each step
  // before it gave back what it took (only an exception leaves one taken), so a callee an
  // error ends puts them back to the run's count, and no activation keeps its own.
  struct StNesting {
    CCompiler* compiler;
    std::int32_t base;
    std::size_t arrays;
    ~StNesting() {
      compiler->mNesting = base;
      sArgumentArraysInUse = arrays;
    }
  } const nesting{compiler, own.state.base, sArgumentArraysInUse};
  // Callees of the same script run in this loop: an error that ends one is caught here and
  // reported at its level, and its caller goes on.
  Activation* top = &own;
  // Any other exception (or one raised while an error is reported) ends every callee's call.
  const auto unwind = [&] {
    while (top != &own) top = Activation::Abandon(top, nesting.arrays);
  };
  for (;;) {
    try {
      Dispatch(top);
      return;
    } catch (const Exception& failure) {
      if (top == &own) throw;
      try {
        top = Activation::Return(top, &failure, nesting.arrays, nullptr);
      } catch (...) {
        unwind();
        throw;
      }
    } catch (...) {
      unwind();
      throw;
    }
  }
}

void CHandlerCode::Dispatch(Activation*& top) {
  Activation* a = top;
  CCompiler* const compiler = a->state.compiler;
  // The innermost activation's code and frame become the loop's (the step it goes on at set
  // beside it).
#define BV_SWITCH() \
  (top = a, state = &a->state, registers = a->registers, steps = a->steps, elevated = a->elevated, mayNest = a->mayNest)
  RunState* state;
  ScriptValue* registers;
  const Step *steps, *step;
  bool elevated, mayNest;
  BV_SWITCH();
  step = a->step;
  // The code of each operation, by its number. Each one ends by going on to the code of the
  // next step (BV_NEXT) or of the step it chose (BV_GO): one indirect jump per step, from
  // where the step ends. The operations of more than a few lines are the functions above.
#define BV_OPERATION_ADDRESS(op) &&op_##op,
#define BV_SHAPED_ADDRESS(name, kind, a, b, token) &&op_##name,
  static const void* const kOperations[] = {BV_HANDLER_OPERATIONS(BV_OPERATION_ADDRESS)
                                                BV_SHAPED_OPERATIONS(BV_SHAPED_ADDRESS)};
#undef BV_SHAPED_ADDRESS
#undef BV_OPERATION_ADDRESS
#define BV_GO() goto* kOperations[static_cast<std::size_t>(step->op)]
#define BV_NEXT() \
  do {            \
    ++step;       \
    BV_GO();      \
  } while (false)
  BV_GO();
op_kStep:
  compiler->mPc = step->pc;
  gElevated = elevated;
  switch (PollAtStep(compiler)) {
    case Poll::kEnds: goto op_kReturnNone;
    case Poll::kDebugs: DebugAtStep(*state); break;
    case Poll::kGoesOn: break;
  }
  if (mayNest && state->base + step->level > kMaxExpressionNesting) {
    // The walk meets the nesting limit in the step's trees: it goes the general way, whose
    // return without a value leaves the result as it finds it.
    SetNoReturnValue(a->result);
    if (!(step = RunInstructionGenerally(*state, *step, a->result, steps, state->code.mStarts, state->code.mFirst)))
      goto returned;
    BV_GO();
  }
  BV_NEXT();
op_kLiteral:
  step->literal.BitsTo(registers[step->target]);
  BV_NEXT();
op_kCopy:
  step->node->CopyTo(registers[step->target]);
  BV_NEXT();
op_kRead:
  state->ReadName(step->slot, *step->node, step->level, registers[step->target]);
  BV_NEXT();
op_kReadView: step = ReadView(*state, *step, registers); BV_GO();
op_kNumberIn: NumberIn(*step, registers, state->slots); BV_NEXT();
op_kCopyElementIn: step = CopyElementIn(*state, *step, registers, steps); BV_GO();
op_kCallTextView: CallTextView(*state, *step, static_cast<std::size_t>(step->token2)); BV_NEXT();
op_kLoopFieldView: step = LoopFieldView(*state, *step, registers); BV_GO();
op_kLoopField:
  ReadLoopField(*state, *step, state->Find(step->slot, *step->node, kWholeChain), registers[step->target]);
  BV_NEXT();
op_kLoopArgument: {
  ScriptValue& loop = registers[step->target];
  loop.kind = kValueLoopControl;
  loop.payload.identifier = state->Find(step->slot, *step->node, kWholeChain);
  BV_NEXT();
}
op_kWalk:
  state->Walk(step->node, step->level, registers[step->target]);
  BV_NEXT();
op_kBinary: BinaryValue(*state, *step, registers); BV_NEXT();
op_kBinaryRR: ShapedValue<0, 0>(*state, *step, registers); BV_NEXT();
op_kBinaryRS: ShapedValue<0, 1>(*state, *step, registers); BV_NEXT();
op_kBinaryRL: ShapedValue<0, 2>(*state, *step, registers); BV_NEXT();
op_kBinarySR: ShapedValue<1, 0>(*state, *step, registers); BV_NEXT();
op_kBinarySS: ShapedValue<1, 1>(*state, *step, registers); BV_NEXT();
op_kBinarySL: ShapedValue<1, 2>(*state, *step, registers); BV_NEXT();
op_kBinaryLR: ShapedValue<2, 0>(*state, *step, registers); BV_NEXT();
op_kBinaryLS: ShapedValue<2, 1>(*state, *step, registers); BV_NEXT();
op_kBinaryTest: step = BinaryTest(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRR: step = ShapedTest<0, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRS: step = ShapedTest<0, 1>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRL: step = ShapedTest<0, 2>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSR: step = ShapedTest<1, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSS: step = ShapedTest<1, 1>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSL: step = ShapedTest<1, 2>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestLR: step = ShapedTest<2, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestLS: step = ShapedTest<2, 1>(*state, *step, registers, steps); BV_GO();
op_kAndOr: step = AndOr(*step, registers, steps); BV_GO();
op_kToNumber:
  if (registers[step->target].kind != kValueNumber) ValueToNumber(registers[step->target]);
  BV_NEXT();
op_kNot: NotValue(compiler, &registers[step->target]); BV_NEXT();
op_kNegate: NegateValue(compiler, &registers[step->target]); BV_NEXT();
op_kRange: Range(compiler, *step, registers); BV_NEXT();
op_kCall:
  // A handler of the same script whose code runs here: the loop goes on in the callee.
  if (Activation* next = step->handler ? Activation::Enter<-1>(a, step, registers) : nullptr) {
    a = next, BV_SWITCH(); BV_GO();
  }
  CallStep(*state, *step, static_cast<std::size_t>(step->token2), state->code.mSites[static_cast<std::size_t>(step->token)]);
  BV_NEXT();
#define BV_CALL_HANDLER(arity)                                           \
  op_kCallHandler##arity:                                                \
  if (Activation* next = Activation::Enter<arity>(a, step, registers)) { \
    a = next, BV_SWITCH();                                               \
    BV_GO();                                                             \
  }                                                                      \
  CallHandlerGenerally(*state, *step, arity, state->code.mSites[static_cast<std::size_t>(step->token)]); \
  BV_NEXT();
  BV_CALL_HANDLER(0)
  BV_CALL_HANDLER(1)
  BV_CALL_HANDLER(2)
  BV_CALL_HANDLER(3)
#undef BV_CALL_HANDLER
op_kInlinedCall: step = InlinedCall(*state, *step, registers, steps); BV_GO();
op_kModByLiteral: step = ModByLiteral(*state, *step, registers, steps); BV_GO();
op_kCompareTextIn: step = CompareTextIn(*state, *step, registers, steps); BV_GO();
op_kElementIn: step = ElementInPlace<Op::kElementIn>(*state, *step, registers, steps); BV_GO();
op_kElementTargetIn: step = ElementInPlace<Op::kElementTargetIn>(*state, *step, registers, steps); BV_GO();
op_kCompareLoopFieldIn: step = CompareLoopFieldIn(*state, *step, registers, steps); BV_GO();
op_kFindArray:
op_kFindTargetArray: FindArray(*state, *step, registers); BV_NEXT();
op_kElement: ReadElement(*state, *step); BV_NEXT();
op_kFindTarget: FindTarget(*state, *step, registers); BV_NEXT();
op_kElementTarget: FindElementTarget(*state, *step); BV_NEXT();
op_kElementTargetOfField: step = ElementTargetOfField(*state, *step); BV_GO();
op_kAssignName: AssignName(*state, *step, registers); BV_NEXT();
op_kAssignFound: AssignFound(*state, *step); BV_NEXT();
op_kAssignElement: AssignElement(*state, *step); BV_NEXT();
op_kJumpIfFalse: step = JumpIfFalse(compiler, *step, registers, steps); BV_GO();
op_kLoopNext:
  step = LoopNext(*state, *step, steps, step->other != 0 ? &state->code.mLoopFields[step->other - 1u] : nullptr);
  BV_GO();
op_kEvaluate: Evaluate(compiler, *step, registers); BV_NEXT();
op_kJump: step = steps + step->jump; BV_GO();
op_kReturnNone:
  SetNoReturnValue(a->result);  // (the run's own handler's result holds it already)
  goto returned;
op_kReturn:
  registers[step->target].BitsTo(*a->result);  // over a result owning nothing; the ended frame is not read
returned:
  if (!a->caller) return;  // the run's own handler; a callee's returns into its caller's register
  a = Activation::Return(a, nullptr, 0, &step), BV_SWITCH(); BV_GO();
op_kEndLoop: EndLoop(*state, *step); BV_NEXT();
op_kCompilerBug:
  compiler->mPc = step->pc;
  compiler->RuntimeError(kErrCompilerBug);
op_kAssignBinary: step = AssignInPlace<Op::kAssignBinary>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignElementRead: step = AssignElementRead(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignOperand: step = AssignInPlace<Op::kAssignOperand>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kNumberLoop:
  step = NumberLoopTurns(*state, *step, steps, elevated, mayNest, state->code.mNumberLoops[step->other]);
  BV_GO();
op_kLoopBackRange: step = LoopBack<Op::kLoopBackRange>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackTest: step = LoopBack<Op::kLoopBackTest>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackJump: step = LoopBack<Op::kLoopBackJump>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignElementIn: step = AssignElementInPlace(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kTestElementIn: step = TestElementIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kTestModIn: step = TestModIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackRecords: step = LoopBackRecords(*state, *step, steps, elevated, mayNest, state->code.mLoopFields); BV_GO();
op_kReturnIn: step = ReturnIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
#define BV_SHAPED_CODE(name, kind, a, b, token)                                  \
  op_##name:                                                                     \
  step = kind<a, b, token>(*state, *step, registers, steps, elevated, mayNest); \
  BV_GO();
  BV_SHAPED_OPERATIONS(BV_SHAPED_CODE)
#undef BV_SHAPED_CODE
op_kArgumentsIn: step = ArgumentsIn(*state, *step, registers, steps); BV_GO();
#undef BV_NEXT
#undef BV_GO
#undef BV_SWITCH
}
