// The country tables: the ISO country list as the tax code window reads it and the
// currency each localisation proposes, in step with the localisation popup's letters.
#include "recwin/country_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "recwin/accounts_setup_window.h"

// Splits the list at semicolons, then checks its size, both ends, the form of each entry and a few
// names, among them one with a comma and one with a non-ASCII letter.
TEST(CountryTablesTest, TheCountryListHoldsTheIsoCountriesButRussiaInCodeOrder) {
  std::vector<std::string> entries;
  std::stringstream list(IsoCountryList());
  for (std::string entry; std::getline(list, entry, ';');) entries.push_back(entry);
  ASSERT_EQ(entries.size(), 248u);
  EXPECT_EQ(entries.front(), "AD\tAndorra");
  EXPECT_EQ(entries.back(), "ZW\tZimbabwe");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i][2], '\t') << entries[i];
    EXPECT_NE(entries[i].rfind("RU", 0), 0u);
    // Strictly less, so a repeated code fails as well as one out of order.
    if (i) EXPECT_LT(entries[i - 1].substr(0, 2), entries[i].substr(0, 2));
  }
  for (const char* entry : {"AX\tÅland Islands", "BO\tBolivia, Plurinational State of", "GB\tUnited Kingdom", "TW\tTaiwan"})
    EXPECT_NE(IsoCountryList().find(entry), std::string::npos) << entry;
}

TEST(CountryTablesTest, EachLocalisationProposesItsCurrency) {
  const char* expected[] = {"NZD", "AUD", "GBP", "EUR", "USD", "CAD", "NPR", "SGD", "ZAR", "MYR", "USD"};
  // Stops here when the popup's letters and this array differ in number, since item n is compared
  // with expected[n - 1]: item 4 with EUR.
  ASSERT_EQ(std::strlen(kLocalisationLetters), std::size(expected));
  for (int item = 1; item <= 11; ++item) EXPECT_EQ(DefaultCurrencyForLocalisation(item), expected[item - 1]) << item;
  // 0 and 12 lie just outside the range 1 to 11.
  EXPECT_EQ(DefaultCurrencyForLocalisation(0), "");
  EXPECT_EQ(DefaultCurrencyForLocalisation(12), "");
}
