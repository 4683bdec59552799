// Operand trees: the node value that the expression grammar builds in tree mode, the leaf
// shapes (identifier references and loop-variable field references), and the parameter
// array through which a call hands its arguments to a built-in function's routine.
// Nodes and leaves live in the parser's operand slots; a node only points at its children.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "script/script_value.h"

class CIdentifier;
class CNameTable;
class CParser;

// Grammar, evaluation, folding and printing nest at most this deep; deeper is error 5.
constexpr std::int32_t kMaxExpressionNesting = 1000;

// Error 44, "Parameter was not provided": a name of a tree that is not found when it runs.
constexpr std::int16_t kErrParameterMissing = 44;

// Calls take at most this many arguments; the next one is error 58.
constexpr std::int32_t kMaxCallArguments = 64;

// A node is a value of kind 10 (kValueTreeNode): the operator code (a token kind) in the
// payload, the left and right operands in the auxiliary bytes. Copying or clearing a node
// touches only the node: its children belong to their own slots.
// The accessors are inline: every step of a tree walk reads them.
ScriptValue MakeNode(std::int32_t op, ScriptValue* left, ScriptValue* right);
inline bool IsNode(const ScriptValue& value) { return value.kind == kValueTreeNode; }
inline std::int32_t NodeOperator(const ScriptValue& node) { return node.payload.integer; }
// The left operand in auxiliary bytes 0 to 7, the right in 8 to 15.
inline ScriptValue* NodeLeft(const ScriptValue& node) {
  ScriptValue* left;
  std::memcpy(&left, node.auxiliary.bytes, sizeof left);
  return left;
}
inline ScriptValue* NodeRight(const ScriptValue& node) {
  ScriptValue* right;
  std::memcpy(&right, node.auxiliary.bytes + sizeof(ScriptValue*), sizeof right);
  return right;
}
void SetNodeLeft(ScriptValue& node, ScriptValue* left);
void SetNodeRight(ScriptValue& node, ScriptValue* right);

// A reference to an identifier: {the identifier's class code (6, 11, 19, 21, 22 ...), the
// identifier}, with the binding of the identifier's name in auxiliary bytes 4 to 11. The
// identifier is not owned and may be disposed while the tree lives (a global redefined, a
// script unloaded): only the compiler reads it, while it compiles; a run reads the name.
ScriptValue MakeIdentifierReference(CIdentifier* identifier);
// Stores the interned name of identifier in a reference leaf (kinds 6 to 24); bytes 0 to 3
// stay the kind's own (a loop-field reference's table and field).
void SetReferenceName(ScriptValue& reference, const CIdentifier* identifier);
// The name a reference leaf was made with: the interned copy, else (a value made at run
// time from a living identifier) the identifier's own name.
ConstStr255Param ReferenceName(const ScriptValue& reference);
// How an evaluation reads a leaf that is a value of its own: a number or a date as its
// bytes (it owns nothing), a text, handle, table, array or error as a copy (CopyTo); any
// other leaf is no such value.
enum class LiteralLeaf : std::uint8_t { kNone, kBytes, kCopy };
inline LiteralLeaf LiteralLeafOf(const ScriptValue& leaf) {
  switch (leaf.kind) {
    case kValueNumber:
    case kValueDate:
      return LiteralLeaf::kBytes;
    case kValueText:
    case kValueHandle:
    case kValueTable:
    case kValueArray:
    case kValueError:  // an error leaf stays the error it is
      return LiteralLeaf::kCopy;
    default:
      return LiteralLeaf::kNone;
  }
}

// True for the reference kinds a tree may hold (6, 11, 19, 21, 22) naming an identifier.
inline bool IsIdentifierReference(const ScriptValue& value) {
  switch (value.kind) {
    case kValueField:
    case kValueVar:
    case kValueIdent:
    case kValueConst:
    case kValueLoopControl:
      return value.payload.identifier != nullptr;
    default:
      return false;
  }
}
// The identifier of the reference's name along the chain from names (at most depth
// tables), as CNameTable::Lookup finds it. With the fast paths on (script/fast_paths.h) the
// name is bound to what the last searches from a chain found, and searched again only when
// a name table has changed since (gNameTablesGeneration) or the chain's parent links are
// not the ones it passed: a tree evaluated again and again, per record or per loop step,
// finds its names at once.
CIdentifier* FindReferenced(CNameTable* names, const ScriptValue& reference, std::int32_t depth);
// The number (from 1) the compiler gave a reference to a handler's local, in auxiliary
// bytes 0 to 3 (script/compiler/handler_code.h gives each a slot of the call's frame); 0
// for any other reference.
inline std::int32_t ReferenceSlot(const ScriptValue& reference) {
  std::int32_t slot;
  std::memcpy(&slot, reference.auxiliary.bytes, sizeof slot);
  return slot;
}
void SetReferenceSlot(ScriptValue& reference, std::int32_t slot);

// A loop-variable field reference {24, the loop variable, table, field}: the shape and its
// accessors are the iterators' (script/foreach_iterator.h).
constexpr std::int32_t kValueLoopFieldReference = kValueRecord;  // 24

// Reads field of record into value (the record-fields-in-expressions subsystem installs it;
// until then a loop-variable field reference evaluates to error 10).
class CRecord;
struct LoopFieldReading;
using LoopFieldReader = void (*)(CRecord* record, std::int16_t field, ScriptValue& value);
// Chooses once for a loop how its records' field is read, as the reader would read it
// (kGeneral: by the reader itself), from the loop's first record.
using LoopFieldChooser = LoopFieldReading (*)(CRecord* record, std::int16_t field);
// null: none. Without a chooser every field goes through the reader.
void SetLoopFieldReader(LoopFieldReader reader, LoopFieldChooser chooser = nullptr);

// What a routine of a built-in function (or the routine that calls a script handler)
// receives: pointers to the argument values, first to last. The values belong to the
// caller; a routine reads them and may convert them in place.
struct ParameterArray {
  std::vector<ScriptValue*> values;
  std::int32_t Count() const { return static_cast<std::int32_t>(values.size()); }
  ScriptValue* operator[](std::int32_t index) const { return values[static_cast<std::size_t>(index)]; }
};

// The routine of a built-in function: reads the arguments and writes the result, which
// starts as a value chosen by the caller (the number 0 while parsing, 1 from a tree, empty
// while folding). Errors are recorded in the parser (CParser::SetError).
using BuiltinRoutine = void (*)(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// The callee descriptor of a call token (CParser::mCallee): kind 5 (built-in function) or
// 18 (script handler), the identifier, and the routine in the auxiliary bytes.
ScriptValue MakeCalleeDescriptor(std::int32_t kind, CIdentifier* identifier, BuiltinRoutine routine);
BuiltinRoutine CalleeRoutine(const ScriptValue& callee);
CIdentifier* CalleeIdentifier(const ScriptValue& callee);

// Appends the left operand of each argument-list cell (operator 21) from first onward.
// A cell of any other operator is a broken invariant ("[FAIL]" and an exception).
void StoreParameterList(ParameterArray* parameters, ScriptValue* first);
// True when every cell's argument is a literal (kinds 1, 2, 3; see IsLiteralOperand).
bool IsConstantArgumentList(ScriptValue* first);
// Literals of constant folding: texts, numbers, dates, and references to constants whose
// value is one of those.
bool IsLiteralOperand(const ScriptValue& value);

// The arguments with every value list (kind 9) replaced by pointers to its elements, in
// place; the count may then pass 64.
void ExpandArguments(ParameterArray* parameters);
// Clears every value the array points to (evaluating mode frees the arguments of a call).
void FreeArgumentArray(ParameterArray* parameters);

// Two trees are equal: the same operators, identifiers, callees and literals, numbers
// within tolerance (0: exactly; NaN equals NaN). Nodes are compared by what they hold.
bool SameOperandTree(const ScriptValue* a, const ScriptValue* b, double tolerance = 0);

// ---- Shared by the grammar, the evaluator, folding and printing ----

// Counts one level of recursion on the parser for its scope; past kMaxExpressionNesting
// levels error 5 is recorded and Entered() is false (deep input must not exhaust the stack).
// Where recording it throws (a compiler's run), the level is given back first.
class StNesting {
 public:
  explicit StNesting(CParser* parser);
  ~StNesting();
  StNesting(const StNesting&) = delete;
  StNesting& operator=(const StNesting&) = delete;
  bool Entered() const { return mEntered; }

 private:
  CParser* mParser;
  bool mEntered;
};

// A value cleared when its scope ends, also when an error unwinds it (the compiler raises
// its errors as exceptions): the evaluator's temporaries.
struct ScopedValue {
  ScopedValue() = default;
  ~ScopedValue() {
    if (value.kind != kValueEmpty && value.kind != kValueNumber) value.Clear();  // a number owns nothing
  }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ScriptValue value;
};

// Evaluation and folding compute even while the parser is in tree mode (a compiler
// evaluates the trees it has built): the operator routines must not build nodes meanwhile.
class StTreeModeOff {
 public:
  explicit StTreeModeOff(CParser* parser);
  ~StTreeModeOff();
  StTreeModeOff(const StTreeModeOff&) = delete;
  StTreeModeOff& operator=(const StTreeModeOff&) = delete;

 private:
  CParser* mParser;
  bool mBuildTree;
};

// A new error operand holding the recorded error (error 1 when none is recorded).
ScriptValue* RecordedErrorOperand(CParser* parser);
// The value of operand[index]: for an array value, the value of its element for the
// index (made with the value 0 when missing); any other operand is its own element.
ScriptValue* ElementOfValue(CParser* parser, ScriptValue* operand, ScriptValue* index);

// ---- Steps of evaluation shared by the tree walk and compiled code (expression_code.h) ----

// The value of the identifier a reference leaf found (FindReferenced) into out (empty), as
// the walk reads it: none found is error 44, logged and recorded, and out stays empty.
void ReadFoundValue(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out);
// A loop-variable field reference: the field of the record the loop variable stands on.
void ReadLoopField(CParser* parser, const ScriptValue& reference, ScriptValue& out);
// The same for the identifier the reference's name found (null: none).
void ReadLoopFieldOf(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out);
// The text of the loop field reference names as its loop (the found identifier) reads it in
// place, a view valid until the loop loads its record again; false where the field is read
// otherwise (then ReadLoopFieldOf reads it as usual), without the fast paths, or for a
// loop variable not found.
bool LoopFieldTextOf(CParser* parser, CIdentifier* found, const ScriptValue& reference, std::string_view& text);
// The same two for a field its loop did not read as stored (StoredLoopFieldOf null, which the
// caller found): from the record object alone.
void ReadLoopFieldFromRecord(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out);
bool LoopFieldTextFromRecord(CParser* parser, CIdentifier* found, const ScriptValue& reference, std::string_view& text);
// A call node's value into out: the arguments (the left operands of cells) evaluated
// first to last into operand slots, the result slot, the routine (CallFunction), the
// arguments freed; the parser's nesting is the call node's own.
void EvaluateCall(CParser* parser, const ScriptValue& callee, const ParameterArray& cells, ScriptValue& out);

// A leaf that may stand for a stored text: a text, or a reference made from a plain
// variable or a constant. Checked before any lookup, so that numbers, fields and globals
// skip the text paths at once (they then take the usual way, which is always right).
bool MayBeStoredText(const ScriptValue* leaf);
// A chain of "+" down the left side of operand joins at most this many leaves at once.
constexpr std::int32_t kMaxJoinedTexts = 8;
// The leaves of a chain of "+" whose every leaf may be a stored text, rightmost first; 0
// for any other tree.
std::int32_t CollectJoinedTexts(const ScriptValue& operand, const ScriptValue* leaves[kMaxJoinedTexts]);
// Joins the stored texts of such leaves into out with one allocation, as the walk joins
// them step by step, and counts their slots; returns count, or 0 with nothing done but
// lookups when a leaf is not a stored text now, the texts are large or the slots full. The
// caller makes sure the walk would not meet error 5 on the way.
std::int32_t JoinStoredTexts(CParser* parser, const ScriptValue* const* leaves, std::int32_t count, ScriptValue& out);
// A comparison (op 12-17, 25) of two leaves that may both be stored texts.
bool ComparesStoredTexts(std::int32_t op, const ScriptValue* leftNode, const ScriptValue* rightNode);
// Such a comparison made where the texts are stored (comparing two texts converts
// neither): 1 or 0 into out with the two slots counted; returns 2, or 0 with nothing done
// but lookups when either leaf is not a stored text now or the slots are full.
std::int32_t CompareStoredTexts(CParser* parser, std::int32_t op, const ScriptValue* leftNode,
                                const ScriptValue* rightNode, ScriptValue& out);

