/*
 * Spells amounts by splitting the units into millions, thousands and a last group of up to three
 * digits. HundredsToWords spells each group from the word tables, and the two amount functions add
 * scale words, joiners and currency words in a string that is cut to the output buffer at the end.
 * AndJoiner is shared state: NumberToWords sets it before spelling its first group, while a direct
 * English call of HundredsToWords uses whatever the last amount call left there.
 */
#include "foundation/amount_words.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/pstring.h"
#include "foundation/spelling.h"

const char* AndJoiner = " and ";

namespace {

// This limit keeps the millions group at 999 or less, the most that HundredsToWords accepts.
constexpr std::uint32_t kLargestAmount = 999999999;
constexpr const char* kInvalidAmount = "#INVALID NUMBER - 999 mil max";
constexpr int kUnitedStates = 3;
// Currency words are cut to this many bytes, their leading blank included.
constexpr std::size_t kCurrencyWordLimit = 19;

struct WordPair {
  const char* english;
  const char* french;
};

// The index is the number itself, 0 to 20. Zero is empty so that an empty group or a missing units
// digit adds no word.
constexpr WordPair kSmallWords[] = {
    {"", ""},                 {"one", "un"},           {"two", "deux"},          {"three", "trois"},
    {"four", "quatre"},       {"five", "cinq"},        {"six", "six"},           {"seven", "sept"},
    {"eight", "huit"},        {"nine", "neuf"},        {"ten", "dix"},           {"eleven", "onze"},
    {"twelve", "douze"},      {"thirteen", "treize"},  {"fourteen", "quatorze"}, {"fifteen", "quinze"},
    {"sixteen", "seize"},     {"seventeen", "dix-sept"}, {"eighteen", "dix-huit"}, {"nineteen", "dix-neuf"},
    {"twenty", "vingt"},
};

// Index: tens digit - 3 (30 to 90).
constexpr WordPair kTensWords[] = {
    {"thirty", "trente"}, {"forty", "quarante"},        {"fifty", "cinquante"},         {"sixty", "soixante"},
    {"seventy", "soixante-dix"}, {"eighty", "quatre-vingt"}, {"ninety", "quatre-vingt-dix"},
};

// French forms of 71 to 76 and 91 to 96, index: units digit - 1.
constexpr const char* kFrenchSeventies[] = {"soixante et onze", "soixante-douze",    "soixante-treize",
                                            "soixante-quatorze", "soixante-quinze", "soixante-seize"};
constexpr const char* kFrenchNineties[] = {"quatre-vingt-onze",    "quatre-vingt-douze",  "quatre-vingt-treize",
                                           "quatre-vingt-quatorze", "quatre-vingt-quinze", "quatre-vingt-seize"};

// The French form that replaces tens and units, or null.
const char* FrenchSpecialForm(int r) {
  // Only 80 without units takes the final "s"; 81 is built from the tens table as
  // "quatre-vingt-un".
  if (r == 80) return "quatre-vingts";
  if (r >= 71 && r <= 76) return kFrenchSeventies[r - 71];
  if (r >= 91 && r <= 96) return kFrenchNineties[r - 91];
  // The other values follow the regular pattern: 77 is "soixante-dix", a hyphen and "sept".
  return nullptr;
}

// " word" of a currency, cut to kCurrencyWordLimit bytes by the cutting rule.
std::string CurrencyWord(const char* word) {
  std::string text = std::string(" ") + word;
  if (text.size() > kCurrencyWordLimit)
    text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), kCurrencyWordLimit));
  return text;
}

std::string HundredsText(int n, int language) {
  char words[kHundredsWordsSize];
  HundredsToWords(n, words, language);
  return words;
}

// Copies text into the kAmountWordsSize-byte output, cut to 255 bytes by the cutting rule.
void StoreAmountText(const std::string& text, char* output) {
  std::size_t length = text.size();
  if (length > kAmountWordsSize - 1)
    length = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), kAmountWordsSize - 1);
  std::memcpy(output, text.data(), length);
  output[length] = '\0';
}

// Only ASCII letters change, so a text that starts with a digit, such as "0 dollars", stays as it
// is.
void CapitaliseFirstLetter(char* text) {
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
}

}  // namespace

const char* NumberWord(int number, int language) {
  bool french = language == kLanguageFrench;
  const WordPair* pair = nullptr;
  if (number >= 0 && number <= 20) pair = &kSmallWords[number];
  else if (number >= 30 && number <= 90 && number % 10 == 0) pair = &kTensWords[number / 10 - 3];
  if (!pair) return "";
  return french ? pair->french : pair->english;
}

void HundredsToWords(int n, char* output, int language) {
  // Set first, so that a number out of range leaves an empty text and not an unfilled buffer.
  output[0] = '\0';
  if (n < 0 || n > 999) return;
  bool french = language == kLanguageFrench;
  const char* hundredsWord = "";
  const char* hundredWord = "";
  if (n >= 100) {
    int hundreds = n / 100;
    if (french) {
      // French says "cent" for 100 without "un", so the blank before "cent" goes too; 200 gives
      // "deux cent".
      hundredsWord = hundreds == 1 ? "" : NumberWord(hundreds, language);
      hundredWord = hundreds == 1 ? "cent" : " cent";
    } else {
      hundredsWord = NumberWord(hundreds, language);
      hundredWord = " hundred";
    }
  }
  // French always joins with a blank, whoever called last.
  const char* joiner = n >= 100 && n % 100 != 0 ? (french ? " " : AndJoiner) : "";
  // With r = 0 the joiner and the words below are all empty, so 300 ends after "three hundred".
  int r = n % 100;
  const char* tensWord = "";
  const char* unitsWord = "";
  const char* separator = "";
  const char* special = french ? FrenchSpecialForm(r) : nullptr;
  if (special) {
    tensWord = special;
  } else if (r <= 19) {
    unitsWord = NumberWord(r, language);
  } else {
    tensWord = NumberWord(r - r % 10, language);
    unitsWord = NumberWord(r % 10, language);
    // A round ten has no units word and so gets no separator: 40 is just "forty".
    if (*tensWord && *unitsWord) {
      if (!french) separator = " ";
      else if (r % 10 == 1 && r >= 21 && r <= 69) separator = " et ";
      else separator = "-";
    }
  }
  std::snprintf(output, kHundredsWordsSize, "%s%s%s%s%s%s", hundredsWord, hundredWord, joiner, tensWord, separator,
                unitsWord);
}

void NumberToWords(std::uint32_t units, std::int16_t cents, char* output, bool currencyWords, bool capitalise,
                   ConstStr255Param currencyCode) {
  // Must come before the first HundredsText call, which reads the joiner inside each group.
  AndJoiner = CountryType == kUnitedStates ? " " : " and ";
  if (units > kLargestAmount) {
    StoreAmountText(kInvalidAmount, output);
    return;
  }
  // 1002003 gives m = 1, t = 2 and u = 3.
  std::uint32_t m = units / 1000000, t = units % 1000000 / 1000, u = units % 1000;
  std::string text = HundredsText(int(m), kLanguageEnglish);
  if (m > 0) text += " million";
  if (m > 0 && t > 0) text += ", ";
  text += HundredsText(int(t), kLanguageEnglish);
  if (t > 0) text += " thousand";
  // A last group below 100 has no "hundred" to carry the joiner, so it goes here: "two thousand
  // and three", but "one thousand, two hundred and thirty four".
  if (u > 0 && (m > 0 || t > 0)) text += u > 99 ? ", " : AndJoiner;
  text += HundredsText(int(u), kLanguageEnglish);
  // With no units the currency word and its joiner are left out, so 0.50 reads "fifty cents".
  if (currencyWords && units > 0) {
    // The plural follows the last group, not the whole amount: 1001 has u = 1 and takes the
    // singular, 1000 has u = 0 and takes the plural.
    text += CurrencyWord(CurrencyUnitWord(currencyCode, u != 1));
    text += cents != 0 ? AndJoiner : " only";
  }
  text += HundredsText(cents, kLanguageEnglish);
  if (currencyWords && cents != 0) text += CurrencyWord(CurrencySubunitWord(currencyCode, cents != 1));
  StoreAmountText(text, output);
  if (capitalise) CapitaliseFirstLetter(output);
}

void NumberToWordsFrench(std::uint32_t units, std::int16_t cents, char* output, bool currencyWords,
                         ConstStr255Param currencyCode) {
  AndJoiner = " ";
  if (units > kLargestAmount) {
    StoreAmountText(kInvalidAmount, output);
    return;
  }
  std::uint32_t m = units / 1000000, t = units % 1000000 / 1000, u = units % 1000;
  std::string millions = m == 1 ? "" : HundredsText(int(m), kLanguageFrench);
  // One thousand is "mille" without "un"; the word is added below without a leading blank.
  std::string thousands = t == 1 ? "" : HundredsText(int(t), kLanguageFrench);
  std::string unitsWords;
  // The empty word for zero would leave the currency word without a number, so a digit stands in.
  if (currencyWords && units == 0) {
    unitsWords = "0";
  } else {
    unitsWords = HundredsText(int(u), kLanguageFrench);
    // "cent" takes its "s" only when it is multiplied and ends the number: 200 is "deux cents",
    // while 201, 100 and the thousands group of 200000 stay without it.
    if (u % 100 == 0 && u >= 200) unitsWords += "s";
  }
  std::string text = millions;
  if (m >= 2) text += " millions";
  else if (m == 1) text += "million";
  if (m > 0 && t > 0) text += " ";
  text += thousands;
  if (t == 1) text += "mille";
  else if (t > 1) text += " mille";
  if (u > 0 && (m > 0 || t > 0)) text += " ";
  text += unitsWords;
  if (currencyWords) {
    text += CurrencyWord(CurrencyUnitWord(currencyCode, u != 1));
    char centsText[16];
    // Two digits at least, so 5 cents read "05/100".
    std::snprintf(centsText, sizeof centsText, "%02d/100", int(cents));
    text += " et ";
    text += centsText;
  }
  StoreAmountText(text, output);
  CapitaliseFirstLetter(output);
}

int AmountWordsLanguage(ConstStr255Param language) {
  // The text after "fr" is free: "fr" and "FR_ca" both give French, an empty text gives English.
  return PStrMatchC(language, "fr@") == 0 ? kLanguageFrench : kLanguageEnglish;
}
