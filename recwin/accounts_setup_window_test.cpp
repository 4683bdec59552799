// The Accounts QuickSetup step over a document just made: the kinds of business a country
// lists, the tax-code column its province reads, the tax named as the country names it,
// and Use making a template the document's chart, with the books clean afterwards.
#include "recwin/accounts_setup_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "accounting/tax_table.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "controls/popup.h"
#include "documents/document_localisation.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/spelling.h"
#include "import/account_import.h"
#include "import/chart_template.h"
#include "platform/embedded_resources.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "recwin/accounts_setup_preview.h"
#include "recwin/new_books_test_fixture.h"
#include "server/server_client_state.h"
#include "ui/framework/modal_forms.h"

namespace {

// Drives the window the way its user does: a popup is set with SetPopupItem and then Hit on the
// same item, so the window gets the event as well as the new value. Tests that need a country's
// tax codes call NewBooksOf before OpenSetup; the others work on the document the base fixture
// made.
class AccountsSetupTest : public recwin_test::NewBooksWindowTest {
 protected:
  // Takes the localisation as a popup item number counted from 1, but the province as text, which
  // is looked up in its popup. An empty province leaves that popup as the window set it. Gives
  // nullptr when the window did not open, so callers assert on the result before using it.
  CAccountsSetup* OpenSetup(std::int16_t localisation, const std::string& province = {}) {
    CAccountsSetup* window = Open<CAccountsSetup>(kAccountsSetupForm);
    if (!window) return nullptr;
    window->SetPopupItem(CAccountsSetup::kLocalisation, localisation);
    Hit(*window, CAccountsSetup::kLocalisation);
    // The province comes after the localisation's hit because it only has a meaning once Canada is
    // the chosen country.
    if (!province.empty()) {
      auto* provinces = dynamic_cast<CPopup*>(window->GetPane(CAccountsSetup::kProvince));
      window->SetPopupItem(CAccountsSetup::kProvince, provinces->FindItem(province));
      Hit(*window, CAccountsSetup::kProvince);
    }
    return window;
  }
  // The popup's lines count from 1 but the vector from 0, and the separator is returned as "-". So
  // index 0 is "Minimal", index 1 the separator, and the templates begin at index 2.
  static std::vector<std::string> Kinds(CAccountsSetup& window) {
    auto* popup = dynamic_cast<CPopup*>(window.GetPane(CAccountsSetup::kCompanyType));
    std::vector<std::string> kinds;
    for (std::int16_t line = 1; line <= popup->LineCount(); ++line) kinds.push_back(popup->GetItemText(line));
    return kinds;
  }
  // Finds the kind by its text, so callers pass the name as the popup lists it, trailing blanks
  // included: "General Business" for the UK but "General Business " for Canada.
  static void ChooseKind(CAccountsSetup& window, const std::string& kind) {
    auto* popup = dynamic_cast<CPopup*>(window.GetPane(CAccountsSetup::kCompanyType));
    window.SetPopupItem(CAccountsSetup::kCompanyType, popup->FindItem(kind));
    Hit(window, CAccountsSetup::kCompanyType);
  }
  // A new document of the country (and province) with the country's standard tax codes, so
  // that the importer checks every tax code a chart names.
  void NewBooksOf(char letter, const std::string& province, int index) {
    // The open document is closed first, and index gives each call a file of its own in the books
    // folder, so no case meets another case's books.
    CloseDocument(false);
    books.path = books.folder + "/Books" + std::to_string(index) + ".brantovale";
    books.New();
    // Letter and province must be in the globals before the next two calls: neither
    // ApplyDocumentLocalisation nor CreateStandardTaxRates is handed a country, so they can only
    // go by what the document already says.
    gGlobal->SetChar(kCharCountryLetter, std::uint8_t(letter));
    gGlobal->SetText("documentSublocale", province);
    ApplyDocumentLocalisation();
    CreateStandardTaxRates(*gTaxTab);
    gTaxTab->Save();
  }
  // The system roles the document's accounts hold.
  static std::set<std::string> SystemRoles() {
    // Walks the whole account table and gathers the roles in a set, so a role counts as 0 or 1
    // however many accounts hold it. An account without a role adds an entry of two zero
    // characters, which does no harm because the caller asks for named roles only.
    Owned<CRecord> account = posting_books::NewRecord(kAccountTable);
    CSelection* all = account->Selection();
    all->SelectAll();
    std::set<std::string> roles;
    for (all->GoToFirst(); !all->EndSelection(); all->NextRecord())
      if (account->ReadCurrent() == noErr) {
        // A role is two characters packed in 16 bits, the first in the high byte: 0x4152 splits
        // into 0x41 'A' and 0x52 'R', giving "AR".
        const std::uint16_t role = RawField16(*account, AccountFields::System);
        roles.insert({char(role >> 8), char(role & 0xFF)});
      }
    return roles;
  }
  // Answers "none" unless exactly one account has the code. That keeps a missing account apart
  // from one whose tax code is empty, so the tests also use "none" to prove that an account is
  // absent.
  static std::string TaxCodeOf(const std::string& code) {
    auto account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
    return account->Selection()->Count() == 1 ? account->GetFieldString(AccountFields::TaxCode) : "none";
  }
};

// Item numbers of the localisation popup, each one more than the index of its letter in
// kLocalisationLetters: kCanada is 6 and 'C' stands at index 5. A change in the order of those
// letters must be followed here.
constexpr std::int16_t kNewZealand = 1, kAustralia = 2, kUK = 3, kEurozone = 4, kUSA = 5, kCanada = 6, kNepal = 7,
                        kSingapore = 8, kSouthAfrica = 9, kMalaysia = 10, kWorld = 11;

// Every template of the program is whole and reads without an error in each country it serves.
TEST_F(AccountsSetupTest, EveryTemplateImportsCleanlyInEachCountryItServes) {
  // Registration has to come first, since the templates are then looked up among the embedded
  // resources; the assertion below stops the test from passing with nothing to check.
  RegisterChartTemplatesOnce();
  const std::vector<HRSRC> templates = EmbeddedResourcesOfType("COAT");
  ASSERT_FALSE(templates.empty());
  for (const HRSRC resource : templates) {
    const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
    ASSERT_TRUE(IsChartTemplate(text)) << resource->name;
    // Each row ended by a line feed must hold 20 tabs, that is 21 fields, whether or not they are
    // filled. The line number starts at 1 so that a failure names the row as a text editor counts
    // it.
    std::size_t start = 0, line = 1;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++line)
      EXPECT_EQ(std::count(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(end), '\t'), 20)
          << resource->name << " line " << line;
    // The template's first character is skipped; the next kChartTemplateColumns characters name
    // the country of each column, and '-' marks a column that serves none. The same letter then
    // selects the column to import.
    for (const char letter : std::string_view(text).substr(1, kChartTemplateColumns)) {
      if (letter == '-') continue;
      // Emptied before every import, so that accounts left by the previous column cannot hide a
      // row that fails in this one.
      ReplaceChartOfAccounts("");
      ImportResult result;
      EXPECT_TRUE(CACDImport(kAccountImportStandardOptions).Run(ChartTemplateAsPlainChart(text, letter), false, true, &result))
          << resource->name << " for " << letter;
    }
  }
}

// Every kind of business each localisation lists, in that localisation's column and tax
// names, is imported by the accounts importer into a document holding the country's own tax
// codes: no line is refused, every account and departmental ledger of the chart is there with
// every control role, and the books check clean with a zero trial balance. The last kind is
// also taken with Use.
TEST_F(AccountsSetupTest, EveryKindOfBusinessMakesSoundBooksInEachLocalisationItServes) {
  // The localisation number drives the popup while the letter and province set up the document, so
  // the three must agree in each row. Canada stands here three times because its province chooses
  // the tax-code column.
  const struct {
    std::int16_t localisation;
    char letter;
    const char* province;
  } cases[] = {{kNewZealand, 'N', ""}, {kAustralia, 'A', ""},  {kUK, 'G', ""},       {kEurozone, 'E', ""},
               {kUSA, 'U', ""},        {kCanada, 'C', "AB"},   {kCanada, 'C', "ON"}, {kCanada, 'C', "QC"},
               {kNepal, 'X', ""},      {kSingapore, 'S', ""},  {kSouthAfrica, 'V', ""}, {kMalaysia, 'M', ""},
               {kWorld, 'F', ""}};
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + c.province);
    NewBooksOf(c.letter, c.province, ++index);
    CAccountsSetup* window = OpenSetup(c.localisation, c.province);
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> kinds = Kinds(*window);
    // With only "Minimal" and the separator listed, the loop below would start past the end and
    // check nothing.
    ASSERT_GT(kinds.size(), 2u);
    for (std::size_t k = 2; k < kinds.size(); ++k) {
      SCOPED_TRACE(kinds[k]);
      ChooseKind(*window, kinds[k]);
      // The chart is taken from the open window and imported here directly, not through Use, so
      // the same window can go on to the next kind and the importer's error count can be read.
      const std::string chart = window->ChosenChart();
      ReplaceChartOfAccounts("");
      ImportResult result;
      EXPECT_TRUE(CACDImport(kAccountImportStandardOptions).Run(chart, false, true, &result));
      EXPECT_EQ(result.errors, 0);
      // Plain chart text ends its lines with a carriage return, unlike the template's line feed.
      // Empty lines and those beginning with '/', '#' or '>' are not looked up as accounts.
      for (std::size_t start = 0, end; (end = chart.find('\r', start)) != std::string::npos; start = end + 1) {
        const std::string line = chart.substr(start, end - start);
        if (line.empty() || std::string_view("/#>").find(line[0]) != std::string_view::npos) continue;
        const std::string code = line.substr(0, line.find('\t'));
        // A code with a hyphen is a departmental ledger: "SALES-BAR" needs the account SALES and
        // then a ledger of its own. Without a hyphen, find gives npos and substr keeps the whole
        // code. The balance check below takes -1e12 to mean that there is no such ledger.
        EXPECT_TRUE(HasAccount(code.substr(0, code.find('-')))) << code;
        if (code.find('-') != std::string::npos)
          EXPECT_NE(posting_books::LedgerBalance(code, gPeriods->Current()), -1e12) << code;
      }
      const std::set<std::string> roles = SystemRoles();
      // These control roles must be present whatever the kind of business; the message prints the
      // whole set to show which one is missing.
      for (const char* role : {"PL", "AP", "AR", "BK", "GP", "GR"}) EXPECT_EQ(roles.count(role), 1u) << role << " among " << testing::PrintToString(roles);
      EXPECT_EQ(diagnostic_test::BothChecks(), diagnostic_test::kClean);
      EXPECT_NEAR(posting_books::TrialBalance(gPeriods->Current()), 0, 0.005);
    }
    // The popup still stands on the last kind of the loop, so Use takes that one, over a document
    // that already holds the same chart from the direct import.
    Hit(*window, CAccountsSetup::kUse);
    EXPECT_TRUE(InnermostModalAnswer());
    EXPECT_TRUE(HasAccount("ACCREC"));
    EXPECT_EQ(diagnostic_test::BothChecks(), diagnostic_test::kClean);
    ws.RunUntilIdle();
    ExitModalState();  // the level the window was opened in
  }
}

TEST_F(AccountsSetupTest, EachCountryListsTheKindsOfBusinessItsTemplatesServe) {
  const std::vector<std::string> everywhere = {"Advertising", "Architecture", "Consulting", "General Business",
                                               "General Departmental", "Graphics", "Musical"};
  const std::vector<std::string> after = {"Property Rental", "Restaurant", "Trades"};
  // Puts "Minimal" and the separator before the joined parts, so each expected list has the same
  // shape as the result of Kinds.
  const auto list = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> kinds = {"Minimal", "-"};
    for (const auto& part : parts) kinds.insert(kinds.end(), part.begin(), part.end());
    return kinds;
  };
  const std::vector<std::string> school = list({everywhere, {"Primary School"}, after});
  // The trailing blanks belong to the names, as do the two after Nepal's "Primary School  ". The
  // lists are compared exactly, so trimming either side would make these cases fail.
  const std::vector<std::string> northAmerica = list({{"Advertising ", "Architecture ", "Consulting ",
                                                       "General Business ", "General Departmental ", "Graphics ",
                                                       "Musical ", "Property Rental ", "Restaurant ", "Trades "}});
  struct Case {
    std::int16_t localisation;
    const char* province;
    std::vector<std::string> kinds;
  } cases[] = {
      {kNewZealand, "", list({{"Advertising", "Architecture", "Consulting", "Farm-orchard", "Farm-stock"},
                              {"General Business", "General Departmental", "Graphics", "Musical", "Primary School"},
                              after})},
      {kAustralia, "", list({{"Advertising", "Architecture", "Consulting", "Farm-orchard", "Farm-stock"},
                             {"General Business", "General Departmental", "Graphics", "Musical", "Primary School"},
                             after})},
      {kUK, "", school},
      {kEurozone, "", school},
      {kSingapore, "", school},
      {kSouthAfrica, "", school},
      {kMalaysia, "", school},
      {kWorld, "", school},
      {kNepal, "", list({everywhere, {"Primary School  "}, after})},
      {kUSA, "", northAmerica},
      {kCanada, "AB", northAmerica},
      {kCanada, "ON", northAmerica},
      {kCanada, "QC", northAmerica},
  };
  for (const Case& c : cases) {
    CAccountsSetup* window = OpenSetup(c.localisation, c.province);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Kinds(*window), c.kinds) << c.localisation << c.province;
    // Left by Cancel and not by Use, so no case replaces the chart and all of them can share one
    // document.
    window->CancelAndClose();
    ws.RunUntilIdle();
    ExitModalState();  // the level the window was opened in
  }
}

TEST_F(AccountsSetupTest, TheProvinceChoosesTheColumnOfACanadianTemplate) {
  struct Case {
    const char* province;
    // For Ontario the row sought is SALES, Sales, IN, an empty field, then H. The tab after the
    // code is part of the search, so a longer code beginning with the same letter would not match.
    const char* salesTax;  // the code Sales takes in the province's column
    bool taxHolding;       // TAXHOLD is left out of every Canadian column
  } cases[] = {{"AB", "G", false}, {"ON", "H", false}, {"QC", "G", false}};
  for (const Case& c : cases) {
    CAccountsSetup* window = OpenSetup(kCanada, c.province);
    ASSERT_NE(window, nullptr);
    ChooseKind(*window, "General Business ");
    const std::string chart = window->ChosenChart();
    EXPECT_NE(chart.find(std::string("SALES\tSales\tIN\t\t") + c.salesTax + "\t"), std::string::npos) << c.province;
    // Compares presence with the expected flag, so the test would fail either way: if the account
    // appeared where false is given, or were missing where true is.
    EXPECT_EQ(chart.find("TAXHOLD") != std::string::npos, c.taxHolding) << c.province;
    window->CancelAndClose();
    ws.RunUntilIdle();
  }
}

TEST_F(AccountsSetupTest, UseMakesTheTemplateTheChartInTheCountrysTaxNames) {
  CAccountsSetup* window = OpenSetup(kUK);
  ASSERT_NE(window, nullptr);
  ChooseKind(*window, "General Business");
  // The preview is checked before Use, as it must already speak of VAT and leave out the accounts
  // that have no place in the UK's column.
  const std::string preview = window->Preview()->RowsText(false);
  EXPECT_NE(preview.find("VAT Paid"), std::string::npos);
  EXPECT_EQ(preview.find("GST"), std::string::npos);
  EXPECT_EQ(preview.find("Fringe Benefit Tax"), std::string::npos) << "not in the UK's column";
  Hit(*window, CAccountsSetup::kUse);
  EXPECT_TRUE(InnermostModalAnswer());

  // "none" here means that the account does not exist. GSTPAID is absent while VATPAID is found,
  // so the country's name for the tax reaches the account codes as well as the names.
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
  // Going back to "Minimal" must remove the template's accounts: SALES is gone, while VATPAID is
  // still found because the minimal chart uses the country's tax name too.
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
  // Use has to write the popups' choices into the document itself; these globals are read after
  // it, not from the window.
  EXPECT_EQ(gGlobal->CountryLetter(), 'C');
  EXPECT_EQ(gGlobal->Text("documentSublocale"), "QC");
  // A cycle of 1 means a return every month.
  EXPECT_EQ(gGlobal->Char(kCharGSTCycleMonths), 1);
  EXPECT_EQ(TaxCodeOf("SALES"), "G");
  EXPECT_EQ(TaxCodeOf("GSTHOLD"), "*");
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
}

// Without a document the window only shows the templates of the program's country: the
// localisation, the province, the new-document text and Cancel are hidden, the button reads
// "Done", and nothing is set up. With a document open the Help menu's command refuses.
TEST_F(AccountsSetupTest, WithoutADocumentTheWindowOnlyShowsTheTemplatesOfTheProgramsCountry) {
  // Asked while the fixture's document is still open; it must be refused before the document is
  // closed for the rest of the test.
  EXPECT_FALSE(RunChartTemplatesWindow()) << "it would replace the open document's chart";
  ASSERT_TRUE(CloseDocument(false));
  // With no document the program's own country decides the list, so it is set before the window
  // opens.
  LocaliseForCountry('A', "");
  CAccountsSetup* window = Open<CAccountsSetup>(kAccountsSetupForm);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->TemplatesOnly());
  EXPECT_EQ(window->ChosenLetter(), 'A');
  for (const std::int16_t item : {CAccountsSetup::kNew, CAccountsSetup::kLocalisation, CAccountsSetup::kProvince,
                                  CAccountsSetup::kCancel})
    EXPECT_FALSE(window->GetPane(item)->shown) << item;
  for (const std::int16_t item : {CAccountsSetup::kView, CAccountsSetup::kUse, CAccountsSetup::kPrint,
                                  CAccountsSetup::kCompanyType, CAccountsSetup::kPreview})
    EXPECT_TRUE(window->GetPane(item)->shown) << item;
  EXPECT_EQ(window->GetTextString(CAccountsSetup::kUse, 20), "Done");
  const std::vector<std::string> kinds = Kinds(*window);
  // Among the lists expected above, only those of New Zealand and Australia have this kind, so
  // finding it shows that the list follows the country.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "Farm-stock"), kinds.end());
  ChooseKind(*window, "Farm-stock");
  const std::string rows = window->Preview()->RowsText(false);
  EXPECT_NE(rows.find("STOCKSL\tLivestock Sales"), std::string::npos) << rows;
  EXPECT_NE(rows.find("GSTPAID\tGST Paid"), std::string::npos) << rows;
  // Pending drawing is finished first, so that the picture compared with the stored one is
  // complete.
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(window->window->hwnd);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "accounts_setup_templates", "recwin");
  // The button reads "Done" but is still item kUse: it answers true like Use, yet no document may
  // come of it.
  Hit(*window, CAccountsSetup::kUse);
  EXPECT_TRUE(InnermostModalAnswer());
  EXPECT_FALSE(IsDocumentOpen());
}

}  // namespace
