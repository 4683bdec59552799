// The name step of the lexer: a word is looked up in the parser's name table (and its
// parents) the moment it is read. Dotted names on a loop variable become record fields (tree
// mode) or record methods; while the compiler declares, unknown names (and names that exist
// only further out) become new identifiers; named formulas are evaluated on first use.
#include <cstring>
#include <string>

#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/lexer_keywords.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/token_kinds.h"
#include "storage/schema.h"

namespace {

using Name = unsigned char[kMaxIdentifierName + 1];

// The nesting one named formula adds to the parser that evaluates it.
constexpr std::int32_t kFormulaNestingWeight = 10;

bool IsNameCharacter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':';
}

// bytes [from, from + count) of name as a name of its own, cut at a UTF-8 boundary.
void SubName(const unsigned char* name, std::size_t from, std::size_t count, Name out) {
  count = UTF8CutLength(name + 1 + from, count);
  out[0] = static_cast<unsigned char>(count);
  std::memcpy(out + 1, name + 1 + from, count);
}

// The value of an identifier; one without the variable interface gives its own value.
void ValueOf(CIdentifier* identifier, ScriptValue& value) {
  if (CVariable* variable = identifier->AsVariable())
    variable->GetValue(value);
  else
    identifier->mValue.CopyTo(value);
}

// Puts the identifier's busy flag and the current object number back however the nested
// parse ends.
class StNamedFormula {
 public:
  explicit StNamedFormula(CIdentifier* identifier)
      : mIdentifier(identifier), mObject(identifier->mObjectNumber) {
    identifier->mBusy = true;
  }
  ~StNamedFormula() { mIdentifier->mBusy = false; }
  StNamedFormula(const StNamedFormula&) = delete;
  StNamedFormula& operator=(const StNamedFormula&) = delete;

 private:
  CIdentifier* mIdentifier;
  StObjectNumber mObject;
};

}  // namespace

void CParser::LexName(std::int32_t& kind, ScriptValue*& operand) {
  Name name = {0};
  std::int32_t firstDot = -1;
  bool tooLong = false;
  while (IsNameCharacter(static_cast<unsigned char>(mText[mPos]))) {
    const unsigned char c = static_cast<unsigned char>(mText[mPos++]);
    if (name[0] == kMaxIdentifierName) {
      tooLong = true;
      continue;
    }
    if (c == '.' && firstDot < 0) firstDot = name[0];
    name[++name[0]] = c;
  }
  if (tooLong) {
    kind = mDeclarationKind != 0 ? kTokenDeclaredName : kTokenIdentifier;
    operand = LexicalError(kErrUnknownIdentifier, name);
    return;
  }
  ResolveName(name, firstDot, kind, operand);
}

bool CParser::ResolveLoopVariableMember(const unsigned char* name, std::int32_t firstDot, std::int32_t& kind,
                                        ScriptValue*& operand) {
  Name head, member;
  SubName(name, 0, std::size_t(firstDot), head);
  SubName(name, std::size_t(firstDot) + 1, std::size_t(name[0] - firstDot - 1), member);
  CIdentifier* loopVariable = CNameTable::Lookup(mNames, head, kWholeChain);
  if (!loopVariable) return false;
  const std::int16_t table = LoopVariableTable(loopVariable);
  if (table < 0) return false;
  if (mBuildTree) {
    const std::int16_t field = FindFieldIndex(table, member);
    if (field >= 0) {
      ScriptValue reference;
      MakeLoopFieldReference(reference, loopVariable, table, field);
      kind = kTokenIdentifier;
      operand = StoreOperand(reference);
      return true;
    }
  }
  // A record method: its identifier is made once and then found by the lookup.
  const char* method = FindObjectFunction(table, member);
  const ObjectFunctionFactory factory = InstalledObjectFunctionFactory();
  if (!method || !factory || CNameTable::Lookup(mNames, name, 1)) return false;
  std::string full = PStrToString(loopVariable->mName) + "." + method;
  Str255 fullName;
  CToPStr(full.c_str(), fullName, 255);
  if (CVariable* function = factory(fullName, table, method, loopVariable))
    mNames->Insert(function);
  return false;
}

void CParser::ResolveName(const unsigned char* name, std::int32_t firstDot, std::int32_t& kind,
                          ScriptValue*& operand) {
  kind = kTokenIdentifier;
  if (!mNames) {
    operand = LexicalError(kErrUnknownIdentifier, name);
    return;
  }
  if (firstDot > 0 && ResolveLoopVariableMember(name, firstDot, kind, operand)) return;

  CIdentifier* identifier = CNameTable::Lookup(mNames, name, kWholeChain);
  // Declaring a name that exists only further out (a built-in, say) makes a new one here.
  if (identifier && mDeclarationKind != 0 && identifier->mValue.kind != kValueKeyword &&
      !CNameTable::Lookup(mNames, name, 2)) {
    CVariable* declared = NewIdentifier(name, mDeclarationKind);
    mNames->Insert(declared);
    mLastDeclared = declared;
    const bool qualified = name[0] > 1 && std::memchr(name + 2, ':', name[0] - 1u) != nullptr;
    if (!mCheckOnly && !qualified)
      LogMessage("[ERROR] Warning: script %s is overriding intrinsic %s", PStrToString(ScriptName()).c_str(),
                 PStrToString(name).c_str());
    mDeclaredNewIdentifier = true;
    identifier = CNameTable::Lookup(mNames, name, kWholeChain);
  } else if (!identifier) {
    if (mCollectUnknownNames) {
      mNames->Insert(NewIdentifier(name, kValueNumber, 0.0));
    } else if (mDeclarationKind != 0) {
      if (IsReservedWord(name)) {
        operand = LexicalError(kErrReservedWord, name);
        return;
      }
      CVariable* declared = NewIdentifier(name, mDeclarationKind);
      mNames->Insert(declared);
      mLastDeclared = declared;
      mDeclaredNewIdentifier = true;
    }
    identifier = CNameTable::Lookup(mNames, name, kWholeChain);
  }
  if (!identifier) {
    operand = LexicalError(kErrUnknownIdentifier, name);
    return;
  }

  ScriptValue value;
  ValueOf(identifier, value);
  switch (value.kind) {
    case kValueKeyword:
      kind = value.payload.integer;
      value.Clear();
      return;
    case kValueFunction:
      kind = kTokenCall;
      value.MoveTo(mCallee);
      return;
    case kValueHandler: {
      kind = kTokenCall;
      value.Clear();
      mCallee.Clear();
      mCallee = MakeHandlerCallee(identifier, true);  // the call may outlive this handler
      const auto* handler = HandlerOf(identifier);
      if (handler && handler->mPublic && !mCheckOnly && ScriptName()[0] != 0) NoteHandlerCaller(identifier);
      return;
    }
    case kValueUneval:
    case kValueExpr:
      EvaluateNamedFormula(identifier, value);
      break;
    default:
      break;
  }
  if (mBuildTree) {
    if (mDeclarationKind >= kDeclareVariable && mDeclarationKind <= kDeclareLoopVariable)
      kind = kTokenDeclaredName;
    value.Clear();
    // A reference of kind 16 would be released as a selection it does not own: a variable
    // holding a selection is referred to as a plain identifier (19).
    ScriptValue reference;
    reference.kind = identifier->IdentifierClass();
    if (reference.kind == kClassSelection) reference.kind = kClassIdent;
    reference.payload.identifier = identifier;
    SetReferenceName(reference, identifier);
    operand = StoreOperand(reference);
    return;
  }
  operand = StoreOperand(value);
}

void CParser::EvaluateNamedFormula(CIdentifier* identifier, ScriptValue& value) {
  const bool once = value.kind == kValueUneval;
  if (identifier->mBusy) {
    value.SetError(kErrCircularReference);
    return;
  }
  // A copy: the identifier's own text is replaced while (or after) it is read.
  const std::string text(value.Text());
  value.Clear();
  // On the heap, and counting its nesting on from this parser's (a formula level costs as
  // much as kFormulaNestingWeight levels of parentheses), so that a long chain of formulas
  // naming formulas ends in error 5 instead of exhausting the stack.
  Owned<CParser> other(new CParser);
  other->mNesting = mNesting + kFormulaNestingWeight;
  ScriptValue result;
  {
    StNamedFormula busy(identifier);
    other->ParseExpression(text.c_str(), result, mNames);
  }
  if (once) {
    identifier->mValue.Clear();
    result.CopyTo(identifier->mValue);
  }
  if (mError == kScriptNoError && other->mError != kScriptNoError) {
    SetError(other->mError);
    std::memcpy(mFailingName, other->mFailingName, sizeof mFailingName);
  }
  result.MoveTo(value);
}
