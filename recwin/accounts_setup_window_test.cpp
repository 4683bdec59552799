// The Accounts QuickSetup step over a document just made: the kinds of business a country
// lists, the tax-code column its province reads, the tax named as the country names it,
// and Use making a template the document's chart, with the books clean afterwards.
#include "recwin/accounts_setup_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "import/account_import.h"
#include "import/chart_template.h"
#include "platform/embedded_resources.h"
#include "records/schema_tables.h"
#include "recwin/new_books_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

class AccountsSetupTest : public recwin_test::NewBooksWindowTest {
 protected:
  CAccountsSetup* OpenSetup(std::int16_t localisation, const std::string& province = {}) {
    CAccountsSetup* window = Open<CAccountsSetup>(kAccountsSetupForm);
    if (!window) return nullptr;
    window->SetPopupItem(CAccountsSetup::kLocalisation, localisation);
    Hit(*window, CAccountsSetup::kLocalisation);
    if (!province.empty()) {
      auto* provinces = dynamic_cast<CPopup*>(window->GetPane(CAccountsSetup::kProvince));
      window->SetPopupItem(CAccountsSetup::kProvince, provinces->FindItem(province));
      Hit(*window, CAccountsSetup::kProvince);
    }
    return window;
  }
  static std::vector<std::string> Kinds(CAccountsSetup& window) {
    auto* popup = dynamic_cast<CPopup*>(window.GetPane(CAccountsSetup::kCompanyType));
    std::vector<std::string> kinds;
    for (std::int16_t line = 1; line <= popup->LineCount(); ++line) kinds.push_back(popup->GetItemText(line));
    return kinds;
  }
  static void ChooseKind(CAccountsSetup& window, const std::string& kind) {
    auto* popup = dynamic_cast<CPopup*>(window.GetPane(CAccountsSetup::kCompanyType));
    window.SetPopupItem(CAccountsSetup::kCompanyType, popup->FindItem(kind));
    Hit(window, CAccountsSetup::kCompanyType);
  }
  static std::string TaxCodeOf(const std::string& code) {
    auto account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
    return account->Selection()->Count() == 1 ? account->GetFieldString(AccountFields::TaxCode) : "none";
  }
};

constexpr std::int16_t kUK = 3, kCanada = 6, kMalaysia = 10, kNewZealand = 1;

// Every template of the program is whole and reads without an error in each country it serves.
TEST_F(AccountsSetupTest, EveryTemplateImportsCleanlyInEachCountryItServes) {
  RegisterChartTemplatesOnce();
  const std::vector<HRSRC> templates = EmbeddedResourcesOfType("COAT");
  ASSERT_FALSE(templates.empty());
  for (const HRSRC resource : templates) {
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    ASSERT_TRUE(IsChartTemplate(text)) << resource->name;
    std::size_t start = 0, line = 1;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++line)
      EXPECT_EQ(std::count(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(end), '\t'), 20)
          << resource->name << " line " << line;
    for (const char letter : std::string_view(text).substr(1, kChartTemplateColumns)) {
      if (letter == '-') continue;
      ImportResult result;
      EXPECT_TRUE(CACDImport(kAccountImportStandardOptions).Run(ChartTemplateAsPlainChart(text, letter), false, true, &result))
          << resource->name << " for " << letter;
    }
  }
}

TEST_F(AccountsSetupTest, EachCountryListsTheKindsOfBusinessItsTemplatesServe) {
  struct Case {
    std::int16_t localisation;
    const char* province;
    std::vector<std::string> kinds;
  } cases[] = {
      {kMalaysia, "", {"Minimal", "-", "General Business"}},
      {kNewZealand, "", {"Minimal", "-", "Farm-orchard", "General Business"}},
      {kCanada, "ON", {"Minimal", "-", "General Business "}},
  };
  for (const Case& c : cases) {
    CAccountsSetup* window = OpenSetup(c.localisation, c.province);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Kinds(*window), c.kinds) << c.localisation;
    window->CancelAndClose();
    ws.RunUntilIdle();
  }
}

TEST_F(AccountsSetupTest, TheProvinceChoosesTheColumnOfACanadianTemplate) {
  struct Case {
    const char* province;
    const char* salesTax;  // the code Sales takes in the province's column
    bool taxHolding;       // TAXHOLD is left out of every Canadian column
  } cases[] = {{"AB", "G", false}, {"ON", "H", false}, {"QC", "G", false}};
  for (const Case& c : cases) {
    CAccountsSetup* window = OpenSetup(kCanada, c.province);
    ASSERT_NE(window, nullptr);
    ChooseKind(*window, "General Business ");
    const std::string chart = window->ChosenChart();
    EXPECT_NE(chart.find(std::string("SALES\tSales\tIN\t\t") + c.salesTax + "\t"), std::string::npos) << c.province;
    EXPECT_EQ(chart.find("TAXHOLD") != std::string::npos, c.taxHolding) << c.province;
    window->CancelAndClose();
    ws.RunUntilIdle();
  }
}

TEST_F(AccountsSetupTest, UseMakesTheTemplateTheChartInTheCountrysTaxNames) {
  CAccountsSetup* window = OpenSetup(kUK);
  ASSERT_NE(window, nullptr);
  ChooseKind(*window, "General Business");
  const std::string preview = window->GetTextString(CAccountsSetup::kPreview, 8000);
  EXPECT_NE(preview.find("VAT Paid"), std::string::npos);
  EXPECT_EQ(preview.find("GST"), std::string::npos);
  EXPECT_EQ(preview.find("Fringe Benefit Tax"), std::string::npos) << "not in the UK's column";
  Hit(*window, CAccountsSetup::kUse);
  EXPECT_TRUE(gLastFormAccepted);

  EXPECT_EQ(TaxCodeOf("SALES"), "V");
  EXPECT_EQ(TaxCodeOf("BANKFEE"), "E");
  EXPECT_EQ(TaxCodeOf("VATPAID"), "*");
  EXPECT_EQ(TaxCodeOf("FBT"), "none");
  EXPECT_EQ(TaxCodeOf("GSTPAID"), "none");
  EXPECT_EQ(TaxCodeOf("BANK2"), "none") << "the minimal chart is replaced, not added to";
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_NEAR(posting_books::TrialBalance(gPeriods->Current()), 0, 0.005);

  // The kind of business is chosen again the next time.
  CAccountsSetup* again = OpenSetup(kUK);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetPopupText(CAccountsSetup::kCompanyType), "General Business");
  ChooseKind(*again, "Minimal");
  Hit(*again, CAccountsSetup::kUse);
  EXPECT_EQ(TaxCodeOf("SALES"), "none");
  EXPECT_EQ(TaxCodeOf("VATPAID"), "*");
}

TEST_F(AccountsSetupTest, QuebecIsKeptAsTheDocumentsProvinceWithMonthlyReturns) {
  CAccountsSetup* window = OpenSetup(kCanada, "QC");
  ASSERT_NE(window, nullptr);
  ChooseKind(*window, "General Business ");
  Hit(*window, CAccountsSetup::kUse);
  EXPECT_EQ(gGlobal->CountryLetter(), 'C');
  EXPECT_EQ(gGlobal->Text("documentSublocale"), "QC");
  EXPECT_EQ(gGlobal->Char(kCharGSTCycleMonths), 1);
  EXPECT_EQ(TaxCodeOf("SALES"), "G");
  EXPECT_EQ(TaxCodeOf("GSTHOLD"), "*");
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
}

}  // namespace
