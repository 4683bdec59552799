// ScriptValue: the one value record of the expression and script language (a kind and a
// payload), with the ownership rules by kind that the parser's operand slots, identifiers
// and built-ins all rely on: Clear, CopyTo, move, the debug Describe and the array SortKey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/types.h"

class CIdentifier;
class CAssociativeArray;
class CSelection;
struct ScriptTable;  // script/script_table.h

// Value kinds; the same numbers name the identifier classes (KindName).
constexpr std::int32_t kValueEmpty = 0;
constexpr std::int32_t kValueText = 1;        // owned text handle: UTF-8 bytes and one zero byte
constexpr std::int32_t kValueNumber = 2;      // double
constexpr std::int32_t kValueDate = 3;        // Date1904 in the low half of the payload
constexpr std::int32_t kValueKeyword = 4;     // the parser's token code (And 18, Or 19, Not 20)
constexpr std::int32_t kValueFunction = 5;    // the identifier; auxiliary: the native routine
constexpr std::int32_t kValueField = 6;       // a record field number (16-bit)
constexpr std::int32_t kValueUneval = 7;      // owned formula text, evaluated once
constexpr std::int32_t kValueExpr = 8;        // owned formula text, evaluated at every use
constexpr std::int32_t kValueList = 9;        // owned handle of whole ScriptValues
constexpr std::int32_t kValueTreeNode = 10;
constexpr std::int32_t kValueVar = 11;        // a reference to a variable (CIdentifier*)
constexpr std::int32_t kValueHandle = 12;     // ScriptHandle, never freed by the value
constexpr std::int32_t kValueAEDesc = 13;
constexpr std::int32_t kValueVariant = 14;
constexpr std::int32_t kValueTable = 15;      // ScriptTable, shared by reference count
constexpr std::int32_t kValueSelection = 16;  // owned CSelection
constexpr std::int32_t kValueJump = 17;       // a compiler jump label (32-bit)
constexpr std::int32_t kValueHandler = 18;
constexpr std::int32_t kValueIdent = 19;
constexpr std::int32_t kValueParam = 20;
constexpr std::int32_t kValueConst = 21;
constexpr std::int32_t kValueLoopControl = 22; // the foreach iterator; auxiliary: its table
constexpr std::int32_t kValueArray = 23;      // CAssociativeArray, shared by retain/release
constexpr std::int32_t kValueRecord = 24;
constexpr std::int32_t kValueError = -1;      // a 16-bit error code (error_codes.h)

// An opaque handle that built-ins hand out for open objects (transfers, files, statements).
using ScriptHandle = std::uint64_t;

// A value: kind, 8-byte payload and 16 auxiliary bytes that operand slots and lists move as
// bytes. Whoever holds a value clears it before discarding it (there is no destructor work);
// a move is a byte copy that empties the source, and there is no implicit copy. Not thread-safe:
// shared tables and arrays are counted without locks (main thread).
struct ScriptValue {
  std::int32_t kind = kValueEmpty;
  union Payload {
    double number;
    Date1904 date;          // low half
    std::int16_t code;      // error code, field number, keyword
    std::int32_t integer;   // jump label, keyword token
    Handle handle;          // kinds 1, 7, 8, 9
    ScriptHandle scriptHandle;
    ScriptTable* table;
    CSelection* selection;
    CAssociativeArray* array;
    CIdentifier* identifier;  // kinds 5, 11, 22
    void* pointer;
    std::uint64_t bits;
  } payload = {.bits = 0};
  union Auxiliary {
    std::int16_t tableNumber;  // loop control over a table
    void* routine;             // function: the native routine
    unsigned char bytes[16];
  } auxiliary = {.bytes = {}};

  // No implicit copy: a value that owns a text, list or selection would be freed twice.
  // CopyTo duplicates, a move hands the contents over, Bits copies the bytes on purpose
  // (the caller keeps exactly one owner).
  ScriptValue() = default;
  ScriptValue(const ScriptValue&) = delete;
  ScriptValue& operator=(const ScriptValue&) = delete;
  ScriptValue(ScriptValue&& from) noexcept { from.HandOver(*this); }
  ScriptValue& operator=(ScriptValue&& from) noexcept {
    from.MoveTo(*this);
    return *this;
  }
  ~ScriptValue() = default;

  // Releases what the value owns or shares, by kind, and leaves it empty (kind 0).
  void Clear() {
    if (HoldsSomething(kind)) ReleaseHeld();
    kind = kValueEmpty;
    payload.bits = 0;
  }
  // Byte copy into target (already cleared by the caller), then the kind's copy action:
  // texts and lists duplicated, tables and arrays shared, selections cloned.
  void CopyTo(ScriptValue& target) const;
  // Clears target, then moves this value into it; this value becomes empty.
  void MoveTo(ScriptValue& target) {
    if (&target == this) return;
    target.Clear();
    HandOver(target);
  }
  // A byte copy that takes no ownership: for reading a value in place, or where the
  // caller transfers ownership itself (operand slots, list elements).
  ScriptValue Bits() const {
    ScriptValue copy;
    CopyBytes(*this, copy);
    return copy;
  }
  // Overwrites target with this value's bytes without releasing what target held.
  void BitsTo(ScriptValue& target) const { CopyBytes(*this, target); }
  // Moves into target, which holds nothing it owns (empty, or bytes already handed on);
  // this value becomes empty.
  void HandOver(ScriptValue& target) {
    CopyBytes(*this, target);
    kind = kValueEmpty;
    payload.bits = 0;
  }
  // One-line debug text (at most 255 bytes).
  void Describe(Str255 out) const;
  // The key text of an array element addressed by this value.
  void SortKey(Str255 out) const;

  // Setters: clear the value first, then take the new contents.
  void SetText(std::string_view text);
  // Makes the value a new text of size bytes and returns them for the caller to write, all
  // of them, before anything reads the value (the zero byte after them is set). The bytes
  // written must not come from this value's own text, which is released first.
  char* SetTextOfSize(std::size_t size);
  void SetNumber(double value) { Become(kValueNumber).number = value; }
  void SetDate(Date1904 value);
  void SetError(std::int16_t errorCode);
  void SetHandle(ScriptHandle value);
  // Takes over the selection (the value then owns it).
  void SetSelection(CSelection* selection);
  // Takes over one reference of the table or array (count 1 after creation).
  void SetTable(ScriptTable* table);
  void SetArray(CAssociativeArray* array);

  // Kinds whose payload is an owned handle of text bytes and a zero byte.
  static bool HoldsTextHandle(std::int32_t kind) {
    return kind == kValueText || kind == kValueUneval || kind == kValueExpr;
  }
  bool IsText() const { return kind == kValueText; }
  bool IsError() const { return kind == kValueError; }
  // The bytes of a text (kinds 1, 7, 8) without the terminating zero; empty when there is
  // no storage. Inline: every text argument and comparison reads it.
  std::string_view Text() const {
    if (!HoldsTextHandle(kind) || !payload.handle || !*payload.handle) return {};
    const std::uint64_t size = GetHandleSize(payload.handle);  // the text and its zero byte
    return size ? std::string_view(*payload.handle, size - 1) : std::string_view();
  }

 private:
  static void CopyBytes(const ScriptValue& from, ScriptValue& to) {
    to.kind = from.kind;
    to.payload = from.payload;
    to.auxiliary = from.auxiliary;
  }
  // Clears the value and gives it the new kind; returns the payload to fill.
  Payload& Become(std::int32_t newKind) {
    Clear();
    kind = newKind;
    return payload;
  }
  // The kinds whose values own or share what Clear releases.
  static bool HoldsSomething(std::int32_t kind) {
    switch (kind) {
      case kValueText:
      case kValueUneval:
      case kValueExpr:
      case kValueList:
      case kValueTable:
      case kValueSelection:
      case kValueArray:
        return true;
      default:
        return false;
    }
  }
  // Clear's release of what a value of such a kind holds.
  void ReleaseHeld();
};

// The key text of an array element addressed by a text value of these bytes (its SortKey):
// its first 63 bytes, cut before a partial UTF-8 sequence.
void TextSortKey(std::string_view text, Str255 out);

static_assert(sizeof(ScriptValue) == 32, "ScriptValue is kind, payload and 16 auxiliary bytes");

// A new text handle holding the bytes and one zero byte; fatal when memory runs out.
Handle NewTextHandle(std::string_view text);

// The name of a value kind or identifier class 0..24 ("n/a", "text", ... "record"); "" for
// any other number.
const char* KindName(std::int32_t kind);
// The word the type-of built-in reports for a kind ("string", "number", ... "error"), "-"
// for kinds without one.
const char* KindTypeWord(std::int32_t kind);

// Copies the bytes of a length-prefixed string, writing form feed as \v, tab \t, line feed
// \n, carriage return \r, other bytes below 32 as "#" and two lower-case hex digits.
std::string EscapeControlCharacters(ConstStr255Param text);
