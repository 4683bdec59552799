#include "recwin/accounts_setup_window.h"

#include <cstring>
#include <mutex>

#include "accounting/tax_table.h"
#include "documents/document_localisation.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "import/account_import.h"
#include "import/chart_template.h"
#include "controls/popup.h"
#include "foundation/memory.h"
#include "foundation/spelling.h"
#include "platform/embedded_resources.h"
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

void RegisterChartTemplates();

void RegisterChartTemplatesOnce() {
  static std::once_flag registered;
  std::call_once(registered, RegisterChartTemplates);
}

namespace {

constexpr std::int16_t kMinimalItem = 1, kFirstTemplateItem = 3;
// The kind of business last used, for the next time the window opens.
std::string sLastKind = "Minimal";

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ResourceText(HRSRC resource) {
  return resource ? std::string(reinterpret_cast<const char*>(resource->data), resource->size) : std::string();
}

// The word for the tax in the country and province, the document's localisation left as it is.
std::string TaxLabelOf(char letter, const std::string& province) {
  LocaliseForCountry(letter, province);
  const std::string label = TaxLabel();
  ApplyDocumentLocalisation();
  return label;
}

}  // namespace

char CAccountsSetup::ChosenLetter() {
  const std::int16_t item = GetPopupItem(kLocalisation);
  return item >= 1 && item <= std::int16_t(std::strlen(kLocalisationLetters)) ? kLocalisationLetters[item - 1] : 'N';
}

std::string CAccountsSetup::ChosenProvince() { return ChosenLetter() == 'C' ? GetPopupText(kProvince) : std::string(); }

std::string CAccountsSetup::ChosenChart() {
  const char letter = ChosenLetter();
  const std::int16_t kind = GetPopupItem(kCompanyType);
  if (kind < kFirstTemplateItem || std::size_t(kind - kFirstTemplateItem) >= mTemplates.size())
    return BuiltinChartText(CountryTypeOfLetter(letter));
  const char effective = EffectiveChartLetter(letter, ChosenProvince());
  std::string chart = ResourceText(FindEmbeddedResource("COAT", mTemplates[std::size_t(kind - kFirstTemplateItem)]));
  if (effective != 'q') chart = ChartTextWithTaxName(chart, TaxLabelOf(letter, ChosenProvince()));
  return ChartTemplateAsPlainChart(chart, effective);
}

void CAccountsSetup::FillCompanyTypes(const std::string& previous) {
  auto* popup = dynamic_cast<CPopup*>(GetPane(kCompanyType));
  if (!popup) return;
  RegisterChartTemplatesOnce();
  popup->DeleteAllItems();
  popup->AppendItems("Minimal;(-");
  mTemplates.clear();
  const char effective = EffectiveChartLetter(ChosenLetter(), ChosenProvince());
  std::int16_t chosen = kMinimalItem;
  const std::string wanted = WithoutTrailingBlanks(previous);
  for (const HRSRC resource : EmbeddedResourcesOfType("COAT")) {
    if (!ChartTemplateServes(ResourceText(resource), effective)) continue;
    const std::string name = ChartTemplateDisplayName(resource->name);
    popup->AppendLiteralItem(name);
    mTemplates.push_back(resource->name);
    if (chosen == kMinimalItem && !wanted.empty() && wanted != "Minimal" && name.rfind(wanted, 0) == 0)
      chosen = std::int16_t(kFirstTemplateItem + mTemplates.size() - 1);
  }
  popup->SetValue(chosen);
}

void CAccountsSetup::Setup(void*) {
  HideItem(kView);
  HideItem(kPrint);
  const char* found = std::strchr(kLocalisationLetters, gGlobal->CountryLetter());
  SetPopupItem(kLocalisation, found && *found ? std::int16_t(found - kLocalisationLetters + 1) : 1);
  if (auto* province = dynamic_cast<CPopup*>(GetPane(kProvince))) {
    const std::string sublocale = gGlobal->Text("documentSublocale");
    const std::int16_t line = sublocale.empty() ? 0 : province->FindItem(sublocale);
    if (line > 0) province->SetValue(line);
  }
  FillCompanyTypes(sLastKind);
}

bool CAccountsSetup::Before(void* parameter) {
  ItemHit(kCompanyType);
  const bool verdict = CForm::Before(parameter);
  SelectItem(kUse);
  return verdict;
}

void CAccountsSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item != kLocalisation && item != kCompanyType && item != kProvince) return;
  ChosenLetter() == 'C' ? ShowItem(kProvince) : HideItem(kProvince);
  if (item != kCompanyType) FillCompanyTypes(GetPopupText(kCompanyType));
  SetTextString(kPreview, ChartPreview(ChosenChart()));
}

void CAccountsSetup::After() {
  sLastKind = WithoutTrailingBlanks(GetPopupText(kCompanyType));
  const std::string province = ChosenProvince();
  gGlobal->SetChar(kCharCountryLetter, std::uint8_t(ChosenLetter()));
  gGlobal->SetText("documentSublocale", province);
  // The provinces with a second sales tax file their returns monthly.
  for (const char* secondTax : {"BC", "MB", "QC", "SK"})
    if (province == secondTax) gGlobal->SetChar(kCharGSTCycleMonths, 1);
  // A document without a base currency takes the one its localisation proposes.
  if (gGlobal->Text("baseCurrency").empty())
    gGlobal->SetText("baseCurrency", DefaultCurrencyForLocalisation(GetPopupItem(kLocalisation)));
  WriteGlobalArea(0);
  ApplyDocumentLocalisation();
  ReplaceChartOfAccounts(ChosenChart());
  // A document without tax codes gets its country's standard ones.
  if (TableSelection(kTaxRateTable)->TableRecordCount() == 0) {
    CreateStandardTaxRates(*gTaxTab);
    gTaxTab->Save();
  }
  NotifyTablesChanged({kAccountTable, kLedgerTable});
  CForm::After();
}
