// Bank account numbers and the texts of bank payment files: an account number typed with
// hyphens between its parts is laid out in one of the numbered digit layouts (5 to 13), and
// every text that goes into a bank file is cleaned by a numbered kind (filter, case, trim,
// pad, justify, or an account layout). Texts are at most 255 bytes, as the files take them.
#pragma once

#include <cstdint>
#include <string>

// The layout number of the current country type (CountryType): 5 New Zealand,
// 11 Australia, 13 for type 13, else -1 (no layout: numbers are only trimmed).
int CountryAccountLayout(int countryType);
// The pattern shown for the country's layout ("00-0000-0000000-000"); empty without one.
std::string CountryAccountPattern(int countryType);

// The k-th part (1-based) of text split at hyphens; empty when missing or over 32 bytes.
std::string GetHyphenPart(const std::string& text, int part);

// Rewrites text in the layout; hash, when given, gets branch * 10^7 + account added (the
// four-part layouts). True when formatted or when the layout is outside 5 to 13 (text
// otherwise unchanged); false, text otherwise unchanged, when a part is missing. Parts read
// as decimal numbers up to their first non-digit; a wider number than the layout's width
// is printed in full. The text is always left within 255 bytes (a longer one is cut).
bool FormatBankAccountNumber(std::string& text, int layout, double* hash = nullptr);

// Whether text is a number the layout takes exactly: every part present, digits only and
// no wider than the layout's width for it (what a bank file's fixed fields can hold).
bool IsExactBankAccountNumber(const std::string& text, int layout);

// Cleans text in place to at most n bytes by kind (see bank_account_number.cpp). True,
// except that kinds 5 to 13 answer FormatBankAccountNumber's result (n not applied).
bool NormaliseBankAccountNumber(std::string& text, int n, int kind, double* hash = nullptr);
