#include "documents/document_localisation.h"

#include "accounting/currency.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/spelling.h"

namespace {

// The symbol follows the amount when the placement setting is this.
constexpr std::uint8_t kSymbolAfterAmount = 2;

}  // namespace

std::string DocumentLocaleCode() {
  // A document without a letter has the program's current country.
  const char letter = gGlobal->CountryLetter();
  if (!letter) return std::string(1, CurrentCountryLetter());
  return CountryLocaleCode(letter, gGlobal->Text("documentSublocale"));
}

void ApplyDocumentLocalisation() {
  LocaliseForCountry(gGlobal->CountryLetter(), gGlobal->Text("documentSublocale"));
  // Rates and conversions answer in the document's home currency.
  Currencies().homeCode = gGlobal->Text("baseCurrency");
  CNumFormatter& formatter = StartNumFormatter();
  const std::string symbol = gGlobal->Text("baseCurrencySymbol_utf8");
  if (symbol.empty()) {
    formatter.SetLocaleCurrency();
  } else {
    formatter.SetCurrencySymbol(symbol.c_str(),
                                gGlobal->Char(kCharCurrencySymbolPlacement) == kSymbolAfterAmount);
  }
}
