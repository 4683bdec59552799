/*
 * Runs the modal form that edits a document's preferences, working on a clone of gGlobal that
 * replaces the live general block only at the end. Setup makes the clone and picks the tab, Before
 * fills the controls from it, ItemHit keeps dependent controls in step, and After reads the
 * controls back and publishes the result. Settings that match one control directly come from a
 * table, while the others pass through small mapping functions that convert a stored value to a
 * control's state and back. mTab, mLetter and mColourTable hold what is on display between these
 * calls. Applying terms to all debtors stands outside this path: it writes Name records at once.
 */
#include "app/document_preferences_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "app/data/country_effects_table.h"
#include "app/data/document_preference_settings_table.h"
#include "app/data/localisation_choices_table.h"
#include "platform/ui_port.h"
#include "recwin/data/currency_choices_table.h"
#include "server/server_client_state.h"
#include "ui/framework/window.h"
#include "ui/framework/framework_layer.h"
#include "foundation/log.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "foundation/byte_order.h"
#include "records/change_notices.h"
#include "records/selection.h"
#include "records/field_numbers.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "documents/document_hooks.h"
#include "documents/document_localisation.h"
#include "documents/global.h"
#include "documents/sidebar_colours.h"
#include "foundation/app_flags.h"
#include "foundation/colour_table.h"
#include "foundation/dialog_utils.h"
#include "foundation/document_settings.h"
#include "foundation/pstring.h"
#include "foundation/toolbox.h"
#include "dialogs/hier_list_pane.h"
#include "lists/labels_list.h"
#include "platform/tsv_table.h"
#include "recwin/country_tables.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form_item.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

using app_data::kDocumentPreferenceSettingsTable;
using app_data::kLocalisationChoicesTable;
using recwin_data::kCurrencyChoicesTable;
using app_data::kCountryEffectsTable;



namespace {

// Gives null for a null pane or one that is not a form item, so callers test the result before
// using it.
MFormItem* FormItemOf(CPane* pane) { return dynamic_cast<MFormItem*>(pane); }

// These are the form's item numbers. TabItems and EnableJobItems also use bare numbers and ranges
// from the same numbering, so renumbering an item means changing those too.
enum : std::int16_t {
  M_WHAT = 1, B_OK = 2, E_DCR = 25, M_DCR_DIGITS = 26, E_CR = 27, M_CR_DIGITS = 30, C_SYNC_CR = 32, C_CH_CR = 34,
  C_CH_CP = 35, C_DUP_CR = 46, C_DUP_CP = 47, E_ON = 53, M_ON_DIGITS = 56, E_INVOICE = 59, M_DI_DIGITS = 60,
  E_QU = 61, M_QU_DIGITS = 64, E_JB = 68, C_CH_DI = 70, C_DUP_DI = 72, C_SYNC_SOQUDIJB = 73,
  R_DUPSAME = 18, R_DUPNEW = 19, R_DUPASK = 20, C_SUPPCODE = 178, C_SERIAL = 179, C_LOCATION = 180,
  R_MONTH = 85, R_DAYS = 86, C_HOLD = 89, E_TERMS = 90, E_HOLD = 91, T_OVERDUE = 92, B_APPLY = 95, T_NDAYS = 96,
  T_DAYOFMONTH = 97, M_SUNDRYPAD = 99, T_SUNDRYEG = 104,
  R_INPAY = 110, R_ININV = 111, R_EXPAY = 113, R_EXINV = 114, R_CYC1 = 116, R_CYC2 = 117, R_CYC6 = 118,
  E_GSTDATE = 119, R_CYCN = 120, E_N = 121, C_DOTAX = 125, R_CYC3 = 126, C_DO2TAXES = 127, C_PREFERKEEPGROSS = 128,
  R_PPDNZ = 129, R_PPDUS = 130, R_PPDUK = 131, M_ROUNDING = 186,
  M_COLOURNAMES = 184, E_COLOUR1 = 137, L_SIDEBAR = 189, B_SIDEBARDEF = 190,
  C_JOBSCOLUMN = 155, C_JOBSMASTER = 156, T_JOBSSIMPLE = 157, C_FREEJOBS = 159, E_DFLTMARGIN = 161,
  T_JOBSHEETS = 163, E_DFLTWIP = 165,
  C_MULTICURRENCY = 168, M_LOCALISATION = 169, C_CURRENCYFORMAT = 170, M_BASECURRENCY = 171, T_SYMBOL = 172,
  E_SYMBOL = 173, M_SYMBOLPOS = 174, M_PROVINCE = 175,
};

// Members of the general data whose meaning only this window gives.
constexpr int kCharSundryCodeWidth = 6, kCharPPDMode = 7, kCharLastPrefsTab = 8;
// Ties a digits popup to the number field it formats and to the character setting that stores the
// choice.
struct DigitsSetting {
  std::int16_t popup, number;
  int charIndex;
};
// The character index does not follow the row order: E_ON is kept at 3 and E_INVOICE at 2. Before,
// ValidateField and After all walk this table, so a new sequence needs a row here.
constexpr DigitsSetting kDigits[] = {
    {M_DCR_DIGITS, E_DCR, 1}, {M_CR_DIGITS, E_CR, 4}, {M_ON_DIGITS, E_ON, 3}, {M_DI_DIGITS, E_INVOICE, 2},
    {M_QU_DIGITS, E_QU, 5}};

// The colour-name slots of each entry of the "For:" popup.
constexpr const char* kColourSlotStems[] = {"colour", "acct_colour", "name_colour", "prod_colour",
                                            "job_colour", "jobent_colour", "asset_colour"};
// Position k is the fallback for slot k + 1, whichever stem from the list above is showing.
constexpr const char* kDefaultColourNames[] = {"Orange", "Red", "Magenta", "Cyan", "Blue", "Green", "Brown"};

// The items each tab shows.
std::vector<std::int16_t> TabItems(int tab) {
  // Items missing from these lists, such as M_WHAT and B_OK, are left alone when the tab changes.
  std::vector<std::int16_t> items;
  // Both ends are included: range(76, 82) adds seven items.
  auto range = [&](int from, int to) {
    for (int i = from; i <= to; ++i) items.push_back(std::int16_t(i));
  };
  switch (tab) {
    case 1: items = {178, 179, 180, 181}; range(5, 22); break;
    case 2: range(24, 75); break;
    case 3: range(76, 82); items.push_back(84); break;
    case 4: items = {83, 109}; range(85, 95); range(98, 107); break;
    case 5: items = {108, 176, 177, 185, 186}; range(110, 126); break;
    case 6: range(129, 135); break;
    case 7: items = {184, 153, 154, 188, 189, 190, 152, 182, 183}; range(136, 151); break;
    case 8: items = {187}; range(155, 167); break;
    case 9: range(168, 175); break;
    // An unknown tab number gives an empty list, so ShowTab shows nothing for it.
    default: break;
  }
  // Each of these has a rule of its own.
  std::erase_if(items, [](std::int16_t i) { return i == T_NDAYS || i == T_DAYOFMONTH || i == C_DO2TAXES ||
                                                   i == M_PROVINCE || i == T_JOBSSIMPLE || i == T_JOBSHEETS; });
  // The items taken out above are shown or hidden by ShowTab and EnableJobItems, which look at the
  // country, the radios or the jobs checkbox as well as the tab.
  return items;
}

// The index stays a string because a text setting uses it as a key, while the other areas turn it
// into a number. The inverted flag matters only to booleans.
struct SimpleSetting {
  std::int16_t item;
  std::string area;
  std::string index;
  bool inverted;
};
// The rows are parsed from the table on the first call and kept, so later calls return the same
// vector.
const std::vector<SimpleSetting>& SimpleSettings() {
  static const std::vector<SimpleSetting> settings = [] {
    const TsvTable& t = kDocumentPreferenceSettingsTable;
    std::vector<SimpleSetting> rows;
    for (std::size_t r = 0; r < t.rows; ++r)
      rows.push_back({std::int16_t(std::atoi(t.Cell(r, 0))), t.Cell(r, 1), t.Cell(r, 2), std::atoi(t.Cell(r, 3)) != 0});
    return rows;
  }();
  return settings;
}

void Notice(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The semicolon separates popup choices. Entries are later found by the start of their text, so
// the order of the rows does not matter to this form.
std::string CurrencyChoices() {
  std::string list;
  for (std::size_t row = 0; row < kCurrencyChoicesTable.rows; ++row)
    list += std::string(row ? ";" : "") + kCurrencyChoicesTable.Cell(row, 0);
  return list;
}

// Row order matters here: popup entry n is table row n - 1, which LocalisationEntry,
// LocalisationLetter and LocalisationSymbol all rely on.
std::string LocalisationChoices() {
  std::string list;
  for (std::size_t row = 0; row < kLocalisationChoicesTable.rows; ++row)
    list += std::string(row ? ";" : "") + kLocalisationChoicesTable.Cell(row, 1);
  return list;
}


}  // namespace

// Takes terms in their signed stored form, as StoreTerms makes them. It returns false if the
// record can't be made, the search fails or the selection can't be locked, and in those cases
// nothing has been written. An empty selection counts as success.
bool ApplyTermsToAllDebtors(std::int16_t terms) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  if (!name) return false;
  CSelection& names = *name->Selection();
  if (names.Search(kSearchNew, NameFields::CustomerType, kRelationEqual, 2) != noErr) return false;
  // The lock comes before the transaction, so no record is changed unless the whole selection
  // could be locked.
  if (!names.LockSelection()) return false;
  {
    // One database transaction: every debtor gets the terms, or none does.
    StSessionTransaction transaction(kTransModifyRecord);
    // The field is set from raw bytes, low byte first: terms of -20 are 0xFFEC and go in as EC FF.
    unsigned char bytes[2];
    WriteLittle16(bytes, std::uint16_t(terms));
    for (names.GoToFirst(); !names.EndSelection(); names.NextRecord()) {
      if (name->ReadCurrent() != noErr) continue;
      name->SetField(NameFields::DebtorTerms, bytes);
      name->Write();
    }
  }
  // The inner block has closed by now, so the transaction ends before other users can lock these
  // records, and the change notice follows both.
  names.UnlockSelection();
  NotifyTablesChanged({kNameTable});
  return true;
}

// ---- Mappings ----

std::int16_t StartingDocumentPreferencesTab(std::int32_t stored) {
  // A stored 0, as in a document that has never recorded a tab, opens tab 1, and a number past the
  // end opens the last tab.
  return std::int16_t(std::clamp<std::int32_t>(stored, 1, kDocumentPreferencesTabs));
}

// Stored 1 to 7 become entries 3 to 9, and any other value becomes entry 1. A stored 4 selects
// entry 6, while a stored 12 selects entry 1.
std::int16_t DigitsPopupEntry(std::int8_t stored) { return stored >= 1 && stored <= 7 ? std::int16_t(stored + 2) : 1; }

// Undoes DigitsPopupEntry: entry 6 gives 4 again. Entries outside 3 to 9 give 0, so an
// out-of-range stored value becomes 0 once the form is accepted.
std::uint8_t DigitsFromPopupEntry(std::int16_t entry) { return entry >= 3 && entry <= 9 ? std::uint8_t(entry - 2) : 0; }

// Entries outside 3 to 9 leave the text as typed. The popup entry itself is passed on, not the
// smaller number that DigitsFromPopupEntry stores.
std::string ReformatReferenceNumber(const std::string& text, std::int16_t entry) {
  if (entry < 3 || entry > 9) return text;
  std::string out = text;
  SetReferenceNumberDigits(out, entry);
  return out;
}

// The sign tells the two kinds of terms apart: -20 means day 20 of the month and 14 means 14 days.
// The number is widened before it is negated, so -32768 does not overflow.
TermsShown ShowTerms(std::int16_t stored) {
  return stored < 0 ? TermsShown{true, -std::int32_t(stored)} : TermsShown{false, stored};
}

// The clamp keeps the number within 16 bits with either sign: 40000 days is stored as 32767. Zero
// has no sign, so ShowTerms reads a stored 0 as days.
std::int16_t StoreTerms(bool dayOfMonth, std::int32_t number) {
  number = std::clamp<std::int32_t>(number, 0, 32767);
  return std::int16_t(dayOfMonth ? -number : number);
}

// Cycles without a radio of their own, such as 4 months, select R_CYCN, and Before then puts the
// number in E_N.
std::int16_t TaxCycleRadio(std::int32_t months) {
  switch (months) {
    case 1: return R_CYC1;
    case 2: return R_CYC2;
    case 3: return R_CYC3;
    case 6: return R_CYC6;
    default: return R_CYCN;
  }
}

// The other value counts only when no fixed cycle is chosen. It is returned unchecked, and After
// limits it to 1 to 30.
std::int32_t TaxCycleMonths(std::int16_t radio, std::int32_t other) {
  switch (radio) {
    case R_CYC1: return 1;
    case R_CYC2: return 2;
    case R_CYC3: return 3;
    case R_CYC6: return 6;
    default: return other;
  }
}

// Returns a popup entry counted from 1, or 0 when no row has the letter. The first matching row
// wins.
std::int16_t LocalisationEntry(char letter) {
  for (std::size_t row = 0; row < kLocalisationChoicesTable.rows; ++row)
    if (kLocalisationChoicesTable.Cell(row, 2)[0] == letter) return std::int16_t(row + 1);
  return 0;
}

// Entry 0, or one past the table, gives 'N', so the caller gets a letter even when the popup has
// no choice.
char LocalisationLetter(std::int16_t entry) {
  if (entry < 1 || std::size_t(entry) > kLocalisationChoicesTable.rows) return 'N';
  return kLocalisationChoicesTable.Cell(std::size_t(entry - 1), 2)[0];
}

namespace {
// The row of country_effects.tsv for a letter; -1 none.
int CountryEffectsRow(char letter) {
  for (std::size_t row = 0; row < kCountryEffectsTable.rows; ++row)
    if (kCountryEffectsTable.Cell(row, 0)[0] == letter) return int(row);
  return -1;
}
// A letter without a row has none of the effects.
bool CountryEffect(char letter, std::size_t column) {
  const int row = CountryEffectsRow(letter);
  return row >= 0 && std::atoi(kCountryEffectsTable.Cell(std::size_t(row), column)) != 0;
}
}  // namespace

bool CountryShowsTwoTierTax(char letter) { return CountryEffect(letter, 1); }
bool CountryShowsProvince(char letter) { return CountryEffect(letter, 2); }

// A letter without a row restricts nothing, and neither does a "-" in column 3. Otherwise the
// column lists the permitted letters: with "AN" there, only entries for A and N stay enabled.
bool LocalisationAllowed(char documentLetter, char entryLetter) {
  const int row = CountryEffectsRow(documentLetter);
  if (row < 0) return true;
  const std::string allowed = kCountryEffectsTable.Cell(std::size_t(row), 3);
  return allowed == "-" || allowed.find(entryLetter) != std::string::npos;
}

// An entry outside the table proposes a dollar sign.
std::string LocalisationSymbol(std::int16_t entry) {
  if (entry < 1 || std::size_t(entry) > kLocalisationChoicesTable.rows) return "$";
  return kLocalisationChoicesTable.Cell(std::size_t(entry - 1), 3);
}

// ---- The window ----

void CXPreferences::Dispose() {
  // The form owns the clone. Clearing the pointer lets a second call skip it, and dropping the
  // clone is what discards edits when the form closes without being accepted.
  if (mCopy) mCopy->Dispose();
  mCopy = nullptr;
  CForm::Dispose();
}

std::string CXPreferences::GetHelpTopic() { return "Brantovale Document Preferences"; }

// The sidebar colour swatch: the chosen colour, framed; a click is the item's hit.
class CSidebarSwatch : public CPane {
 public:
  // Draw and DoClick use this pointer without a test, so InstallListPane must set it before the
  // pane is drawn or clicked.
  CXPreferences* form = nullptr;
  std::int16_t item = 0;

  void Draw(const Rect&) override {
    // Grey fills the whole frame first and the colour then covers all but the outer pixel, which
    // leaves a one-pixel border.
    SetForeColour(RGBColour(128, 128, 128), 1.0f);
    FillRect(frame);
    SetForeColour(ColourWordOf(form->SidebarColour()), 1.0f);
    FillRect({frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1});
  }
  bool DoClick(Point, const CMachineEvent&) override {
    // This reaches the L_SIDEBAR case of ItemHit, which opens the colour picker.
    form->ItemHit(item);
    return true;
  }
};

// The item's name decides which pane is made: a swatch, one of three editable lists, or whatever
// the base form builds for other names.
CPane* CXPreferences::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const std::string name = spec.itemID;
  if (name == "L_SIDEBAR") {
    auto* swatch = new CSidebarSwatch;
    swatch->form = this;
    swatch->item = item;
    swatch->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                     spec.bounds.top, spec.hSizing, spec.vSizing);
    swatch->wantsClicks = true;
    return swatch;
  }
  if (name != "L_LABELS" && name != "L_ROLES" && name != "L_PAYMETHS") return CForm::InstallListPane(spec, item);
  auto* list = new CLabelsList;
  // If neither flag is set the list is the contact roles. The list is remembered in the matching
  // member, which Before fills and After stores; both test the member for null.
  const bool labels = name == "L_LABELS", methods = name == "L_PAYMETHS";
  std::vector<GridColumn> columns(2);
  columns[0].title = labels ? "Field" : methods ? "Method" : "Role";
  columns[0].width = labels ? 150 : methods ? 90 : 40;
  columns[1].title = "Name";
  columns[1].width = 120;
  columns[1].flag = 0x80;
  list->SetupEditList(window, this, this, this, spec.bounds, std::move(columns), 1, 0, item);
  (labels ? mLabels : methods ? mPayMethods : mRoles) = list;
  return list;
}

// The parameter is null or points to a 16-bit tab number. A number above zero confines the user to
// that tab; otherwise the form opens on the tab stored in the settings.
void CXPreferences::Setup(void* parameter) {
  mCopy = static_cast<CGlobal*>(gGlobal->Clone());
  mTab = 0;
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(M_WHAT));
  if (tabs) {
    tabs->SetTabText(2, "Seq Nºs");
    // TabItems lists the locale and currency items under 9, so this appended tab has to be the
    // ninth.
    tabs->AppendTab("Locale/Currency");
    // The tab takes at most the first three bytes of the tax name. An empty name leaves the form's
    // own title.
    const std::string taxName = TaxDocumentSettings().TaxName().substr(0, 3);
    if (!taxName.empty()) tabs->SetTabText(5, taxName);
  }
  const std::int16_t starting = parameter ? *static_cast<std::int16_t*>(parameter) : 0;
  if (starting > 0) {
    // mRequestedTab is what SwitchTab compares clicks with, so it gets the same upper limit as
    // mTab.
    mTab = mRequestedTab = std::min<std::int16_t>(starting, kDocumentPreferencesTabs);
    mFixedTab = true;
  } else {
    mTab = StartingDocumentPreferencesTab(mCopy->Char(kCharLastPrefsTab));
  }
  SetControlValue(M_WHAT, mTab);
  if (window) CWindow::SetTitle(window, "Preferences for Document \"" + GetDocumentDisplayName(false) + "\"");
}

// Rows whose item is not in this form are skipped, so one table can list more items than the form
// has.
void CXPreferences::FillSimpleItems() {
  for (const SimpleSetting& s : SimpleSettings()) {
    if (!GetPane(s.item, 0)) continue;
    // For a text row this number is not used; the string itself is the key.
    const int index = std::atoi(s.index.c_str());
    // An inverted box shows the opposite of the setting: a stored true leaves it unticked.
    // ReadSimpleItems makes the same comparison, which undoes it.
    if (s.area == "boolean") SetChecked(s.item, mCopy->Boolean(index) != s.inverted);
    else if (s.area == "text") SetTextString(s.item, mCopy->Text(s.index));
    else if (s.area == "short") SetLong(s.item, mCopy->Short(index));
    else if (s.area == "double") SetFloat(s.item, mCopy->Double(index));
  }
}

// Must mirror FillSimpleItems area for area, or a setting would be shown but not saved. A number
// too large for a short is limited, so 40000 becomes 32767.
void CXPreferences::ReadSimpleItems() {
  for (const SimpleSetting& s : SimpleSettings()) {
    if (!GetPane(s.item, 0)) continue;
    const int index = std::atoi(s.index.c_str());
    if (s.area == "boolean") mCopy->SetBoolean(index, IsSet(s.item) != s.inverted);
    else if (s.area == "text") mCopy->SetText(s.index, GetTextString(s.item));
    else if (s.area == "short") mCopy->SetShort(index, std::int16_t(std::clamp<std::int32_t>(GetLong(s.item), -32768, 32767)));
    else if (s.area == "double") mCopy->SetDouble(index, GetFloat(s.item));
  }
}

bool CXPreferences::Before(void* parameter) {
  // Makes the clone if Setup has not run yet, since the rest of this method works through it.
  if (!mCopy) Setup(nullptr);
  CGlobal& g = *mCopy;
  mLetter = g.CountryLetter();
  // No table is on display yet. Without this reset ShowColourNames would first save the unfilled
  // fields over the names in the clone.
  mColourTable = -1;
  ShowColourNames(1);
  mSidebarColour = SidebarChoiceColour(mCopy->Long(kLongSidebarColour));
  // The table's items come early because later steps test checkboxes this method does not set
  // itself, such as C_HOLD, C_DOTAX and C_MULTICURRENCY.
  FillSimpleItems();
  // Data entry: duplicating a transaction.
  SelectRadio(g.Boolean(kBooleanDuplicateAsk) ? R_DUPASK : g.Boolean(kBooleanDuplicateKeepSame) ? R_DUPSAME : R_DUPNEW);
  // Sequences.
  for (const DigitsSetting& d : kDigits) SetPopupItem(d.popup, DigitsPopupEntry(std::int8_t(g.Char(d.charIndex))));
  // Tax.
  SetDate(E_GSTDATE, Date1904(std::uint32_t(g.Long(kLongGSTCycleEndDate))));
  // Stored mode n is popup entry n + 1. The byte is read as signed, so 0xFF becomes -1 and shows
  // entry 1.
  const std::int8_t rounding = std::int8_t(g.Char(kCharRoundingMode));
  SetPopupItem(M_ROUNDING, rounding < 0 ? 1 : std::int16_t(rounding + 1));
  const std::int32_t months = g.Char(kCharGSTCycleMonths);
  SelectRadio(TaxCycleRadio(months));
  if (auto* other = dynamic_cast<CXEditText*>(GetPane(E_N, 0))) {
    other->minimum = 1;  // a cycle of 1 to 30 months; leaving the field with more is refused
    other->maximum = 30;
  }
  // E_N shows a number only for a cycle without its own radio: 4 months gives 4 here, 6 months
  // gives 0 and a disabled field.
  SetLong(E_N, TaxCycleRadio(months) == R_CYCN ? months : 0);
  if (TaxCycleRadio(months) == R_CYCN) EnableItem(E_N); else DisableItem(E_N);
  SelectRadio(g.Boolean(kBooleanGSTIncomeInvoiceBasis) ? R_ININV : R_INPAY);
  SelectRadio(g.Boolean(kBooleanGSTExpensesInvoiceBasis) ? R_EXINV : R_EXPAY);
  if (!(g.Boolean(69) || (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl)))) HideItem(C_PREFERKEEPGROSS);
  // Needs the cycle radios already set, because it tests R_CYCN. With C_DOTAX off it disables E_N
  // again, whatever was decided above.
  EnableTaxItems();
  SelectRadio(g.Char(kCharPPDMode) == 1 ? R_PPDUS : g.Char(kCharPPDMode) == 2 ? R_PPDUK : R_PPDNZ);
  // Payment methods 5 to 9, field labels and contact roles.
  if (mPayMethods) mPayMethods->Fill(LabelsKind::kPaymentMethods, g);
  if (mLabels) mLabels->Fill(LabelsKind::kFieldLabels, g);
  if (mRoles) mRoles->Fill(LabelsKind::kContactRoles, g);
  // Terms.
  const TermsShown terms = ShowTerms(g.Short(kShortDefaultDebtorTerms));
  SelectRadio(terms.dayOfMonth ? R_MONTH : R_DAYS);
  SetLong(E_TERMS, terms.number);
  if (IsSet(C_HOLD)) { EnableItem(E_HOLD); EnableItem(T_OVERDUE); } else { DisableItem(E_HOLD); DisableItem(T_OVERDUE); }
  // Widths of 5 to 8 match entries 1 to 4, so a width of 7 selects entry 3. A smaller stored width
  // is raised to 5 in the clone as well, while a larger one shows as 8.
  std::uint8_t width = g.Char(kCharSundryCodeWidth);
  if (width < 5) g.SetChar(kCharSundryCodeWidth, width = 5);
  SetPopupItem(M_SUNDRYPAD, std::int16_t(std::min<int>(width, 8) - 4));
  // Runs the popup's own handler to fill in the sample code for this width.
  ItemHit(M_SUNDRYPAD);
  // Either the form or the document can be read-only. B_OK is disabled along with B_APPLY, so the
  // user can look but not accept.
  const bool readOnly = this->readOnly || DocumentHooks().IsReadOnly();
  if (readOnly) { DisableItem(B_APPLY); DisableItem(B_OK); }
  // Jobs.
  EnableJobItems(false);
  // Locale and currency.
  if (auto* base = FormItemOf(GetPane(M_BASECURRENCY, 0))) base->SetChoices(CurrencyChoices());
  // The choices must be in place before an entry is selected or disabled below.
  if (auto* locale = FormItemOf(GetPane(M_LOCALISATION, 0))) locale->SetChoices(LocalisationChoices());
  std::int16_t entry = LocalisationEntry(mLetter);
  // The letter has no row in the table: the form logs it and falls back to the first entry, though
  // mLetter keeps the unknown letter for now.
  if (!entry) {
    LogMessage("[ERROR] Bad locale %c", mLetter ? mLetter : '?');
    entry = 1;
  }
  SetPopupItem(M_LOCALISATION, entry);
  // Entries are disabled by the letter the document was opened with. ChooseLocalisation does not
  // redo this, so picking another locale leaves the same entries available.
  if (auto* locale = dynamic_cast<CPopup*>(GetPane(M_LOCALISATION, 0)))
    for (std::int16_t n = 1; n <= locale->LineCount(); ++n)
      if (!LocalisationAllowed(mLetter, LocalisationLetter(n))) locale->DisableItem(n);
  if (CountryTypeOfLetter(mLetter) == 3) HideItem(M_LOCALISATION);
  SetPopupText(M_PROVINCE, g.Text("documentSublocale"));
  std::string base = g.Text("baseCurrency");
  // With multiple currencies off, the stored base currency is passed over in favour of the
  // locale's default.
  if (!g.Boolean(kBooleanMultiCurrencyEnabled) || base.empty()) base = DefaultCurrencyForLocalisation(entry);
  if (auto* item = FormItemOf(GetPane(M_BASECURRENCY, 0))) {
    // A choice matches when its text begins with the currency code, which fits After keeping just
    // the first three characters.
    for (std::int16_t n = 1; n <= item->ChoiceCount(); ++n)
      if (item->ChoiceText(n).rfind(base, 0) == 0) SetPopupItem(M_BASECURRENCY, n);
  }
  if (IsSet(C_MULTICURRENCY)) EnableItem(M_BASECURRENCY); else DisableItem(M_BASECURRENCY);
  const std::string symbol = g.Text("baseCurrencySymbol_utf8");
  // There is no separate flag for a custom symbol: a non-empty text means the box is ticked, and
  // After stores an empty text when it is not.
  SetChecked(C_CURRENCYFORMAT, !symbol.empty());
  SetTextString(E_SYMBOL, symbol);
  SetPopupItem(M_SYMBOLPOS, g.Char(kCharCurrencySymbolPlacement) == 2 ? 2 : 1);
  ItemHit(C_CURRENCYFORMAT);
  // Comes after the values are set, because what a tab shows depends on R_DAYS, C_JOBSMASTER and
  // mLetter.
  ShowTab();
  return CForm::Before(parameter);
}

// Brings the visible items into line with mTab. It leaves the tab control alone, so callers that
// change mTab themselves set M_WHAT as well.
void CXPreferences::ShowTab() {
  for (int tab = 1; tab <= kDocumentPreferencesTabs; ++tab)
    if (tab != mTab)
      for (std::int16_t item : TabItems(tab)) HideItem(item);
  for (std::int16_t item : TabItems(mTab)) ShowItem(item);
  if (!HeadlessFlag && !IsSet(C_PREFERKEEPGROSS) && !CurrentUIPort().KeyIsDown(kKeyControl) && mCopy &&
      !mCopy->Boolean(69))
    HideItem(C_PREFERKEEPGROSS);
  HideItem(T_NDAYS);
  HideItem(T_DAYOFMONTH);
  // The two captions share one place in the meaning of E_TERMS, so just one of them appears,
  // according to the radio chosen.
  if (mTab == 4) ShowItem(IsSet(R_DAYS) ? T_NDAYS : T_DAYOFMONTH);
  HideItem(T_JOBSSIMPLE);
  HideItem(T_JOBSHEETS);
  if (mTab == 8) EnableJobItems(false);
  // These two also depend on the country letter, so the tab number alone can't decide them.
  if (mTab == 9 && CountryShowsProvince(mLetter)) ShowItem(M_PROVINCE); else HideItem(M_PROVINCE);
  if (mTab == 5 && CountryShowsTwoTierTax(mLetter)) ShowItem(C_DO2TAXES); else HideItem(C_DO2TAXES);
}

void CXPreferences::SwitchTab() {
  const std::int16_t chosen = GetControlValue(M_WHAT);
  // A form opened for one tab accepts that tab and the one After sent the user to, if any.
  const bool allowed = !mFixedTab || chosen == mRequestedTab || (mRefusalTab != 0 && chosen == mRefusalTab);
  if (!allowed && chosen != mTab) {
    // The control has already moved to the clicked tab, so it is put back before the alert
    // appears. In a form opened for tab 4, a click on tab 6 returns the control to 4.
    SetControlValue(M_WHAT, mTab);
    DoAlert("I can only give you access to the preference panel you requested at this time.", "", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
  }
  if (allowed) mTab = std::int16_t(std::clamp<int>(chosen, 1, kDocumentPreferencesTabs));
  ShowTab();
}

// Items are disabled, not cleared, so the cycle and dates survive switching the tax off and After
// still stores them.
void CXPreferences::EnableTaxItems() {
  const bool on = IsSet(C_DOTAX);
  for (std::int16_t item : std::initializer_list<std::int16_t>{R_CYC1, R_CYC2, R_CYC3, R_CYC6, R_CYCN, 123, 124, E_GSTDATE,
                                                             R_INPAY, R_ININV, R_EXPAY, R_EXINV}) {
    if (on) EnableItem(item); else DisableItem(item);
  }
  // E_N needs both conditions: tax switched on and the free-number cycle chosen.
  if (on && IsSet(R_CYCN)) EnableItem(E_N); else DisableItem(E_N);
  if (CountryShowsTwoTierTax(mLetter)) { if (on) EnableItem(C_DO2TAXES); else DisableItem(C_DO2TAXES); }
}

// Pass true for focus when the user has just clicked the checkbox. Before and ShowTab pass false,
// so merely showing the tab neither moves the cursor nor erases the account.
void CXPreferences::EnableJobItems(bool focus) {
  const bool on = IsSet(C_JOBSMASTER);
  if (on) {
    // Turning the master box on settles two others: C_FREEJOBS is cleared and locked, and
    // C_JOBSCOLUMN is ticked.
    SetChecked(C_FREEJOBS, false);
    SetChecked(C_JOBSCOLUMN, true);
    DisableItem(C_FREEJOBS);
  } else {
    EnableItem(C_FREEJOBS);
  }
  if (mTab == 8) ShowItem(on ? T_JOBSHEETS : T_JOBSSIMPLE);
  for (std::int16_t item : {160, 161, 162, 164, 165, 166, 187, 167}) {
    if (on) EnableItem(item); else DisableItem(item);
  }
  if (focus && on) SelectItem(E_DFLTWIP);
  // Runs only when the user turns the box off. After asks for this account only while the box is
  // ticked.
  if (focus && !on) SetTextString(E_DFLTWIP, "");
}

// Seven tables of names share one set of fields. The names on show are saved to the clone before
// another table is loaded, and a table outside 1 to 7, such as the -1 After passes, saves without
// loading.
void CXPreferences::ShowColourNames(std::int16_t table) {
  if (!mCopy) return;
  if (mColourTable >= 1) {
    for (int k = 0; k < 7; ++k) {
      // The name fields are every second item, from 137 to 149.
      std::string name = GetTextString(std::int16_t(E_COLOUR1 + 2 * k));
      if (name.size() > 9) name.resize(9);
      // The key is the stem plus a slot number from 1: table 2 with k = 0 is stored as
      // "acct_colour1".
      mCopy->SetText(kColourSlotStems[mColourTable - 1] + std::to_string(k + 1), name);
    }
  }
  if (table < 1 || table > 7) return;
  for (int k = 0; k < 7; ++k) {
    const std::string stored = mCopy->Text(kColourSlotStems[table - 1] + std::to_string(k + 1));
    // A default shown for an empty slot is ordinary field text, so it is written to the clone the
    // next time the table is saved.
    SetTextString(std::int16_t(E_COLOUR1 + 2 * k), stored.empty() ? kDefaultColourNames[k] : stored);
  }
  mColourTable = table;
  SetPopupItem(M_COLOURNAMES, table);
}

// mLetter changes at once, so the province popup follows immediately, and the two-tier tax box
// follows the next time ShowTab runs.
void CXPreferences::ChooseLocalisation(bool proposeSymbol) {
  const std::int16_t entry = GetPopupItem(M_LOCALISATION);
  mLetter = LocalisationLetter(entry);
  // A base currency already stored is left alone while multiple currencies are on. The clone still
  // holds the value from opening, because the popup is not read back until After.
  if (!IsSet(C_MULTICURRENCY) || mCopy->Text("baseCurrency").empty()) {
    const std::string base = DefaultCurrencyForLocalisation(entry);
    if (auto* item = FormItemOf(GetPane(M_BASECURRENCY, 0)))
      for (std::int16_t n = 1; n <= item->ChoiceCount(); ++n)
        if (item->ChoiceText(n).rfind(base, 0) == 0) SetPopupItem(M_BASECURRENCY, n);
  }
  // The symbol is just a proposal while the box is unticked; a symbol the user has switched on is
  // not overwritten.
  if (proposeSymbol && !IsSet(C_CURRENCYFORMAT)) SetTextString(E_SYMBOL, LocalisationSymbol(entry));
  if (mTab == 9 && CountryShowsProvince(mLetter)) ShowItem(M_PROVINCE); else HideItem(M_PROVINCE);
}

// Keeps the synchronised sequences in step after the number or digits of one changed.
void CXPreferences::SyncNumbers(std::int16_t item) {
  // Rewrites a number field to suit the digits popup given.
  auto reformat = [&](std::int16_t number, std::int16_t popup) {
    SetTextString(number, ReformatReferenceNumber(GetTextString(number), GetPopupItem(popup)));
  };
  switch (item) {
    case M_DCR_DIGITS:
      // Digits are matched first, so the number copied by the call below is formatted with the
      // partner's new setting. The number cases call nothing further, which ends the recursion.
      if (IsSet(C_SYNC_CR)) SetPopupItem(M_CR_DIGITS, GetPopupItem(M_DCR_DIGITS));
      reformat(E_DCR, M_DCR_DIGITS);
      return SyncNumbers(E_DCR);
    case M_CR_DIGITS:
      if (IsSet(C_SYNC_CR)) SetPopupItem(M_DCR_DIGITS, GetPopupItem(M_CR_DIGITS));
      reformat(E_CR, M_CR_DIGITS);
      return SyncNumbers(E_CR);
    case E_DCR:
      if (IsSet(C_SYNC_CR)) SetTextString(E_CR, ReformatReferenceNumber(GetTextString(E_DCR), GetPopupItem(M_CR_DIGITS)));
      return;
    case E_CR:
      if (IsSet(C_SYNC_CR)) SetTextString(E_DCR, ReformatReferenceNumber(GetTextString(E_CR), GetPopupItem(M_DCR_DIGITS)));
      return;
    case C_SYNC_CR:
      // Ticking the box takes the digits from E_DCR's popup but the number from E_CR, which then
      // replaces the one in E_DCR.
      if (IsSet(C_SYNC_CR)) SetPopupItem(M_CR_DIGITS, GetPopupItem(M_DCR_DIGITS));
      return SyncNumbers(E_CR);
    case M_ON_DIGITS:
      reformat(E_ON, M_ON_DIGITS);
      return;
    case M_DI_DIGITS:
      if (IsSet(C_SYNC_SOQUDIJB)) SetPopupItem(M_QU_DIGITS, GetPopupItem(M_DI_DIGITS));
      reformat(E_INVOICE, M_DI_DIGITS);
      return SyncNumbers(E_INVOICE);
    case M_QU_DIGITS:
      if (IsSet(C_SYNC_SOQUDIJB)) SetPopupItem(M_DI_DIGITS, GetPopupItem(M_QU_DIGITS));
      reformat(E_QU, M_QU_DIGITS);
      return SyncNumbers(E_QU);
    case C_SYNC_SOQUDIJB:
      // Here both digits and number come from the invoice side: E_INVOICE's number goes to E_QU
      // and E_JB.
      if (IsSet(C_SYNC_SOQUDIJB)) SetPopupItem(M_QU_DIGITS, GetPopupItem(M_DI_DIGITS));
      return SyncNumbers(E_INVOICE);
    case E_INVOICE:
    case E_QU:
    case E_JB: {
      if (!IsSet(C_SYNC_SOQUDIJB)) return;
      // E_JB has no digits popup of its own, so the group uses M_DI_DIGITS, which is kept equal to
      // M_QU_DIGITS while they are synchronised.
      const std::string text = ReformatReferenceNumber(GetTextString(item), GetPopupItem(M_DI_DIGITS));
      // The other two fields get the formatted text. The field that changed keeps its own text and
      // is not touched at all while it is the current item, so typing is not disturbed;
      // ValidateField formats it later.
      for (std::int16_t other : {E_INVOICE, E_QU, E_JB})
        if (other != item || CurrentItemIndex() != item) SetTextString(other, other == item ? GetTextString(item) : text);
      return;
    }
    default:
      return;
  }
}

// Number fields are formatted here and accepted without the base form's check. A tax cycle date of
// 0 is refused, with a beep unless running headless.
bool CXPreferences::ValidateField(std::int16_t item) {
  for (const DigitsSetting& d : kDigits) {
    if (d.number == item) {
      SetTextString(item, ReformatReferenceNumber(GetTextString(item), GetPopupItem(d.popup)));
      return true;
    }
  }
  if (item == E_GSTDATE && GetDate(E_GSTDATE) == 0) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  return CForm::ValidateField(item);
}

void CXPreferences::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_WHAT:
      return SwitchTab();
    case M_DCR_DIGITS: case M_CR_DIGITS: case M_ON_DIGITS: case M_DI_DIGITS: case M_QU_DIGITS:
    case E_DCR: case E_CR: case E_INVOICE: case E_QU: case E_JB: case C_SYNC_CR: case C_SYNC_SOQUDIJB:
      return SyncNumbers(item);
    case C_CH_CR:
    case C_CH_CP:
    case C_CH_DI:
      // Unticking a check box also clears the duplicate box that goes with it. Ticking it leaves
      // that box as it was.
      if (!IsSet(item)) SetChecked(item == C_CH_CR ? C_DUP_CR : item == C_CH_CP ? C_DUP_CP : C_DUP_DI, false);
      return;
    case C_SERIAL:
    case C_LOCATION:
      // The box has already changed by now, so during a stocktake it is put back to its earlier
      // state and the tip explains why.
      if (mCopy->Boolean(kBooleanStocktakeModeActive)) {
        const bool on = IsSet(item);
        SetChecked(item, !on);
        ShowCoachTip(item == C_SERIAL ? "Stocktake is active. Please complete the stocktake before turning on serial number tracking."
                     : on ? "Stocktake mode is active. Please complete the stocktake before turning on location tracking."
                          : "Stocktake mode is active. Please complete the stocktake before turning off location tracking.",
                     0);
      }
      return;
    case C_SUPPCODE:
      return Notice("Takes effect on next open", "Changing this option will take effect the next time the document is opened.");
    case R_MONTH:
    case R_DAYS:
      // Swaps the caption beside E_TERMS to match the radio.
      ShowTab();
      SelectItem(E_TERMS);
      return;
    case C_HOLD:
      if (IsSet(C_HOLD)) { EnableItem(E_HOLD); EnableItem(T_OVERDUE); SelectItem(E_HOLD); }
      else { DisableItem(E_HOLD); DisableItem(T_OVERDUE); }
      return;
    case M_SUNDRYPAD: {
      // The width in the shared globals is borrowed so the sample uses the width just chosen, then
      // restored. The real setting changes only in After.
      ReferenceGlobals& g = ReferenceServices().Globals();
      const std::uint8_t before = g.nameCodeWidth;
      g.nameCodeWidth = std::uint8_t(GetPopupItem(M_SUNDRYPAD) + 4);
      std::string code;
      // With no file system open the sample is built by hand: entry 2 means width 6, which leaves
      // two zeros and a 1 after "SMI", giving "SMI001".
      if (gFileSys) SuggestCodeForName("SMI", code);
      else code = "SMI" + std::string(std::size_t(g.nameCodeWidth > 3 ? g.nameCodeWidth - 3 : 0) - 1, '0') + "1";
      g.nameCodeWidth = before;
      SetTextString(T_SUNDRYEG, code);
      return;
    }
    case B_APPLY:
      return ApplyToAllDebtors();
    case R_CYC1: case R_CYC2: case R_CYC3: case R_CYC6:
      DisableItem(E_N);
      return;
    case R_CYCN:
      EnableItem(E_N);
      SelectItem(E_N);
      return;
    case C_DOTAX:
      return EnableTaxItems();
    case M_ROUNDING:
      return Notice("Changing the rounding mode on a document could cause existing (unposted) transactions to round differently if you edit them.", "");
    case C_JOBSMASTER:
      return EnableJobItems(true);
    case C_MULTICURRENCY:
      if (IsSet(C_MULTICURRENCY)) EnableItem(M_BASECURRENCY); else DisableItem(M_BASECURRENCY);
      return;
    case M_LOCALISATION:
      return ChooseLocalisation(true);
    case C_CURRENCYFORMAT:
      for (std::int16_t i : {T_SYMBOL, E_SYMBOL, M_SYMBOLPOS}) {
        if (IsSet(C_CURRENCYFORMAT)) EnableItem(i); else DisableItem(i);
      }
      return;
    case M_COLOURNAMES:
      return ShowColourNames(GetPopupItem(M_COLOURNAMES));
    case L_SIDEBAR:
      return PickSidebarColour();
    case B_SIDEBARDEF:
      // Changes the form's own colour; the clone receives it in After.
      mSidebarColour = kDefaultSidebarHighlight;
      if (CPane* swatch = GetPane(L_SIDEBAR)) swatch->Refresh();
      return;
    default:
      return;
  }
}

void CXPreferences::ApplyToAllDebtors() {
  const std::int16_t answer = DoAlert("Are you sure you want to apply these settings to all debtors in the Names file?", "",
                                      0, nullptr, "Apply to All;Don't Apply", nullptr, nullptr, 0);
  // Answer 1 is the first button, "Apply to All".
  if (answer != 1) return;
  // Uses the terms now on screen, not those in the clone. The records are written straight away,
  // so leaving the form without accepting does not take them back.
  const TermsShown terms{IsSet(R_MONTH), GetLong(E_TERMS)};
  if (!ApplyTermsToAllDebtors(StoreTerms(terms.dayOfMonth, terms.number)))
    Notice("Can't update Names", "Another user has exclusive write access to one or more Name records");
}

// Order matters: the refusal check, then controls into the clone, then the clone over gGlobal, and
// last the parts of the program that read gGlobal.
void CXPreferences::After() {
  if (!mCopy) return CForm::After();
  // Refusals come first: nothing is stored while the window stays open.
  if (IsSet(C_JOBSMASTER) && GetTextString(E_DFLTWIP).empty()) {
    valid = false;
    // The field asked for is on the Jobs tab: show it, even in a window opened for one tab.
    mRefusalTab = 8;
    if (mTab != 8) {
      mTab = 8;
      SetControlValue(M_WHAT, mTab);
      ShowTab();
    }
    if (CPane* field = GetPane(E_DFLTWIP)) ShowToolTip(field, "A default work-in-progress control account is required");
    return;
  }
  CGlobal& g = *mCopy;
  // Saves the colour names still on display, which so far exist just in the fields.
  ShowColourNames(-1);
  ReadSimpleItems();
  for (const DigitsSetting& d : kDigits) g.SetChar(d.charIndex, DigitsFromPopupEntry(GetPopupItem(d.popup)));
  g.SetBoolean(kBooleanDuplicateAsk, IsSet(R_DUPASK));
  g.SetBoolean(kBooleanDuplicateKeepSame, IsSet(R_DUPSAME));
  g.SetBoolean(kBooleanGSTIncomeInvoiceBasis, IsSet(R_ININV));
  g.SetBoolean(kBooleanGSTExpensesInvoiceBasis, IsSet(R_EXINV));
  g.SetLong(kLongGSTCycleEndDate, std::int32_t(GetDate(E_GSTDATE)));
  const std::int16_t rounding = GetPopupItem(M_ROUNDING);
  g.SetChar(kCharRoundingMode, std::uint8_t(rounding > 0 ? rounding - 1 : 0));
  // The free-number cycle is the assumption, replaced if one of the fixed radios is set.
  std::int16_t cycleRadio = R_CYCN;
  for (std::int16_t radio : {R_CYC1, R_CYC2, R_CYC3, R_CYC6})
    if (IsSet(radio)) cycleRadio = radio;
  // An empty or zero E_N is stored as 1 month, and 45 as 30.
  g.SetChar(kCharGSTCycleMonths, std::uint8_t(std::clamp<std::int32_t>(TaxCycleMonths(cycleRadio, GetLong(E_N)), 1, 30)));
  g.SetChar(kCharPPDMode, IsSet(R_PPDUS) ? 1 : IsSet(R_PPDUK) ? 2 : 0);
  for (CLabelsList* list : {mLabels, mPayMethods, mRoles}) {
    if (!list) continue;
    // Finishes the cell being edited first, so that its text is among what Store writes to the
    // clone.
    list->CommitCell();
    list->Store(g);
  }
  g.SetShort(kShortDefaultDebtorTerms, StoreTerms(IsSet(R_MONTH), GetLong(E_TERMS)));
  g.SetChar(kCharSundryCodeWidth, std::uint8_t(GetPopupItem(M_SUNDRYPAD) + 4));
  const std::int16_t locale = GetPopupItem(M_LOCALISATION);
  g.SetChar(kCharCountryLetter, std::uint8_t(LocalisationLetter(locale)));
  // Keeps the currency code from the front of the popup's text.
  g.SetText("baseCurrency", GetPopupText(M_BASECURRENCY).substr(0, 3));
  g.SetChar(kCharCurrencySymbolPlacement, std::uint8_t(GetPopupItem(M_SYMBOLPOS) == 2 ? 2 : 1));
  // The province is kept for the letter 'C' alone; any other locale clears it.
  g.SetText("documentSublocale", LocalisationLetter(locale) == 'C' ? GetPopupText(M_PROVINCE) : std::string());
  g.SetText("baseCurrencySymbol_utf8", IsSet(C_CURRENCYFORMAT) ? GetTextString(E_SYMBOL) : std::string());
  // This is the tab Setup opens next time when no particular tab is requested, even if this form
  // was opened for one tab.
  g.SetChar(kCharLastPrefsTab, std::uint8_t(mTab));
  g.SetLong(kLongSidebarColour, std::int32_t(mSidebarColour));

  // The copy becomes the document's settings, journalled, and the engine reads them now.
  std::memcpy(gGlobal->Area(kGeneralBlockArea), g.Area(kGeneralBlockArea), kGeneralBlockSize);
  // This and the calls below run after the copy above because they need the new values, starting
  // with the rounding mode.
  SetRoundingModeFromByte(gGlobal->Char(kCharRoundingMode));
  ReferenceServices().Globals();  // the sequences are read again from the new settings
  DocumentHooks().UpdateCategoryMenuItems(-1);
  // For a read-only document the block in memory changes but is not written out.
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kGeneralBlockArea);
  ApplyDocumentLocalisation();
  DocumentHooks().ApplyLocalisation();
  SetListHighlightColours(std::nullopt);
  // Colours and currency formats may have changed in any open window, so all of them are redrawn.
  if (gDesktop) gDesktop->InvalidateAllWindows();
  CForm::After();
}

void CXPreferences::PickSidebarColour() {
  // The picker takes and gives a colour word.
  std::uint32_t word = ColourWordOf(mSidebarColour);
  Str255 prompt;
  CToPStr("Selected colour will be dimmed appropriately", prompt);
  // Cancelling the picker leaves the colour as it was.
  if (!ChooseColour(&word, prompt)) return;
  // The form holds the colour as RGB, so the picker's word is converted back before it is kept.
  const std::uint32_t rgb = RGBOfColourWord(word);
  mSidebarColour = rgb == 0 ? kDefaultSidebarHighlight : rgb;  // black stands for the default
  if (CPane* swatch = GetPane(L_SIDEBAR)) swatch->Refresh();
}

// Returns false without opening anything when there is no window system or no document settings.
bool RunDocumentPreferences(std::int16_t startingTab) {
  if (!gWindowSystem || !gGlobal) return false;
  // The form gets the address of this local, which lasts as long as the modal run. A starting tab
  // of 0 or less is passed as null, which makes Setup choose the last tab used.
  std::int16_t tab = startingTab;
  return RunModalForm(new CXPreferences, kDocumentPreferencesForm, startingTab > 0 ? &tab : nullptr, nullptr);
}
