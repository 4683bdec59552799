// Constant folding: CParser::FoldConstants replaces, in place, every sub-tree whose value is
// already known by a literal, so that a search over many records does not recompute it for
// each record. Bound variables, random numbers and functions that read the document stay
// live.
#include <cstring>
#include <string_view>

#include "platform/tsv_table.h"
#include "script/data/unfolded_functions_table.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/token_kinds.h"

using script_data::kUnfoldedFunctionsTable;

namespace {

// Functions that are random or read the document: by name, a record method ("loop.Method")
// by the part after its last dot.
bool IsUnfoldable(const ScriptValue& callee) {
  if (callee.kind != kValueFunction) return true;  // script handlers may do anything
  const CIdentifier* function = CalleeIdentifier(callee);
  if (!function) return true;
  std::string_view name(reinterpret_cast<const char*>(function->mName + 1), function->mName[0]);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  const TsvTable& table = kUnfoldedFunctionsTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    const char* listed = table.Cell(row, 0);
    if (name.size() == std::strlen(listed) && strncasecmp(name.data(), listed, name.size()) == 0) return true;
  }
  return false;
}

// A literal operand that refers to a constant becomes the constant's value.
void ResolveConstant(ScriptValue* operand) {
  if (operand->kind != kValueConst) return;
  ScriptValue value;
  operand->payload.identifier->mValue.CopyTo(value);
  value.MoveTo(*operand);
}

// The node becomes the value of result; both operand slots are released.
void ReplaceNode(ScriptValue* node, ScriptValue* result, ScriptValue* left, ScriptValue* right) {
  ScriptValue value;
  result->MoveTo(value);
  if (left) left->Clear();
  if (right) right->Clear();
  value.HandOver(*node);  // a node owns nothing: its bytes are simply overwritten
}

void FoldLogical(CParser* parser, ScriptValue* node, std::int32_t op, ScriptValue* left, ScriptValue* right) {
  const bool leftLiteral = IsLiteralOperand(*left);
  const bool rightLiteral = IsLiteralOperand(*right);
  if (leftLiteral && rightLiteral) {
    ResolveConstant(left);
    ResolveConstant(right);
    ReplaceNode(node, ApplyBinaryOperator(parser, op, left, right), left, right);
    return;
  }
  if (!leftLiteral && !rightLiteral) return;
  ScriptValue* literal = leftLiteral ? left : right;
  ScriptValue* other = leftLiteral ? right : left;
  ResolveConstant(literal);
  ValueToNumber(*literal);
  const bool zero = literal->kind == kValueNumber && literal->payload.number == 0;
  // And: a 0 decides; or: anything else decides. Otherwise the other side is the result.
  const bool decides = op == kTokenAnd ? zero : !zero;
  ReplaceNode(node, decides ? literal : other, left, right);
}

}  // namespace

void CParser::FoldConstants(ScriptValue* operand) {
  if (!operand) return;
  StNesting nesting(this);
  if (!nesting.Entered()) return;
  StTreeModeOff computing(this);

  if (IsIdentifierReference(*operand)) {
    CIdentifier* identifier = operand->payload.identifier;
    if (identifier->mBound && identifier->mTable != mNames) return;
    ScriptValue value;
    if (CVariable* variable = identifier->AsVariable())
      variable->GetValue(value);
    else
      identifier->mValue.CopyTo(value);
    value.MoveTo(*operand);
    return;
  }
  if (!IsNode(*operand)) return;

  const std::int32_t op = NodeOperator(*operand);
  ScriptValue* left = NodeLeft(*operand);
  ScriptValue* right = NodeRight(*operand);
  // A subscript keeps its array identifier: only the index is folded.
  if (op != kTokenOpenBracket) FoldConstants(left);
  FoldConstants(right);

  if (IsValueOperator(op)) {
    if (!left || !right || !IsLiteralOperand(*left) || !IsLiteralOperand(*right)) return;
    ResolveConstant(left);
    ResolveConstant(right);
    ReplaceNode(operand, ApplyBinaryOperator(this, op, left, right), left, right);
    return;
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr:
      if (left && right) FoldLogical(this, operand, op, left, right);
      return;
    case kTokenNegate:
      if (!left || !IsLiteralOperand(*left)) return;
      ResolveConstant(left);
      ReplaceNode(operand, NegateValue(this, left), left, nullptr);
      return;
    case kTokenRange: {
      if (!left || !right || !IsNode(*right) || NodeOperator(*right) != kTokenRangeTo) return;
      ScriptValue* lower = NodeLeft(*right);
      ScriptValue* upper = NodeRight(*right);
      if (!IsLiteralOperand(*left) || !lower || !IsLiteralOperand(*lower) || !upper || !IsLiteralOperand(*upper)) return;
      ResolveConstant(left);
      ResolveConstant(lower);
      ResolveConstant(upper);
      ScriptValue* result = CompareRange(this, left, lower, upper);
      lower->Clear();
      upper->Clear();
      ReplaceNode(operand, result, left, nullptr);
      return;
    }
    case kTokenCall: {
      if (!left || IsUnfoldable(*left) || !IsConstantArgumentList(right)) return;
      ParameterArray arguments;
      StoreParameterList(&arguments, right);
      for (ScriptValue* argument : arguments.values) ResolveConstant(argument);
      ScriptValue result;
      CallFunction(*left, &arguments, &result);
      FreeArgumentArray(&arguments);
      ReplaceNode(operand, &result, left, nullptr);
      return;
    }
    default:
      return;  // not, argument cells, subscripts and the rest stay as they are
  }
}
