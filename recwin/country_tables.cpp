#include "recwin/country_tables.h"

#include <cstdlib>

#include "platform/tsv_table.h"

extern const TsvTable kIsoCountriesTable;
extern const TsvTable kLocalisationCurrenciesTable;

const std::string& IsoCountryList() {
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
