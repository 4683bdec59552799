// CParser: the object through which every expression is read and evaluated. It holds the
// text, the current token, the first recorded error and the 200 operand slots in which all
// intermediate values and tree nodes live. The lexer, the grammar and the evaluator are its
// operations; the script compiler derives from it. gParser and gNameTable are made once at
// start-up by MakeParser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "script/error_codes.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

class CIdentifier;
class CVariable;
class CNameSource;
class CNameTable;
class CStringList;

// A name of at most 63 bytes: a length byte and 63 bytes.
using Str63 = unsigned char[64];

// Operand slots of one parse; the 201st operand is error 5.
constexpr std::int16_t kParserOperandSlots = 200;

// Kinds that CParser::MakeOperand builds.
constexpr std::int32_t kOperandError = kValueError;
constexpr std::int32_t kOperandText = kValueText;
constexpr std::int32_t kOperandNumber = kValueNumber;
constexpr std::int32_t kOperandDate = kValueDate;
constexpr std::int32_t kOperandJump = kValueJump;

// Identifier kinds the compiler declares (mDeclarationKind); 0 when not declaring.
constexpr std::int32_t kDeclareHandler = 18;
constexpr std::int32_t kDeclareVariable = 19;
constexpr std::int32_t kDeclareParameter = 20;
constexpr std::int32_t kDeclareConstant = 21;
constexpr std::int32_t kDeclareLoopVariable = 22;

// One parse at a time. The parser owns the values in its slots below mOperandCount from
// StoreOperand until ReleaseOperands clears them; a caller keeps a tree by leaving its slots
// held (raising mOperandFloor) and releases them when done. A nested evaluation needs its
// own parser. Main thread only.
class CParser : public CObject {
 public:
  CParser() = default;
  // Releases the slots still held and disposes the error list with its entries.
  ~CParser() override;
  // A fresh parser on the same name table with the same modes, holding no operands, error
  // or error list (a byte copy would share the values the slots own).
  CObject* Clone() override;
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // ---- Virtual operations (the compiler overrides them) ----

  // Whether built-ins may read and change the document; a plain parser always may.
  virtual bool MayUseDocument();
  // Colouring hook: every token's kind and first and last character; nothing here.
  virtual void ReportToken(std::int32_t kind, std::int32_t first, std::int32_t last);
  // Moves to the next line of a text literal that goes on; false: there is none.
  virtual bool ReadNextLine();
  // Records code and the current token start when no error is recorded yet; a later error
  // changes nothing (the first one wins). Code 0 records nothing.
  virtual void SetError(ScriptErrorCode code);
  // Releases the slots from the newest down to mOperandFloor.
  virtual void ReleaseOperands();
  // Moves the value into the next free slot (the value is left empty) and returns the slot.
  // With every slot in use the value is released, error 5 recorded and the shared error
  // operand {-1, 5} returned.
  virtual ScriptValue* StoreOperand(ScriptValue& value);
  // False: a plain parser's expressions may not touch files.
  virtual bool MayAccessFiles();
  // The name of the script being compiled; the empty name here.
  virtual ConstStr255Param ScriptName();
  // Where the parse stands, for messages; the empty text here.
  virtual void DescribePosition(Str255 buffer);
  // Told of the callee operand of a call without arguments; nothing here.
  virtual void NoteCall(ScriptValue* callee);
  virtual void SetProgressMessage(ConstStr255Param message);
  virtual void RequestStopTest();
  // The progress message a script set; null here.
  virtual ConstStr255Param GetProgressMessage();
  // Whether a name may not be declared; false here.
  virtual bool IsReservedWord(ConstStr255Param name);

  // ---- Operands ----

  // Builds a value of kind and stores it: -1 an error of code floor(number + 0.5); 1 a copy
  // of text (null: a text with no storage); 2 the number; 3 a date, the number as unsigned
  // seconds; 17 a jump label, the number as a 32-bit integer. Numbers outside an integer's
  // range saturate and NaN gives 0. Another kind is a broken invariant: "[FAIL]" logged and
  // Exception "bad operand" thrown.
  ScriptValue* MakeOperand(std::int32_t kind, double number, const char* text);
  // ReleaseOperands that leaves selections alone (the search builder hands them on); their
  // slots are counted off all the same.
  void ReleaseOperandsKeepSelections();
  // Disposes the error list; on makes a new empty one that takes at most limit messages.
  void SetErrorList(bool on, std::int16_t limit);
  // Resets the token, error and slot state for a new text read against names.
  void ResetForText(const char* text, CNameTable* names);

  // The conversion modes of this parser (value_conversions.h).
  ValueTextModes Modes() const;

  // ---- Expression grammar, tree evaluation, folding and printing ----
  // (ParameterArray is in script/operand_node.h)

  // Parses text against names. In evaluating mode value receives the computed value, in
  // tree mode the root node (whose slots stay held for the caller); on error {-1, code}.
  // An empty text gives the empty text. True when no error was recorded.
  bool ParseExpression(const char* text, ScriptValue& value, CNameTable* names);
  // One routine per precedence level, lowest first; each starts at the current token and
  // returns an operand slot (an error operand once an error is recorded).
  ScriptValue* ParseOr();
  ScriptValue* ParseAnd();
  ScriptValue* ParseComparison();
  ScriptValue* ParseSum();
  ScriptValue* ParseProduct();
  ScriptValue* ParseFactor();
  // A call at the current call token: its arguments, then the routine (evaluating mode) or
  // node 11 (tree mode).
  ScriptValue* ParseCall();
  // The arguments after "(" up to ")": evaluated values into parameters (evaluating mode)
  // or the argument cells; returns the first cell in tree mode, else null.
  ScriptValue* ParseArguments(struct ParameterArray* parameters);
  // Copies callee into mCallee and calls its routine with the parameters (value lists
  // expanded) and result; error 10 when it has no routine.
  void CallFunction(const ScriptValue& callee, struct ParameterArray* parameters, ScriptValue* result);

  // The value of an operand or tree, in a new operand slot. Identifiers are looked up again
  // by name in mNames, so one tree can run against the names of each record or call.
  ScriptValue* EvaluateNode(ScriptValue* operand);
  // The same value into out (empty on entry; the caller owns it afterwards). Leaves and
  // operators work on values in place, yet every step counts the slot it would take (see
  // CountSlot): the slot limit and error 5 are met exactly where EvaluateNode meets them.
  void EvaluateInto(const ScriptValue* operand, ScriptValue& out);
  // Counts one more slot in use for the value in out, which stays where it is (the slot
  // is left empty and released as usual). With every slot in use out becomes error 5 and
  // the error is recorded, as StoreOperand does. Nothing with unbounded operands.
  void CountSlot(ScriptValue& out);
  // Replaces, in place, every sub-tree whose value is already known by a literal. Calls of
  // functions that read the document or are random are never folded.
  void FoldConstants(ScriptValue* operand);
  // Appends the canonical, fully parenthesised text of the operand to the zero-terminated
  // text in buffer (1000 bytes; output past 999 is cut). schemaNames writes record fields by
  // their field-definition names.
  void NodeToText(ScriptValue* operand, char* buffer, bool schemaNames);

  // Nesting of the recursive grammar, evaluation, folding and printing; deeper than
  // kMaxExpressionNesting is error 5.
  std::int32_t mNesting = 0;

  // ---- Lexer (script/lexer*.cpp) ----
  //
  // The lexer cuts mText into tokens from mPos, resolving every name through mNames as it
  // is read, so a name token already carries what it names. Token kinds: script/token_kinds.h.
  // Lexical errors never stop it: the token carries an error operand {-1, code}, the first
  // error is recorded through SetError and the grammar stops there.

  // Reads one token at mPos: sets kind and, for names, literals and lexical errors,
  // operand (a slot of this parser; null otherwise), and moves mPos past the token. A
  // callable name (kind 11) leaves its descriptor in mCallee.
  void Lex(std::int32_t& kind, ScriptValue*& operand);
  // Makes the next token current (mToken, mTokenOperand). Nothing while the current token
  // is an end (1 or 26). In colouring mode reports the token to ReportToken.
  void NextToken();
  // Consumes the current token when it is of kind; otherwise records error 3 for "(",
  // 4 for ")", 18 for the second part of a range and 1 for any other kind, and leaves it.
  void Expect(std::int32_t kind);

  // Told when a token names a public handler while a named script is compiled (not in
  // check-only mode): the compiler adds its script's name, once, to the callers kept by the
  // handler's own script when that is another script. Nothing here.
  virtual void NoteHandlerCaller(CIdentifier* handler);

  // ReadNextLine, when it answers true, has put mText[mPos] at the first character of the
  // next line; a text literal or here-document then goes on there.

 protected:
  // One step of Lex each; kind and operand as Lex sets them.
  void LexOperator(std::int32_t& kind);
  void LexName(std::int32_t& kind, ScriptValue*& operand);
  void LexNumber(std::int32_t& kind, ScriptValue*& operand);
  void LexText(std::int32_t& kind, ScriptValue*& operand);
  void LexHereDocument(std::int32_t& kind, ScriptValue*& operand);
  void LexDate(std::int32_t& kind, ScriptValue*& operand);
  // Skips to the end of an open block comment: true when "*/" closed it, false (the flag
  // still set) when the text ended first.
  bool SkipBlockComment();
  // The name steps after collection: loop-variable fields and record methods, lookup,
  // declaring, and the dispatch on the value found.
  void ResolveName(const unsigned char* name, std::int32_t firstDot, std::int32_t& kind, ScriptValue*& operand);
  // A loop variable's field in tree mode, or its record method made into an identifier;
  // true when the token is complete (a field reference in operand).
  bool ResolveLoopVariableMember(const unsigned char* name, std::int32_t firstDot, std::int32_t& kind,
                                 ScriptValue*& operand);
  // Evaluates the formula that identifier holds as text (value kinds 7 and 8) into value.
  void EvaluateNamedFormula(CIdentifier* identifier, ScriptValue& value);
  // A lexical error: operand {-1, code}, the failing name when given, kind 92 reported,
  // the error recorded.
  ScriptValue* LexicalError(ScriptErrorCode code, const unsigned char* failingName);
  // ReportToken when colouring.
  void Colour(std::int32_t kind, std::int32_t first, std::int32_t last);
  // The token start for a token whose first character is at index.
  std::int32_t TokenStartAt(std::int32_t index) const;

 public:

  // ---- State (fields in the order the lexer, grammar and compiler use them) ----

  std::int32_t mToken = 0;                  // kind of the current token
  ScriptValue* mTokenOperand = nullptr;     // slot of the current token, or null
  ScriptValue mCallee;                      // callee descriptor of the last call token
  const char* mText = nullptr;              // the zero-terminated text being read
  std::int32_t mPos = 0;                    // read position in mText
  std::int32_t mTokenStart = 0;             // start of the current token
  std::int32_t mContinuedLiteral = 0;       // where a text literal went on over lines; 0 otherwise
  std::int32_t mLineOffset = 0;             // offset of the current line (compiler); 0 here
  ScriptErrorCode mError = kScriptNoError;  // first recorded error
  std::int32_t mErrorPos = 0;               // token start when it was recorded
  Str63 mFailingName = {0};                 // identifier that caused the error
  ScriptValue mOperands[kParserOperandSlots];
  std::int16_t mOperandCount = 0;           // slots in use
  std::int16_t mOperandFloor = 0;           // slots below are kept by ReleaseOperands
  // StoreOperand goes to storage without a limit (the compiler's run time): evaluation
  // then counts no slots.
  bool mOperandsUnbounded = false;
  CNameTable* mNames = nullptr;             // where identifiers are resolved
  std::int16_t mArgDepth = 0;               // nesting of call argument lists being read
  CStringList* mErrorList = nullptr;        // collected error messages, or null
  std::int16_t mErrorListLimit = 0;         // no message is added past this many
  ScriptErrorCode mIgnoredError = kScriptNoError;  // no message is collected for this code
  bool mReportExtraMessage = false;         // also collect mExtraMessage
  Str255 mExtraMessage = {0};
  bool mCollectUnknownNames = false;  // unknown names become number variables; no calls made
  bool mBuildTree = false;            // tree mode instead of evaluating
  bool mUseDefaultFormats = false;    // text conversions use the formatter's default formats
  bool mRawFormats = false;           // text conversions use number format 19, date format -8
  std::int32_t mDeclarationKind = 0;  // kDeclare... while the compiler declares names
  bool mDeclaringProperty = false;
  bool mInBlockComment = false;
  bool mColouring = false;            // report every token to ReportToken
  bool mCheckOnly = false;            // the compiler only checks
  bool mDeclaredNewIdentifier = false;
  CIdentifier* mLastDeclared = nullptr;

 private:
  // Releases slots down to floor; keepSelections leaves selection values undisposed.
  void ReleaseDownTo(std::int16_t floor, bool keepSelections);
};

// The current name table (script/name_table_scope.h): the global table "MakeParser:gNameTable"
// of built-in constants and global variables, the last parent of every other name table,
// unless a scope stands in for it. Null before MakeParser. Read-only: StNameTableScope
// changes it.
extern CNameTable* const& gNameTable;
// The global parser. Null before MakeParser.
extern CParser* gParser;
// The number of the object (form item) whose expression is being evaluated; collected error
// messages are prefixed "Object %d, ". Reset to 0 after every parse. Read-only:
// StObjectNumber sets it.
extern const std::int16_t& gCurrentObjectNumber;

// Makes number the current object number for the scope's life; the previous number after it.
class StObjectNumber {
 public:
  explicit StObjectNumber(std::int16_t number);
  ~StObjectNumber();
  StObjectNumber(const StObjectNumber&) = delete;
  StObjectNumber& operator=(const StObjectNumber&) = delete;

 private:
  std::int16_t mSaved;
};
// Ends the current object: the parser at the end of every parse.
void ClearCurrentObjectNumber();

// Makes gNameTable, to be filled with the built-ins (AddBuiltins) and the global variables
// at its first use, and makes gParser; starts the number formatter when none exists yet, so
// numbers are read and written with the locale's separators from the first. Called once at
// start-up.
void MakeParser();
// Disposes gParser and gNameTable with every identifier in it and resets
// gCurrentObjectNumber (shutdown and tests).
void DisposeParser();

// Adds the built-in constants to a name table (the operator words And, Or and Not, NULL,
// PATH_SEP). The function library installs its own adder, which also adds the built-in
// functions; null puts this default back. With names given as well, gNameTable takes its
// built-ins and global variables from the source that names makes (for the day the table
// is made) when the script fast paths are on: the same identifiers the adder and
// InstallGlobalVariables would insert, each made at the first search for its name.
using AddBuiltinsHook = void (*)(CNameTable* table);
using BuiltinNamesHook = CNameSource* (*)(Date1904 statementDate);
void SetAddBuiltinsHook(AddBuiltinsHook hook, BuiltinNamesHook names = nullptr);
void AddBuiltins(CNameTable* table);
// The default adder: the constants of script/data/builtin_constants.tsv.
void AddBuiltinConstants(CNameTable* table);
// The constant of one row of that table (0-based), as the adder inserts it.
CVariable* NewBuiltinConstant(std::size_t row);
