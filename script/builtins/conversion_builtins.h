// Built-ins that turn values into other forms: numbers to text and back (hexadecimal forms
// too), text to dates, the kind of a value, whole numbers and amounts in words, amounts
// with a currency code, Code 128 symbol texts and hexadecimal digests. Registered from
// data/intrinsics/conversion.tsv.
#pragma once

#include <string>
#include <string_view>

#include "script/operand_node.h"

class CParser;

void IntrinsicNumToText(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTextToNum(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTextToDate(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTypeOf(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicNumToEnglish(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDollarsToEnglish(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicCurrencyFormat(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicCode128(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicChecksum(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// The lower-case hexadecimal digest of bytes by hash name ("md5", "sha1", "sha256",
// "sha512", compared exactly); the empty text for any other name.
std::string DigestHex(std::string_view bytes, std::string_view hashName);

// The decimal-alignment pattern that the last NumToText with a form recorded: the text of
// 1.23456 in that form less its first character (".23" for a two-decimal form). Decimal-
// aligned text drawing reads it.
const std::string& CurrentDecimalAlignPattern();
