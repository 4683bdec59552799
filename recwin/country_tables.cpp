/*
 * Builds one country text and looks up a currency by popup item, both from tables compiled into
 * the program.
 */
#include "recwin/country_tables.h"

#include <cstdlib>

#include "platform/tsv_table.h"
#include "recwin/data/iso_countries_table.h"
#include "recwin/data/localisation_currencies_table.h"

using recwin_data::kIsoCountriesTable;
using recwin_data::kLocalisationCurrenciesTable;

const std::string& IsoCountryList() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold it.
  static const std::string list = [] {
    std::string text;
    for (std::size_t row = 0; row < kIsoCountriesTable.rows; ++row)
      text += std::string(row ? ";" : "") + kIsoCountriesTable.Cell(row, 0) + "\t" + kIsoCountriesTable.Cell(row, 1);
    return text;
  }();
  return list;
}

std::string DefaultCurrencyForLocalisation(int item) {
  const TsvTable& t = kLocalisationCurrenciesTable;
  for (std::size_t row = 0; row < t.rows; ++row)
    if (std::atoi(t.Cell(row, t.Column("item"))) == item) return t.Cell(row, t.Column("currency"));
  return {};
}
