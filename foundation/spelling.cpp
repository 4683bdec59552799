/*
 * Rewrites Pascal strings in place for the current country and answers questions about its tax,
 * reports and currency words. LocaliseForCountry turns a letter into CountryType and loads
 * sTaxNames from the tax table; the other functions read those two, so it has to run before texts
 * are localised. CountryType doubles as the row number in the countries table, while tax names are
 * looked up by locale code. LocaliseSpelling chains the text passes, each working on what the one
 * before left.
 */
#include "foundation/spelling.h"

#include <cctype>
#include <cstring>

#include "foundation/data/tables/countries_table.h"
#include "foundation/data/tables/currency_words_table.h"
#include "foundation/data/tables/tax_names_table.h"
#include "foundation/data/tables/us_spellings_table.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"

using foundation_data_tables::kCountriesTable;
using foundation_data_tables::kTaxNamesTable;
using foundation_data_tables::kUsSpellingsTable;
using foundation_data_tables::kCurrencyWordsTable;

int CountryType = 0;

namespace {

// Indices into kCountryLetters, where U is at 3, C at 9 and X at 13; they must move with the
// letters.
constexpr int kCountryUnitedStates = 3;
constexpr int kCountryCanada = 9;
constexpr int kCountryNepal = 13;
// From this type on, "GST" in texts is renamed for the country.
constexpr int kFirstRenamingType = 2;

// A parameter is removed instead of filled when the text would reach this length.
constexpr int kParameterLimit = 254;
// The old Macintosh ellipsis byte.
constexpr unsigned char kOldEllipsis = 0x85;

// A letter's position is its country type, so reordering changes every type. Case matters: 'C' is
// 9 and 'c' is 17.
constexpr char kCountryLetters[] = "NAGUSFRMHCZTVXPIEc";

const char kProductName[] = "Brantovale";
const char kStandardPlugInsFolderName[] = "Brantovale 9 Standard Plug-Ins";
const char kCustomPlugInsFolderName[] = "Brantovale Custom Plug-Ins";
const char kControlKeyName[] = "Ctrl";
const char kMakerWebHost[] = "www.brantovale.com";
const char kNepalWebHost[] = "www.brantovale.com.np";

// The defaults are the unlocalised state, which ResetLocalisation restores by assigning a fresh
// TaxNames.
struct TaxNames {
  std::string label = "GST";
  std::string name = "GST";
  std::string second = "PST";
};
TaxNames sTaxNames;

const ProcessStateReset kResetLocalisation([] { ResetLocalisation(); });

// The table's rows must stand in the order of kCountryLetters. A type outside the table falls back
// to row 0.
const char* CountryCell(int type, const char* column) {
  if (type < 0 || std::size_t(type) >= kCountriesTable.rows) type = 0;
  return kCountriesTable.Cell(std::size_t(type), kCountriesTable.Column(column));
}

bool EqualsCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsCaseless(text.substr(0, prefix.size()), prefix);
}

// Replaces count bytes at the 1-based position with length bytes.
void Splice(StringPtr text, int position, int count, const unsigned char* replacement, int length) {
  // The tail moves first, by memmove because the ranges can overlap. With 10 bytes of text,
  // replacing 2 at position 4 by 5 moves the 10 - (4 + 2 - 1) = 5 tail bytes from 6 to 9, and the
  // length becomes 13. The caller must see that the result fits in 255.
  std::memmove(text + position + length, text + position + count, std::size_t(text[0] - (position + count - 1)));
  if (length > 0) std::memcpy(text + position, replacement, std::size_t(length));
  text[0] = static_cast<unsigned char>(text[0] - count + length);
}

// The fixed text of ^4 to ^9.
std::string FixedPlaceholder(int digit) {
  switch (digit) {
    case 4: return kProductName;
    case 5: return kStandardPlugInsFolderName;
    case 6: return kCustomPlugInsFolderName;
    case 7: return kControlKeyName;
    case 8: return CountryType == kCountryNepal ? kNepalWebHost : kMakerWebHost;
    default: return PStrToString(ProductName);
  }
}

// ^0 to ^3 at the 1-based position i.
void FillParameter(StringPtr text, int i, int digit) {
  Handle parameter = AlertParameter(digit);
  const auto* value = (parameter && *parameter) ? reinterpret_cast<const unsigned char*>(*parameter) : nullptr;
  // text[0] still counts the placeholder's two bytes. A text of 233 bytes with it takes a 20-byte
  // parameter (253) and ends at 251; at 234 the sum is 254 and the parameter is removed.
  if (!value || value[0] == 0 || text[0] + value[0] >= kParameterLimit) {
    Splice(text, i, 2, nullptr, 0);
    return;
  }
  Splice(text, i, 2, value + 1, value[0]);
  if (text[text[0]] == kOldEllipsis) {
    text[text[0]] = '.';
    if (text[0] < kParameterLimit) {
      text[++text[0]] = '.';
      text[++text[0]] = '.';
    }
  }
}

// ^4 to ^9 at the 1-based position i, cut to what the 255 bytes leave.
void FillFixed(StringPtr text, int i, int digit) {
  const std::string value = FixedPlaceholder(digit);
  Str255 fitted = {0};
  // The two placeholder bytes are given up, so their room counts: a text of 252 bytes leaves 255 -
  // 250 = 5 for the value.
  const int room = 255 - (text[0] - 2);
  StringToPStr(value, fitted, std::size_t(room < 0 ? 0 : room));
  Splice(text, i, 2, fitted + 1, fitted[0]);
}

void FillPlaceholders(StringPtr text) {
  // Backwards, so that a fill shifts only bytes already passed; a "^1" inside an inserted
  // parameter is not visited again.
  for (int i = text[0]; i >= 1; --i) {
    const unsigned char c = text[i];
    if (c == '\\') {
      // The colon is sought in the text as it stands now, including what placeholders further
      // right have already put in. One colon keeps the backslashes of a path such as "C:\Books".
      if (PStrFindChar(text, ':', 1) == 0) text[i] = ' ';
      continue;
    }
    // A "^" in the last place is ruled out before the byte after it is read, which would lie
    // beyond the text.
    if (c != '^' || i == text[0] || text[i + 1] < '0' || text[i + 1] > '9') continue;
    const int digit = text[i + 1] - '0';
    if (digit <= 3) {
      FillParameter(text, i, digit);
    } else {
      FillFixed(text, i, digit);
    }
  }
}

// The first "{a,b}" group becomes b.
void ChoosePlatformAlternative(StringPtr text) {
  // In "Save {Command,Ctrl}-S" the brace opens at 6, the comma is at 14 and the close at 19, so 19
  // - 14 - 1 = 4 bytes replace 14. If the first "{" starts no usable group, later ones are not
  // tried.
  const int open = PStrFindChar(text, '{', 1);
  if (open == 0) return;
  const int close = PStrFindChar(text, '}', open + 1);
  if (close == 0 || close - open <= 3) return;
  const int comma = PStrFindChar(text, ',', open + 1);
  if (comma == 0 || comma > close) return;
  const int length = close - comma - 1;
  unsigned char second[256];
  // Copied out first, because Splice moves the tail over the bytes being read.
  std::memcpy(second, text + comma + 1, std::size_t(length));
  Splice(text, open, close - open + 1, second, length);
}

void RenameTax(StringPtr text) {
  // A label under three bytes would make the three-byte copy below read past its characters.
  // Replacing three bytes by three keeps the text's length, so no positions shift.
  if (CountryType < kFirstRenamingType || sTaxNames.label.size() < 3) return;
  for (int i = text[0] - 2; i >= 1; --i) {
    if (std::toupper(text[i]) == 'G' && std::toupper(text[i + 1]) == 'S' && std::toupper(text[i + 2]) == 'T')
      std::memcpy(text + i, sTaxNames.label.data(), 3);
  }
}

void AmericanSpelling(StringPtr text) {
  const TsvTable& pairs = kUsSpellingsTable;
  // Rows apply in table order, each to the result of the rows before, so an earlier replacement
  // can be matched again by a later row.
  for (std::size_t row = 0; row < pairs.rows; ++row) {
    Str255 british = {0};
    Str255 american = {0};
    CToPStr(pairs.Cell(row, pairs.Column("british")), british);
    CToPStr(pairs.Cell(row, pairs.Column("american")), american);
    PStrReplaceAll(text, british, american);
  }
}

// The row of a currency code, or -1.
int CurrencyRow(ConstStr255Param code) {
  for (std::size_t row = 0; row < kCurrencyWordsTable.rows; ++row)
    if (PStrCompareC(code, kCurrencyWordsTable.Cell(row, 0)) == 0) return int(row);
  return -1;
}

// A code that is given but unknown yields the unknown word, not the country's: "QQQ" in the United
// Kingdom is "dollar". Only an empty or null code uses the country, so both tables need the same
// column names.
const char* CurrencyWord(ConstStr255Param code, const char* column, const char* unknown) {
  if (code && code[0] != 0) {
    const int row = CurrencyRow(code);
    return row < 0 ? unknown : kCurrencyWordsTable.Cell(std::size_t(row), kCurrencyWordsTable.Column(column));
  }
  return CountryCell(CountryType, column);
}

}  // namespace

int CountryTypeFromLetter(char letter) {
  // Zero is ruled out first, since strchr would find the terminator and give 18, one past the last
  // type.
  const char* found = letter ? std::strchr(kCountryLetters, letter) : nullptr;
  return found ? int(found - kCountryLetters) : 0;
}

std::string CountryLocaleCode(char letter, std::string_view sublocale) {
  std::string code(1, letter);
  if (!sublocale.empty()) {
    code += '-';
    code += sublocale;
  }
  return code;
}

void LocaliseForCountry(char letter, std::string_view sublocale) {
  CountryType = CountryTypeFromLetter(letter);
  // Built from the table's letter rather than the argument, so an unknown letter such as '?' looks
  // up the names of "N".
  const std::string code = CountryLocaleCode(kCountryLetters[CountryType], sublocale);
  const TsvTable& names = kTaxNamesTable;
  for (std::size_t row = 0; row < names.rows; ++row) {
    if (code != names.Cell(row, names.Column("code"))) continue;
    sTaxNames.label = names.Cell(row, names.Column("tax_label"));
    sTaxNames.name = names.Cell(row, names.Column("tax_name"));
    sTaxNames.second = names.Cell(row, names.Column("second_tax_name"));
    return;
  }
}

void ResetLocalisation() {
  CountryType = 0;
  sTaxNames = TaxNames();
}

const char* ChequeWord(bool capital) {
  if (CountryType == kCountryUnitedStates) return capital ? "Check" : "check";
  return capital ? "Cheque" : "cheque";
}

// These return references to the live names, so a later LocaliseForCountry or ResetLocalisation
// changes what a caller still holds.
const std::string& TaxLabel() { return sTaxNames.label; }
const std::string& TaxName() { return sTaxNames.name; }
const std::string& SecondTaxName() { return sTaxNames.second; }

// Kinds 20 and 21 depend on the country alone; 22 and 23 come from the tax names and so can differ
// by sub-locale.
std::string GetTaxNumberLabel(int kind) {
  switch (kind) {
    case 20: return CountryCell(CountryType, "tax_number_label");
    case 21: return CountryCell(CountryType, "second_number_label");
    case 22: return sTaxNames.name;
    case 23: return sTaxNames.second.empty() ? "   " : sTaxNames.second;
    default: return "";
  }
}

std::string CountryShortName(int type) {
  // Checked here because CountryCell would answer an unknown type with the name in row 0.
  if (type < 0 || type >= kCountryTypeCount) return "";
  return CountryCell(type, "short_name");
}

bool HideReportForCountry(std::string_view name) {
  const bool vat = StartsWithCaseless(name, "VAT Report");
  const bool gst = StartsWithCaseless(name, "GST Report");
  if (CountryType == kCountryCanada && (vat || gst)) return true;
  if (vat && sTaxNames.label != "VAT") return true;
  if (gst) {
    bool ours = false;
    // Either the label or the first tax's name will do, since the label may be a general word such
    // as "Tax".
    for (const char* tax : {"GST", "QST", "HST"}) ours = ours || sTaxNames.label == tax || sTaxNames.name == tax;
    if (!ours) return true;
  }
  const std::size_t open = name.find('(');
  const std::size_t close = open == std::string_view::npos ? open : name.find(')', open + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = name.substr(open + 1, close - open - 1);
  if (tag.empty() || tag.size() > 31) return false;
  bool tagged = false;
  // Parentheses count as a tag only when they hold a known short name, so "Sales (by month)" is
  // shown everywhere the earlier rules allow.
  for (int type = 0; type < kCountryTypeCount && !tagged; ++type) {
    const std::string shortName = CountryShortName(type);
    tagged = !shortName.empty() && EqualsCaseless(tag, shortName);
  }
  if (!tagged) return false;
  const std::string own = CountryShortName(CountryType);
  // The own tag must lead: in New Zealand "(NZ) Sales Summary" is shown but "Sales Summary (NZ)"
  // is hidden.
  return own.empty() || !StartsWithCaseless(name, "(" + own + ")");
}

void LocaliseSpelling(StringPtr text) {
  if (!text) return;
  // Placeholders go first, so inserted parameters also pass through the later steps: a "gst" in a
  // parameter is renamed too.
  FillPlaceholders(text);
  ChoosePlatformAlternative(text);
  RenameTax(text);
  if (CountryType == kCountryUnitedStates) AmericanSpelling(text);
}

const char* CurrencyUnitWord(ConstStr255Param code, bool plural) {
  return CurrencyWord(code, plural ? "units" : "unit", plural ? "dollars" : "dollar");
}

const char* CurrencySubunitWord(ConstStr255Param code, bool plural) {
  return CurrencyWord(code, plural ? "subunits" : "subunit", plural ? "cents" : "cent");
}
