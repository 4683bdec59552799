// Built-ins for the language's array value (CreateArray, DeleteElement, ElementExists and
// the name-table dump _NTDump) and the byte and character conversions HexEncode,
// HexDecode, Base64Encode, Base64Decode, Unicode and Upper. Registered from
// data/intrinsics/array.tsv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/operand_node.h"

class CAssociativeArray;
class CNameTable;
class CParser;

void IntrinsicCreateArray(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDeleteElement(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicElementExists(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void Intrinsic_NTDump(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicHexEncode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicHexDecode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicBase64Encode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicBase64Decode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicUnicode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicUpper(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// Stores a copy of value in the element of array named by key (its sort text), made when
// missing; the key's kind is kept so that number keys stay numbers.
void StoreArrayElement(CAssociativeArray* array, const ScriptValue& key, const ScriptValue& value);
// A copy of the array that shares nothing with it: arrays held by its elements, at any
// depth, are copied too. The copy holds one reference (its caller's).
CAssociativeArray* DeepCopyArray(CAssociativeArray& array);

// Hexadecimal text to bytes: (L + 1) / 2 bytes from pairs of characters, any character
// that is not a digit counting as 0 and an odd last digit taken as the high nibble.
std::string HexDecodeText(std::string_view text);
// Standard Base64 of bytes; with breakLines a CR LF after every full 76 characters.
std::string Base64EncodeText(std::string_view bytes, bool breakLines);

// The code point of the first UTF-8 character of text (0 for the empty text), or -1 for a
// lead byte that starts no sequence and -2 for a missing continuation byte.
std::int32_t FirstCodePoint(std::string_view text);
