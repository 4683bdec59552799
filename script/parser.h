// CParser: the object through which every expression is read and evaluated. It holds the
// text, the current token, the first recorded error and the 200 operand slots in which all
// intermediate values and tree nodes live. The lexer, the grammar and the evaluator are its
// operations; the script compiler derives from it. gParser and gNameTable are made once at
// start-up by MakeParser.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/types.h"
#include "script/error_codes.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

class CIdentifier;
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

  // True: a plain parser may always evaluate.
  virtual bool MayRun();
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

// The global name table "MakeParser:gNameTable": built-in constants and global variables,
// the last parent of every other name table. Null before MakeParser.
extern CNameTable* gNameTable;
// The global parser. Null before MakeParser.
extern CParser* gParser;
// The number of the object (form item) whose expression is being evaluated; collected error
// messages are prefixed "Object %d, ". Reset to 0 after every parse.
extern std::int16_t gCurrentObjectNumber;

// Makes gNameTable, fills it with the built-in constants and global variables, and makes
// gParser. Called once at start-up.
void MakeParser();
// Disposes gParser and gNameTable with every identifier in it and resets
// gCurrentObjectNumber (shutdown and tests).
void DisposeParser();

// Adds the built-in constants to a name table (the operator words And, Or and Not, NULL,
// PATH_SEP). The function library installs its own adder, which also adds the built-in
// functions; null puts this default back.
using AddBuiltinsHook = void (*)(CNameTable* table);
void SetAddBuiltinsHook(AddBuiltinsHook hook);
void AddBuiltins(CNameTable* table);
// The default adder: the constants of script/data/builtin_constants.tsv.
void AddBuiltinConstants(CNameTable* table);
