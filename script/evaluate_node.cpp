// Tree evaluation: CParser::EvaluateNode walks an operand tree built in tree mode and
// computes its value with the operator routines. Identifiers are looked up again by name
// in the parser's current name table, so a tree compiled once runs against the names of
// each record or call.
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/token_kinds.h"

LoopFieldReader gLoopFieldReader = nullptr;
const ProcessStateReset kResetLoopFieldReader([] { gLoopFieldReader = nullptr; });

namespace {

ScriptValue* StoreEmpty(CParser* parser) {
  ScriptValue empty;
  return parser->StoreOperand(empty);
}

ScriptValue* StoreCopy(CParser* parser, const ScriptValue& value) {
  ScriptValue copy;
  value.CopyTo(copy);
  return parser->StoreOperand(copy);
}

CIdentifier* FindByName(CParser* parser, const CIdentifier* identifier) {
  return CNameTable::Lookup(parser->mNames, identifier->mName, kWholeChain);
}

ScriptValue* StoreValueOf(CParser* parser, CIdentifier* identifier) {
  ScriptValue value;
  if (CVariable* variable = identifier->AsVariable())
    variable->GetValue(value);
  else
    identifier->mValue.CopyTo(value);
  return parser->StoreOperand(value);
}

// An identifier reference: the value of the identifier of that name now.
ScriptValue* EvaluateReference(CParser* parser, const ScriptValue& reference) {
  CIdentifier* found = FindByName(parser, reference.payload.identifier);
  if (!found) {
    const std::string name = PStrToString(reference.payload.identifier->mName);
    LogMessage("[ERROR] variable %s not found. Perhaps the caller failed to provide a parameter to a function call",
               name.c_str());
    parser->SetError(kErrParameterMissing);
    return StoreEmpty(parser);
  }
  return StoreValueOf(parser, found);
}

// A field of the record a loop variable stands on.
ScriptValue* EvaluateLoopField(CParser* parser, const ScriptValue& reference) {
  CIdentifier* found = FindByName(parser, reference.payload.identifier);
  auto* loop = dynamic_cast<CForLoopIdent*>(found);
  CRecord* record = loop ? loop->GetRecord() : nullptr;
  if (!record) {
    LogMessage("[ERROR] The loop control variable does not exist here");
    parser->SetError(kErrParameterMissing);
    return found ? StoreValueOf(parser, found) : StoreEmpty(parser);
  }
  if (!gLoopFieldReader) {
    parser->SetError(kErrNotImplemented);
    return StoreEmpty(parser);
  }
  ScriptValue value;
  gLoopFieldReader(record, LoopFieldNumber(reference), value);
  return parser->StoreOperand(value);
}

ScriptValue* CompilerBug(CParser* parser) {
  LogMessage("[ERROR] Baad c0de");
  parser->SetError(kErrCompilerBug);
  return StoreEmpty(parser);
}

}  // namespace

ScriptValue* CParser::EvaluateNode(ScriptValue* operand) {
  if (!operand) return StoreEmpty(this);
  StNesting nesting(this);
  if (!nesting.Entered()) return RecordedErrorOperand(this);
  StTreeModeOff evaluating(this);

  switch (operand->kind) {
    case kValueText:
    case kValueNumber:
    case kValueDate:
    case kValueHandle:
    case kValueTable:
    case kValueArray:
    case kValueError:  // an error leaf stays the error it is
      return StoreCopy(this, *operand);
    case kValueField:
    case kValueVar:
    case kValueIdent:
    case kValueConst:
    case kValueLoopControl:
      if (!operand->payload.identifier) return CompilerBug(this);
      return EvaluateReference(this, *operand);
    case kValueLoopFieldReference:
      if (!operand->payload.identifier) return CompilerBug(this);
      return EvaluateLoopField(this, *operand);
    case kValueTreeNode:
      break;
    default:
      return CompilerBug(this);
  }

  const std::int32_t op = NodeOperator(*operand);
  ScriptValue* leftNode = NodeLeft(*operand);
  ScriptValue* rightNode = NodeRight(*operand);
  if (IsValueOperator(op)) {
    ScriptValue* right = EvaluateNode(rightNode);
    ScriptValue* left = EvaluateNode(leftNode);
    return ApplyBinaryOperator(this, op, left, right);
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr: {
      // Short circuit: the right side is evaluated only when the left does not decide,
      // and then its own number is the result.
      ScriptValue* left = EvaluateNode(leftNode);
      ValueToNumber(*left);
      if (left->IsError()) return left;  // may be the shared error operand: never changed
      const bool leftTrue = left->kind == kValueNumber && left->payload.number != 0;  // NaN is true
      if (op == kTokenAnd && !leftTrue) {
        left->SetNumber(0);
        return left;
      }
      if (op == kTokenOr && leftTrue) {
        left->SetNumber(1);
        return left;
      }
      ScriptValue* right = EvaluateNode(rightNode);
      ValueToNumber(*right);
      return right;
    }
    case kTokenNot:
      return NotValue(this, EvaluateNode(leftNode));
    case kTokenNegate:
      return NegateValue(this, EvaluateNode(leftNode));
    case kTokenRange: {
      if (!rightNode || !IsNode(*rightNode) || NodeOperator(*rightNode) != kTokenRangeTo) return CompilerBug(this);
      ScriptValue* upper = EvaluateNode(NodeRight(*rightNode));
      ScriptValue* lower = EvaluateNode(NodeLeft(*rightNode));
      ScriptValue* value = EvaluateNode(leftNode);
      return CompareRange(this, value, lower, upper);
    }
    case kTokenCall: {
      if (!leftNode) return CompilerBug(this);
      const ScriptValue callee = *leftNode;
      ParameterArray cells;
      StoreParameterList(&cells, rightNode);
      ParameterArray arguments;
      for (ScriptValue* argument : cells.values) {
        if (!CalleeIdentifier(callee) && argument->kind == kValueLoopControl && argument->payload.identifier) {
          // Passed as the loop variable itself, not its value.
          ScriptValue loop;
          loop.kind = kValueLoopControl;
          loop.payload.identifier = FindByName(this, argument->payload.identifier);
          arguments.values.push_back(StoreOperand(loop));
          continue;
        }
        arguments.values.push_back(EvaluateNode(argument));
      }
      ScriptValue* result = MakeOperand(kOperandNumber, 1, nullptr);
      if (mError != kErrUserBreak && !result->IsError()) CallFunction(callee, &arguments, result);
      FreeArgumentArray(&arguments);
      return result;
    }
    case kTokenOpenBracket: {
      CIdentifier* array = leftNode && IsIdentifierReference(*leftNode) ? FindByName(this, leftNode->payload.identifier) : nullptr;
      CVariable* variable = array ? array->AsVariable() : nullptr;
      if (!variable || !variable->IsArray()) {
        LogMessage("[ERROR] Expected array");
        SetError(kErrExpectedArray);
        if (!variable) return StoreEmpty(this);
      }
      ScriptValue* index = EvaluateNode(rightNode);
      return StoreValueOf(this, variable->Element(*index));
    }
    default:
      return CompilerBug(this);
  }
}
