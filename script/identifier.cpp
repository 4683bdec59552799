/*
 * Implements the named entries that scripts read, write, index and call. Readers go through the
 * virtual GetValue, which hands out a copy that the reader then clears; the text, number and
 * description forms are built on that copy. Element requests try the array's own table, then its
 * parent chain, and insert a new number element when both miss. Making, copying, renaming and
 * disposing a handler raise one shared counter, by which a call site that cached a handler sees
 * that its cache is stale. The NewIdentifier overloads make and name the object first and then
 * fill in the payload that suits the kind.
 */
#include "script/identifier.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/random_bytes.h"
#include "foundation/string_list.h"
#include "script/element_pool.h"
#include "script/name_table.h"

// ---- CIdentifier

CIdentifier::~CIdentifier() { mValue.Clear(); }

// The copy's value is not cleared before CopyTo overwrites it: its bits still name storage that
// this object owns.
CObject* CIdentifier::Clone() {
  auto* copy = static_cast<CIdentifier*>(CloneBytes());
  // The byte copy shares what the value owns; give the copy its own.
  mValue.CopyTo(copy->mValue);
  return copy;
}

// The answer follows the value and so changes on assignment: an empty variable answers 6, and the
// same variable answers 19 once it holds a number.
std::int32_t CIdentifier::IdentifierClass() const {
  switch (mValue.kind) {
    case kValueText:
    case kValueNumber:
    case kValueDate:
    case kValueHandle:
      return kClassIdent;
    case kValueKeyword:
      return kClassReservedWord;
    case kValueFunction:
      return kClassFunction;
    case kValueSelection:
      return kClassSelection;
    case kValueHandler:
      return kClassHandler;
    case kValueLoopControl:
      return kClassLoopControl;
    default:
      return kClassField;
  }
}

CVariable* CIdentifier::AsVariable() { return nullptr; }

// ---- CVariable

void CVariable::SetName(ConstStr255Param name) {
  // The length is zeroed first, so a null name leaves the empty name; the variable counts as bound
  // even then.
  mName[0] = 0;
  if (name) PStrCopyMax(name, mName, sizeof mName);
  mBound = true;
}

void ReadHeldValue(const ScriptValue& held, ScriptValue& value) {
  if (held.kind == kValueList) {
    value.SetError(kErrBadResultType);
    return;
  }
  // The reader still gets kind text, with a null handle, so code that takes the value must expect
  // a text without storage.
  if (held.kind == kValueText && !held.payload.handle) {
    LogMessage("[ERROR] null text");
    held.BitsTo(value);
    return;
  }
  held.CopyTo(value);
}

void CVariable::GetValue(ScriptValue& value) { ReadHeldValue(mValue, value); }

void CVariable::Describe(Str255 out) {
  ScriptValue value;
  GetValue(value);
  value.Describe(out);
  value.Clear();
}

void CVariable::GetText(Str255 out) {
  ScriptValue value;
  GetValue(value);
  ValueToPString(ValueTextModes(), value, out);
  value.Clear();
}

namespace {

// The leading decimal integer of a text as the C library's atol reads it (blanks, a sign,
// digits), saturated to 32 bits instead of overflowing.
std::int32_t LeadingInteger(std::string_view text) {
  // strtoll needs a terminating zero, which a string_view does not promise. It saturates to 64
  // bits itself, so even a 30-digit text reaches the 32-bit limits below.
  std::string copy(text);
  long long number = std::strtoll(copy.c_str(), nullptr, 10);
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return std::int32_t(number);
}

}  // namespace

std::int32_t CVariable::GetLong() {
  ScriptValue value;
  GetValue(value);
  std::int32_t result = 0;
  if (value.kind == kValueNumber) result = SaturatingInt32(value.payload.number);
  if (value.kind == kValueText) result = LeadingInteger(value.Text());
  value.Clear();
  return result;
}

bool CVariable::IsAssignable() const { return true; }

bool CVariable::IsArray() const { return mValue.kind == kValueArray; }

CVariable* CVariable::ElementForText(const char* key) {
  ScriptValue value;
  value.SetText(key ? key : "");
  CVariable* element = Element(value);
  value.Clear();
  return element;
}

CVariable* CVariable::ElementForNumber(std::int32_t key) {
  ScriptValue value;
  value.SetNumber(key);
  // A number owns no storage, so this key needs no Clear, unlike the text key above.
  return Element(value);
}

CVariable* CVariable::Element(const ScriptValue& key) {
  if (key.kind == kValueNumber) return NumberKeyElement(key.payload.number);
  return ElementOfKey(key);
}

CVariable* CVariable::KeyedElement(double key) {
  ScriptValue value;
  value.SetNumber(key);
  return ElementOfKey(value);
}

CVariable* CVariable::ElementOfKey(const ScriptValue& key) {
  CAssociativeArray* array = mValue.kind == kValueArray ? mValue.payload.array : nullptr;
  if (!array) return this;
  if (CIdentifier* found = array->FindKey(key)) return AsElement(found);
  // The key text is built only after FindKey misses; MissingElement needs it for the parent lookup
  // and for the new element's name.
  Str255 keyText;
  key.SortKey(keyText);
  return MissingElement(keyText, key.kind);
}

CVariable* CVariable::ElementOfKeyText(ConstStr255Param keyText, std::int32_t keyKind) {
  CAssociativeArray* array = mValue.kind == kValueArray ? mValue.payload.array : nullptr;
  if (!array) return this;
  if (CIdentifier* found = array->FindKeyName(keyText)) return AsElement(found);
  return MissingElement(keyText, keyKind);
}

CVariable* CVariable::AsElement(CIdentifier* found) {
  // Only variables are elements; anything else answers as a non-array does.
  CVariable* element = found->AsVariable();
  return element ? element : this;
}

CVariable* CVariable::MissingElement(ConstStr255Param keyText, std::int32_t keyKind) {
  // Read without a check: both callers get here only after finding a non-null array.
  CAssociativeArray* array = mValue.payload.array;
  if (array->mParent)
    if (CIdentifier* found = CNameTable::Lookup(array->mParent, keyText, kWholeChain)) return AsElement(found);
  // Asking for an absent key creates it, even when the script only reads: the element then counts
  // as part of the array and holds the number 0. An inherited element found above is returned as
  // it is and not inserted here, so a write to it changes the parent's entry.
  CVariable* element = NewElement(keyText, keyKind);
  element->mValue.kind = kValueNumber;
  array->InsertNew(element);
  return element;
}

void CVariable::SetNumber(double number) { mValue.SetNumber(number); }

void CVariable::SetText(std::string text) { mValue.SetText(text); }

void CVariable::GetStringValue(std::string& out) {
  ScriptValue value;
  GetValue(value);
  // Texts bypass ValueToPString, whose length-prefixed result would cut them at 255 bytes.
  if (value.kind == kValueText) {
    out.assign(value.Text());
  } else {
    Str255 text;
    ValueToPString(ValueTextModes(), value, text);
    out = PStrToString(text);
  }
  value.Clear();
}

void CVariable::KeyText(Str255 out) const {
  std::string name = PStrToString(mName);
  std::string text;
  switch (mKeyKind) {
    case kValueNumber:
      // Parsing drops the form in which the name is stored for sorting: the key 7.9 shows as 7. A
      // handle key is written as stored, so 77 keeps its leading zeros.
      text = std::to_string(ParseInteger(mName));
      break;
    case kValueDate:
      text = "'" + name + "'";
      break;
    case kValueHandle:
      text = "#" + name;
      break;
    default:
      text = "\"" + name + "\"";
      break;
  }
  CToPStr(text.c_str(), out, 255);
}

// ---- CConstant

std::int32_t CConstant::IdentifierClass() const { return kClassConst; }

bool CConstant::IsAssignable() const { return false; }

// ---- CHandler

std::uint64_t gHandlerGeneration = 0;

void NewHandlerGeneration() { ++gHandlerGeneration; }

namespace {

// A turn of the fast paths' switches is a new generation (foundation/path_switches.h), and
// so is a reset, which reads them again.
const bool kCountsSwitchTurns = [] {
  // The counter has a constant initializer, so it is ready before this runs, whatever the order in
  // which units initialize their globals.
  SetPathSwitchesTurnedHook([] { ++gHandlerGeneration; });
  return true;
}();
// A reset raises the counter instead of zeroing it: from zero it could climb back to a value that
// a call site still holds and make a stale cache look current.
const ProcessStateReset kResetHandlerGeneration([] { ++gHandlerGeneration; });

}  // namespace

CHandler::~CHandler() {
  ++gHandlerGeneration;
  if (mParameters) mParameters->DisposeAll();
  mParameters = nullptr;
}

CObject* CHandler::Clone() {
  auto* copy = static_cast<CHandler*>(CVariable::Clone());  // a byte copy: no constructor ran
  ++gHandlerGeneration;
  // Until this line the copy points at the original's parameter list; left so, both destructors
  // would dispose the same list.
  copy->mParameters = mParameters ? static_cast<CStringList*>(mParameters->Clone()) : nullptr;
  return copy;
}

void CHandler::SetName(ConstStr255Param name) {
  ++gHandlerGeneration;
  CVariable::SetName(name);
  // A list that exists is kept, so renaming a handler does not lose its parameters.
  if (!mParameters) mParameters = new CStringList;
}

bool CHandler::IsAssignable() const { return false; }

// ---- Creation

namespace {

CVariable* MakeIdentifier(ConstStr255Param name, std::int32_t kind) {
  CVariable* identifier;
  if (kind == kValueHandler) {
    identifier = new CHandler;
  } else if (kind == kValueConst) {
    identifier = new CConstant;
  } else {
    identifier = new CVariable(CVariable::kPlain);
  }
  // SetName is virtual, so a CHandler gets its parameter list here. The kind is set afterwards and
  // the payload stays zero until an overload fills it.
  identifier->SetName(name);
  identifier->mValue.kind = kind;
  return identifier;
}

}  // namespace

CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind) { return MakeIdentifier(name, kind); }

CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, double number) {
  // Other kinds go through the integer overload: an error code given as 17.0 is stored as 17. For
  // dates handled below, 5e9 seconds become 4294967295 and -1 becomes 0.
  if (kind != kValueNumber && kind != kValueDate) return NewIdentifier(name, kind, SaturatingInt32(number));
  CVariable* identifier = MakeIdentifier(name, kind);
  if (kind == kValueNumber) {
    identifier->mValue.payload.number = number;
  } else {
    // A date as a number of seconds, kept inside the unsigned 32-bit range (NaN 0).
    identifier->mValue.payload.date = number > 0 ? Date1904(std::min(number, double(UINT32_MAX))) : 0;
  }
  return identifier;
}

CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, std::int32_t integer) {
  CVariable* identifier = MakeIdentifier(name, kind);
  ScriptValue::Payload& payload = identifier->mValue.payload;
  switch (kind) {
    case kValueNumber:
      payload.number = integer;
      break;
    case kValueDate:
      // The integer carries the date's 32 bits, not a signed count: -394967296 converts back to
      // 3900000000.
      payload.date = Date1904(integer);
      break;
    case kValueKeyword:
      payload.integer = integer;
      break;
    case kValueHandle:
      // The unsigned step prevents sign extension: -1 becomes 4294967295 before the last cast.
      payload.scriptHandle = ScriptHandle(std::uint32_t(integer));
      break;
    case kValueError:
      payload.code = std::int16_t(integer);
      break;
    default:
      break;
  }
  return identifier;
}

CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, ConstStr255Param text) {
  CVariable* identifier = MakeIdentifier(name, kind);
  if (kind == kValueText) {
    identifier->mValue.payload.handle =
        NewTextHandle(text ? std::string_view(reinterpret_cast<const char*>(text + 1), text[0]) : "");
  }
  return identifier;
}

CVariable* NewIdentifier(ConstStr255Param name, std::int32_t kind, void* pointer) {
  CVariable* identifier = MakeIdentifier(name, kind);
  // For any other kind the pointer is ignored, and whatever it points to stays with the caller.
  if (kind == kValueHandle || kind == kValueSelection || kind == kValueArray) {
    identifier->mValue.payload.pointer = pointer;
  }
  return identifier;
}

CVariable* NewVariableWithText(const char* name, std::string text) {
  Str255 pname;
  CToPStr(name ? name : "", pname, 255);
  // SetText supplies the kind afterwards, so the variable starts out empty. SetName cuts the name
  // a second time, from 255 bytes to 63.
  CVariable* variable = MakeIdentifier(pname, kValueEmpty);
  variable->mValue.SetText(text);
  return variable;
}

// ---- GUID names

int Base32Encode(const unsigned char bytes[16], char out[26]) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::uint32_t buffer = 0;
  int bits = 0;
  int written = 0;
  for (int i = 0; i < 16; ++i) {
    // Bits already written are shifted up and finally out of the buffer; the mask with 31 hides
    // those that remain. At most 4 bits wait when a byte arrives, so 12 are pending at the peak.
    buffer = (buffer << 8) | bytes[i];
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out[written++] = kAlphabet[(buffer >> bits) & 31];
    }
  }
  // 128 bits leave 3: they fill the last character's high bits.
  out[written++] = kAlphabet[(buffer << (5 - bits)) & 31];
  return written;
}

void NewGuidName(Str255 out) {
  unsigned char guid[16];
  FillRandomBytes(guid, sizeof guid);
  // A random (version 4) GUID in memory order: the version in the high nibble of the
  // third field's high byte, the variant in the top bits of the fourth field.
  guid[7] = std::uint8_t((guid[7] & 0x0F) | 0x40);
  // For example, 0xAB in byte 7 becomes 0x4B and 0xFF in byte 8 becomes 0xBF. Six bits are fixed
  // this way, which leaves 122 random ones.
  guid[8] = std::uint8_t((guid[8] & 0x3F) | 0x80);
  // The length counts the underscore and the 26 characters; no terminating zero follows them.
  out[0] = 27;
  out[1] = '_';
  Base32Encode(guid, reinterpret_cast<char*>(out + 2));
}
