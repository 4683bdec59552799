// The steps of compiled handler code (handler_code.h): what the compiler emits and the run
// loop carries out. Private to the files of the unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "script/compiler/handler_code.h"
#include "script/script_value.h"

// The number built-ins a call computes in place when its arguments are numbers (and no stop
// is pending), as their routines compute them; any other call goes to the routine.
enum InlinedBuiltin : std::uint8_t { kNotInlined, kInlinedMod, kInlinedAbs, kInlinedInt, kInlinedMax, kInlinedMin };

// What a kReadView step counts in place of the call after it (its token).
enum MeasuredView : std::int32_t { kMeasureNothing, kMeasureCharacters, kMeasureBytes };

// Where an operator's operand is when it is read at the operator's step.
enum OperandKind : std::uint8_t {
  kRegister,        // a register the steps before filled
  kSlotOperand,     // a local in its slot (null: the name searched for)
  kNameOperand,     // a name searched for (the step's leaf)
  kLiteralOperand,  // a number or date the step holds
  // kAssignLoopValue's operands: a field of the records of the loop variable in slot index
  // (the field's number in the operand's literal), read where its loop read it as stored:
  kLoopNumberOperand,  // its number
  kLoopLengthOperand,  // the length of its text in characters (a call of Length of the field)
};

// The shaped operations: (name, its code's template, a's kind, b's kind, the operator), the
// kinds as Fetch takes them (0: a register, 1: a local, 2: a number literal). Each family in
// its operators' order of token numbers, so the compiler finds a step's operation by
// arithmetic.
#define BV_ARITHMETIC_OPERATORS(X, prefix, kind, a, b)                                             \
  X(prefix##Plus, kind, a, b, kTokenPlus) X(prefix##Minus, kind, a, b, kTokenMinus)                \
  X(prefix##Times, kind, a, b, kTokenTimes) X(prefix##Divide, kind, a, b, kTokenDivide)
#define BV_RELATIONS(X, prefix, kind, a, b)                                                        \
  X(prefix##Equal, kind, a, b, kTokenEqual) X(prefix##NotEqual, kind, a, b, kTokenNotEqual)        \
  X(prefix##LessEqual, kind, a, b, kTokenLessEqual) X(prefix##Less, kind, a, b, kTokenLess)        \
  X(prefix##GreaterEqual, kind, a, b, kTokenGreaterEqual) X(prefix##Greater, kind, a, b, kTokenGreater)
#define BV_SHAPED_ASSIGNMENTS(X, shape, a, b) BV_ARITHMETIC_OPERATORS(X, kAssign##shape, AssignShaped, a, b)
#define BV_SHAPED_LOOP_TESTS(X, shape, a, b) BV_RELATIONS(X, kLoopBack##shape, LoopBackShaped, a, b)
// An operator's value and test of operands in known places, by shape in the order of
// kBinaryRR to kBinaryLS.
#define BV_SHAPED_VALUES(X, shape, a, b) BV_ARITHMETIC_OPERATORS(X, kBinary##shape, ShapedValueStep, a, b)
#define BV_SHAPED_TESTS(X, shape, a, b) BV_RELATIONS(X, kBinaryTest##shape, ShapedTestStep, a, b)
// An element index's operator of numbers in place (kNumberIn) by shape, as the values.
#define BV_SHAPED_NUMBERS_IN(X, shape, a, b) BV_ARITHMETIC_OPERATORS(X, kNumberIn##shape, NumberInShaped, a, b)
#define BV_EVERY_SHAPE(F, X)                                                                    \
  F(X, RR, 0, 0) F(X, RS, 0, 1) F(X, RL, 0, 2) F(X, SR, 1, 0) F(X, SS, 1, 1) F(X, SL, 1, 2) F(X, LR, 2, 0) \
  F(X, LS, 2, 1)
// "let array[a] = b" (then "+=") into a local array's compact place, by the kinds of a and
// b (locals S, number literals L), in the order SS, SL, LS, LL.
#define BV_SHAPED_ELEMENT_STORES(X, shape, a, b)                                               \
  X(kAssignElementIn##shape, AssignElementInPlace, a, b, kOpAssign)                              \
  X(kAssignElementIn##shape##Add, AssignElementInPlace, a, b, kOpAddAssign)
// An element read of a local array's number by the index's kind (a register R, a local S, a
// number literal L); an element test "array[a] <relation> literal" by a local or literal a.
#define BV_SHAPED_ELEMENT_READS(X)                                                              \
  X(kElementInR, ElementReadShaped, 0, 0, 0) X(kElementInS, ElementReadShaped, 1, 0, 0)          \
  X(kElementInL, ElementReadShaped, 2, 0, 0)
// "let local = operand" (then "+=") by the operand's kind: a local S, a number literal L.
#define BV_SHAPED_OPERAND_STORES(X)                                                                        \
  X(kAssignOperandS, AssignOperandShaped, 1, 0, kOpAssign) X(kAssignOperandSAdd, AssignOperandShaped, 1, 0, kOpAddAssign) \
  X(kAssignOperandL, AssignOperandShaped, 2, 0, kOpAssign) X(kAssignOperandLAdd, AssignOperandShaped, 2, 0, kOpAddAssign)
// Before the call of Upper (then Lower) of one argument that its register owns (a text
// the call would release after): the text's case changed where it is, the text moved into
// the target, and on past the call (jump); declined for any other value.
#define BV_CASE_IN_PLACE(X) X(kCaseInPlaceUpper, CaseInPlace, 0, 0, 1) X(kCaseInPlaceLower, CaseInPlace, 0, 0, 0)
// Whole instructions the compiler found in one step each, with their polls (their code
// takes the shaped steps' arguments):
// - kAssignLoopValue: a local holding a number given (token2: "=" or "+=") operand a (token 0)
//   or a <token> b (+, -, * or /), each a loop field read as stored (kLoopNumberOperand,
//   kLoopLengthOperand), a local or a number literal;
// - kAssignElementOfField: the element of local array slot for the text of loop field
//   literal2's code of the loop variable in slot other given (token2: "=" or "+=") operand a,
//   as kAssignLoopValue's;
// - kJumpForward: an instruction that only jumps forward (to jump), as past an if's others.
#define BV_WHOLE_INSTRUCTIONS(X)                                                                   \
  X(kAssignLoopValue, AssignLoopValue, 0, 0, 0) X(kAssignElementOfField, AssignElementOfField, 0, 0, 0) \
  X(kJumpForward, JumpForward, 0, 0, 0)
#define BV_SHAPED_OPERATIONS(X)                                                                         \
  BV_SHAPED_ASSIGNMENTS(X, SS, 1, 1) BV_SHAPED_ASSIGNMENTS(X, SL, 1, 2) BV_SHAPED_ASSIGNMENTS(X, LS, 2, 1) \
  BV_SHAPED_LOOP_TESTS(X, SS, 1, 1) BV_SHAPED_LOOP_TESTS(X, SL, 1, 2) BV_SHAPED_LOOP_TESTS(X, LS, 2, 1)    \
  BV_EVERY_SHAPE(BV_SHAPED_VALUES, X) BV_EVERY_SHAPE(BV_SHAPED_TESTS, X) BV_EVERY_SHAPE(BV_SHAPED_NUMBERS_IN, X) \
  BV_SHAPED_ELEMENT_STORES(X, SS, 1, 1) BV_SHAPED_ELEMENT_STORES(X, SL, 1, 2)                             \
  BV_SHAPED_ELEMENT_STORES(X, LS, 2, 1) BV_SHAPED_ELEMENT_STORES(X, LL, 2, 2)                             \
  BV_SHAPED_ELEMENT_READS(X) BV_RELATIONS(X, kTestElementInS, TestElementIn, 1, 0)                        \
  BV_RELATIONS(X, kTestElementInL, TestElementIn, 2, 0) BV_CASE_IN_PLACE(X)                             \
  BV_RELATIONS(X, kTestModInS, TestModIn, 1, 0) /* a test "Mod(local, divisor) <relation> literal" */      \
  BV_SHAPED_OPERAND_STORES(X) BV_WHOLE_INSTRUCTIONS(X)

enum class CHandlerCode::Op : std::uint8_t {
  kStep,             // an instruction begins at pc: deactivation, elevation, the stop poll;
                     // the walk would meet the nesting limit in its trees (level: the
                     // deepest's depth): the instruction goes the general way
  kLiteral,          // target = the number or date literal
  kCopy,             // target = a copy of the leaf node (text, handle, table, array, error)
  kRead,             // target = the value of node's name (slot, else searched)
  kLoopField,        // target = a field of the record of node's loop variable
  kLoopArgument,     // target = node's loop variable itself (a loop routine's argument)
  kWalk,             // target = the walk of node (level: its parent's), with the call's table
  kBinary,           // target = a <token> b
  // The same where the operands are known to be registers (R), locals in slots (S) or number
  // literals (L), a's kind first: their numbers are read without asking where they are.
  kBinaryRR, kBinaryRS, kBinaryRL, kBinarySR, kBinarySS, kBinarySL, kBinaryLR, kBinaryLS,
  kBinaryTest,       // a <token> b as numbers: holds, on past the next step; else to jump;
                     // other operands: target = the comparison, on with the next step
  kBinaryTestRR, kBinaryTestRS, kBinaryTestRL, kBinaryTestSR, kBinaryTestSS, kBinaryTestSL, kBinaryTestLR,
  kBinaryTestLS,
  kAndOr,            // target decided by its left side (0, 1 or its error): on at jump;
                     // else emptied, on with the right side
  kToNumber,
  kNot,
  kNegate,
  kRange,            // target = target within registers other (lower) and other + 1 (upper)
  kCall,             // target = the call of callee node with the token2 registers from other
                     // (its site: token); table: the caller's names are made into its table;
                     // literal's pointer: a built-in's routine to call straight (or null)
  kFindArray,        // target = the array variable node's name finds, or error 40
  kElement,          // target = the value of other's element for the index in target
  kFindTarget,       // target = the variable an assignment to node's name finds (null: none)
  kFindTargetArray,  // target = node's array variable, or error 40
  kElementTarget,    // target = the element of target's array for the index in register a
                     // (or its compact place: the array in target, the key in register b);
                     // an index viewing the text of the local in slot is not released
  kAssignName,       // the value in target into node's name (token: "=" or "+=")
  kAssignFound,      // the same into the variable kFindTarget found (register a)
  kAssignElement,    // the same into the element kElementTarget found (registers a, b)
  kJumpIfFalse,      // target as a number: 0 goes to jump, an error is raised
  kLoopNext,         // node's loop iterator to its next item; none: to jump (other: 1 +
                     // the index of the fields the loop reads of its records, 0: all)
  kEvaluate,         // target: an error value stops the handler
  kJump,
  kReturn,           // target into the result
  kReturnNone,
  kEndLoop,          // node's loop variable taken out and disposed
  kCompilerBug,      // a jump out of the handler's steps
  // Steps the compiler puts before the general steps of one operation whose operands it
  // found in place: each may decline (its operands are not what it takes), and then the
  // general steps after it run; else it does all they would do and goes on at jump (a
  // step's index). Decided when the handler is compiled, never by a shape met at run time.
  kInlinedCall,      // target = the inlined built-in (inlined) of token2 arguments: operands a
                     // and b (registers from other, locals, number literals), all numbers
  kModByLiteral,     // target = Mod(a, token): the same for a divisor literal that is a whole
                     // number from 1 to 2^31 - 1 or its negative, its checks made at compile time
  kElementIn,        // target = the number held in the compact place of node's array (slot)
                     // for index a (a local or a number literal)
  kElementTargetIn,  // target holds node's array (slot), register b the number key of the
                     // element assigned, which has a compact place for index a
  kCompareTextIn,    // a (a local or register target) <token> the text literal right, a
                     // holding a text: table false, target = the comparison; table true (a
                     // test), on at body where it holds, else to jump (an instruction)
  kCompareLoopFieldIn,  // before a loop field's kLoopField and its kCompareTextIn: the field's
                        // text compared where its loop reads it in place, as they would
  kReadView,         // target = the text the local in slot holds, as a view the register does
                     // not own, for the call after (a text-view built-in's first argument,
                     // the call's slot the same local) or the kElementTarget after (its key,
                     // the step's slot the same local); any other value: as kRead. token
                     // (the call after is Length or ByteLength of it alone): the text's
                     // characters or bytes counted into the call's target, the call passed over
  kCallTextView,     // kCall of a text-view built-in (no table, not inlined) whose first
                     // argument kReadView read: the local's text (slot) it views is not released
  kLoopFieldView,    // before the kCall of Length of a loop field: a text the loop reads in
                     // place measured into the call's target where it lies, the call passed
                     // over; any other value: target = the field, as kLoopField
  kCopyElementIn,    // node's array (slot)'s compact place for key a + token given ("=" or
                     // "+=", token2) the number of its place for key a + pc2, both held (a: a
                     // local); on at jump, past the assignment's steps
  kElementTargetOfField,  // before the kLoopField of an assignment's index and its kElementTarget:
                          // the element found by the field's text where its loop reads it, as
                          // their find would, into kElementTarget's target (no text made)
  kNumberIn,         // target = a <token> b (+, -, * or /) where both hold numbers (locals, number
                     // literals, registers kNumberIn filled), else emptied: reads nothing by
                     // name, logs nothing; an in-place element step's index
  // Instructions of common shapes done in one step, placed before their steps. Each may
  // decline (when its operands are not what it takes, or a stop poll is due) and then the
  // steps after it run as usual; else it does all they would do and goes on at body (an
  // instruction's index until the compile ends) or jump.
  kLoopBackRange,    // a jump back (at pc) to a range loop's next item (the instruction pc2);
                     // another loop's: on at token, the step past the test's poll
  kLoopBackTest,     // a jump back to a while test of two operands in place (shape: its step)
  kAssignBinary,     // a local holding a number given (token2: "=" or "+=") a <token> b
  kAssignOperand,    // a local holding a number given operand a
  kAssignElementRead,  // a local holding a number given (token2: "=" or "+=") the number held in
                       // the compact place of the array of local b for index a (a local or a
                       // number literal); none there: on at token, the element's general steps
  kLoopBackJump,     // a jump back to any other test (the instruction pc2): on at token, the
                     // step past the test's poll
  kAssignElementIn,  // the compact place of node's array (slot) for index a given (token2: "="
                     // or "+=") the number operand b (a local or a number literal)
  kTestElementIn,    // a test "array[a] <token2> literal2" of node's array (slot) at index a (a
                     // local or a number literal), its number element read in place, and a
                     // number literal: on at body where it holds, else at jump
  kTestModIn,        // a test "Mod(a, token) <token2> literal2" of a local a, a whole divisor
                     // (kModByLiteral's) and a number literal: on at body where it holds, else
                     // at jump
  kLoopBackRecords,  // kLoopBackRange of a loop over records whose reads of them the compiler
                     // chose (other: as its kLoopNext's, the step at token): its next record
                     // read here, on at body, none: at jump
  kReturnIn,         // "return local" of a local (slot) holding a number: the number into the
                     // return's register (target), on at its step (jump)
  kArgumentsIn,      // before the reads of a handler call's two arguments, a and b (locals,
                     // number literals): where both hold numbers, into the registers from
                     // other, on at the call (jump)
  // kCall of a script handler with 0, 1, 2 or 3 arguments, chosen when the code is built:
  // the same call, its moves and tests written out for that count.
  kCallHandler0, kCallHandler1, kCallHandler2, kCallHandler3,
  kNumberLoop,       // before a loop's jump back (kLoopBackRange, kLoopBackTest) whose body is
                     // number assignments of locals, literals and local arrays' elements,
                     // element stores and ifs of Mod or of an element (NumberLoop): its turns
                     // (the code's number loop other) run here over its values held apart,
                     // as many as pass their polls; declined, and after them, the jump back's
                     // step (the next)
  // The shaped instructions whose operands (locals S, number literals L) and operator the
  // compiler knows: "let local (+)= a <op> b" and a loop's jump back to its test "a <rel> b",
  // each its own code with nothing to choose at run time (BV_SHAPED_OPERATIONS).
#define BV_SHAPED_ENUMERATOR(name, kind, a, b, token) name,
  BV_SHAPED_OPERATIONS(BV_SHAPED_ENUMERATOR)
#undef BV_SHAPED_ENUMERATOR
  kLastOperation = kJumpForward,  // (new operations go before the shaped ones, and into the list below)
};

// Every operation in the enumeration's order: the dispatch's table of their code is made
// from this list, and the check below holds it to the enumeration (a new operation goes
// into both).
#define BV_HANDLER_OPERATIONS(X)                                                                         \
  X(kStep) X(kLiteral) X(kCopy) X(kRead) X(kLoopField) X(kLoopArgument) X(kWalk) X(kBinary) X(kBinaryRR) \
  X(kBinaryRS) X(kBinaryRL) X(kBinarySR) X(kBinarySS) X(kBinarySL) X(kBinaryLR) X(kBinaryLS)            \
  X(kBinaryTest) X(kBinaryTestRR) X(kBinaryTestRS) X(kBinaryTestRL) X(kBinaryTestSR) X(kBinaryTestSS)    \
  X(kBinaryTestSL) X(kBinaryTestLR) X(kBinaryTestLS) X(kAndOr) X(kToNumber) X(kNot) X(kNegate) X(kRange)  \
  X(kCall) X(kFindArray) X(kElement) X(kFindTarget) X(kFindTargetArray) X(kElementTarget) X(kAssignName) \
  X(kAssignFound) X(kAssignElement) X(kJumpIfFalse) X(kLoopNext) X(kEvaluate) X(kJump) X(kReturn)        \
  X(kReturnNone) X(kEndLoop) X(kCompilerBug) X(kInlinedCall) X(kModByLiteral) X(kElementIn)              \
  X(kElementTargetIn) X(kCompareTextIn) X(kCompareLoopFieldIn) X(kReadView) X(kCallTextView) X(kLoopFieldView) X(kCopyElementIn) X(kElementTargetOfField) X(kNumberIn) \
  X(kLoopBackRange) X(kLoopBackTest)      \
  X(kAssignBinary) X(kAssignOperand) X(kAssignElementRead) X(kLoopBackJump) X(kAssignElementIn) \
  X(kTestElementIn) X(kTestModIn) X(kLoopBackRecords) X(kReturnIn) X(kArgumentsIn) \
  X(kCallHandler0) X(kCallHandler1) X(kCallHandler2) X(kCallHandler3) X(kNumberLoop)

constexpr bool HandlerOperationsInOrder() {
#define BV_OPERATION_VALUE(op) CHandlerCode::Op::op,
#define BV_SHAPED_VALUE(name, kind, a, b, token) CHandlerCode::Op::name,
  constexpr CHandlerCode::Op kListed[] = {BV_HANDLER_OPERATIONS(BV_OPERATION_VALUE)
                                              BV_SHAPED_OPERATIONS(BV_SHAPED_VALUE)};
#undef BV_SHAPED_VALUE
#undef BV_OPERATION_VALUE
  for (std::size_t i = 0; i < std::size(kListed); ++i)
    if (static_cast<std::size_t>(kListed[i]) != i) return false;
  return std::size(kListed) == static_cast<std::size_t>(CHandlerCode::Op::kLastOperation) + 1;
}
static_assert(HandlerOperationsInOrder(), "BV_HANDLER_OPERATIONS lists every operation in the enumeration's order");

// A step's literal owns nothing (a number, a date, a borrowed text), so steps copy it as
// bytes when the fuser rebuilds the step list.
struct StepLiteral : ScriptValue {
  StepLiteral() = default;
  StepLiteral(const StepLiteral& from) : ScriptValue(from.Bits()) {}
  StepLiteral& operator=(const StepLiteral& from) {
    from.BitsTo(*this);
    return *this;
  }
};

// A loop whose turns a kNumberLoop step runs: its values (locals, literals, the range's
// variable, the registers an instruction computes) each in a place of their own, the arrays
// whose elements it reads and assigns, the body's instructions as operations over them in
// order, and the while test's relation. Made when the handler is compiled.
struct CHandlerCode::NumberLoop {
  static constexpr std::size_t kMostValues = 24;
  static constexpr std::size_t kMostOperations = 16;
  static constexpr std::size_t kMostArrays = 4;
  enum Source : std::uint8_t {
    kReadLocal,     // a local the body only reads: a number as Fetch reads it
    kWrittenLocal,  // a local the body assigns: a number held in its slot, no identifier
    kLiteralValue,  // a number literal
    kLoopValue,     // the range loop's variable (its item)
    kRegisterValue, // a register of an instruction (slot: its number), computed before it is read
  };
  struct Value {
    Source source = kLiteralValue;
    std::int32_t slot = -1;
    double literal = 0;
    // A local's (read, assigned or the range's variable): slot names a frame slot.
    bool OfLocal() const { return source != kLiteralValue && source != kRegisterValue; }
  };
  enum Kind : std::uint8_t {
    kNumber,        // values[into] (add: "+=", else "=") values[a] <token> values[b] (token 0: a alone)
    kElementStore,  // the compact place of arrays[array] for key values[a] given values[b]
    kElementRead,   // values[into] given the number arrays[array] holds for key values[a]
    // An if's test of values[b], a number literal, and on past it where it holds, else at
    // operation target (operationCount: the turn's end):
    kModTest,       // Mod(values[a], token) <relation> values[b]
    kElementTest,   // the number arrays[array] holds for key values[a] <relation> values[b]
    kJump,          // on at operation target (past an if's other branches)
  };
  // The operations of the body's instructions, the first of each marked with its poll; an
  // element with no place declines its instruction, the loop going on at its first step.
  struct Operation {
    Kind kind = kNumber;
    bool add = false;
    bool polls = false;  // the first of an instruction (pc), whose steps begin at start
    std::uint8_t into = 0, a = 0, b = 0, array = 0;
    std::int32_t token = 0;
    std::int32_t relation = 0;
    std::uint8_t target = 0;
    std::int32_t pc = 0;
    std::int32_t start = 0;
    // The kind, the operator and add in one (Code), which the turns switch on.
    std::uint8_t code = 0;
  };
  // Operation::code: each Code + 1 for "+=", and + kPolled for the first of an instruction.
  enum Code : std::uint8_t {
    kCopy = 0, kPlus = 2, kMinus = 4, kTimes = 6, kDivide = 8, kStore = 10, kRead = 12,
    kMod = 14, kElementIs = 15, kJumpOn = 16,  // (the tests and the jump have no "+=")
    kTurnEnd = 17,                             // past the last operation: the turn's end
    kPolled = 18,
  };
  Value values[kMostValues];
  Operation operations[kMostOperations + 1];  // and kTurnEnd's
  std::int32_t arrays[kMostArrays] = {};  // the slots of local arrays
  std::uint8_t valueCount = 0;
  std::uint8_t operationCount = 0;
  std::uint8_t arrayCount = 0;
  bool range = false;         // a range loop's (the step's slot); else a while test:
  std::int32_t relation = 0;  // values[left] <relation> values[right]
  std::uint8_t left = 0, right = 0;
  std::uint8_t loopValue = 0xFF;  // the range variable's place, where the body reads it
};

// The most a step's level holds: a deeper tree is past the nesting limit, and its
// instruction goes the general way before any of its steps runs.
constexpr std::int32_t kDeepestStepLevel = 0x7FFF;

// 128 bytes, the fields packed by size: a step's index is a shift.
struct CHandlerCode::Step {
  Op op = Op::kStep;
  bool jumps = false;       // jump is an instruction index until the compile ends
  bool table = false;       // kCall: made with the caller's names in a table
  bool handler = false;     // kCall: of a script handler
  std::uint8_t inlined = 0; // kCall: a number built-in computed in place (InlinedBuiltin)
  // The shaped instructions (as pc2 to body below): the step its operator's operands take.
  Op shape = Op::kStep;
  std::uint16_t target = 0;
  std::uint16_t other = 0;
  Operand a;
  Operand b;
  std::int16_t level = 0;   // node's nesting level in its tree (1: the root; at most kDeepestStepLevel)
  // The shaped instructions: the second instruction's depth, the assignment's operator (a
  // call: its count of arguments).
  std::int16_t level2 = 0;
  std::int16_t token2 = 0;
  std::int32_t slot = -1;   // the slot of node's name, or -1
  std::int32_t token = 0;
  std::int32_t jump = 0;
  std::int32_t pc = 0;      // kStep, kCall: the instruction
  // The shaped instructions: the second instruction (a loop's test), where they go on.
  std::int32_t pc2 = 0;
  std::int32_t body = 0;
  const ScriptValue* node = nullptr;
  const ScriptValue* right = nullptr;  // kBinary: the right leaf when b is read in place
  StepLiteral literal;      // kLiteral; kBinary: a's literal; kCall: the bound routine
  StepLiteral literal2;     // kBinary: b's literal
};
static_assert(sizeof(CHandlerCode::Step) == 128, "a step's fields are packed into 128 bytes");
