// The statement compiler: reads the script line by line, chooses which keyword table the
// lexer sees by re-parenting the script's table, and turns control statements into jumps.
#include "script/record_evaluation.h"
#include "script/compiler/compiler.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "script/builtins/builtin_args.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_profile.h"
#include "script/compiler/script_runtime.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/lexer_keywords.h"
#include "script/compiler/handler_code.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/token_kinds.h"

namespace {

// Restores a name table's parent on every way out (compile errors are exceptions).
class StParent {
 public:
  // The old parent is saved in the initializer list, before the body overwrites it.
  StParent(CNameTable* table, CNameTable* parent) : mTable(table), mSaved(table->mParent) { table->mParent = parent; }
  ~StParent() { mTable->mParent = mSaved; }
  StParent(const StParent&) = delete;
  StParent& operator=(const StParent&) = delete;

 private:
  CNameTable* mTable;
  CNameTable* mSaved;
};

// A node of the given operator in a value (its children are slots of the tree store).
ScriptValue Node(std::int32_t op, ScriptValue* left, ScriptValue* right) { return MakeNode(op, left, right); }

// A serial no compiler's code had before: handlers compare it with their compiler's.
std::uint64_t NewCodeSerial() {
  // Counts from 1 and never repeats, so a serial remembered from released code cannot match again.
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

CCompiler::CCompiler() : mCodeSerial(NewCodeSerial()) { InitScriptNameTables(); }

// A handler's code is built at the first request and then kept in mHandlerCode. The handler
// remembers the pointer with the compiler's serial, so later requests skip the search.
const CHandlerCode& CCompiler::HandlerCodeOf(const CHandler& handler) {
  // ReleaseCode destroys the code objects without visiting the handlers, so the remembered pointer
  // may dangle. The serial is compared before the pointer is followed.
  if (handler.mCode && handler.mCodeSerial == mCodeSerial) return *handler.mCode;
  const CHandlerCode* found = nullptr;
  // The first instruction identifies the code: each handler compiled to its end emits at least its
  // closing return, so two of them never start at the same index.
  for (const auto& code : mHandlerCode)
    if (code->FirstInstruction() == handler.mFirstInstruction) found = code.get();
  if (!found) found = mHandlerCode.emplace_back(std::make_unique<CHandlerCode>(*this, handler)).get();
  handler.mCode = found;
  handler.mCodeSerial = mCodeSerial;
  return *found;
}

CCompiler::~CCompiler() { ReleaseCode(); }

// ---- Operand storage ----

ScriptValue* CCompiler::StoreTree(ScriptValue value) {
  // Nodes and instructions keep plain pointers to these slots, so a slot must stay where it is
  // while the store grows.
  mTreeOperands.emplace_back();
  ScriptValue& slot = mTreeOperands.back();
  value.HandOver(slot);
  return &slot;
}

// The mode decides where an operand lives: in the tree store while a script is compiled, in the
// parser's own slots while a value is computed at once, or on the run's operand stack while
// compiled steps run. Tree mode is tested first and wins over the others.
ScriptValue* CCompiler::StoreOperand(ScriptValue& value) {
  if (mBuildTree) {
    ScriptValue* slot = StoreTree(std::move(value));
    return slot;
  }
  if (!mOperandsUnbounded) return CParser::StoreOperand(value);
  return mRunOperands.Push(value);
}

// During a run only the operands above mRunFloor go. Those below belong to the runs this one is
// nested in, which still need them.
void CCompiler::ReleaseOperands() {
  if (!mOperandsUnbounded) {
    CParser::ReleaseOperands();
    return;
  }
  mRunOperands.ReleaseTo(mRunFloor);
}

// Used before each compile and by the destructor. The order follows who points at whom: handler
// code, then instructions, then trees, and last the identifiers the trees refer to. mSource is
// left alone.
void CCompiler::ReleaseCode() {
  // The handlers' code points into the instructions and trees: it goes first.
  mHandlerCode.clear();
  mCodeSerial = NewCodeSerial();
  NewHandlerGeneration();  // the call sites that reached its handlers' code
  mCode.clear();
  // Newest first, so a node never outlives what it was built from.
  while (!mTreeOperands.empty()) {
    mTreeOperands.back().Clear();
    mTreeOperands.pop_back();
  }
  // Only now, with every tree gone, does nothing refer to these identifiers any more.
  for (auto it = mLocals.rbegin(); it != mLocals.rend(); ++it) (*it)->Dispose();
  mLocals.clear();
  mLineNumber = 0;
  mLineText.clear();
  mInBlockComment = false;
  mInterruptDisable = nullptr;
  mProgressThreshold = nullptr;
  // Named with its class because the override would release the run's operands instead when
  // mOperandsUnbounded is set.
  CParser::ReleaseOperands();
}

// ---- Hooks ----

void CCompiler::SetError(ScriptErrorCode code) {
  // Any real error leaves by exception, so code after a failed check never runs; the statement
  // methods rely on this and use a pointer right after testing it. The base class records the code
  // first, for ErrorText to read.
  if (code == kScriptNoError) return;
  CParser::SetError(code);
  throw Exception(code, "");
}

bool CCompiler::IsReservedWord(ConstStr255Param name) {
  // The list ends with a null pointer. Byte 0 of a Pascal string is its length, so words of
  // another length are passed over without a full comparison.
  for (const ConstStr255Param* word = StatementWords(); *word; ++word)
    if (name[0] == (*word)[0] && PStrCompare(name, *word) == 0) return true;
  return false;
}

void CCompiler::NoteCall(ScriptValue* callee) {
  // The callee is recognised by its routine, not by its name. Compile turns profiling off at its
  // start, so the setting follows the newest text.
  if (callee && CalleeRoutine(*callee) == &IntrinsicGetProfile) SetProfiling(true);
}

void CCompiler::SetProfiling(bool on) {
  // Call sites remember a handler together with the generation, so a new one makes them look again
  // after the way of running has changed. Setting the same value costs them nothing.
  if (mProfiling != on) NewHandlerGeneration();
  mProfiling = on;
  // Either reason is enough to turn compiled code off (RunsCompiledCode), so both are combined
  // again whenever profiling is set.
  mGeneralRun = mProfiling || mDebugHooks;
}

void CCompiler::SetProgressMessage(ConstStr255Param message) {
  // Copies the length byte and the text, at most 256 bytes. An empty message leaves length 0,
  // which GetProgressMessage answers as null.
  std::memcpy(mProgressMessage, message, static_cast<std::size_t>(message[0]) + 1);
  // The message belongs to the handler that set it: StCallFrame clears it when that handler's call
  // ends.
  mProgressHandler = RunningHandler();
}

void CCompiler::NoteHandlerCaller(CIdentifier* identifier) {
  auto* handler = HandlerOf(identifier);
  // Built-ins, handlers not yet compiled and calls within the same script leave no note.
  if (!handler || !handler->mCompiler || handler->mCompiler == this) return;
  const std::string caller = PStrToString(mScriptName);
  // Each calling script is listed once, however many calls it makes; names are compared by
  // PStrCompare, as Pascal strings.
  for (const std::string& known : handler->mCompiler->mCallerScripts) {
    Str255 a, b;
    StringToPStr(known, a);
    StringToPStr(caller, b);
    if (PStrCompare(a, b) == 0) return;
  }
  handler->mCompiler->mCallerScripts.push_back(caller);
}

ConstStr255Param CCompiler::GetProgressMessage() { return mProgressMessage[0] ? mProgressMessage : nullptr; }

// ---- Lines ----

bool CCompiler::NextLine() {
  // Starts a statement on a fresh line, so everything the parser kept for the last one is dropped,
  // including a recorded error. mInBlockComment is not reset, so its state carries over to the new
  // line.
  ReleaseOperands();
  mToken = 0;
  mTokenOperand = nullptr;
  mPos = 0;
  mError = kScriptNoError;
  mArgDepth = 0;
  mFailingName[0] = 0;
  mLineOffset = 0;
  // The position can lie one past the end: "ab" without a line feed is read up to 2 and leaves 3.
  // With "ab\n" it stops at 3, the size, so a final line feed adds no empty line.
  if (mReadPos >= mSource.size()) {
    mToken = kTokenEndOfScript;
    mText = "";
    return false;
  }
  // A last line without a line feed is compiled like any other.
  std::size_t end = mSource.find('\n', mReadPos);
  if (end == std::string::npos) end = mSource.size();
  mLineText.assign(mSource, mReadPos, end - mReadPos);
  mReadPos = end + 1;
  ++mLineNumber;
  mScriptTable->mParent = gScriptStatementKeywords;
  // The replacement has the same length, so character positions in error texts still fit the line.
  if (mLineNumber == 1 && mLineText.compare(0, 2, "#!") == 0) mLineText.replace(0, 2, "//");
  // The lexer reads up to a zero byte: one inside the line ends it there.
  mText = mLineText.c_str();
  return true;
}

// Goes on with the next line inside a statement. Unlike NextLine it keeps the operands, the
// argument depth and the visible keyword table, which the half-read statement still needs.
bool CCompiler::ReadNextLine() {
  if (mReadPos >= mSource.size()) {
    mToken = kTokenEndOfScript;
    return false;
  }
  std::size_t end = mSource.find('\n', mReadPos);
  if (end == std::string::npos) end = mSource.size();
  mLineText.assign(mSource, mReadPos, end - mReadPos);
  mReadPos = end + 1;
  ++mLineNumber;
  mLineOffset = 0;
  mPos = 0;
  mText = mLineText.c_str();
  return true;
}

void CCompiler::FetchFirstToken() { NextToken(); }

// The next token is looked up with the parent and declaration kind set at this moment, so a caller
// must set both before it calls.
void CCompiler::Require(std::int32_t kind, ScriptErrorCode code) {
  if (mToken != kind) SetError(code);
  NextToken();
}

void CCompiler::RequireEndOfLine() {
  // Does not read on: the caller moves to the next line once it has finished with this one.
  if (mToken != kTokenEnd) SetError(kErrSyntax);
}

// The script's table is changed even inside a handler, whose local table has it as parent: a name
// is sought among the locals, then the script's names, then in the table given here.
void CCompiler::SetParent(CNameTable* parent) { mScriptTable->mParent = parent; }

// Built-ins replace the statement words while the expression is read, including the token that
// ends it. After an exception the parent stays as it was; NextLine or the end of Compile sets it
// again.
ScriptValue* CCompiler::ParseScriptExpression() {
  SetParent(gScriptIntrinsics);
  ScriptValue* tree = ParseOr();
  SetParent(gScriptStatementKeywords);
  // Turns an error that was only recorded during parsing into an exception.
  if (mError) SetError(mError);
  return tree;
}

// ---- Code ----

void CCompiler::Emit(std::int32_t op, ScriptValue* first, ScriptValue* second) {
  if (mCheckOnly) return;  // the operands belong to the tree store and go with it
  Instruction instruction;
  instruction.op = op;
  instruction.first = first;
  instruction.second = second;
  // The newest line read, so the jump that closes a loop carries the line of its end word and not
  // that of the loop's head.
  instruction.line = mLineNumber;
  mCode.push_back(instruction);
}

// A label is a slot of the tree store holding an instruction index. Jumps point at the slot, so a
// forward jump can be emitted with target -1 and SetLabel later settles all jumps to it at once.
ScriptValue* CCompiler::NewLabel(std::int32_t target) {
  ScriptValue label;
  label.kind = kValueJump;
  label.payload.integer = target;
  return StoreTree(std::move(label));
}

void CCompiler::SetLabel(ScriptValue* label, std::int32_t target) { label->payload.integer = target; }

// ---- Compile ----

std::string CCompiler::ErrorText() const {
  // Must run before the failing line's number, position and name are reset. The two errors about a
  // name quote it; the others give the character position instead.
  const std::string name = PStrToString(mFailingName);
  char text[600];
  if (mError == kErrUnknownIdentifier) {
    std::snprintf(text, sizeof text, "Unknown identifier \"%s\" at line %d", name.c_str(), mLineNumber);
  } else if (mError == kErrReservedWord) {
    std::snprintf(text, sizeof text, "Illegal identifier name \"%s\" (reserved word) at line %d", name.c_str(),
                  mLineNumber);
  } else {
    const std::string message(ScriptErrorText(mError));
    std::snprintf(text, sizeof text, "%s at line %d, character %d", message.c_str(), mLineNumber, mPos);
  }
  return text;
}

// Replaces the script's code with that of text and declares its names in table. Errors do not
// leave as exceptions: errorText holds the first one, or is empty on success. Code emitted before
// an error stays in mCode.
void CCompiler::Compile(std::string text, CNameTable* table, std::string& errorText) {
  InitScriptNameTables();
  SetProfiling(false);
  ReleaseCode();
  mSource = std::move(text);
  mReadPos = 0;
  mBuildTree = true;
  mNames = table;
  mScriptTable = table;
  errorText.clear();
  mBreakLabel = mContinueLabel = nullptr;
  mBlockDepth = 0;
  try {
    CompileDeclarations();
  } catch (const Exception& failure) {
    // An exception raised by other means than SetError has recorded nothing, so its own code is
    // used, or a syntax error when that code is 0.
    if (mError == kScriptNoError) mError = static_cast<ScriptErrorCode>(failure.Code() ? failure.Code() : kErrSyntax);
    errorText = ErrorText();
  }
  // Whatever happened: the script sees its names, then the properties, the built-ins and
  // the global table.
  mNames = table;
  // An exception can leave these flags set halfway through a declaration, so they are reset on
  // both ways out.
  mDeclarationKind = 0;
  mDeclaringProperty = false;
  mBuildTree = false;
  table->mParent = gScriptProperties;
  gScriptProperties->mParent = gScriptIntrinsics;
  mCallDepth = 0;
  mText = nullptr;
  mError = kScriptNoError;
  // The text stays for the debugger (the lines its statements name); the new code has no
  // breakpoints and no step waits.
  mStopDepth = 0;
  UpdateDebugHooks();
}

void CCompiler::CompileDeclarations() {
  // fetch means that a line is loaded but its first token not yet read. The token is read inside
  // the try, so an error in it is handled like one later in the line.
  bool fetch = NextLine();
  while (fetch || mToken != kTokenEndOfScript) {
    try {
      if (fetch) {
        fetch = false;
        FetchFirstToken();
      }
      if (mToken != kTokenEndOfScript) CompileDeclarationLine();
    } catch (const Exception&) {
      if (!mCheckOnly) throw;
      // Check-only: the error of this line is dropped and the next line compiled.
      mBuildTree = true;
      // After an error inside a handler, the rest of its body is tried line by line as
      // declarations. Statements fail there and are dropped in turn, until a line that starts a
      // declaration.
      mNames = mScriptTable;
      mDeclarationKind = 0;
      mDeclaringProperty = false;
      fetch = NextLine();
    }
  }
}

void CCompiler::CompileDeclarationLine() {
  switch (mToken) {
    case kTokenEnd:
      break;
    case kTokenConstant:
      CompileConstant();
      RequireEndOfLine();
      break;
    case kTokenProperty:
    case kTokenPersistent:
      CompileProperty();
      RequireEndOfLine();
      break;
    case kTokenOn:
      if (mDeclarationsOnly) {
        // Skipped with its body up to its "end" line.
        while (NextLine()) {
          FetchFirstToken();
          // Only the word that ends a handler stops the skipping; endif, endwhile and endfor are
          // other tokens. If the script ends first, NextLine sets the token that ends the outer
          // loop too.
          if (mToken == kTokenEndWord) break;
        }
      } else {
        CompileHandler();
      }
      break;
    case kTokenUses:
      CompileUses();
      break;
    default:
      SetError(kErrSyntax);
  }
  // Cleared before the next line is read, or its first word would be taken as a name to declare.
  mDeclarationKind = 0;
  if (NextLine()) FetchFirstToken();
}

void CCompiler::ComputeValue(ScriptValue& value) {
  // Computed now (in the parser's own slots), from the "=" on: the names after it are read
  // as values, not as references of a tree. Check-only keeps tree mode and computes nothing.
  const bool tree = mBuildTree;
  mBuildTree = mCheckOnly;
  struct Restore {
    CCompiler* compiler;
    bool tree;
    // Runs on exceptions too. The result lies in the parser's slots released here, so it has to be
    // copied out before this scope ends.
    ~Restore() {
      compiler->CParser::ReleaseOperands();
      compiler->mBuildTree = tree;
    }
  } restore{this, tree};
  Require(kTokenEqual, kErrSyntax);
  ScriptValue* result = ParseScriptExpression();
  if (mCheckOnly || !result) return;
  result->CopyTo(value);
  if (value.IsError()) {
    // The code is read before Clear empties the value. An expression that computes to an error
    // thus stops the compile at its line.
    const ScriptErrorCode code = value.payload.code;
    value.Clear();
    SetError(code);
  }
}

void CCompiler::CompileConstant() {
  mDeclarationKind = kDeclareConstant;
  SetParent(gScriptIntrinsics);
  NextToken();
  if (mToken != kTokenDeclaredName || !mTokenOperand) SetError(kErrSyntax);
  // Taken now because mTokenOperand belongs to the current token and the next one replaces it.
  CIdentifier* constant = mTokenOperand->payload.identifier;
  NextToken();
  mDeclarationKind = 0;
  ScriptValue value;
  ComputeValue(value);
  if (mCheckOnly) return;
  // The old value is released first. Check-only returned above, so it never touches what the
  // constant holds.
  constant->mValue.Clear();
  value.MoveTo(constant->mValue);
}

void CCompiler::CompileProperty() {
  bool persistent = false;
  bool shared = false;
  if (mToken == kTokenPersistent) {
    persistent = true;
    NextToken();
    // "shared" and "local" are accepted only after "persistent", as in "persistent shared property
    // x = 1"; with neither word the property is not shared.
    if (mToken == kTokenShared || mToken == kTokenLocal) {
      shared = mToken == kTokenShared;
      NextToken();
    }
  }
  // Set after the modifiers and before the name is read, so that only the name is declared.
  mDeclarationKind = kDeclareVariable;
  mDeclaringProperty = true;
  SetParent(gScriptIntrinsics);
  if (mToken != kTokenProperty) SetError(kErrSyntax);
  NextToken();
  if (mToken != kTokenDeclaredName || !mTokenOperand) SetError(kErrSyntax);
  CIdentifier* property = mTokenOperand->payload.identifier;
  NextToken();
  mDeclarationKind = 0;
  // Without "=" the property's present value is left untouched.
  if (mToken == kTokenEqual) {
    // Initial values may build arrays but not act on the world.
    ScriptValue value;
    {
      const DeclaringFlagsRestorer declaring;
      ComputeValue(value);
    }
    if (!mCheckOnly) {
      property->mValue.Clear();
      value.MoveTo(property->mValue);
    }
  }
  if (persistent) {
    property->mPersistent = true;
    property->mShared = shared;
  }
  property->mProperty = true;
  mDeclaringProperty = false;
}

void CCompiler::CompileUses() {
  mDeclarationKind = kDeclareHandler;
  NextToken();
  // The name is declared as a handler's and nothing is emitted for the line.
  if (mToken != kTokenCall) SetError(kErrSyntax);
  mDeclarationKind = 0;
  mToken = kTokenEnd;  // the rest of the line is not examined
}

void CCompiler::CompileHandler() {
  mDeclarationKind = kDeclareHandler;
  SetParent(gScriptIntrinsics);
  NextToken();
  bool isPublic = false;
  if (mToken == kTokenPublic) {
    isPublic = true;
    NextToken();
  }
  if (mToken != kTokenCall) SetError(kErrSyntax);
  // A name that resolves to a built-in function cannot name a handler.
  if (CalleeRoutine(mCallee) != &CallCompiledHandler) SetError(kErrBuiltinAsHandler);
  auto* handler = HandlerOf(CalleeIdentifier(mCallee));
  if (!handler) SetError(kErrBuiltinAsHandler);
  NextToken();
  // A later declaration replaces an earlier one.
  if (handler->mParameters) handler->mParameters->DisposeAll();
  handler->mParameters = new CStringList;

  CNameTable* outer = mNames;
  auto* locals = new CNameTable(outer, "local");
  mNames = locals;
  // The two marks separate this handler's trees and locals from those of earlier handlers, for
  // NumberLocals.
  const std::size_t firstTree = mTreeOperands.size();
  const std::size_t firstLocal = mLocals.size();
  handler->mFirstInstruction = static_cast<std::int32_t>(mCode.size());
  handler->mCompiler = this;
  struct Restore {
    CCompiler* compiler;
    CNameTable* outer;
    CNameTable* locals;
    // The table is only needed while names are looked up. Its identifiers move to mLocals, also
    // after an error, because trees built so far point at them; ReleaseCode disposes them.
    ~Restore() {
      compiler->mNames = outer;
      // The trees refer to the identifiers declared here: they live as long as the code.
      for (std::int32_t i = 1; i <= locals->Count(); ++i)
        compiler->mLocals.push_back(static_cast<CIdentifier*>(locals->ItemAt(i)));
      locals->Dispose();
    }
  } restore{this, outer, locals};

  // The parentheses may be left out, but when present they need at least one name: "on f()" is a
  // syntax error. The order of the names is the order in which arguments are matched.
  if (mToken == kTokenOpenParen) {
    mDeclarationKind = kDeclareParameter;
    do {
      NextToken();
      if (mToken != kTokenDeclaredName || !mTokenOperand) SetError(kErrSyntax);
      handler->mParameters->AppendText(mTokenOperand->payload.identifier->mName);
      NextToken();
    } while (mToken == kTokenComma);
    mDeclarationKind = 0;
    Require(kTokenCloseParen, kErrExpectedCloseParen);
  }
  // "public" may stand before the name or after the parameters.
  if (mToken == kTokenPublic) {
    isPublic = true;
    NextToken();
  }
  if (mToken == kTokenLibraryFunction) {
    handler->mLibraryFunction = true;
    NextToken();
  }
  if (mToken == kTokenElevated) {
    handler->mElevated = true;
    NextToken();
  }
  handler->mPublic = isPublic;
  RequireEndOfLine();
  mDeclarationKind = 0;
  if (NextLine()) FetchFirstToken();
  CompileStatementsUntil({kTokenEndWord});
  // The statements also stop at the end of the script, so a handler without its "end" is reported
  // here.
  Require(kTokenEndWord, kErrSyntax);
  RequireEndOfLine();
  // Gives a run that reaches the end of the body something to stop at. A label set after a last
  // loop or if also points here, so every target lies inside the handler.
  Emit(kOpReturn, nullptr, nullptr);
  // Check-only emits nothing, so the count is 0 there and RunnableHandler refuses the handler.
  handler->mInstructionCount = static_cast<std::int32_t>(mCode.size()) - handler->mFirstInstruction;
  NumberLocals(firstTree, firstLocal, locals);
}

// Writes a frame slot number, from 1, into each reference to a local in this handler's trees.
// Numbers go by name in order of appearance: references to i, total and i get 1, 2 and 1. Two
// loops that each declare i therefore share one slot.
void CCompiler::NumberLocals(std::size_t firstTree, std::size_t firstLocal, CNameTable* locals) {
  // Loop variables have already left the table for mLocals, so both places are gathered.
  // References to other names, such as the script's properties, get no slot.
  std::unordered_set<const CIdentifier*> declared(mLocals.begin() + static_cast<std::ptrdiff_t>(firstLocal),
                                                  mLocals.end());
  for (std::int32_t i = 1; i <= locals->Count(); ++i) declared.insert(locals->IdentifierAt(i));
  // Interned names: one pointer for one spelling, so names that differ get their own slots.
  std::vector<ConstStr255Param> names;
  for (std::size_t i = firstTree; i < mTreeOperands.size(); ++i) {
    ScriptValue& leaf = mTreeOperands[i];
    if (!IsIdentifierReference(leaf) || !declared.contains(leaf.payload.identifier)) continue;
    ConstStr255Param name = ReferenceName(leaf);
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) at = names.insert(names.end(), name);
    SetReferenceSlot(leaf, static_cast<std::int32_t>(at - names.begin()) + 1);
  }
}

// Leaves the word that ended the block as the current token, for the caller to check. The end of
// the script ends a block too, and the caller's Require then raises the error.
void CCompiler::CompileStatementsUntil(std::initializer_list<std::int32_t> words) {
  // Blocks nest by recursion: a bound keeps hostile text from exhausting the stack.
  struct Depth {
    std::int32_t& depth;
    ~Depth() { --depth; }
  } depth{++mBlockDepth};
  // The handler's own body counts as the first level. The counter goes down again on an exception,
  // as the guard is already in place.
  if (mBlockDepth > kMaxBlockNesting) SetError(kErrTooComplex);
  for (;;) {
    if (mToken == kTokenEndOfScript) return;
    for (std::int32_t word : words)
      if (mToken == word) return;
    CompileStatement();
  }
}

void CCompiler::CompileStatement() {
  switch (mToken) {
    case kTokenEnd: break;
    case kTokenLet: CompileLet(); break;
    case kTokenReturn: CompileReturn(); break;
    case kTokenWhile: CompileWhile(); break;
    case kTokenIf: CompileIf(); break;
    case kTokenForeach: CompileForeach(); break;
    case kTokenBreak:
      NextToken();
      CompileJump(mBreakLabel, kErrBreakOutsideLoop);
      break;
    case kTokenContinue:
      NextToken();
      CompileJump(mContinueLabel, kErrContinueOutsideLoop);
      break;
    default: CompileExpressionStatement(); break;
  }
  // For a block statement this checks the line of its end word, since its head line was checked
  // before the body.
  RequireEndOfLine();
  mDeclarationKind = 0;
  if (NextLine()) FetchFirstToken();
}

void CCompiler::CompileJump(ScriptValue* label, ScriptErrorCode missing) {
  if (!label) SetError(missing);
  Emit(kOpJump, label, nullptr);
}

void CCompiler::CompileLet() {
  SetParent(gScriptIntrinsics);
  mDeclarationKind = kDeclareVariable;
  // Reading the name sets this again only if the name is new, which the index case below asks.
  mLastDeclared = nullptr;
  NextToken();
  if (mToken != kTokenDeclaredName || !mTokenOperand) SetError(kErrSyntax);
  ScriptValue* target = mTokenOperand;
  CIdentifier* identifier = target->payload.identifier;
  CVariable* variable = identifier ? identifier->AsVariable() : nullptr;
  if ((target->kind != kClassField && target->kind != kClassIdent) || !variable || !variable->IsAssignable())
    SetError(kErrNotAssignable);
  NextToken();
  mDeclarationKind = 0;
  if (mToken == kTokenOpenBracket) {
    // A name this very statement declared holds no array yet, so "let a[1] = 2" needs an earlier
    // a.
    if (mLastDeclared) {
      std::memcpy(mFailingName, identifier->mName, sizeof mFailingName);
      SetError(kErrUnknownIdentifier);
    }
    NextToken();
    ScriptValue* index = ParseSum();
    if (mError) SetError(mError);
    Require(kTokenCloseBracket, kErrSyntax);
    // One index at most: after the bracket only "+=" or "=" is accepted, so "a[1][2]" fails.
    target = StoreTree(Node(kTokenOpenBracket, target, index));
  }
  if (mToken == kTokenAddAssign) {
    NextToken();
    Emit(kOpAddAssign, target, ParseScriptExpression());
    return;
  }
  Require(kTokenEqual, kErrSyntax);
  Emit(kOpAssign, target, ParseScriptExpression());
}

void CCompiler::CompileReturn() {
  SetParent(gScriptIntrinsics);
  NextToken();
  ScriptValue* result = mToken == kTokenEnd ? nullptr : ParseScriptExpression();
  Emit(kOpReturn, result, nullptr);
}

void CCompiler::CompileWhile() {
  SetParent(gScriptIntrinsics);
  NextToken();
  ScriptValue* condition = ParseScriptExpression();
  RequireEndOfLine();
  ScriptValue* exit = NewLabel(-1);
  // The top is the conditional jump itself, which also evaluates the condition, so continue tests
  // it again. With the test at 4 and a body of two instructions, the jump back is 7 and the exit
  // 8.
  ScriptValue* top = NewLabel(static_cast<std::int32_t>(mCode.size()));
  Emit(kOpJumpIfFalse, condition, exit);
  CompileLoopBody(top, exit, kTokenEndwhile);
}

void CCompiler::CompileLoopBody(ScriptValue* top, ScriptValue* exit, std::int32_t endWord) {
  if (NextLine()) FetchFirstToken();
  // Break and continue inside the body leave or restart this loop; an enclosing loop's
  // labels come back whether the body compiles or not.
  ScriptValue* savedBreak = mBreakLabel;
  ScriptValue* savedContinue = mContinueLabel;
  mBreakLabel = exit;
  mContinueLabel = top;
  try {
    CompileStatementsUntil({endWord});
  } catch (...) {
    mBreakLabel = savedBreak;
    mContinueLabel = savedContinue;
    throw;
  }
  mBreakLabel = savedBreak;
  mContinueLabel = savedContinue;
  // Emitted before the exit label is set, so that the exit lies just past the jump back.
  Emit(kOpJump, top, nullptr);
  Require(endWord, kErrSyntax);
  SetLabel(exit, static_cast<std::int32_t>(mCode.size()));
}

void CCompiler::CompileIf() {
  SetParent(gScriptIntrinsics);
  NextToken();
  ScriptValue* condition = ParseScriptExpression();
  RequireEndOfLine();
  ScriptValue* next = NewLabel(-1);
  Emit(kOpJumpIfFalse, condition, next);
  if (NextLine()) FetchFirstToken();
  CompileStatementsUntil({kTokenElseif, kTokenElse, kTokenEndif});
  // One label serves all branches and is set once, after endif. For an if at 10 with one
  // instruction in each of two branches: the test jumps to 13, the first branch is 11, its jump 12
  // goes to 14, and else is 13.
  ScriptValue* end = NewLabel(-1);
  Emit(kOpJump, end, nullptr);
  SetLabel(next, static_cast<std::int32_t>(mCode.size()));
  while (mToken == kTokenElseif) {
    SetParent(gScriptIntrinsics);
    NextToken();
    condition = ParseScriptExpression();
    // The former label already has its target, so the variable can be used for the next test.
    next = NewLabel(-1);
    Emit(kOpJumpIfFalse, condition, next);
    RequireEndOfLine();
    if (NextLine()) FetchFirstToken();
    CompileStatementsUntil({kTokenElseif, kTokenElse, kTokenEndif});
    Emit(kOpJump, end, nullptr);
    SetLabel(next, static_cast<std::int32_t>(mCode.size()));
  }
  if (mToken == kTokenElse) {
    NextToken();
    RequireEndOfLine();
    if (NextLine()) FetchFirstToken();
    CompileStatementsUntil({kTokenEndif});
  }
  Require(kTokenEndif, kErrSyntax);
  SetLabel(end, static_cast<std::int32_t>(mCode.size()));
}

void CCompiler::CompileForeach() {
  mDeclarationKind = kDeclareLoopVariable;
  {
    // The loop variable is looked up and declared in the handler's own table only.
    StParent cut(mNames, nullptr);
    NextToken();
  }
  if (mToken != kTokenDeclaredName || !mTokenOperand) SetError(kErrSyntax);
  ScriptValue* loopVariable = mTokenOperand;
  mDeclarationKind = 0;
  // The handler may already have the name as a parameter or variable, which cannot serve as a loop
  // variable.
  if (loopVariable->kind != kClassLoopControl) SetError(kErrLoopVariableKind);
  CIdentifier* loopIdentifier = loopVariable->payload.identifier;
  // The loop-type words are visible from the loop variable to the word after "in".
  SetParent(gScriptLoopTypeKeywords);
  NextToken();
  if (mToken != kTokenIn) SetError(kErrSyntax);
  NextToken();
  SetParent(gScriptIntrinsics);
  const std::int32_t sourceType = mToken;
  ScriptValue* source = nullptr;
  if (mToken == kTokenOpenParen) {
    ++mArgDepth;
    NextToken();
    ParameterArray unused;
    source = ParseArguments(&unused);
    --mArgDepth;
    if (mError) SetError(mError);
    Require(kTokenCloseParen, kErrExpectedCloseParen);
  } else if (LoopTableNumber(mToken) >= 0 || mToken == kTokenLoopText || mToken == kTokenLoopArray ||
             mToken == kTokenLoopTextFile) {
    NextToken();
    ScriptValue* expression = ParseScriptExpression();
    // Wrapped as a list of one, so that both forms hand ForEachStart the same shape of arguments.
    source = StoreTree(Node(kTokenComma, expression, nullptr));
  } else {
    SetError(kErrSyntax);
  }
  SetParent(gScriptStatementKeywords);
  RequireEndOfLine();
  // -1 for a source that is no record table; table 0 is a real one, hence the test for at least 0.
  const std::int16_t table = LoopTableNumber(sourceType);
  if (table >= 0) BindLoopVariableTable(loopIdentifier, table);

  // Start call: ForEachStart(loop type, source ...), assigned to the loop variable.
  ScriptValue startCallee = MakeCalleeDescriptor(kValueFunction, nullptr, &ForEachStart);
  ScriptValue type;
  // A list in parentheses is passed as type 0, every other source as its token number.
  type.SetNumber(sourceType == kTokenOpenParen ? 0 : sourceType);
  ScriptValue* startArguments = StoreTree(Node(kTokenComma, StoreTree(std::move(type)), source));
  ScriptValue* startCall = StoreTree(Node(kTokenCall, StoreTree(std::move(startCallee)), startArguments));
  // The loop's state is kept in the loop variable itself, which ForEachNext receives at each turn.
  Emit(kOpAssign, loopVariable, startCall);

  ScriptValue* exit = NewLabel(-1);
  ScriptValue* top = NewLabel(static_cast<std::int32_t>(mCode.size()));
  ScriptValue nextCallee = MakeCalleeDescriptor(kValueFunction, nullptr, &ForEachNext);
  ScriptValue* nextArguments = StoreTree(Node(kTokenComma, loopVariable, nullptr));
  ScriptValue* nextCall = StoreTree(Node(kTokenCall, StoreTree(std::move(nextCallee)), nextArguments));
  Emit(kOpJumpIfFalse, nextCall, exit);
  CompileLoopBody(top, exit, kTokenEndfor);
  // The exit label points here, so the loop is closed both when the items run out and on break.
  Emit(kOpEndLoop, loopVariable, nullptr);
  // The loop's instructions still refer to it: it lives with the code, and a later loop
  // may declare the name again.
  if (CNameTable::Lookup(mNames, loopIdentifier->mName, 1) == loopIdentifier) {
    // Done only while the table still holds this very identifier. A nested loop over the same name
    // would have moved it already, and a second entry in mLocals would be disposed twice.
    mNames->Remove(loopIdentifier);
    mLocals.push_back(loopIdentifier);
  }
}

void CCompiler::CompileExpressionStatement() {
  if (mToken == kTokenDo) NextToken();
  if (mToken == kTokenOnServer) NextToken();
  if (mToken == 0) SetError(kErrSyntax);
  // Only the topmost operator is tested afterwards, so a comparison within a call's arguments
  // remains allowed.
  ScriptValue* expression = ParseScriptExpression();
  // "x = 1" as a statement is a comparison where an assignment was meant.
  if (expression && IsNode(*expression) && NodeOperator(*expression) == kTokenEqual) SetError(kErrComparisonStatement);
  Emit(kOpEvaluate, expression, nullptr);
}

// The two numberings do not run in step (62 gives 11, 101 gives 12, 63 gives 13), so the pairs are
// listed and searched instead of computed.
std::int16_t LoopTableNumber(std::int32_t loopType) {
  // Token numbers 51..76 and 101..105 of the table words, in the record tables' numbers.
  static const struct {
    std::int32_t token;
    std::int16_t table;
  } kTables[] = {{51, 0},  {52, 1},  {53, 2},  {54, 3},  {55, 4},  {56, 5},  {57, 6},   {58, 7},
                 {59, 8},  {60, 9},  {61, 10}, {62, 11}, {101, 12}, {63, 13}, {104, 14}, {64, 15},
                 {105, 16}, {65, 17}, {66, 18}, {67, 19}, {102, 20}, {103, 21}, {68, 22}, {69, 23},
                 {70, 24}, {72, 25}, {73, 26}, {74, 27}, {75, 28}, {76, 29}, {71, 30}};
  for (const auto& row : kTables)
    if (row.token == loopType) return row.table;
  return -1;
}
