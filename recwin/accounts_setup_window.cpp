#include "recwin/accounts_setup_window.h"

#include <cstring>

#include "accounting/tax_table.h"
#include "documents/document_localisation.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "import/account_import.h"
#include "records/change_notices.h"
#include "recwin/country_tables.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "ui/framework/pane.h"

std::string ChartPreview(const std::string& chart) {
  std::string preview;
  std::size_t start = 0;
  while (start < chart.size()) {
    std::size_t end = chart.find('\r', start);
    if (end == std::string::npos) end = chart.size();
    const std::string line = chart.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '>') continue;
    std::string row;
    if (line[0] == '#' || line[0] == '/') {
      row = line.substr(1, line.find('\t') == std::string::npos ? std::string::npos : line.find('\t') - 1);
    } else {
      const std::size_t tab = line.find('\t');
      const std::size_t second = tab == std::string::npos ? std::string::npos : line.find('\t', tab + 1);
      row = "    " + line.substr(0, tab) + "  " + (tab == std::string::npos ? "" : line.substr(tab + 1, second - tab - 1));
    }
    preview += row + "\n";
  }
  return preview;
}

char CAccountsSetup::ChosenLetter() {
  const std::int16_t item = GetPopupItem(kLocalisation);
  return item >= 1 && item <= std::int16_t(std::strlen(kLocalisationLetters)) ? kLocalisationLetters[item - 1] : 'N';
}

void CAccountsSetup::Setup(void*) {
  HideItem(kView);
  HideItem(kPrint);
  const char* found = std::strchr(kLocalisationLetters, gGlobal->CountryLetter());
  SetPopupItem(kLocalisation, found && *found ? std::int16_t(found - kLocalisationLetters + 1) : 1);
}

bool CAccountsSetup::Before(void* parameter) {
  ItemHit(kLocalisation);
  const bool verdict = CForm::Before(parameter);
  SelectItem(kUse);
  return verdict;
}

void CAccountsSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item != kLocalisation && item != kCompanyType && item != kProvince) return;
  const char letter = ChosenLetter();
  letter == 'C' ? ShowItem(kProvince) : HideItem(kProvince);
  SetTextString(kPreview, ChartPreview(BuiltinChartText(CountryTypeOfLetter(letter))));
}

void CAccountsSetup::After() {
  gGlobal->SetChar(kCharCountryLetter, std::uint8_t(ChosenLetter()));
  // A document without a base currency takes the one its localisation proposes.
  if (gGlobal->Text("baseCurrency").empty())
    gGlobal->SetText("baseCurrency", DefaultCurrencyForLocalisation(GetPopupItem(kLocalisation)));
  WriteGlobalArea(0);
  ApplyDocumentLocalisation();
  ImportBuiltinChartOfAccounts();
  // A document without tax codes gets its country's standard ones.
  if (TableSelection(kTaxRateTable)->TableRecordCount() == 0) {
    CreateStandardTaxRates(*gTaxTab);
    gTaxTab->Save();
  }
  NotifyTablesChanged({kAccountTable, kLedgerTable});
  CForm::After();
}
