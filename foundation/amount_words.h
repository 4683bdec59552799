// Amounts in words for cheques and the expression language's spelling functions:
// English (with the United States variant) and French, with the unit and sub-unit
// words of the currency. Runs on the main thread (AndJoiner is process-wide).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"

constexpr int kLanguageEnglish = 0;
constexpr int kLanguageFrench = 1;

// Size of the buffer that NumberToWords and NumberToWordsFrench fill (text of at most
// 255 bytes and its terminator).
constexpr std::size_t kAmountWordsSize = 256;
// Size of the buffer that HundredsToWords fills.
constexpr std::size_t kHundredsWordsSize = 64;

// The joiner between the hundreds and the rest of an English group: " and " normally, " "
// for the United States and after a French call. Each words call sets it before use;
// French groups always join with " ".
extern const char* AndJoiner;

// The word of 0..20 or of a multiple of ten from 30 to 90 (language 1 French, any other
// English); the empty text for any other number.
const char* NumberWord(int number, int language);

// The words of n (0..999) into output (kHundredsWordsSize bytes); n outside that range
// gives the empty text.
void HundredsToWords(int n, char* output, int language);

// The amount in English words into output (kAmountWordsSize bytes). With currencyWords
// the unit and sub-unit words of currencyCode (a Str255, may be empty) are added, and
// " only" when there are no cents; with capitalise the first letter is upper-cased.
// Amounts above 999,999,999 give "#INVALID NUMBER - 999 mil max".
void NumberToWords(std::uint32_t units, std::int16_t cents, char* output, bool currencyWords, bool capitalise,
                   ConstStr255Param currencyCode);

// The amount in French words into output (kAmountWordsSize bytes), always capitalised;
// with currencyWords the cents are written "%02d/100" after the unit word and " et ".
void NumberToWordsFrench(std::uint32_t units, std::int16_t cents, char* output, bool currencyWords,
                         ConstStr255Param currencyCode);

// The language that the spelling functions use for a language argument: French when it
// matches "fr@" (ASCII case ignored), English otherwise.
int AmountWordsLanguage(ConstStr255Param language);
