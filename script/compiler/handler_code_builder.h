// The compiler of handler code (handler_code.h): a handler's instructions and their trees
// turned into steps. Private to the handler code's files: handler_code.cpp (the passes in
// order and the locals' slots), handler_code_fusion.cpp (the loops' fields, the shaped
// instructions' single steps and the operators' operations), handler_code_trees.cpp (the
// instructions and their trees) and handler_code_calls.cpp (in-place reads and calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/types.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code.h"
#include "script/compiler/handler_code_steps.h"
#include "script/operand_node.h"
#include "script/script_value.h"

// Compiles one handler: the slots of its names first, then each step in turn.
class CHandlerCode::Builder {
 public:
  Builder(CHandlerCode& code, const CCompiler& compiler, const CHandler& handler)
      : mCode(code), mCompiler(compiler), mHandler(handler) {}

  void Build();

 private:
  // The fields each foreach loop reads of its records, where its variable serves nothing
  // else in the loop's body and nothing there can reach it by name (no walk, no call given
  // the caller's names): its next step then loads only those fields.
  void ChooseLoopFields();

  // The handler call's result of "let local = value" (or "+=") stored as a plain assignment
  // stores it, its target's find before the call dropped (the steps dropped are marked),
  // where the find could give nothing but the local: the handler's leading instructions
  // give the local a literal, it is no loop's variable, nothing in the handler reaches its
  // names by name (no walk, no call given its table), and the value is reads, arithmetic
  // and handler calls, which never reach the caller's frame. A local the literal did not
  // reach (its name a variable's outside the handler then) is found after the call, where
  // the value left the names as they were.
  std::vector<bool> CallResultsIntoLocals(std::int32_t first, std::int32_t end);

  // A local that is a loop's variable somewhere in the tree is unmarked.
  void UnmarkLoopVariables(const ScriptValue* node, std::vector<bool>& given) const;

  // The steps [begin, finish) read names and literals, compute numbers and call handlers,
  // and nothing else.
  static bool ReadsAndHandlerCalls(const std::vector<Step>& steps, std::size_t begin, std::size_t finish);

  // Whether the instruction starts a foreach loop over a range (loop type 0).
  static bool StartsRange(const Instruction& step);

  // The kNumberLoop step put before a loop's jump back (back, the instruction at pc) whose
  // body's instructions each assign a local or a local array's element a number computed
  // in place (in steps, the instructions' first steps at starts from first; moved: where
  // the steps before them went, which their jumps name yet), with its loop made; false for
  // any other body.
  bool NumberLoopOf(const std::vector<Step>& steps, const std::vector<std::int32_t>& starts,
                    const std::vector<std::int32_t>& moved, std::int32_t first, std::int32_t pc, const Step& back,
                    Step& made);

  // Puts the shaped instructions' single steps before the instructions they stand for.
  void Fuse(std::int32_t first, std::int32_t end, const std::vector<bool>& dropped);

  // The steps of an arithmetic operator or a relation of operands in known places each take
  // the operation of their operator, and a handler's call of at most three arguments the
  // call of its count, whose code has nothing to choose as it runs.
  void ChooseOperators();

  // An operand the shaped element steps read without asking where it is: a local, or a
  // literal that is a number.
  static bool NumberInPlace(const Operand& operand, const ScriptValue& literal);

  // An operand's kind as the shapes number it (a register 0, a local 1, a number literal 2).
  static int KindShape(std::uint8_t kind) { return kind == kRegister ? 0 : kind == kSlotOperand ? 1 : 2; }

  // Operands a shaped instruction reads in place: locals and number literals.
  static bool InPlace(Op op) { return op == Op::kBinarySS || op == Op::kBinarySL || op == Op::kBinaryLS; }

  // The operation of a shaped family (BV_SHAPED_OPERATIONS) for operands in place (shape)
  // and the operator's place among the family's (of count).
  static Op ShapedOperation(Op family, Op shape, int count, int op);

  // The single step of the instruction of steps [begin, finish) at pc, when it has one.
  template <class Span>
  bool Shaped(const std::vector<Step>& steps, std::size_t begin, std::size_t finish, std::int32_t pc,
              std::int32_t first, std::int32_t end, const Span& span, Step& fused);

  // A whole instruction's single step (op) for the instruction at pc whose first step is
  // head: on at the next instruction where it is done, or at exit (instruction indices).
  static void WholeInstruction(Step& fused, Op op, std::int32_t pc, const Step& head, std::int32_t exit);

  // The single step of "let local = array[index]" (or "+="): the array a local, the index a
  // local or a number literal, the element read in place.
  static bool ShapedElementRead(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                std::int32_t pc, Step& fused);

  // The single step of a test "<value> <relation> number literal" whose value one in-place
  // step computes from operands in place, skipping its general steps to the comparison:
  // Mod of a local by a whole literal, or a local array's element at a local or literal.
  static bool ShapedTest(const std::vector<Step>& steps, std::size_t begin, std::size_t finish, std::int32_t pc,
                         Step& fused);

  // An operand of kAssignLoopValue from the value's steps at i (on past them): a loop's
  // field (kLoopField), Length of one alone (kLoopFieldView and its call), a number literal
  // or a local; false for any other step. reg: the register the steps fill.
  static bool LoopValueOperand(const std::vector<Step>& steps, std::size_t& i, std::size_t end, Operand& operand,
                               ScriptValue& literal, std::int32_t& reg);

  // The single step of "let local = value" (or "+=") whose value is one operand or an
  // arithmetic operator's of two (LoopValueOperand's, locals and number literals), at least
  // one of them a loop's field, all read in place: kAssignLoopValue.
  static bool ShapedLoopValue(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                              std::int32_t pc, Step& made);

  // The single step of "let array[index] = value" (or "+="): the array a local, the index and
  // the value each a local or a number literal, the element found in place.
  static bool ShapedElementAssignment(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                      std::int32_t pc, Step& fused);

  // The single step of "let array[field] = value" (or "+="): the array a local, the index a
  // loop's field (kElementTargetOfField's) and the value one operand of LoopValueOperand's:
  // kAssignElementOfField.
  static bool ShapedElementOfField(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                   std::int32_t pc, Step& fused);

  // Every name a reference of the handler's trees was numbered with, and every parameter,
  // gets a slot; names that differ only in case share one.
  void NameSlots(std::int32_t first, std::int32_t end);

  void CollectNumbered(const ScriptValue* node);

  std::int32_t AddSlot(ConstStr255Param name);

  // A name kept for the life of the process (one copy per spelling).
  static ConstStr255Param InternedName(ConstStr255Param name);

 public:
  // The slot a reference reads or writes (by its name, numbered or not); -1 for none.
  std::int32_t SlotOfReference(const ScriptValue& reference) const;

 private:
  // The tree has a call (or anything the code walks, which may run code) somewhere.
  static bool HasCall(const ScriptValue* node);

  // The argument cells of a call; false when the list is not one (the walk meets that).
  static bool ArgumentCells(const ScriptValue* first, std::vector<const ScriptValue*>& cells);

  // A nesting level as a step holds it.
  static std::int16_t StepLevel(std::int32_t level);

  Step& Emit(Op op, std::int32_t target);

  std::int32_t Take();

  void CompileInstruction(const Instruction& step, std::int32_t pc);

  // A tree a step evaluates, its root at level 1.
  void CompileRoot(const ScriptValue* root, std::int32_t target) { Compile(root, target, 1); }

  void CompileAssignment(const Instruction& step);

  // The in-place step of "let array[local + c1] = array[local + c2]" (or "+="), the array a
  // local, c1 and c2 whole literals (or none): an element copied within its array between
  // compact places both held (kCopyElementIn); none (npos) for other assignments.
  std::size_t CopyWithinArray(const Instruction& step);

  // An index "local", "local + c", "local - c" or "c + local" of a whole literal c: the
  // local's slot and the offset.
  bool OffsetIndex(const ScriptValue* index, std::int32_t& slot, std::int32_t& offset) const;

  void CompileTest(const Instruction& step);

  // The test of tree at level: on past its steps where it holds, else to the instruction
  // exit. The sides of an "and" are tested one after the other, as the general run's "and"
  // decides (a false or failing left side decides, the right side's value else), without
  // the value of the "and" made.
  void CompileCondition(const ScriptValue* tree, std::int32_t exit, std::int32_t level);

  // Emits the steps that leave node's value in register target; level is node's nesting
  // level (a step's tree is at 1).
  void Compile(const ScriptValue* node, std::int32_t target, std::int32_t level);

  void Walk(const ScriptValue* node, std::int32_t target, std::int32_t level);

  // A leaf read at the operator's step, in place of a register: a number or date literal,
  // or a name (local or not).
  bool DirectOperand(const ScriptValue* node, Operand& operand, const ScriptValue*& leaf, std::int32_t& slot);

  // A comparison with a text literal on its right: the left side (a local, or its steps
  // into target) and, before the general steps, the step that compares a text in place
  // (kCompareTextIn, its index in text); false (nothing emitted) for other comparisons.
  bool CompareWithText(std::int32_t op, const ScriptValue* left, const ScriptValue* right, std::int32_t target,
                       std::int32_t level, Operand& a, const ScriptValue*& leftLeaf, std::size_t& text);

  // A value operator's step; its index (CompileTest turns it into a test). A comparison
  // with a text literal gets its in-place step (its index into text when asked for, else it
  // goes on past the operator's step).
  std::size_t CompileBinary(const ScriptValue& node, std::int32_t target, std::int32_t level,
                            std::size_t* text = nullptr);

  // The operator's step over operands a and b (their leaves where read in place).
  void EmitBinary(std::int32_t op, std::int32_t target, std::int32_t level, std::int32_t scratch, const Operand& a,
                  const ScriptValue* leftLeaf, const Operand& b, const ScriptValue* rightLeaf);

  void CompileNode(const ScriptValue& node, std::int32_t target, std::int32_t level);

  // The in-place step of an element of the array named by array (a local) at index (a
  // local or a number literal), before the general steps; none (npos) for other operands.
  std::size_t ElementInPlace(Op op, const ScriptValue& array, const ScriptValue* index, std::int32_t target);

  // The index of an in-place element step: a local, a number literal, or arithmetic of
  // such, computed into register into by kNumberIn steps (which read nothing by name, so
  // that they may run before the general steps, which compute it again when it declines).
  bool NumberIndex(const ScriptValue* index, std::int32_t into, Operand& operand, const ScriptValue*& leaf);

  bool IsNumberIndex(const ScriptValue* node, int depth) const;

  void EmitNumberIn(const ScriptValue& node, std::int32_t into);

  void IndexSide(const ScriptValue* side, Operand& operand);

  // An in-place step goes on after the general steps emitted since.
  void EndInPlace(std::size_t inPlace);

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The in-place step of an inlined built-in's call: the arguments from the first that the
  // step reads in place (a local or a number literal, none after it computed by steps), so
  // that the general steps read them after the step, in their order.
  bool InlinedInPlace(const std::vector<const ScriptValue*>& cells, std::uint8_t inlined, std::int32_t first,
                      std::int32_t target, std::size_t& inPlaceFrom);

  struct PendingInlined {
    Operand a, b;
    const ScriptValue *left = nullptr, *right = nullptr;
    std::uint8_t inlined = 0;
    std::size_t count = 0;
    std::int32_t first = 0, target = 0;
  } mPendingInlined;

  std::size_t EmitInlined();

  // The number built-in a call's routine is, computed in place for numbers; kNotInlined.
  static std::uint8_t InlinedOf(BuiltinRoutine routine, std::size_t count);

  // A built-in whose routine the call's step may call straight: one that the parser's call
  // never refuses in any context (not a side-effect built-in), nor a handler's.
  static bool BindsRoutine(const ScriptValue& callee, BuiltinRoutine routine);

  // What a call of Length or ByteLength of one argument, a local's text, counts where the
  // text lies (kReadView's token): kMeasureCharacters, kMeasureBytes; 0 for other calls.
  static std::int32_t MeasuredView(BuiltinRoutine routine, std::size_t count);

  // A text-view built-in's call whose other arguments run no code (which might change a
  // local): its first may be viewed.
  bool ViewsFirstArgument(const ScriptValue& callee, const std::vector<const ScriptValue*>& cells) const;

  // The tree computes its value from literals and locals by operators and name-free
  // built-ins alone: its steps run no code that could reach a local (no handler, no name
  // searched for).
  bool RunsNoCode(const ScriptValue* node) const;

  // Before the reads of a handler call's two arguments that are locals or number literals,
  // the step that reads both where they hold numbers (kArgumentsIn, on at the call: the
  // caller sets its jump); kNone (nothing emitted) for other arguments.
  std::size_t EmitArgumentsIn(const std::vector<const ScriptValue*>& cells, std::int32_t first, std::int32_t level);

  // An inlined built-in's call node whose arguments are all read in place (locals, number
  // literals): its in-place step, and the walk of the node where the step declines, so
  // that it takes no registers for its arguments; false (nothing emitted) for other calls.
  bool CompileInlinedInPlace(const ScriptValue& node, const ScriptValue& callee,
                             const std::vector<const ScriptValue*>& cells, std::int32_t target, std::int32_t level);
  void CompileCall(const ScriptValue& callee, const std::vector<const ScriptValue*>& cells,
                   std::int32_t target, std::int32_t level);

  CHandlerCode& mCode;
  const CCompiler& mCompiler;
  const CHandler& mHandler;
  std::unordered_map<std::string, std::int32_t> mSlots;
  std::int32_t mFree = 0;
  std::int32_t mInstruction = 0;  // the instruction being compiled
};
