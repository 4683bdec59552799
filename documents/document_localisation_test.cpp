// The localisation a document gets when it opens: its country's tax names and locale code
// (also as the tax table sees them),
// the word for a cheque, and its own currency symbol and placement in the number
// formatter (the locale's when it has none).
#include "documents/document_localisation.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/tax_table.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"

namespace {

using document_test::DocumentTest;

class DocumentLocalisationTest : public DocumentTest {
 protected:
  void TearDown() override {
    DocumentTest::TearDown();
    StartNumFormatter().SetLocaleCurrency();
  }
  // Gives the open document a country and currency symbol, then opens it again.
  void Localise(char letter, const char* sublocale, const char* symbol, std::uint8_t placement) {
    gGlobal->SetChar(kCharCountryLetter, std::uint8_t(letter));
    gGlobal->SetText("documentSublocale", sublocale);
    gGlobal->SetText("baseCurrencySymbol_utf8", symbol);
    gGlobal->SetChar(kCharCurrencySymbolPlacement, placement);
    gGlobal->WriteArea(kGeneralBlockArea);
    Reopen();
  }
  static std::string Money(double amount) {
    Str255 text = {0};
    gNumFormatter->FormatNumber(1 | kNumberFormatCurrencyFlag, amount, text);
    return PStrToString(text);
  }
};

TEST_F(DocumentLocalisationTest, TheOpenAppliesTheDocumentsCountryAndSymbol) {
  New();
  Localise('C', "QC", "kr", 2);
  EXPECT_EQ(CountryType, 9);
  EXPECT_EQ(DocumentLocaleCode(), "C-QC");
  EXPECT_EQ(TaxLabel(), "Tax");
  EXPECT_EQ(GetTaxNumberLabel(23), "QST");
  EXPECT_EQ(TaxDocumentSettings().LocaleCode(), "C-QC") << "the tax table's view";
  EXPECT_EQ(TaxDocumentSettings().TaxName(), "Tax");
  EXPECT_EQ(Money(12.5), "12.50 kr") << "after the amount, spaced for a long symbol";

  Localise('U', "", "#", 1);
  EXPECT_EQ(DocumentLocaleCode(), "U");
  EXPECT_STREQ(ChequeWord(true), "Check");
  EXPECT_EQ(Money(3), "#3.00");

  // No symbol of its own: the locale's, before the amount.
  StartNumFormatter().SetCurrencySymbol("zz", true);
  Localise('G', "", "", 2);
  EXPECT_EQ(TaxLabel(), "VAT");
  EXPECT_STREQ(ChequeWord(true), "Cheque");
  const std::string opened = PStrToString(gNumFormatter->mCurrencySymbol);
  EXPECT_FALSE(gNumFormatter->mSymbolAfterAmount);
  gNumFormatter->SetLocaleCurrency();
  EXPECT_EQ(opened, PStrToString(gNumFormatter->mCurrencySymbol));
}

}  // namespace
