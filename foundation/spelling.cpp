#include "foundation/spelling.h"

#include <cstring>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"

int CountryType = 0;

namespace {

constexpr int kCountryUnitedKingdom = 2;
constexpr int kCountryUnitedStates = 3;
constexpr int kCountryIndia = 13;
constexpr int kCountryEuro = 16;

// A placeholder is removed instead of filled when the text would reach this length.
constexpr int kPlaceholderLimit = 254;

const char kProductName[] = "Brantovale";
const char kPlugInsFolderName[] = "Brantovale Custom Plug-Ins";
const char kControlKeyName[] = "Ctrl";
// The maker's web address; the same for every country until a country asks for its own.
const char kMakerWebAddress[] = "www.brantovale.com";

Str255 sStartupFolderName = {0};

// British spellings (as the built-in texts are written) and their American forms. Each
// row is matched at the start of a word, so it covers the word's inflections ("colours",
// "finalising", "organisation").
struct SpellingRow {
  const char* british;
  const char* american;
};
constexpr SpellingRow kAmericanSpellings[] = {
    {"colour", "color"},       {"centred", "centered"},   {"centre", "center"},
    {"cheque", "check"},       {"enquir", "inquir"},      {"authoris", "authoriz"},
    {"capitalis", "capitaliz"}, {"categoris", "categoriz"}, {"customis", "customiz"},
    {"finalis", "finaliz"},    {"initialis", "initializ"}, {"itemis", "itemiz"},
    {"localis", "localiz"},    {"maximis", "maximiz"},    {"minimis", "minimiz"},
    {"normalis", "normaliz"},  {"optimis", "optimiz"},    {"organis", "organiz"},
    {"personalis", "personaliz"}, {"prioritis", "prioritiz"}, {"realis", "realiz"},
    {"recognis", "recogniz"},  {"reorganis", "reorganiz"}, {"standardis", "standardiz"},
    {"summaris", "summariz"},  {"synchronis", "synchroniz"}, {"unrecognis", "unrecogniz"},
    {"uncategoris", "uncategoriz"}, {"utilis", "utiliz"}, {"memoris", "memoriz"},
    {"serialis", "serializ"},  {"visualis", "visualiz"},  {"apologis", "apologiz"},
};

// Currency codes and the words of their units and sub-units (singular, plural).
struct CurrencyWords {
  const char* code;
  const char* unit;
  const char* units;
  const char* subunit;
  const char* subunits;
};
constexpr CurrencyWords kCurrencyWords[] = {
    {"AED", "dirham", "dirhams", "fils", "fils"},       {"AUD", "dollar", "dollars", "cent", "cents"},
    {"BRL", "real", "reais", "centavo", "centavos"},    {"CAD", "dollar", "dollars", "cent", "cents"},
    {"CHF", "franc", "francs", "centime", "centimes"},  {"CNY", "yuan", "yuan", "fen", "fen"},
    {"DKK", "krone", "kroner", "øre", "øre"},           {"EUR", "euro", "euro", "cent", "cents"},
    {"FJD", "dollar", "dollars", "cent", "cents"},      {"GBP", "pound", "pounds", "penny", "pence"},
    {"HKD", "dollar", "dollars", "cent", "cents"},      {"IDR", "rupiah", "rupiah", "sen", "sen"},
    {"INR", "rupee", "rupees", "paisa", "paisa"},       {"JPY", "yen", "yen", "sen", "sen"},
    {"KES", "shilling", "shillings", "cent", "cents"},  {"KRW", "won", "won", "jeon", "jeon"},
    {"LKR", "rupee", "rupees", "cent", "cents"},        {"MXN", "peso", "pesos", "centavo", "centavos"},
    {"MYR", "ringgit", "ringgit", "sen", "sen"},        {"NGN", "naira", "naira", "kobo", "kobo"},
    {"NOK", "krone", "kroner", "øre", "øre"},           {"NZD", "dollar", "dollars", "cent", "cents"},
    {"PGK", "kina", "kina", "toea", "toea"},            {"PHP", "peso", "pesos", "centavo", "centavos"},
    {"PKR", "rupee", "rupees", "paisa", "paisa"},       {"PLN", "zloty", "zlotys", "grosz", "groszy"},
    {"SAR", "riyal", "riyals", "halala", "halalas"},    {"SEK", "krona", "kronor", "öre", "öre"},
    {"SGD", "dollar", "dollars", "cent", "cents"},      {"THB", "baht", "baht", "satang", "satang"},
    {"TOP", "pa'anga", "pa'anga", "seniti", "seniti"},  {"USD", "dollar", "dollars", "cent", "cents"},
    {"WST", "tala", "tala", "sene", "sene"},            {"XPF", "franc", "francs", "centime", "centimes"},
    {"ZAR", "rand", "rand", "cent", "cents"},
};

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Replaces count bytes at the 1-based position with the replacement; false (text left as
// it was) when the result would reach limit bytes.
bool Splice(StringPtr text, int position, int count, const unsigned char* replacement, int length, int limit) {
  const int newLength = text[0] - count + length;
  if (newLength >= limit) return false;
  std::memmove(text + position + length, text + position + count, text[0] - (position + count - 1));
  if (length > 0) std::memcpy(text + position, replacement, length);
  text[0] = static_cast<unsigned char>(newLength);
  return true;
}

// The text that ^digit stands for, or null when it has none (the placeholder is removed).
const unsigned char* PlaceholderText(int digit, Str255 scratch) {
  if (digit <= 3) {
    Handle parameter = AlertParameter(digit);
    return (parameter && *parameter) ? reinterpret_cast<const unsigned char*>(*parameter) : nullptr;
  }
  switch (digit) {
    case 4: CToPStr(kProductName, scratch); return scratch;
    case 5: return sStartupFolderName;
    case 6: CToPStr(kPlugInsFolderName, scratch); return scratch;
    case 7: CToPStr(kControlKeyName, scratch); return scratch;
    case 8: CToPStr(kMakerWebAddress, scratch); return scratch;
    default: return ProductName;
  }
}

void FillPlaceholders(StringPtr text) {
  int i = 1;
  while (i < text[0]) {
    if (text[i] != '^' || text[i + 1] < '0' || text[i + 1] > '9') {
      ++i;
      continue;
    }
    Str255 scratch;
    const unsigned char* value = PlaceholderText(text[i + 1] - '0', scratch);
    // Filled text is not scanned again: a parameter holding "^1" stays as it is.
    if (value && value[0] != 0 && Splice(text, i, 2, value + 1, value[0], kPlaceholderLimit)) {
      i += value[0];
      continue;
    }
    Splice(text, i, 2, nullptr, 0, 256);
  }
}

// The -is- stems stand only before e, i or a (finalise, finalising, finalisation), so
// that "realism" and "organism" stay as they are.
bool EndsStemWell(ConstStr255Param text, int next, const char* british, int length) {
  if (length < 2 || british[length - 2] != 'i' || british[length - 1] != 's') return true;
  return next <= text[0] && text[next] != 0 && std::strchr("eiaEIA", text[next]) != nullptr;
}

// Rewrites each word that begins with a British spelling of the table, keeping the case
// of the letters it replaces.
void AmericanSpelling(StringPtr text) {
  for (int i = 1; i <= text[0]; ++i) {
    if (!IsLetter(text[i]) || (i > 1 && IsLetter(text[i - 1]))) continue;
    for (const SpellingRow& row : kAmericanSpellings) {
      const int from = static_cast<int>(std::strlen(row.british));
      if (i + from - 1 > text[0]) continue;
      int k = 0;
      while (k < from && Lower(text[i + k]) == static_cast<unsigned char>(row.british[k])) ++k;
      if (k < from || !EndsStemWell(text, i + from, row.british, from)) continue;
      const int to = static_cast<int>(std::strlen(row.american));
      unsigned char word[32];
      for (int j = 0; j < to; ++j) {
        const auto c = static_cast<unsigned char>(row.american[j]);
        const unsigned char model = text[i + (j < from ? j : from - 1)];
        word[j] = (model >= 'A' && model <= 'Z' && c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
      }
      Splice(text, i, from, word, to, 256);
      break;
    }
  }
}

const CurrencyWords* FindCurrency(ConstStr255Param code) {
  for (const CurrencyWords& row : kCurrencyWords)
    if (PStrCompareC(code, row.code) == 0) return &row;
  return nullptr;
}

}  // namespace

void SetStartupFolderName(ConstStr255Param name) {
  if (name) PStrCopyMax(name, sStartupFolderName, sizeof sStartupFolderName);
}

void LocaliseSpelling(StringPtr text) {
  if (!text) return;
  FillPlaceholders(text);
  if (CountryType == kCountryUnitedStates) AmericanSpelling(text);
}

const char* CurrencyUnitWord(ConstStr255Param code, bool plural) {
  if (code && code[0] != 0) {
    const CurrencyWords* row = FindCurrency(code);
    if (row) return plural ? row->units : row->unit;
    return plural ? "dollars" : "dollar";
  }
  switch (CountryType) {
    case kCountryUnitedKingdom: return plural ? "pounds" : "pound";
    case kCountryIndia: return plural ? "rupees" : "rupee";
    case kCountryEuro: return "euro";
    default: return plural ? "dollars" : "dollar";
  }
}

const char* CurrencySubunitWord(ConstStr255Param code, bool plural) {
  if (code && code[0] != 0) {
    const CurrencyWords* row = FindCurrency(code);
    if (row) return plural ? row->subunits : row->subunit;
    return plural ? "cents" : "cent";
  }
  switch (CountryType) {
    case kCountryUnitedKingdom: return plural ? "pence" : "penny";
    case kCountryIndia: return "paisa";
    default: return plural ? "cents" : "cent";
  }
}

void ApplyLocalisation() {
  // The document lifecycle fills this in: it reads the document's currency symbol and its
  // placement from the general data into the number formatter.
}
