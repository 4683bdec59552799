// Compiled handlers: the steps of one handler (CCompiler's instructions and their operand
// trees) turned once into register code over a frame, which the run time runs in place of
// the general run (script_runtime.cpp), where every step's trees are walked by
// CParser::EvaluateNode and every name is searched for in the call's name table.
//
// The code does what the general run does, step for step: the same values by the same
// operator routines and conversions, computed in the same order (a right operand before
// its left, arguments first to last, an assignment's target before its value), the same
// names found, the same elements made by reads, the same errors raised at the same step
// with the same texts, one stop poll per step, and the same nesting levels seen by calls
// and by names that compute their value (a tree the walk would find too deep is walked).
// With the fast paths off (script/fast_paths.h) the general run is used instead; the tests
// and the compiler's fuzz target run both ways and compare.
//
// Locals in slots. The compiler numbers each handler's locals (parameters, let targets,
// loop variables) by name, and this code gives each name a slot of the frame: per call, the
// identifier the call's name table would hold under that name, or null. The call's table is
// made only when something may read the locals by name: a built-in other than those that
// never look at their caller's names (data/name_free_builtins.tsv), a tree walked by the
// evaluator, a name made that no slot holds. It then holds the slots' identifiers; after
// anything that ran with it and changed some name table, the slots are taken from it again.
// A name the code does not hold in a slot is searched for from the table when there is one,
// else from the call's parent, which is where the table's own search would go on.
//
// Numbers: a value operator whose operands hold numbers (registers, locals, literals) is
// computed in place as the operator routines compute it, a comparison with its jump; any
// other operands go through the routines. "+=" of a number into a local that holds one, the
// next item of a range loop and a number element of an array read in place are single
// instructions. Where the compiler finds a number built-in's arguments (Mod, Abs, Int, Max,
// Min) or an array's index in locals and number literals, it puts one step before the
// general ones that computes the call, reads the element or finds its compact place from
// them in place, and declines to the general steps for any other value. A comparison with a
// text literal compares the text a local or a register holds where it is (two texts convert
// nothing), without copies of either.
//
// Loops of numbers: a range or while loop whose body is assignments of numbers computed in
// place (locals, literals, the range's variable, local arrays' elements) runs its turns in
// one step at its jump back, its values held apart from their locals between the polls:
// each turn's polls are counted as its steps count them, and the turns stop where the next
// poll would ask, an element has no place, or the loop ends, all put back where the steps
// keep it, the rest left to the steps.
//
// Records: a foreach loop over a selection whose variable serves only to read fields in its
// body (nothing there walks a tree or gives a built-in the caller's names) loads just
// those fields of each record, decoded from its stored copy; whatever asks for more of the
// record (the general run, a field the table makes from others) loads it whole. "let local
// (+)= value" whose value is such fields' numbers or lengths (with locals and number
// literals, one arithmetic operator) is one step that reads them where the loop holds them.
//
// Lifetime: the code points into the compiler's instructions and trees, which stay as they
// are until it compiles again or ends; the compiler holds the code of its handlers and
// drops it first (ReleaseCode). Main thread only, like the run time.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "script/script_value.h"

class CCompiler;
class CHandler;
class CIdentifier;
class CNameTable;
class CVariable;
struct HandlerCallSite;

// A local in its slot of a call's frame: its value itself while no identifier holds it, or
// the identifier that does (its variable once one was needed: the call's table, an
// element's array, a loop routine; a loop iterator); neither when the call's table would
// hold nothing of that name (the value's kind kLocalAbsent).
struct FrameLocal {
  ScriptValue value;
  CIdentifier* identifier = nullptr;
  ConstStr255Param name = nullptr;  // the spelling the local was made with (interned)
};
constexpr std::int32_t kLocalAbsent = -2;  // no value has this kind
// The registers a frame of at most as many clears as one block of this fixed size (stores
// the compiler lays out in place, no call): most handlers' code has that few. A frame of at
// most twice as many clears two such blocks.
constexpr std::int32_t kRegistersClearedWhole = 4;
constexpr std::int32_t kRegistersClearedInTwo = 2 * kRegistersClearedWhole;

// A call's frame: the slots of its locals and the registers of its steps, made by the
// caller (CallScriptHandler) for the code's counts and emptied by it after the run.
struct HandlerFrame {
  FrameLocal* slots = nullptr;
  ScriptValue* registers = nullptr;
  CNameTable* parent = nullptr;   // the first table above the call's that is no call's table
  CNameTable* table = nullptr;    // the call's table once made (it holds the slots' identifiers)
  std::uint64_t synced = 0;       // gNameTablesGeneration when the slots were last taken from it
};

class CHandlerCode {
 public:
  // Compiles the handler's steps (the instructions of compiler from the handler's first to
  // its last).
  CHandlerCode(const CCompiler& compiler, const CHandler& handler);
  ~CHandlerCode();
  CHandlerCode(const CHandlerCode&) = delete;
  CHandlerCode& operator=(const CHandlerCode&) = delete;

  std::int32_t SlotCount() const { return mSlotCount; }
  std::int32_t RegisterCount() const { return mRegisters; }
  // A call's frame: its bytes on the frame stack (the slots, then the registers, room for
  // kRegistersClearedWhole of them at least) and where its registers start in them.
  std::size_t FrameBytes() const { return mFrameBytes; }
  std::size_t RegistersAt() const { return mRegistersAt; }
  // The slot of the name a local is held under (caseless); -1 when the code has none.
  std::int32_t SlotOf(ConstStr255Param name) const;
  ConstStr255Param SlotName(std::int32_t slot) const { return mSlotNames[static_cast<std::size_t>(slot)]; }
  std::int32_t FirstInstruction() const { return mFirst; }
  // The handler's parameters (from 0): their slots and names.
  std::int32_t ParameterCount() const { return mParameterCount; }
  std::int32_t ParameterSlot(std::int32_t index) const { return mParameterSlots[static_cast<std::size_t>(index)]; }
  ConstStr255Param ParameterName(std::int32_t index) const { return mParameterNames[static_cast<std::size_t>(index)]; }
  const ConstStr255Param* ParameterNames() const { return mParameterNames.data(); }
  // Parameter i has slot i, each its own (no two parameters share a name): a call moves its
  // arguments into the first slots in order.
  bool ParametersLead() const { return mParametersLead; }
  // The parameters a call moves into the first slots in order: all when they lead, else none.
  std::size_t LeadingParameters() const { return mLeadingParameters; }
  // The frame is its parameters alone, leading, and registers cleared as one or two whole
  // blocks: a call giving one argument for each parameter makes it without loops
  // (MakePlainFrame).
  bool PlainFrame() const { return mPlainFrame; }

  // Runs the steps from the handler's first (inside the run's error handling, which handles
  // the errors raised) until a return, which moves its value into result (the number 1 as
  // the run begins, set by its caller; a return without a value leaves it so). A call of a
  // handler of the same script whose code is current runs in this loop too: the callee's
  // frame pushed on the frame stack after its call frame and its run's restorer, its code
  // and slots switched to, and at its return the frame popped and the value moved into the
  // caller's register; an error that ends the callee is reported at its level, as its own
  // run would report it, and the caller goes on.
  void Run(CCompiler* compiler, CHandler* handler, HandlerFrame& frame, ScriptValue* result) const;

  // The call's table, made when there is none yet: every local gets its variable, which
  // the table then holds; the compiler's current table becomes it.
  static CNameTable* MakeTable(CCompiler* compiler, const CHandlerCode& code, HandlerFrame& frame);
  // The identifier of the local in slot: its variable made (holding its value) when it has
  // none yet; null when the local is absent.
  CIdentifier* IdentifierOf(HandlerFrame& frame, std::int32_t slot) const;
  // The end of the locals of a frame without a table: what they hold is released (the slots
  // go with the frame).
  void EndLocals(HandlerFrame& frame) const;
  // A run an error ended may have left a text-view call's first argument viewing its
  // local's text (a later argument failed): the register is let go of, not released, so
  // that the text keeps its one owner. Before the locals end.
  void ForgetViews(HandlerFrame& frame) const;

  // A plain variable for a local of slot, named name and holding nothing: one the slot's
  // earlier calls gave back, else a new one. Calls of a handler make its locals again and
  // again; kept variables spare the allocation and the naming.
  CVariable* NewLocal(std::int32_t slot, ConstStr255Param name) const;
  // The end of a local of slot that no table holds: a plain variable with nothing set but
  // its value is kept for the slot (its value released); any other identifier is disposed.
  void DisposeLocal(std::int32_t slot, CIdentifier* identifier) const;

  enum class Op : std::uint8_t;
  struct Step;
  // A handler's code running in Run's loop: the run's own, or a callee of its own script
  // that a call step entered, run in the same loop until it returns (handler_code_run.cpp).
  struct Activation;
  struct NumberLoop;
  struct Operand {
    std::uint8_t kind = 0;   // OperandKind
    std::uint16_t index = 0; // register, slot
  };

 private:
  class Builder;
  // The loop: steps of the innermost activation (top) until the run's own returns.
  static void Dispatch(Activation*& top);
  std::vector<Step> mSteps;
  std::vector<ConstStr255Param> mSlotNames;  // interned, by slot
  std::vector<std::int32_t> mParameterSlots;
  std::vector<ConstStr255Param> mParameterNames;  // interned
  std::vector<std::int32_t> mStarts;  // the first step of each instruction (from the first)
  mutable std::vector<std::vector<CVariable*>> mKept;  // by slot: variables given back
  mutable std::vector<HandlerCallSite> mSites;  // by call (a call step's token): handlers reached
  // The text-view calls' first arguments (kCallTextView): the register that may view a
  // local's text, and the local's slot.
  struct TextView {
    std::uint16_t reg;
    std::int32_t slot;
  };
  std::vector<TextView> mViews;
  std::vector<std::vector<std::int16_t>> mLoopFields;  // the fields loops read (a next step's other - 1)
  std::vector<NumberLoop> mNumberLoops;  // the loops kNumberLoop steps run (their other)
  std::int32_t mRegisters = 0;
  std::int32_t mSlotCount = 0;       // mSlotNames' and mParameterSlots' sizes, read at every call
  std::int32_t mParameterCount = 0;
  bool mParametersLead = false;
  std::size_t mLeadingParameters = 0;
  bool mPlainFrame = false;
  std::int32_t mFirst = 0;
  // The nesting limit less the deepest tree's depth of any instruction (Step::level): a run
  // from a deeper base can meet it.
  std::int32_t mNestingRoom = 0;
  std::size_t mFrameBytes = 0;
  std::size_t mRegistersAt = 0;
};

// The names of the built-ins whose routines never look at their caller's names (a call of
// one needs no name table of the caller's locals): true for such a name.
bool IsNameFreeBuiltin(ConstStr255Param name);
// The same for the name-free built-ins that read their first argument, a text, only where
// it is (data/text_view_builtins.tsv): a call of one is given a local's text without a copy.
bool IsTextViewBuiltin(ConstStr255Param name);
