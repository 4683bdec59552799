// The country tables of the setup windows: the ISO 3166-1 country list (two-letter code,
// a tab and the English short name, entries separated by ";", in code order) and the base
// currency each choice of the localisation popup proposes. Built from data/ once.
#pragma once

#include <string>

// The country list as one text.
const std::string& IsoCountryList();
// The default currency of localisation popup item 1-11 ("" outside).
std::string DefaultCurrencyForLocalisation(int item);
