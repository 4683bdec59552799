/*
 * Implements the script functions that convert values between numbers, text, dates, words, barcode
 * symbols and digests. Each checks its argument count, reads its arguments through helpers that
 * report failure by returning false, and stores a result only when all of them succeed. Text bound
 * for a length-prefixed Str255 or for the barcode encoder is first cut to a byte limit on a UTF-8
 * boundary. The one state shared between calls is the decimal-alignment pattern, which NumToText
 * writes, an accessor exposes and a process-state reset clears.
 */
#include "script/builtins/conversion_builtins.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "foundation/amount_words.h"
#include "foundation/base64.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/conversion_builtins_code128.h"
#include "script/parser.h"
#include "script/value_conversions.h"

namespace {

// Number forms that TextToNum reads in its own way.
constexpr std::int32_t kNumFormDec = 1;
constexpr std::int32_t kNumFormPrintf = 19;
constexpr std::int32_t kNumFormFPExact = 20;
// Number form 1 with the document's currency symbol.
constexpr std::int32_t kNumFormDecWithSymbol = kNumFormDec | kNumberFormatCurrencyFlag;
// Date forms that TextToDate hands to ParseDateByFormat.
constexpr std::int32_t kFirstDateForm = -13;
// Forms outside -13 to 3 go to the general date parser instead; TextToDate uses 4, one past this
// bound, to mean that no form was given.
constexpr std::int32_t kLastDateForm = 3;

// Changes only when NumToText gets a form or the process state is reset, so it outlives the script
// call that set it.
std::string gDecimalAlignPattern;
const ProcessStateReset kResetDecimalAlign([] { gDecimalAlignPattern.clear(); });

// The text cut to at most limit bytes without a partial UTF-8 sequence.
std::string_view CutUTF8(std::string_view text, std::size_t limit) {
  // The result is a view into the caller's bytes, which have to outlive it.
  if (text.size() <= limit) return text;
  return text.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), limit));
}

// The language argument of the words built-ins, cut to 32 bytes; English when absent.
bool LanguageArgument(CParser* parser, ParameterArray* args, std::int32_t index, int& language) {
  // Set before any early return, so an absent argument succeeds with English; false means only
  // that a given argument could not be read as text.
  language = kLanguageEnglish;
  if (args->Count() <= index) return true;
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  Str255 code;
  StringToPStr(CutUTF8(text, 32), code);
  language = AmountWordsLanguage(code);
  return true;
}

// Hexadecimal digits, most significant first, into an unsigned number of width bits; a
// character that is not a digit sets every bit of the value so far.
std::uint32_t ReadHex(std::string_view text, int digits, std::uint32_t mask) {
  // Short text is not padded on the right: "ff" reads as 0x00FF, and empty text as 0. Digits after
  // a bad character still shift in, so with a 16-bit mask "0x" gives 0xFFFF and "0x1" gives
  // 0xFFF1. Characters past the digit limit are not looked at.
  std::uint32_t value = 0;
  for (int i = 0; i < digits && i < int(text.size()); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F') digit = AsciiUpper(c) - 'A' + 10;
    if (digit < 0)
      value = mask;
    else
      value = ((value << 4) | std::uint32_t(digit)) & mask;
  }
  return value;
}

// Reverses the four bytes: 0x04030201 becomes 0x01020304, which is 16909060.
std::uint32_t Swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
std::uint32_t Swap16(std::uint32_t v) { return ((v >> 8) & 0xFFu) | ((v & 0xFFu) << 8); }

// TextToNum's reading of text in one of its own forms; false for any other form.
bool ParseInForm(std::int32_t form, std::string_view text, double& out) {
  switch (form) {
    case kFormatHex32:
      out = ReadHex(text, 8, 0xFFFFFFFFu);
      return true;
    case kFormatHex32Swapped:
      out = Swap32(ReadHex(text, 8, 0xFFFFFFFFu));
      return true;
    case kFormatHex16:
      out = ReadHex(text, 4, 0xFFFFu);
      return true;
    case kFormatHex16Swapped:
      out = Swap16(ReadHex(text, 4, 0xFFFFu));
      return true;
    case kNumFormPrintf: {
      // The caller has already cut the text to 32 bytes, so it fits the 255 that a Str255 can
      // hold.
      Str255 ptext;
      StringToPStr(text, ptext);
      out = CNumFormatter::ParseNumber(kNumFormPrintf, ptext);
      return true;
    }
    case kNumFormFPExact: {
      // sscanf needs a terminating zero, which a string_view does not promise. It reads a leading
      // number and ignores the rest, so "12abc" gives 12; text without a number, or empty text,
      // gives 0 rather than an error.
      const std::string copy(text);
      if (CompareBytesCaseless(copy.data(), int(copy.size()), "inf", 3) == 0)
        out = std::numeric_limits<double>::infinity();
      else if (CompareBytesCaseless(copy.data(), int(copy.size()), "-inf", 4) == 0)
        out = -std::numeric_limits<double>::infinity();
      else if (std::sscanf(copy.c_str(), "%lg", &out) != 1)
        out = 0;
      return true;
    }
    default:
      return false;
  }
}

// The words for a whole number and cents, capitalised, in the language; the invalid-number
// text for amounts outside 0 .. 999,999,999.
std::string AmountInWords(double units, int cents, bool currencyWords, int language, ConstStr255Param currency) {
  // Beyond the words' range (and negative amounts) the words functions give their
  // "#INVALID NUMBER" text; any value above 999,999,999 selects it.
  const std::uint32_t whole = units < 0 || units > 4e9 ? 0xFFFFFFFFu : std::uint32_t(units);
  char words[kAmountWordsSize];
  if (language == kLanguageFrench)
    NumberToWordsFrench(whole, std::int16_t(cents), words, currencyWords, currency);
  else
    NumberToWords(whole, std::int16_t(cents), words, currencyWords, true, currency);
  return words;
}

}  // namespace

// Hands out the live string, so a reference that is kept sees the next change.
const std::string& CurrentDecimalAlignPattern() { return gDecimalAlignPattern; }

void IntrinsicNumToText(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  double x = 0;
  if (!NumberArgument(parser, args, 0, x)) return;
  std::int32_t form = kNumFormDec;
  // A call without a form leaves the earlier pattern in place.
  if (args->Count() >= 2) {
    if (!TruncatedArgument(parser, args, 1, form)) return;
    Str255 sample;
    StartNumFormatter().FormatNumber(form, 1.23456, sample);
    const std::string text = PStrToString(sample);
    // Two decimals turn the sample into "1.23" and the pattern into ".23". The empty check is
    // needed because substr(1) throws on an empty string.
    gDecimalAlignPattern = text.empty() ? text : text.substr(1);
  }
  ScriptValue value;
  value.SetNumber(x);
  ValueToText(parser->Modes(), value, form, 0);
  value.MoveTo(*result);
}

void IntrinsicTextToNum(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  double number = 0;
  // The form counts only with exactly two arguments. With three, or with a form that ParseInForm
  // does not know, the first argument goes through the ordinary number conversion, without the
  // 32-byte cut.
  if (args->Count() == 2) {
    std::int32_t form = 0;
    if (!TruncatedArgument(parser, args, 1, form)) return;
    std::string_view text;
    if (!TextArgumentView(parser, args, 0, text)) return;
    if (ParseInForm(form, CutUTF8(text, 32), number)) {
      SetNumberResult(result, number);
      return;
    }
  }
  if (!NumberArgument(parser, args, 0, number)) return;
  SetNumberResult(result, number);
}

void IntrinsicTextToDate(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  Str255 ptext;
  StringToPStr(CutUTF8(text, 63), ptext);
  std::int32_t form = kLastDateForm + 1;
  if (args->Count() >= 2 && !WholeArgument(parser, args, 1, form)) return;
  Date1904 date = 0;
  if (form >= kFirstDateForm && form <= kLastDateForm)
    date = ParseDateByFormat(form, ptext);
  else
    date = StartNumFormatter().ParseDate(ptext);
  result->SetDate(date);
}

void IntrinsicTypeOf(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::int32_t mode = 0;
  if (args->Count() >= 2 && !TruncatedArgument(parser, args, 1, mode)) return;
  // Read directly instead of through an argument helper, so the kind reported is the one the value
  // arrived with.
  const ScriptValue& value = *(*args)[0];
  if (mode == 1) {
    SetTextResult(result, KindTypeWord(value.kind));
  } else if (mode == 2) {
    Str255 description;
    value.Describe(description);
    SetTextResult(result, PStrToString(description));
  } else {
    SetNumberResult(result, value.kind);
  }
}

void IntrinsicNumToEnglish(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  double x = 0;
  if (!NumberArgument(parser, args, 0, x)) return;
  int language = kLanguageEnglish;
  if (!LanguageArgument(parser, args, 1, language)) return;
  // Halves round up: 21.6 becomes 22 and -0.5 becomes 0. NaN survives the floor and is passed on
  // as -1, which selects the invalid-number text.
  const double n = std::floor(x + 0.5);
  SetTextResult(result, AmountInWords(std::isnan(n) ? -1 : n, 0, false, language, PStrConstant("")));
}

void IntrinsicDollarsToEnglish(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  double amount = 0;
  if (!NumberArgument(parser, args, 0, amount)) return;
  Str255 currency = {0};
  if (args->Count() >= 2) {
    std::string code;
    if (!TextArgument(parser, args, 1, code)) return;
    StringToPStr(CutUTF8(code, 32), currency);
  }
  int language = kLanguageEnglish;
  if (!LanguageArgument(parser, args, 2, language)) return;
  // Rounded to cents before the whole units are split off, so 1.996 is 2 and 0 cents.
  const double totalCents = std::floor(amount * 100 + 0.5);
  // NaN fails both comparisons and so counts as invalid. The upper bound keeps the subtraction of
  // whole units exact, leaving 0 to 99 cents: 12.5 gives 1250, then 12 and 50. Amounts from a
  // thousand million units up to this bound are still turned down by the words functions.
  const bool valid = totalCents >= 0 && totalCents < 1e12;
  const double units = valid ? std::floor(totalCents / 100) : -1;
  const int cents = valid ? int(totalCents - units * 100) : 0;
  SetTextResult(result, AmountInWords(units, cents, true, language, currency));
}

void IntrinsicCurrencyFormat(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  double amount = 0;
  if (!NumberArgument(parser, args, 0, amount)) return;
  std::string code;
  if (!TextArgument(parser, args, 1, code)) return;
  // The view points into code itself, so a separate string is built before code is replaced.
  code = std::string(CutUTF8(code, 32));
  Str255 formatted;
  // An empty code selects the currency symbol, as in "$12.50"; any other text is put in front
  // unchecked, as in "EUR 1,234.50".
  if (code.empty()) {
    StartNumFormatter().FormatNumber(kNumFormDecWithSymbol, amount, formatted);
    SetTextResult(result, PStrToString(formatted));
    return;
  }
  StartNumFormatter().FormatNumber(kNumFormDec, amount, formatted);
  SetTextResult(result, code + " " + PStrToString(formatted));
}

void IntrinsicCode128(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  char set = 0;
  if (args->Count() == 2) {
    std::string requested;
    if (!TextArgument(parser, args, 1, requested)) return;
    // Any other length leaves set at 0, which lets the encoder choose, and so does a letter other
    // than capital A, B or C.
    if (requested.size() == 1) set = requested[0];
  }
  std::string symbols;
  // Symbol values end at 106, so 128 is free to stand for 0. In set B a space is symbol 0 and is
  // stored as 128.
  for (std::uint8_t symbol : EncodeCode128(CutUTF8(text, 255), set))
    symbols.push_back(static_cast<char>(symbol == 0 ? 128 : symbol));  // no zero byte in the text
  SetTextResult(result, symbols);
}

std::string DigestHex(std::string_view bytes, std::string_view hashName) {
  const EVP_MD* md = nullptr;
  if (hashName == "md5") md = EVP_md5();
  else if (hashName == "sha1") md = EVP_sha1();
  else if (hashName == "sha256") md = EVP_sha256();
  else if (hashName == "sha512") md = EVP_sha512();
  if (!md) return {};
  // EVP_MAX_MD_SIZE covers the longest digest; length receives the bytes actually written, 16 for
  // md5, which make 32 hexadecimal digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr) != 1) return {};
  return HexEncodeBytes(digest, length);
}

void IntrinsicChecksum(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string name = "md5";
  // An unknown name is not a script error: DigestHex answers it with the empty text.
  if (args->Count() >= 2 && !TextArgument(parser, args, 1, name)) return;
  std::string_view text;
  if (!TextArgumentView(parser, args, 0, text)) return;
  // Every byte counts, zero bytes included.
  SetTextResult(result, DigestHex(text, name));
}
