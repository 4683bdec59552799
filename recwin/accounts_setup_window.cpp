/*
 * Runs the window that picks a country, a province and a kind of business, and builds the chart of
 * accounts from them. The Chosen methods read the popups afresh on each call, so preview and final
 * import come from the same choices. Setup first decides whether a document is open, because that
 * flag changes what those methods return. After that, each hit on one of the three popups passes
 * through ItemHit, which refills the kinds where needed and refreshes the preview. After writes
 * the choices into the document, or only remembers the kind when there is none.
 */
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
#include "foundation/process_state.h"
#include "foundation/spelling.h"
#include "platform/embedded_resources.h"
#include "records/change_notices.h"
#include "recwin/accounts_setup_preview.h"
#include "recwin/country_tables.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/server_client_state.h"
#include "storage/session.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

void RegisterChartTemplates();

// Can be called on every refill of the popup, since call_once lets the registration run a single
// time in the process.
void RegisterChartTemplatesOnce() {
  static std::once_flag registered;
  std::call_once(registered, RegisterChartTemplates);
}

namespace {

// Item 1 is "Minimal" and item 2 the separator, so popup item n stands for mTemplates[n - 3].
constexpr std::int16_t kMinimalItem = 1, kFirstTemplateItem = 3;
// The kind of business last used, for the next time the window opens.
std::string sLastKind = "Minimal";
const ProcessStateReset kResetLastKind([] { sLastKind = "Minimal"; });

std::string WithoutTrailingBlanks(std::string text) {
  // For a text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ResourceText(HRSRC resource) {
  return resource ? std::string(reinterpret_cast<const char*>(resource->data), resource->size) : std::string();
}

// The word for the tax in the country and province, the document's localisation left as it is.
std::string TaxLabelOf(char letter, const std::string& province) {
  // TaxLabel reads the localisation in force, so the wanted one is put in place, read, and then
  // replaced by the document's. The last step needs an open document, which is why ChosenTaxLabel
  // comes here only when there is one.
  LocaliseForCountry(letter, province);
  const std::string label = TaxLabel();
  ApplyDocumentLocalisation();
  return label;
}

}  // namespace

char CAccountsSetup::ChosenLetter() {
  if (mTemplatesOnly) return CurrentCountryLetter();
  const std::int16_t item = GetPopupItem(kLocalisation);
  // Popup items count from 1 and the letters from 0. With nothing chosen, or an item past the
  // letters, the answer is 'N'.
  return item >= 1 && item <= std::int16_t(std::strlen(kLocalisationLetters)) ? kLocalisationLetters[item - 1] : 'N';
}

std::string CAccountsSetup::ChosenProvince() {
  // The province popup can still hold a text while hidden, so it is ignored unless the country is
  // 'C'.
  return !mTemplatesOnly && ChosenLetter() == 'C' ? GetPopupText(kProvince) : std::string();
}

std::string CAccountsSetup::ChosenTaxLabel() {
  // Without a document the program's localisation is the one shown.
  return mTemplatesOnly ? TaxLabel() : TaxLabelOf(ChosenLetter(), ChosenProvince());
}

// Gives the text as the preview needs it, with a template still in its template form. "Minimal",
// the separator or an item outside mTemplates gives the built-in chart for the country.
std::string CAccountsSetup::ChosenText() {
  const char letter = ChosenLetter();
  const std::int16_t kind = GetPopupItem(kCompanyType);
  if (kind < kFirstTemplateItem || std::size_t(kind - kFirstTemplateItem) >= mTemplates.size())
    return BuiltinChartText(CountryTypeOfLetter(letter));
  const std::string chart =
      ResourceText(FindEmbeddedResource("COAT", mTemplates[std::size_t(kind - kFirstTemplateItem)]));
  // For the effective letter 'q' the stored text is used as it is, without putting in the tax
  // name.
  if (EffectiveChartLetter(letter, ChosenProvince()) == 'q') return chart;
  return ChartTextWithTaxName(chart, ChosenTaxLabel());
}

std::string CAccountsSetup::ChosenChart() {
  const std::string text = ChosenText();
  if (!IsChartTemplate(text)) return text;
  // The import takes a plain chart, so a template is reduced here to the column of the effective
  // letter, the same letter the preview is given.
  return ChartTemplateAsPlainChart(text, EffectiveChartLetter(ChosenLetter(), ChosenProvince()));
}

void CAccountsSetup::RefreshPreview() {
  if (mPreview) mPreview->SetText(ChosenText(), EffectiveChartLetter(ChosenLetter(), ChosenProvince()));
}

// Lists the templates that serve the chosen country and province, and keeps the previous kind if
// it is still among them, otherwise "Minimal". mTemplates is rebuilt in step with the popup, as
// ChosenText finds a template by its item number.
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
    // The first name that begins with the wanted text wins, because chosen then no longer equals
    // kMinimalItem. The template is already in the list at this point, so the first one gives 3 +
    // 1 - 1 = 3.
    if (chosen == kMinimalItem && !wanted.empty() && wanted != "Minimal" && name.rfind(wanted, 0) == 0)
      chosen = std::int16_t(kFirstTemplateItem + mTemplates.size() - 1);
  }
  popup->SetValue(chosen);
}

CPane* CAccountsSetup::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kPreview) return CForm::InstallListPane(spec, item);
  // The pointer is kept because refreshing and printing reach the pane through it. Both test it
  // for null, for a form where this item was not installed.
  mPreview = new CAccSetupPreviewList;
  mPreview->Install(window, this, spec.bounds, scale, spec.hSizing, spec.vSizing, item);
  return mPreview;
}

void CAccountsSetup::Setup(void*) {
  // Set before anything else, since ChosenLetter and ChosenProvince, used by FillCompanyTypes
  // below, depend on it.
  mTemplatesOnly = !IsDocumentOpen();
  if (mTemplatesOnly) {
    for (const std::int16_t item : {kNew, kLocalisation, kProvince, kCancel}) HideItem(item);
    // Without its Cancel button Escape closes the window as its close box does.
    cancelItem = 0;
    SetTextString(kUse, "Done");
  } else {
    HideItem(kView);
    const char* found = std::strchr(kLocalisationLetters, gGlobal->CountryLetter());
    // strchr also matches the closing zero of the letters when the country letter is 0, so *found
    // is tested too. A letter at offset 2 selects item 3, and an unknown one selects item 1.
    SetPopupItem(kLocalisation, found && *found ? std::int16_t(found - kLocalisationLetters + 1) : 1);
    if (auto* province = dynamic_cast<CPopup*>(GetPane(kProvince))) {
      const std::string sublocale = gGlobal->Text("documentSublocale");
      const std::int16_t line = sublocale.empty() ? 0 : province->FindItem(sublocale);
      if (line > 0) province->SetValue(line);
    }
  }
  // Comes after the country and province are set, because they decide which templates are listed.
  FillCompanyTypes(sLastKind);
}

bool CAccountsSetup::Before(void* parameter) {
  // Acts as if the kind had just been chosen, which shows or hides the province and fills the
  // preview before the window is first used.
  ItemHit(kCompanyType);
  const bool verdict = CForm::Before(parameter);
  SelectItem(kUse);
  return verdict;
}

void CAccountsSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kPrint) {
    if (mPreview) mPreview->Print(false, false);
    return;
  }
  if (item != kLocalisation && item != kCompanyType && item != kProvince) return;
  !mTemplatesOnly && ChosenLetter() == 'C' ? ShowItem(kProvince) : HideItem(kProvince);
  // A new country or province can change which templates serve, so the list is refilled with the
  // current kind as the wish. A hit on the kind itself leaves the list alone and only changes the
  // preview.
  if (item != kCompanyType) FillCompanyTypes(GetPopupText(kCompanyType));
  RefreshPreview();
}

void CAccountsSetup::After() {
  // Remembered in both modes, so a kind chosen without a document is also proposed when the window
  // next opens over one.
  sLastKind = WithoutTrailingBlanks(GetPopupText(kCompanyType));
  // Shown without a document: nothing to set up.
  if (mTemplatesOnly) {
    CForm::After();
    return;
  }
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
  // The new country and province are stored in the globals before this, so the localisation
  // applied is the chosen one. The chart and the tax rates are then made under it.
  ApplyDocumentLocalisation();
  ReplaceChartOfAccounts(ChosenChart());
  // A document without tax codes gets its country's standard ones.
  if (TableSelection(kTaxRateTable)->TableRecordCount() == 0) {
    // Existing tax codes are left untouched, as the standard ones are created only for an empty
    // table.
    CreateStandardTaxRates(*gTaxTab);
    gTaxTab->Save();
  }
  NotifyTablesChanged({kAccountTable, kLedgerTable});
  CForm::After();
}

bool RunChartTemplatesWindow() {
  // Refuses while a document is open, because Setup would then offer to replace that document's
  // chart instead of only showing templates.
  if (IsDocumentOpen()) return false;
  return RunModalForm(new CAccountsSetup, kAccountsSetupForm, nullptr, nullptr);
}
