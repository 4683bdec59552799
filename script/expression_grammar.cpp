// The expression grammar: recursive descent over the lexer's tokens, one routine per
// precedence level (or, and, comparison, sum, product, factor). In evaluating mode each
// routine computes its value with the operator routines; in tree mode the same routines
// (and the operators they call) build operand-tree nodes instead.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"

namespace {

// Relies on the token values from kTokenEqual to kTokenGreater being one unbroken run of
// relations: any token numbered into that run would be parsed as a comparison.
bool IsRelation(std::int32_t token) {
  return (token >= kTokenEqual && token <= kTokenGreater) || token == kTokenExactEqual;
}

// The collected message of a failed parse: the error's text, the start of the expression
// and, for a numbered object, its number in front; at most 255 bytes.
void AddErrorMessage(CParser* parser, const ScriptValue& error, const char* text) {
  char message[256];
  ValueToCString(parser->Modes(), error, message, sizeof message);
  std::string line = message;
  line += " - Expression is: ";
  // The text is cut at 50 bytes, and strnlen stops earlier at the terminator of a shorter text.
  line.append(text, strnlen(text, 50));
  if (gCurrentObjectNumber != 0) {
    char prefix[32];
    // The mask drops the two top bits of a 16-bit number: 0x400C is printed as "Object 12".
    std::snprintf(prefix, sizeof prefix, "Object %d, ", gCurrentObjectNumber & 0x3FFF);
    line.insert(0, prefix);
  }
  Str255 entry;
  CToPStr(line.c_str(), entry);
  parser->mErrorList->AppendText(entry);
}

// Without a list there is no room, so callers need no null check of their own before appending.
bool ErrorListHasRoom(const CParser* parser) {
  return parser->mErrorList && parser->mErrorList->Count() < parser->mErrorListLimit;
}

// One left-associative level: operands read by next, joined by the operators first and
// second (the same operator twice for a level of one) through their routines.
ScriptValue* ParseLeftAssociative(CParser* parser, ScriptValue* (CParser::*next)(), std::int32_t first,
                                  std::int32_t second) {
  // Folds from the left as it reads: for 2-3-4, left becomes 2-3 = -1 and then -1-4 = -5. In
  // evaluating mode both sides are computed before the operator is applied, so "0 & Touch()" still
  // calls Touch; only a tree can short-circuit.
  if (parser->mError) return RecordedErrorOperand(parser);
  ScriptValue* left = (parser->*next)();
  while (parser->mError == kScriptNoError && (parser->mToken == first || parser->mToken == second)) {
    // Kept before NextToken replaces mToken.
    const std::int32_t op = parser->mToken;
    parser->NextToken();
    ScriptValue* right = (parser->*next)();
    if (parser->mError) break;
    left = ApplyBinaryOperator(parser, op, left, right);
  }
  if (parser->mError) return RecordedErrorOperand(parser);
  return left;
}

// The result of the or and and levels, which must stop at one of the tokens given: any
// other token there is error 1.
ScriptValue* EndsLevel(CParser* parser, ScriptValue* result, std::initializer_list<std::int32_t> ends) {
  // In "1 < 2 < 3" the comparison level takes one relation and leaves the second "<", which is no
  // valid end for the and level, hence error 1.
  if (parser->mError) return result;
  for (std::int32_t end : ends)
    if (parser->mToken == end) return result;
  parser->SetError(kErrSyntax);
  return RecordedErrorOperand(parser);
}

}  // namespace

// The result reports mError alone. A value can be an error although true is returned, so callers
// that need a usable value test value.IsError() as well.
bool CParser::ParseExpression(const char* text, ScriptValue& value, CNameTable* names) {
  if (!text || text[0] == 0) {
    value.SetText("");
    return true;
  }
  ResetForText(text, names);
  mCallee.Clear();
  NextToken();
  ScriptValue* root = ParseOr();
  if (mError == kScriptNoError && !root->IsError()) {
    // The or level also accepts ")" and "," as ends because it serves parentheses and arguments;
    // at the outermost level only the end of the text will do, so "1)" is error 1.
    if (mToken != kTokenEnd)
      SetError(kErrSyntax);  // trailing text
    else
      NextToken();
  }
  if (mError != kScriptNoError)
    value.SetError(mError);
  else
    root->MoveTo(value);

  if (value.IsError() && ErrorListHasRoom(this) && value.payload.code != mIgnoredError)
    AddErrorMessage(this, value, text);
  if (mReportExtraMessage && mExtraMessage[0] && ErrorListHasRoom(this)) mErrorList->AppendText(mExtraMessage);
  // A tree's nodes point into the operand slots, so in tree mode the slots stay held until the
  // caller has finished with the tree and releases them.
  if (!mBuildTree) ReleaseOperands();
  // The number serves one parse: messages of later expressions carry no "Object" prefix unless it
  // is set again.
  ClearCurrentObjectNumber();
  return mError == kScriptNoError;
}

ScriptValue* CParser::ParseOr() {
  ScriptValue* result = ParseLeftAssociative(this, &CParser::ParseAnd, kTokenOr, kTokenOr);
  return EndsLevel(this, result, {kTokenEnd, kTokenCloseParen, kTokenComma});
}

ScriptValue* CParser::ParseAnd() {
  ScriptValue* result = ParseLeftAssociative(this, &CParser::ParseComparison, kTokenAnd, kTokenAnd);
  return EndsLevel(this, result, {kTokenEnd, kTokenCloseParen, kTokenOr, kTokenComma});
}

// Takes at most one relation or range, without a loop; a comparison of a comparison needs
// parentheses, as in "(1 < 2) < 3".
ScriptValue* CParser::ParseComparison() {
  if (mError) return RecordedErrorOperand(this);
  ScriptValue* left = ParseSum();
  if (mError) return RecordedErrorOperand(this);
  if (IsRelation(mToken)) {
    const std::int32_t op = mToken;
    NextToken();
    ScriptValue* right = ParseSum();
    if (mError) return RecordedErrorOperand(this);
    return CompareOperands(this, op, left, right);
  }
  if (mToken == kTokenRange) {
    NextToken();
    ScriptValue* lower = ParseSum();
    if (mError) return RecordedErrorOperand(this);
    Expect(kTokenRangeTo);
    if (mError) return RecordedErrorOperand(this);
    ScriptValue* upper = ParseSum();
    if (mError) return RecordedErrorOperand(this);
    return CompareRange(this, left, lower, upper);
  }
  return left;
}

ScriptValue* CParser::ParseSum() {
  return ParseLeftAssociative(this, &CParser::ParseProduct, kTokenPlus, kTokenMinus);
}

ScriptValue* CParser::ParseProduct() {
  return ParseLeftAssociative(this, &CParser::ParseFactor, kTokenTimes, kTokenDivide);
}

ScriptValue* CParser::ParseFactor() {
  if (mError) return RecordedErrorOperand(this);
  // Parentheses, unary operators, subscripts and arguments all recurse through this routine, so
  // this one guard bounds the stack depth: 100000 opening parentheses give error 5.
  StNesting nesting(this);
  if (!nesting.Entered()) return RecordedErrorOperand(this);

  switch (mToken) {
    case kTokenOpenParen: {
      NextToken();
      ScriptValue* inner = ParseOr();
      if (mError) return RecordedErrorOperand(this);
      // ParseOr accepts the end of the text, which leaves it to this check to report the missing
      // parenthesis: "(1" is error 4, not error 1.
      Expect(kTokenCloseParen);
      if (mError) return RecordedErrorOperand(this);
      return inner;
    }
    case kTokenMinus:
    case kTokenNot: {
      const std::int32_t op = mToken;
      NextToken();
      // The operand is a single factor, so the sign binds tighter than any binary operator: "not 0
      // = 1" is (not 0) = 1, which gives 1.
      ScriptValue* operand = ParseFactor();
      if (mError) return RecordedErrorOperand(this);
      return op == kTokenMinus ? NegateValue(this, operand) : NotValue(this, operand);
    }
    case kTokenIdentifier: {
      // Fetched before NextToken, which moves the lexer on to another token's operand.
      ScriptValue* operand = mTokenOperand;
      NextToken();
      if (mError) return RecordedErrorOperand(this);
      if (!operand) {
        SetError(kErrSyntax);
        return RecordedErrorOperand(this);
      }
      if (mToken != kTokenOpenBracket) return operand;
      // Passing this test does not prove that the name is an array: "n[1]" with a numeric n builds
      // a tree and gives error 40 when evaluated.
      if (operand->kind != kValueField && operand->kind != kValueIdent && operand->kind != kValueArray) {
        SetError(kErrSyntax);
        return RecordedErrorOperand(this);
      }
      NextToken();
      // An index is a sum, so "a[b = 1]" stops at the "=" and fails with error 1 where the bracket
      // is expected.
      ScriptValue* index = ParseSum();
      if (mError) return RecordedErrorOperand(this);
      Expect(kTokenCloseBracket);
      if (mError) return RecordedErrorOperand(this);
      if (mBuildTree) {
        ScriptValue node = MakeNode(kTokenOpenBracket, operand, index);
        return StoreOperand(node);
      }
      return ElementOfValue(this, operand, index);
    }
    case kTokenLiteral: {
      ScriptValue* operand = mTokenOperand;
      NextToken();
      if (mError) return RecordedErrorOperand(this);
      return operand ? operand : RecordedErrorOperand(this);
    }
    case kTokenCall:
      return ParseCall();
    default:
      SetError(kErrSyntax);
      return RecordedErrorOperand(this);
  }
}

ScriptValue* CParser::ParseCall() {
  if (mError) return RecordedErrorOperand(this);
  // Taken before the arguments are read, because a call among them, as in Count(Abs(x)), uses
  // mCallee too.
  const ScriptValue callee = mCallee.Bits();  // a descriptor owns nothing: a byte copy
  NextToken();
  ParameterArray parameters;
  ScriptValue* firstCell = nullptr;
  {
    // Inside the argument list a number reads "," as a separator. The depth is lowered
    // again before ")" is consumed, so the token after the call is read outside it.
    ++mArgDepth;
    Expect(kTokenOpenParen);
    if (mError == kScriptNoError && mToken != kTokenCloseParen) firstCell = ParseArguments(&parameters);
    --mArgDepth;
  }
  if (mError) return RecordedErrorOperand(this);
  Expect(kTokenCloseParen);
  if (mError) return RecordedErrorOperand(this);

  if (mBuildTree) {
    ScriptValue calleeCopy = callee.Bits();
    ScriptValue* calleeOperand = StoreOperand(calleeCopy);
    if (!firstCell) NoteCall(calleeOperand);
    ScriptValue node = MakeNode(kTokenCall, calleeOperand, firstCell);
    return StoreOperand(node);
  }

  // A routine that sets no result leaves this 0, as Silent() does; the same 0 stands when names
  // are only being collected and the call is skipped.
  ScriptValue* result = MakeOperand(kOperandNumber, 0, nullptr);
  if (mError == kScriptNoError && !mCollectUnknownNames) CallFunction(callee, &parameters, result);
  FreeArgumentArray(&parameters);
  // An error the routine stored in the result itself is kept; otherwise the recorded one replaces
  // the value.
  if (mError != kScriptNoError && !result->IsError()) result->SetError(mError);
  return result;
}

// Evaluating mode fills parameters and returns null; tree mode returns the first cell and leaves
// parameters empty. Null also follows an error, so the caller must check mError.
ScriptValue* CParser::ParseArguments(ParameterArray* parameters) {
  std::vector<ScriptValue*> arguments;
  while (true) {
    ScriptValue* argument = ParseOr();
    if (mError) return nullptr;
    arguments.push_back(argument);
    // Tested after the push, so exactly kMaxCallArguments pass: 64 arguments are accepted and the
    // 65th is error 58.
    if (arguments.size() > static_cast<std::size_t>(kMaxCallArguments)) {
      SetError(kErrTooManyParameters);
      return nullptr;
    }
    if (mToken == kTokenCloseParen) break;
    if (mToken != kTokenComma) {
      SetError(kErrSyntax);
      return nullptr;
    }
    // Another argument must follow a comma; in "Count(1,)" the next ParseOr meets ")" and records
    // error 1.
    NextToken();
  }
  if (!mBuildTree) {
    parameters->values = arguments;
    return nullptr;
  }
  // The argument chain is built from the last argument backwards.
  ScriptValue* next = nullptr;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    // For Count(1, 2) the cell of 2 is stored first with no successor, then the cell of 1 pointing
    // to it. Each cell takes an operand slot, so a long list can fail here.
    ScriptValue cell = MakeNode(kTokenComma, *it, next);
    next = StoreOperand(cell);
    if (mError) return nullptr;
  }
  return next;
}

void CParser::CallFunction(const ScriptValue& callee, ParameterArray* parameters, ScriptValue* result) {
  // Puts this call's descriptor back, since calls among the arguments may have replaced it.
  callee.BitsTo(mCallee);
  BuiltinRoutine routine = CalleeRoutine(callee);
  if (!routine) {
    SetError(kErrNotImplemented);
    return;
  }
  if (gNoSideEffects) {
    ConstStr255Param name = CalleeName(callee);  // a handler called by name may be gone
    const bool arrayAllowed = gArraysAllowed && name && AllowedWhileDeclaring(name);
    if (name && !arrayAllowed && IsSideEffectFunction(name)) {
      SetError(kErrNotNow);
      return;
    }
  }
  for (ScriptValue* value : parameters->values) {
    if (value && value->kind == kValueList) {
      // Expansion takes the whole array at once, and the loop must end here because the vector it
      // runs over may have changed.
      ExpandArguments(parameters);
      break;
    }
  }
  routine(this, parameters, result);
}
