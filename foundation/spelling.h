// Localisation by the open document's country: the country type and the names of its tax
// (set when a document opens, from its country letter and sub-locale), and
// LocaliseSpelling, the one pass every user-visible text goes through before it is shown:
// alert parameters and fixed placeholders, one platform alternative, the tax renamed for
// the country and, for the United States, American spelling. The vocabularies are data:
// data/tables/countries.tsv, tax_names.tsv, us_spellings.tsv and currency_words.tsv.
// Main-thread state.
#pragma once

#include <string>
#include <string_view>

#include "foundation/types.h"

// The open document's country type: the index of its letter in "NAGUSFRMHCZTVXPIEc"
// (0 New Zealand, 2 United Kingdom, 3 United States, 9 Canada, 13 Nepal, 16 EU).
extern int CountryType;
constexpr int kCountryTypeCount = 18;

// The type of a country letter; a letter not in the table gives 0.
int CountryTypeFromLetter(char letter);
// The locale code of a letter and sub-locale: the letter, or letter "-" sub-locale.
std::string CountryLocaleCode(char letter, std::string_view sublocale);
// Sets CountryType from the letter and, when the locale code has a row, the tax names
// (a code without one keeps the names it had). Called when a document opens.
void LocaliseForCountry(char letter, std::string_view sublocale);
// Back to New Zealand and the names "GST", "GST", "PST" (nothing localised yet).
void ResetLocalisation();

// The general word for the tax ("GST", "VAT", "HST", "Tax"), the first tax's name and the
// second's ("" when there is none).
const std::string& TaxLabel();
const std::string& TaxName();
const std::string& SecondTaxName();
// Label kind 20 the tax registration number's, 21 the second number's, 22 the first tax's
// name, 23 the second's (three blanks when there is none); any other kind "".
std::string GetTaxNumberLabel(int kind);
// The short name of a country type ("NZ", "UK", ...); "" for types without one.
std::string CountryShortName(int type);
// True when a report of that file name does not belong in this country's report index:
// VAT and GST reports of another tax system, and reports tagged "(short name)" for another
// country (or whose tag is not at the start of the name).
bool HideReportForCountry(std::string_view name);

// The word for a cheque in texts: "Cheque"/"cheque", or "Check"/"check" for the United
// States.
const char* ChequeWord(bool capital);

// In place, on a text of at most 255 bytes (null is ignored):
// 1. from the last byte to the first: "^0".."^3" become the alert parameters (removed when
//    empty, unset, or when the text would reach 254 bytes; an old ellipsis byte 0x85 that
//    then ends the text becomes "..."), "^4".."^9" the fixed texts (product, standard and
//    custom plug-in folders, "Ctrl", the maker's web host, product and edition), cut so
//    the text stays within 255 bytes on a character boundary; a backslash becomes a blank
//    unless the text holds a ":";
// 2. the first "{a,b}" group (its "}" more than 3 bytes after the "{") becomes b;
// 3. from country type 2 on, every "GST" in any case becomes the first three letters of
//    TaxLabel;
// 4. for the United States, the American spellings.
void LocaliseSpelling(StringPtr text);

// The unit and sub-unit words of a currency ("dollar"/"dollars", "cent"/"cents") by its
// code, or for an empty code by CountryType. Texts that live for the whole process.
const char* CurrencyUnitWord(ConstStr255Param code, bool plural);
const char* CurrencySubunitWord(ConstStr255Param code, bool plural);
