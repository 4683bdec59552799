// Localisation by the open document's country: placeholder substitution and country
// spelling of built-in texts, the country type, and the words of a currency's units.
#pragma once

#include "foundation/types.h"

// The open document's country type (0 to 17; 2 United Kingdom, 3 United States,
// 13 India, 16 a euro country). Main-thread state, set when a document opens.
extern int CountryType;

// In place: replaces ^0..^3 by the alert parameters (removed when unset, empty, or when
// the text would reach 254 bytes), ^4 by the product name, ^5 by the start-up folder
// name, ^6 by the plug-ins folder name, ^7 by "Ctrl", ^8 by the maker's web address and
// ^9 by the product name; then rewrites words into the country's spelling. Null is
// ignored; the result stays within 255 bytes.
void LocaliseSpelling(StringPtr text);

// The folder name that ^5 stands for, set at start-up.
void SetStartupFolderName(ConstStr255Param name);

// The unit word of a currency ("dollar"/"dollars"), by its code or, for an empty code,
// by CountryType. A zero-terminated text that lives for the whole process.
const char* CurrencyUnitWord(ConstStr255Param code, bool plural);
// The sub-unit word of a currency ("cent"/"cents"), as CurrencyUnitWord.
const char* CurrencySubunitWord(ConstStr255Param code, bool plural);

// Applies the open document's country settings (currency symbol and its placement).
void ApplyLocalisation();
