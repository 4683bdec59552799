/*
 * Implements the script language's array built-ins and its hexadecimal, Base64, code point and
 * upper-case conversions. A built-in that checks its arguments does so before any work and returns
 * with result unset as soon as a check has failed; CreateArray and _NTDump take whatever they are
 * given. The conversions work on plain bytes without a parser, so FirstCodePoint can only return
 * negative codes, which IntrinsicUnicode turns into a script error. Array elements are looked up
 * by key, and new ones are named by the key's sort text.
 */
#include "script/builtins/array_builtins.h"

#include "foundation/base64.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/text_builtins.h"
#include "script/element_pool.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_dump.h"
#include "script/parser.h"

namespace {

// Base64 output lines of a line-broken text.
constexpr std::size_t kBase64LineLength = 76;
// Both codes are negative so that they cannot be mistaken for a code point; IntrinsicUnicode
// relies on this when it tests for less than 0.
constexpr std::int32_t kInvalidLeadByte = -1;
constexpr std::int32_t kMissingContinuation = -2;

// The array of argument index, or error 40.
CAssociativeArray* ArrayArgument(CParser* parser, ParameterArray* args, std::int32_t index) {
  // An array value with a null pointer is refused like a value of another kind. The error is
  // already reported when this returns null, so callers just return.
  const ScriptValue& value = *(*args)[index];
  if (value.kind == kValueArray && value.payload.array) return value.payload.array;
  ReportError(parser, kErrExpectedArray);
  return nullptr;
}


// Has no failure value: 0 stands both for the digit '0' and for any other character, which is what
// lets HexDecodeText accept every input.
int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

void StoreArrayElement(CAssociativeArray* array, const ScriptValue& key, const ScriptValue& value) {
  CIdentifier* found = array->FindKey(key);
  CVariable* element = found ? found->AsVariable() : nullptr;
  if (!element) {
    // SortKey gives the name under which the new element takes its place in the array's order;
    // number keys come out zero-padded there, so 5 sorts before 10.
    Str255 name;
    key.SortKey(name);
    element = NewElement(name, key.kind);
    array->Insert(element);
  }
  // Reached for new and existing elements alike, so the last of two equal keys wins: "k", 1, "k",
  // 2 leaves one element holding 2.
  element->mValue.Clear();
  value.CopyTo(element->mValue);
}

CAssociativeArray* DeepCopyArray(CAssociativeArray& array) {
  auto* copy = static_cast<CAssociativeArray*>(array.Clone());
  // Positions in a name table start at 1, hence the inclusive bound.
  for (std::int32_t i = 1; i <= copy->Count(); ++i) {
    CVariable* element = copy->IdentifierAt(i) ? copy->IdentifierAt(i)->AsVariable() : nullptr;
    // After Clone an inner array is still the original's, so it is replaced by its own deep copy.
    // The recursion reads the inner array before SetArray replaces the pointer to it.
    if (element && element->mValue.kind == kValueArray)
      element->mValue.SetArray(DeepCopyArray(*element->mValue.payload.array));
  }
  return copy;
}

std::string HexDecodeText(std::string_view text) {
  // The zero fill matters, because digits are OR-ed in. "414" gives two bytes: 4 and 1 make 0x41,
  // and the lone 4 makes 0x40.
  std::string bytes((text.size() + 1) / 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int digit = HexDigit(static_cast<unsigned char>(text[i]));
    bytes[i / 2] = static_cast<char>(bytes[i / 2] | (i % 2 == 0 ? digit << 4 : digit));
  }
  return bytes;
}

std::string Base64EncodeText(std::string_view bytes, bool breakLines) {
  const std::string encoded = Base64EncodeString(bytes.data(), bytes.size());
  if (!breakLines) return encoded;
  std::string broken;
  for (std::size_t start = 0; start < encoded.size(); start += kBase64LineLength) {
    broken += encoded.substr(start, kBase64LineLength);
    // Only a full line gets a break, even when it is the last: 76 encoded characters become 78,
    // while 80 become a full line, CR LF and 4 characters with no break after them.
    if (start + kBase64LineLength <= encoded.size()) broken += "\r\n";
  }
  return broken;
}

std::int32_t FirstCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead;
  int following = 0;
  std::int32_t value = 0;
  // The lead byte's high bits tell how many continuation bytes follow, and its remaining low bits
  // start the value. A continuation byte in first place (0x80 to 0xBF) matches none of the
  // patterns.
  if ((lead & 0xE0) == 0xC0) {
    following = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    following = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    following = 3;
    value = lead & 0x07;
  } else {
    return kInvalidLeadByte;
  }
  for (int i = 1; i <= following; ++i) {
    if (std::size_t(i) >= text.size()) return kMissingContinuation;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || c > 0xBF) return kMissingContinuation;
    // Each continuation byte adds six bits. For E2 82 AC the value goes from 2 to 2 * 64 + 2 =
    // 130, then to 130 * 64 + 44 = 8364.
    value = value * 64 + (c & 0x3F);
  }
  return value;
}

void IntrinsicCreateArray(CParser*, ParameterArray* args, ScriptValue* result) {
  auto* array = new CAssociativeArray;
  // Testing i + 1 drops a last key that has no value; no arguments at all give an empty array.
  for (std::int32_t i = 0; i + 1 < args->Count(); i += 2) StoreArrayElement(array, *(*args)[i], *(*args)[i + 1]);
  result->SetArray(array);
}

void IntrinsicDeleteElement(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CAssociativeArray* array = ArrayArgument(parser, args, 0);
  if (!array) return;
  CIdentifier* element = array->FindKey(*(*args)[1]);
  if (element) {
    // The element is taken out of the array before it is disposed of, so the array never holds a
    // dead pointer. Afterwards the pointer serves only as the found flag.
    array->Remove(element);
    element->Dispose();
  }
  SetNumberResult(result, element ? 1 : 0);
}

void IntrinsicElementExists(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CAssociativeArray* array = ArrayArgument(parser, args, 0);
  if (!array) return;
  SetNumberResult(result, array->FindKey(*(*args)[1]) ? 1 : 0);
}

void Intrinsic_NTDump(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string dump;
  // Any other first argument, such as a text, is ignored and gives the dump of the context's
  // tables.
  if (args->Count() >= 1 && (*args)[0]->kind == kValueArray && (*args)[0]->payload.array) {
    DumpNameTable(*(*args)[0]->payload.array, dump);
  } else {
    // The evaluating context's own tables, up to the global table of built-ins.
    for (CNameTable* table = parser->mNames; table && table != gNameTable; table = table->mParent)
      DumpNameTable(*table, dump);
  }
  SetTextResult(result, dump);
}

void IntrinsicHexEncode(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  SetTextResult(result, HexEncodeBytes(text.data(), text.size()));
}

void IntrinsicHexDecode(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  SetTextResult(result, HexDecodeText(text));
}

void IntrinsicBase64Encode(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  // A second argument that is not a number counts as no line breaks and raises no error.
  const bool breakLines =
      args->Count() >= 2 && (*args)[1]->kind == kValueNumber && (*args)[1]->payload.number != 0;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  SetTextResult(result, Base64EncodeText(text, breakLines));
}

void IntrinsicBase64Decode(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  // Line breaks of either style are removed before decoding, which is why this takes its own copy
  // of the text and not a view.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  SetTextResult(result, Base64DecodeString(text.data(), text.size()));
}

void IntrinsicUnicode(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  const std::int32_t codePoint = FirstCodePoint(text);
  // Only a bad lead byte is logged; both failures then raise the same conversion error.
  if (codePoint == kInvalidLeadByte) LogMessage("[ERROR] Invalid UTF-8 leading byte");
  if (codePoint < 0) {
    ReportError(parser, kErrTypeConversion);
    return;
  }
  SetNumberResult(result, codePoint);
}

void IntrinsicUpper(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  // The conversion through wide characters runs only when SetASCIICaseResult returns false, having
  // given no result.
  if (!SetASCIICaseResult(result, text, true)) SetTextResult(result, ChangeCaseThroughWide(text, kCaseUpper));
}
