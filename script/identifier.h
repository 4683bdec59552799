// Identifiers: the named entries of the language's name tables (variables, constants,
// handlers, and the record fields, globals, loop variables and record methods that other
// units derive from CVariable). The parser resolves every word to one and the evaluator
// reads and writes values through CVariable's virtual interface.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "foundation/types.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

class CCompiler;
class CForLoopIdent;
class CHandler;
class CHandlerCode;
class CNameTable;
class CStringList;
class CVariable;

// Names are at most 63 bytes of UTF-8 (a length byte and 63 bytes).
constexpr int kMaxIdentifierName = 63;

// Codes of CIdentifier::IdentifierClass: the value kinds whose names they share.
constexpr std::int32_t kClassReservedWord = kValueKeyword;
constexpr std::int32_t kClassFunction = kValueFunction;
constexpr std::int32_t kClassField = kValueField;
constexpr std::int32_t kClassGlobalVar = kValueVar;
constexpr std::int32_t kClassSelection = kValueSelection;
constexpr std::int32_t kClassHandler = kValueHandler;
constexpr std::int32_t kClassIdent = kValueIdent;
constexpr std::int32_t kClassParam = kValueParam;
constexpr std::int32_t kClassConst = kValueConst;
constexpr std::int32_t kClassLoopControl = kValueLoopControl;

// The base of every identifier: a name, a value and the flags that the parser, compiler
// and debugger read. Made with new (CObject) and released through Dispose, which clears
// the value. A name table holds identifiers but disposes them only when one replaces
// another (CNameTable::Insert) or when the table's owner disposes them all. Main thread.
class CIdentifier : public CObject {
 public:
  // Dispose (CObject's) clears the value through the destructor, then frees the object.
  // A byte copy of this identifier whose value is a ScriptValue::CopyTo of this one's.
  CObject* Clone() override;
  ~CIdentifier() override;
  // The class code the parser uses: by value kind for variables (19 for text, number,
  // date and handle; 4, 5, 16, 18, 22 for those kinds; 6 for anything else); subclasses
  // answer their own (CConstant 21, global variables 11, loop variables 22).
  virtual std::int32_t IdentifierClass() const;

  // The variable interface of this identifier, or null for one that has only the four
  // operations above (the temporary ledger entries). Virtual, not a cast: every read of a
  // name or an array element asks it.
  virtual CVariable* AsVariable();
  // The foreach iterator this identifier is (script/foreach_iterator.h), or null. Virtual,
  // not a cast: every step of a loop asks it.
  virtual CForLoopIdent* AsLoopIterator() { return nullptr; }
  // The handler this identifier is, or null (as AsLoopIterator: every handler call asks).
  virtual CHandler* AsHandler() { return nullptr; }

  unsigned char mName[kMaxIdentifierName + 1] = {};  // length-prefixed, compared caselessly
  std::int32_t mKeyKind = 0;   // array elements: kind of the key value (2, 3, 12 or text)
  bool mFixed = false;         // a name table keeps this one and discards a later namesake
  ScriptValue mValue;          // the value, or a descriptor for computing classes
  bool mBusy = false;          // its formula (kinds 7, 8) is being evaluated
  bool mBound = false;         // named by SetName; global variables clear it
  bool mPersistent = false;    // property declarations (compiler)
  bool mShared = false;
  bool mProperty = false;
  bool mHidden = false;        // run-time settings that the debugger leaves out
  CNameTable* mTable = nullptr;     // the table a bound identifier belongs to; not owned
  std::int16_t mObjectNumber = 0;   // form item whose formula this identifier holds

  // How a reader gets the value: as it is held (a plain variable, a range loop's variable,
  // any other loop's item) or through the identifier's class (any other, the default of
  // every class).
  enum class Holding : std::uint8_t { kThroughClass, kPlain, kRangeLoop, kLoopItem };
  Holding ValueHolding() const { return mHolding; }

 protected:
  Holding mHolding = Holding::kThroughClass;  // set by the constructors of the others
};

// A plain variable, and the base of every identifier class of the language. Classes that
// compute their value (fields, globals, form and report variables) override GetValue; the
// text, number, description and element operations all read through GetValue.
class CVariable : public CIdentifier {
 public:
  // Classes derived from CVariable are made with the default; a plain variable, whose value
  // no class computes, is made with CVariable(CVariable::kPlain).
  struct PlainTag {};
  static constexpr PlainTag kPlain{};
  CVariable() = default;
  explicit CVariable(PlainTag) { mHolding = Holding::kPlain; }
  CVariable* AsVariable() override { return this; }
  // Copies the name cut to 63 bytes without a partial UTF-8 sequence; sets mBound.
  virtual void SetName(ConstStr255Param name);
  // Writes a copy of the current value into value, whose old contents the caller has
  // cleared: texts and selections duplicated, tables and arrays shared. A value list
  // cannot be read out (error value 19). A text without storage logs "[ERROR] null text".
  virtual void GetValue(ScriptValue& value);
  // The one-line debug text of the value.
  virtual void Describe(Str255 out);
  // The value as text (the value-to-text conversion, at most 1020 bytes) cut to 255 bytes
  // without a partial UTF-8 sequence.
  virtual void GetText(Str255 out);
  // A number truncated toward zero (saturated, NaN 0), a text's leading decimal integer,
  // 0 for any other kind.
  virtual std::int32_t GetLong();
  virtual bool IsAssignable() const;
  virtual bool IsArray() const;
  // The array element for a text or an integer key (see Element).
  virtual CVariable* ElementForText(const char* key);
  virtual CVariable* ElementForNumber(std::int32_t key);
  // The element of the array this variable holds for a key value: found by the key's
  // SortKey, else looked up in the array's parent chain, else made (number 0, the key's
  // kind kept in mKeyKind) and inserted. A variable that holds no array answers itself.
  virtual CVariable* Element(const ScriptValue& key);
  // Element for a key text (the SortKey of a key of keyKind) as Element finds or makes it
  // for that key: for a text's bytes read where they lie, without a text value made.
  CVariable* ElementOfKeyText(ConstStr255Param keyText, std::int32_t keyKind);
  // Element for a number key, inline where the array's dense index answers (the
  // subscripts of loops over an array).
  CVariable* NumberKeyElement(double key) {
    if (mValue.kind == kValueArray) {
      if (CIdentifier* found = mValue.payload.array->NumberElement(key)) {
        // Only variables are elements; anything else answers as a non-array does.
        CVariable* element = found->AsVariable();
        return element ? element : this;
      }
    }
    return KeyedElement(key);
  }

  // Clear the value, then set it.
  void SetNumber(double number);
  void SetText(std::string text);
  // A text value's own bytes (any length), any other value through GetText.
  void GetStringValue(std::string& out);
  // The name written by key kind: a number key as "%d", a date key as 'key', a handle
  // key as #key, any other between double quotes. Array elements are shown this way.
  void KeyText(Str255 out) const;
  // The "+=" statement with this variable on the left. Returns 0, or the error code that
  // the variable now holds as an error value (7, 12, 17, 22 or an operand's own error);
  // the caller (the run time) raises it. The operand may be converted or emptied; the
  // caller clears it afterwards as usual. Texts are made with the evaluating parser's
  // modes (CParser::Modes).
  ScriptErrorCode AddAssign(ScriptValue& operand, const ValueTextModes& modes);

 private:
  // Element of a number key outside the dense index.
  CVariable* KeyedElement(double key);
  // Element by the key's SortKey text: this array's holder, else the parent chain's, else
  // a new element.
  CVariable* ElementOfKey(const ScriptValue& key);
  // An element found in this array's table or its parents' chain, as an element.
  CVariable* AsElement(CIdentifier* found);
  // The element of a key text this array does not hold: the parent chain's, else made.
  CVariable* MissingElement(ConstStr255Param keyText, std::int32_t keyKind);
};

// A plain variable: made as one (CVariable::kPlain), not one of the classes derived from
// CVariable, so its value is read and written as it is held (no class computes it).
inline bool IsPlainVariable(const CIdentifier& identifier) {
  return identifier.ValueHolding() == CIdentifier::Holding::kPlain;
}

// What a plain variable's GetValue writes for the value it holds: a copy (texts and
// selections duplicated, tables and arrays shared); a value list cannot be read out (error
// value 19); a text without storage logs "[ERROR] null text".
void ReadHeldValue(const ScriptValue& held, ScriptValue& value);
// What a plain variable's AddAssign does to the value it holds (see CVariable::AddAssign).
ScriptErrorCode AddAssignValue(ScriptValue& held, ScriptValue& operand, const ValueTextModes& modes);

// A named constant: not assignable.
class CConstant : public CVariable {
 public:
  std::int32_t IdentifierClass() const override;
  bool IsAssignable() const override;
};

// Changes whenever a handler is made, copied, renamed, taken out of a name table or
// disposed, and whenever what decides how a call runs does: a compiler's code released, its
// profiling turned, the script fast paths' switch turned. A handler found by name while it
// had a value is still alive, still has that name and is still in that table, while it has
// that value.
extern std::uint64_t gHandlerGeneration;
// Starts a new generation: what changes how a call runs from outside the handlers (a
// compiler's code released, its profiling or debug hooks turned) tells the cached call
// sites so, here where the generation is kept.
void NewHandlerGeneration();

// A handler of a compiled script (value kind 18). Owns its list of parameter names.
class CHandler : public CVariable {
 public:
  CHandler() { ++gHandlerGeneration; }
  // Dispose also disposes the parameter list and its names (destructor).
  // The copy owns a clone of the parameter list.
  CObject* Clone() override;
  ~CHandler() override;
  // Also makes the empty parameter list when there is none.
  void SetName(ConstStr255Param name) override;
  bool IsAssignable() const override;
  CHandler* AsHandler() override { return this; }

  CCompiler* mCompiler = nullptr;        // owns the code; not owned here
  std::int32_t mFirstInstruction = 0;
  std::int32_t mInstructionCount = 0;
  // The compiled code of the handler (script/compiler/handler_code.h) the run time made,
  // good while mCodeSerial is the serial of its compiler's code (CCompiler::HandlerCodeOf).
  mutable const CHandlerCode* mCode = nullptr;
  mutable std::uint64_t mCodeSerial = 0;
  CStringList* mParameters = nullptr;    // owned
  bool mPublic = false;
  bool mLibraryFunction = false;
  bool mElevated = false;
  // An exported library function: the name of the script that exported it (length-
  // prefixed, 31 bytes at most), by which its unloading removes it again.
  unsigned char mOwnerScript[32] = {};
};

// The handler an identifier is, or null (for a null identifier too).
inline CHandler* HandlerOf(CIdentifier* identifier) { return identifier ? identifier->AsHandler() : nullptr; }

// A new identifier: kind 18 makes a CHandler, 21 a CConstant, any other kind a CVariable;
// named by SetName, valued with the kind and the payload (kind 1 copies the text into a
// new handle; 2 a number; 3 a date; 4 a token code; 12 a handle; 16 and 23 take over the
// selection or array; -1 an error code). Kinds without a payload take none.
CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind);
CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, double number);
CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, std::int32_t integer);
CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, ConstStr255Param text);
CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, void* pointer);
// A CVariable named by the C text (cut to 63 bytes) holding the text.
CVariable* NewVariableWithText(const char* name, std::string text);

// RFC 4648 base32 ("A".."Z", "2".."7", most significant bit first, no '=' fill) of 16
// bytes into 26 characters (no terminator written); returns 26.
int Base32Encode(const unsigned char bytes[16], char out[26]);
// "_" and the base32 form of a new random GUID: a fresh 27-byte name for temporary named
// objects (a selection passed by name into an expression).
void NewGuidName(Str255 out);
