// Tree evaluation: CParser::EvaluateNode walks an operand tree built in tree mode and
// computes its value with the operator routines. Identifiers are found by name in the
// parser's current name table (bound once while the tables stay as they are), so a tree
// compiled once runs against the names of each record or call.
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/fast_paths.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/text_handle_pool.h"
#include "script/token_kinds.h"

namespace {

LoopFieldReader sLoopFieldReader = nullptr;
LoopFieldChooser sLoopFieldChooser = nullptr;
const ProcessStateReset kResetLoopFieldReader([] {
  sLoopFieldReader = nullptr;
  sLoopFieldChooser = nullptr;
});

CIdentifier* FindByName(CParser* parser, const ScriptValue& reference) {
  return FindReferenced(parser->mNames, reference, kWholeChain);
}

// The value of an identifier now, into out (empty).
void ReadValueOf(CIdentifier* identifier, ScriptValue& out) {
  const ScriptValue& held = identifier->mValue;
  const bool plain = HoldsPlainValue(*identifier);
  if (plain && (held.kind == kValueNumber || held.kind == kValueDate)) {
    held.BitsTo(out);  // what GetValue's copy of a number or date is
    return;
  }
  if (CVariable* variable = plain ? static_cast<CVariable*>(identifier) : identifier->AsVariable())
    variable->GetValue(out);
  else
    held.CopyTo(out);
}

// An identifier reference: the value of the identifier of that name now.
void ReadReference(CParser* parser, const ScriptValue& reference, ScriptValue& out) {
  ReadFoundValue(parser, FindByName(parser, reference), reference, out);
}

}  // namespace

void SetLoopFieldReader(LoopFieldReader reader, LoopFieldChooser chooser) {
  sLoopFieldReader = reader;
  sLoopFieldChooser = chooser;
}

void ReadFoundValue(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out) {
  if (!found) {
    const std::string name = PStrToString(ReferenceName(reference));
    LogMessage("[ERROR] variable %s not found. Perhaps the caller failed to provide a parameter to a function call",
               name.c_str());
    parser->SetError(kErrParameterMissing);
    return;
  }
  ReadValueOf(found, out);
}

namespace {

// No call in the tree: evaluating it reads values and changes none.
bool CallsNothing(const ScriptValue* operand) {
  if (!operand || !IsNode(*operand)) return true;
  if (NodeOperator(*operand) == kTokenCall) return false;
  return CallsNothing(NodeLeft(*operand)) && CallsNothing(NodeRight(*operand));
}

}  // namespace

bool MayBeStoredText(const ScriptValue* leaf) {
  if (!leaf) return false;
  switch (leaf->kind) {
    case kValueText:
      return true;
    case kValueIdent:
    case kValueConst:
      return leaf->payload.identifier != nullptr;
    default:
      return false;
  }
}

namespace {

// The value of a leaf that is a number or date the tree holds, or a reference to an
// identifier found now, read into out (empty) with its slot counted, as the walk reads it
// one level down; false with nothing done but the lookup for any other leaf, a name not
// found, or where the walk would meet error 5 or the slot limit at the leaf (the leaf then
// goes the usual way). Only an identifier that computes its value gets a level of its own.
bool ReadLeaf(CParser* parser, const ScriptValue* leaf, ScriptValue& out) {
  if (!leaf || parser->mNesting >= kMaxExpressionNesting) return false;
  if (!parser->mOperandsUnbounded && parser->mOperandCount >= kParserOperandSlots) return false;
  switch (leaf->kind) {
    case kValueNumber:
    case kValueDate:
      leaf->BitsTo(out);
      break;
    case kValueField:
    case kValueVar:
    case kValueIdent:
    case kValueConst:
    case kValueLoopControl: {
      if (!leaf->payload.identifier) return false;
      CIdentifier* found = FindByName(parser, *leaf);
      if (!found) return false;
      const ScriptValue& held = found->mValue;
      if ((held.kind == kValueNumber || held.kind == kValueDate) && HoldsPlainValue(*found)) {
        held.BitsTo(out);  // what GetValue's copy of a number or date is
        break;
      }
      StNesting level(parser);  // entered: the level was checked above
      ReadValueOf(found, out);
      break;
    }
    default:
      return false;
  }
  if (!parser->mOperandsUnbounded) ++parser->mOperandCount;  // a slot is free: only counted
  return true;
}

// The text a leaf that may be a stored text (MayBeStoredText) stands for, where it is
// stored, with its bytes in view: a text the tree holds, or the text of a plain variable
// found now; null for anything else (which is then evaluated as usual: the lookup made
// here has no effect a second one could repeat).
const ScriptValue* StoredText(CParser* parser, const ScriptValue& leaf, std::string_view& view) {
  const ScriptValue* text = &leaf;
  if (leaf.kind != kValueText) {
    CIdentifier* found = FindByName(parser, leaf);
    if (!found || !HoldsPlainValue(*found)) return nullptr;
    text = &found->mValue;
  }
  // Storage: a handle with at least the terminating zero (HasTextStorage), read once.
  if (text->kind != kValueText || !text->payload.handle || !*text->payload.handle) return nullptr;
  const std::uint64_t size = GetHandleSize(text->payload.handle);
  if (size == 0) return nullptr;
  view = std::string_view(*text->payload.handle, size - 1);
  return text;
}

// The right operand of "+" as a view into view (a byte copy that owns nothing: it is
// dropped, never cleared) when it is a stored text that evaluating the left operand
// cannot change; false for anything else.
bool BorrowText(CParser* parser, const ScriptValue* operand, const ScriptValue* left, ScriptValue& view) {
  if (!MayBeStoredText(operand)) return false;
  if (operand->kind != kValueText && !CallsNothing(left)) return false;
  std::string_view bytes;
  const ScriptValue* text = StoredText(parser, *operand, bytes);
  if (!text) return false;
  text->BitsTo(view);
  return true;
}

// Room for leaves more slots: counting them would not meet the slot limit.
bool SlotsFree(const CParser* parser, std::int32_t leaves) {
  return parser->mOperandsUnbounded || parser->mOperandCount + leaves <= kParserOperandSlots;
}

}  // namespace

std::int32_t CollectJoinedTexts(const ScriptValue& operand, const ScriptValue* leaves[kMaxJoinedTexts]) {
  std::int32_t count = 0;
  const ScriptValue* node = &operand;
  while (IsNode(*node) && NodeOperator(*node) == kTokenPlus) {
    const ScriptValue* right = NodeRight(*node);
    if (count == kMaxJoinedTexts - 1 || !MayBeStoredText(right) || !NodeLeft(*node)) return 0;
    leaves[count++] = right;
    node = NodeLeft(*node);
  }
  if (!MayBeStoredText(node)) return 0;
  leaves[count++] = node;
  return count;
}

std::int32_t JoinStoredTexts(CParser* parser, const ScriptValue* const* leaves, std::int32_t count, ScriptValue& out) {
  constexpr std::uint64_t kMaxJoined = 1 << 20;  // beyond, the walk's own growth and limits
  if (!SlotsFree(parser, count)) return 0;
  std::string_view part;
  const char* bytes[kMaxJoinedTexts];  // left as they are until filled: read only below count
  std::size_t sizes[kMaxJoinedTexts];
  std::uint64_t size = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!StoredText(parser, *leaves[i], part)) return 0;
    bytes[i] = part.data();
    sizes[i] = part.size();
    size += part.size();
  }
  if (size > gMaxTextResult || size > kMaxJoined) return 0;
  Handle joined = TakeTextHandle(size + 1);  // out of memory fatal, as a text's copy is
  if (out.kind != kValueEmpty) out.Clear();
  out.kind = kValueText;
  out.payload.handle = joined;
  char* at = *joined;
  for (std::int32_t i = count - 1; i >= 0; --i) {
    if (sizes[i]) std::memcpy(at, bytes[i], sizes[i]);
    at += sizes[i];
  }
  *at = 0;
  if (!parser->mOperandsUnbounded) parser->mOperandCount = static_cast<std::int16_t>(parser->mOperandCount + count);
  return count;
}

namespace {

// How loop reads field of its records, chosen (from record) at the field's first read; null
// where the loop keeps no choice. Only with the fast paths and a chooser installed.
const LoopFieldReading* ChosenReadingOf(CForLoopIdent& loop, CRecord* record, std::int16_t field) {
  LoopFieldReading* reading = loop.ChosenReading(field);
  if (reading && reading->kind == LoopFieldKind::kUnchosen) {
    *reading = sLoopFieldChooser(record, field);
    reading->field = field;
  }
  return reading;
}

}  // namespace

bool LoopFieldTextOf(CParser* parser, CIdentifier* found, const ScriptValue& reference, std::string_view& text) {
  if (!gFastPaths.script || !sLoopFieldChooser) return false;
  if (const StoredLoopField* stored = StoredLoopFieldOf(found, reference)) return StoredLoopFieldText(*stored, text);
  return LoopFieldTextFromRecord(parser, found, reference, text);
}

bool LoopFieldTextFromRecord(CParser*, CIdentifier* found, const ScriptValue& reference, std::string_view& text) {
  if (!gFastPaths.script || !sLoopFieldChooser) return false;
  CForLoopIdent* loop = LoopIteratorOf(found);
  const std::int16_t field = LoopFieldNumber(reference);
  CRecord* record = loop ? loop->RecordForField(field) : nullptr;
  const LoopFieldReading* reading = record ? ChosenReadingOf(*loop, record, field) : nullptr;
  return reading && StoredTextAsChosen(*reading, *record, text);
}

std::int32_t CompareStoredTexts(CParser* parser, std::int32_t op, const ScriptValue* leftNode,
                                const ScriptValue* rightNode, ScriptValue& out) {
  if (!SlotsFree(parser, 2)) return 0;
  std::string_view bytes;
  const ScriptValue* right = StoredText(parser, *rightNode, bytes);
  const ScriptValue* left = right ? StoredText(parser, *leftNode, bytes) : nullptr;
  if (!left) return 0;
  ScriptValue a = left->Bits();  // views: never cleared
  ScriptValue b = right->Bits();
  const std::int16_t comparison =
      op == kTokenExactEqual ? CompareValuesExact(parser, &a, &b) : CompareValues(parser, &a, &b);
  out.SetNumber(RelationHolds(op, comparison) ? 1 : 0);
  if (!parser->mOperandsUnbounded) parser->mOperandCount = static_cast<std::int16_t>(parser->mOperandCount + 2);
  return 2;
}

bool ComparesStoredTexts(std::int32_t op, const ScriptValue* leftNode, const ScriptValue* rightNode) {
  return op >= kTokenEqual && MayBeStoredText(leftNode) && MayBeStoredText(rightNode);
}

void ReadLoopField(CParser* parser, const ScriptValue& reference, ScriptValue& out) {
  ReadLoopFieldOf(parser, FindByName(parser, reference), reference, out);
}

void ReadLoopFieldOf(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out) {
  // A field the loop read from the record as stored (only with the fast paths and a reader).
  if (ReadStoredLoopField(found, reference, out)) return;
  ReadLoopFieldFromRecord(parser, found, reference, out);
}

void ReadLoopFieldFromRecord(CParser* parser, CIdentifier* found, const ScriptValue& reference, ScriptValue& out) {
  CForLoopIdent* loop = LoopIteratorOf(found);
  CRecord* record = loop ? loop->RecordForField(LoopFieldNumber(reference)) : nullptr;
  if (!record) {
    LogMessage("[ERROR] The loop control variable does not exist here");
    parser->SetError(kErrParameterMissing);
    if (found) ReadValueOf(found, out);
    return;
  }
  if (!sLoopFieldReader) {
    parser->SetError(kErrNotImplemented);
    return;
  }
  const std::int16_t field = LoopFieldNumber(reference);
  // The reading chosen for the loop at its first read of the field.
  if (gFastPaths.script && sLoopFieldChooser) {
    const LoopFieldReading* reading = ChosenReadingOf(*loop, record, field);
    if (reading && ReadAsChosen(*reading, *record, out)) return;
  }
  sLoopFieldReader(record, field, out);
}

namespace {

void CompilerBug(CParser* parser, ScriptValue& out) {
  LogMessage("[ERROR] Baad c0de");
  parser->SetError(kErrCompilerBug);
  out.Clear();
  parser->CountSlot(out);
}

// An operator routine answers with the left operand changed into the result or with the
// operand that carries an error: the result ends in left.
void TakeResult(const ScriptValue* result, ScriptValue& left, ScriptValue& right) {
  if (result == &right) right.MoveTo(left);
}

}  // namespace

ScriptValue* CParser::EvaluateNode(ScriptValue* operand) {
  StTreeModeOff evaluating(this);  // the value goes to a run-time slot, not to the tree
  const std::int16_t before = mOperandCount;
  ScopedValue value;
  EvaluateInto(operand, value.value);
  if (mOperandsUnbounded || mOperandCount == before) return StoreOperand(value.value);
  // The value takes the slot its last step counted, which that step left empty: the walk
  // holds as many slots as a walk that stored every step's value.
  ScriptValue& slot = mOperands[mOperandCount - 1];
  value.value.MoveTo(slot);
  return &slot;
}

void CParser::CountSlot(ScriptValue& out) {
  if (mOperandsUnbounded) return;
  if (mOperandCount >= kParserOperandSlots) {
    out.Clear();
    SetError(kErrTooComplex);
    out.SetError(kErrTooComplex);
    return;
  }
  ++mOperandCount;
}

namespace {

// And and Or short circuit: the right side is evaluated only when the left does not decide,
// and then its own number is the result.
void EvaluateAndOr(CParser* parser, std::int32_t op, const ScriptValue* leftNode, const ScriptValue* rightNode,
                   ScriptValue& out) {
  parser->EvaluateInto(leftNode, out);
  ValueToNumber(out);
  if (out.IsError()) return;
  const bool leftTrue = out.kind == kValueNumber && out.payload.number != 0;  // NaN is true
  if (op == kTokenAnd && !leftTrue) {
    out.SetNumber(0);
    return;
  }
  if (op == kTokenOr && leftTrue) {
    out.SetNumber(1);
    return;
  }
  out.Clear();
  parser->EvaluateInto(rightNode, out);
  ValueToNumber(out);
}

}  // namespace

void CParser::EvaluateInto(const ScriptValue* operand, ScriptValue& out) {
  if (mBuildTree) {
    StTreeModeOff evaluating(this);
    EvaluateInto(operand, out);
    return;
  }
  if (!operand) return CountSlot(out);
  StNesting nesting(this);
  if (!nesting.Entered()) {
    out.SetError(mError ? mError : kErrSyntax);
    return CountSlot(out);
  }

  switch (LiteralLeafOf(*operand)) {
    case LiteralLeaf::kBytes:
      operand->BitsTo(out);  // nothing owned: the byte copy is the copy
      return CountSlot(out);
    case LiteralLeaf::kCopy:
      operand->CopyTo(out);
      return CountSlot(out);
    case LiteralLeaf::kNone:
      break;
  }
  switch (operand->kind) {
    case kValueField:
    case kValueVar:
    case kValueIdent:
    case kValueConst:
    case kValueLoopControl:
      if (!operand->payload.identifier) return CompilerBug(this, out);
      ReadReference(this, *operand, out);
      return CountSlot(out);
    case kValueLoopFieldReference:
      if (!operand->payload.identifier) return CompilerBug(this, out);
      ReadLoopField(this, *operand, out);
      return CountSlot(out);
    case kValueTreeNode:
      break;
    default:
      return CompilerBug(this, out);
  }

  const std::int32_t op = NodeOperator(*operand);
  const ScriptValue* leftNode = NodeLeft(*operand);
  const ScriptValue* rightNode = NodeRight(*operand);
  if (IsValueOperator(op) && !gFastPaths.script) {
    // The general way: both sides evaluated, right first, and the operator's routine.
    ScopedValue right;
    EvaluateInto(rightNode, right.value);
    EvaluateInto(leftNode, out);
    TakeResult(ApplyBinaryOperator(this, op, &out, &right.value), out, right.value);
    return;
  }
  if (IsValueOperator(op)) {
    if (op == kTokenPlus) {
      const ScriptValue* leaves[kMaxJoinedTexts];
      const std::int32_t count = CollectJoinedTexts(*operand, leaves);
      if (count && mNesting + count <= kMaxExpressionNesting && JoinStoredTexts(this, leaves, count, out)) return;
    } else if (ComparesStoredTexts(op, leftNode, rightNode) && mNesting + 1 <= kMaxExpressionNesting &&
               CompareStoredTexts(this, op, leftNode, rightNode, out)) {
      return;
    }
    ScriptValue view;  // a borrowed right text: never cleared
    const bool borrowed = op == kTokenPlus && (mOperandsUnbounded || mOperandCount < kParserOperandSlots) &&
                          BorrowText(this, rightNode, leftNode, view);
    ScopedValue right;
    if (borrowed)
      CountSlot(view);  // a slot is free: the view is left as it is
    else if (!ReadLeaf(this, rightNode, right.value))
      EvaluateInto(rightNode, right.value);
    if (!ReadLeaf(this, leftNode, out)) EvaluateInto(leftNode, out);
    if (borrowed) {
      // Only a text on the left joins the borrowed text without converting it; anything
      // else gets a copy of its own.
      if (out.kind == kValueText && HasTextStorage(out)) {
        AppendText(this, &out, view.Text());
        return;
      }
      view.CopyTo(right.value);
    }
    if (out.kind == kValueNumber && right.value.kind == kValueNumber) {
      out.payload.number = ApplyNumberOperator(op, out.payload.number, right.value.payload.number);
      return;
    }
    TakeResult(ApplyBinaryOperator(this, op, &out, &right.value), out, right.value);
    return;
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr:
      return EvaluateAndOr(this, op, leftNode, rightNode, out);
    case kTokenNot:
      EvaluateInto(leftNode, out);
      NotValue(this, &out);
      return;
    case kTokenNegate:
      EvaluateInto(leftNode, out);
      NegateValue(this, &out);
      return;
    case kTokenRange: {
      if (!rightNode || !IsNode(*rightNode) || NodeOperator(*rightNode) != kTokenRangeTo) return CompilerBug(this, out);
      ScopedValue upper;
      ScopedValue lower;
      EvaluateInto(NodeRight(*rightNode), upper.value);
      EvaluateInto(NodeLeft(*rightNode), lower.value);
      EvaluateInto(leftNode, out);
      ScriptValue* result = CompareRange(this, &out, &lower.value, &upper.value);
      if (result == &lower.value) lower.value.MoveTo(out);
      if (result == &upper.value) upper.value.MoveTo(out);
      return;
    }
    case kTokenCall: {
      if (!leftNode) return CompilerBug(this, out);
      ParameterArray cells;
      StoreParameterList(&cells, const_cast<ScriptValue*>(rightNode));
      return EvaluateCall(this, *leftNode, cells, out);
    }
    case kTokenOpenBracket: {
      CIdentifier* array =
          leftNode && IsIdentifierReference(*leftNode) ? FindByName(this, *leftNode) : nullptr;
      CVariable* variable = array ? array->AsVariable() : nullptr;
      if (!variable || !variable->IsArray()) {
        LogMessage("[ERROR] Expected array");
        SetError(kErrExpectedArray);
        if (!variable) return CountSlot(out);
      }
      ScopedValue index;
      EvaluateInto(rightNode, index.value);
      ReadValueOf(variable->Element(index.value), out);
      return CountSlot(out);
    }
    default:
      return CompilerBug(this, out);
  }
}

void EvaluateCall(CParser* parser, const ScriptValue& callee, const ParameterArray& cells, ScriptValue& out) {
  ParameterArray arguments;
  arguments.values.reserve(cells.values.size());
  for (ScriptValue* argument : cells.values) {
    if (!CalleeIdentifier(callee) && argument->kind == kValueLoopControl && argument->payload.identifier) {
      // Passed as the loop variable itself, not its value.
      ScriptValue loop;
      loop.kind = kValueLoopControl;
      loop.payload.identifier = FindByName(parser, *argument);
      arguments.values.push_back(parser->StoreOperand(loop));
      continue;
    }
    arguments.values.push_back(parser->EvaluateNode(argument));
  }
  ScriptValue* result = parser->MakeOperand(kOperandNumber, 1, nullptr);
  if (parser->mError != kErrUserBreak && !result->IsError()) parser->CallFunction(callee, &arguments, result);
  FreeArgumentArray(&arguments);
  // The result's slot stays counted until the operands are released, empty.
  if (result->IsError())
    result->CopyTo(out);  // may be the shared error operand: never changed
  else
    result->MoveTo(out);
}
