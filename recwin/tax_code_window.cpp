/*
 * Edits one tax rate record through a form whose visible fields depend on the chosen type. Setup
 * loads a private tax table and lends it to the sub-tax grid; Before then copies the record into
 * the fields and replays the item hits so that visibility and enabling follow from the values.
 * Every later change goes through ItemHit or ValidateField to AdjustControls, which gathers the
 * fields into one entry and lets the shared rule decide whether OK is available. Grid edits arrive
 * as commands and are turned into hits on the grid's item. After checks a composite's lines once
 * more, writes the record in a transaction and reloads the table.
 */
#include "recwin/tax_code_window.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "accounting/ledger_posting_records.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/record_fields.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "dialogs/code_field_check.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/header_edit_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "dialogs/chart_code_window.h"
#include "recwin/combined_tax_grid.h"
#include "recwin/country_tables.h"
#include "storage/session.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window_factory.h"

std::string homeCountryCode;

namespace {

// After a reset the next window proposes the document's country again, not the one last chosen.
const ProcessStateReset kResetHomeCountry([] { homeCountryCode.clear(); });

using posting_records::SelectText;
using posting_records::ShortText;
namespace F = TaxRateFields;
using W = CTaxRateEntry6;

constexpr std::int32_t kPaidAccountLookup = 26, kReceivedAccountLookup = 25;
constexpr double kAllTax = std::numeric_limits<double>::infinity();

// The home country a document's country proposes: its ISO 3166 code.
std::string CountryOfDocument() {
  switch (CountryType) {
    case 0: return "NZ";
    case 1: return "AU";
    case 3: return "US";
    case 7: return "MY";
    case 9: return "CA";
    // An empty result means no proposal; Before then falls back to the popup's first line.
    default: return {};
  }
}

// True when at least one detail line carries the code. An empty code, as on a new record, counts
// as unused without a search.
bool UsedOnDetailLines(const std::string& code) {
  if (code.empty()) return false;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  return SelectText(*line, DetailFields::TaxCode, code) > 0;
}

std::int16_t ShortOf(CRecord& record, std::int16_t field) {
  return static_cast<std::int16_t>(RawField16(record, field));
}

}  // namespace

CRecord* CTaxRateEntry6::MakeRecord() { return NewRecordForTable(kTaxRateTable); }

std::int16_t CTaxRateEntry6::Table() const { return kTaxRateTable; }

CPane* CTaxRateEntry6::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_SUBRATES) return CRForm::InstallListPane(spec, item);
  componentGridWrapper = new CEdList;
  componentGrid = new CTaxCombo;
  // The grid asks for the lock and the window's code each time it needs them, so it sees the lock
  // that Before sets later and the code as currently typed.
  componentGrid->locked = [this] { return compositeLocked; };
  componentGrid->ownCode = [this] { return GetTextString(E_CODE); };
  componentGrid->maxLines = static_cast<std::int32_t>(kMostSubTaxLines);
  componentGridWrapper->Install(this, window, componentGrid, kTaxComboColumnSet, spec.bounds, item);
  return componentGridWrapper;
}

void CTaxRateEntry6::Setup(void*) {
  prevItem = B_PREV;
  nextItem = B_NEXT;
  okItem = B_OK;
  taxTable.reset(new CTaxTab);
  taxTable->Load();
  // The grid borrows this pointer. After reloads the same object in place, so the pointer stays
  // good across a save.
  if (componentGrid) componentGrid->taxTable = taxTable.get();
  // Starts true because ShowCountryPart does nothing when the state is unchanged; with false here,
  // the first request to hide the country fields would be skipped.
  countryPartShown = true;
  if (auto* countries = dynamic_cast<CPopup*>(GetPane(M_COUNTRY))) {
    // The tab after each code becomes a spaced dash. The code must stay first with a space behind
    // it: Before finds a line by code and space, and After takes the line's first two characters.
    std::string items = IsoCountryList();
    for (std::size_t tab = items.find('\t'); tab != std::string::npos; tab = items.find('\t', tab))
      items.replace(tab, 1, " \xE2\x80\x94 ");
    countries->AppendItems(items);
  }
  // Filled only when empty, so a country chosen in an earlier window is kept.
  if (homeCountryCode.empty()) homeCountryCode = CountryOfDocument();
  LimitField(*this, E_CODE, kTaxCodeBytes, kEditNoSymbols);
  LimitField(*this, E_NAME, kTaxNameBytes, 0);
  LimitField(*this, E_ALIAS, kTaxCodeBytes, 0);
  for (std::int16_t item : {E_PAIDACCT, E_RECACCT})
    LimitField(*this, item, kTaxAccountBytes, kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt | kEditNoHyphen);
}

bool CTaxRateEntry6::Before(void* parameter) {
  ReadRecord();
  CRecord& rate = *record;
  // Whatever code the record arrived with, one not opened for browsing starts blank and has to be
  // given its own.
  if (mode != kBrowse) rate.SetTextFromString(F::TaxCode, "", kTaxCodeBytes + 1);
  const std::string code = ShortText(rate, F::TaxCode);
  mOpeningCode = code;
  const bool special = IsSpecialTaxCode(code);
  if (special) {
    DisableItem(M_TYPE);
    DisableItem(R_ALL);
  }
  std::int16_t type = ShortOf(rate, F::Type);
  compositeLocked = false;
  if (mode == kBrowse) {
    const bool used = UsedOnDetailLines(code);
    Str255 key = {0};
    StringToPStr(code, key);
    // The cases run from strictest to mildest. A composite on detail lines is locked whole; a
    // simple code inside a composite, such as GN within GNPS, loses the type and All Tax choices;
    // another used code loses only its type. An unused composite matches none of them and stays
    // editable.
    if (type == kTaxComposite && used) {
      compositeLocked = true;
      for (std::int16_t item : {B_ADD, B_DELETE, M_TYPE}) DisableItem(item);
    } else if (type != kTaxComposite && taxTable->IsComponent(key)) {
      DisableItem(M_TYPE);
      DisableItem(R_ALL);
    } else if (used) {
      DisableItem(M_TYPE);
    }
  }
  SetTextString(E_CODE, code);
  SetTextString(E_PAIDACCT, ShortText(rate, F::PaidAccount));
  SetTextString(E_RECACCT, ShortText(rate, F::RecAccount));
  SetTextString(E_NAME, CutUTF8(ShortText(rate, F::RateName), kTaxNameBytes));
  SetDate(E_DATE, RawField32(rate, F::Date));
  // Reversed codes keep their percentages in separate fields, since their ordinary rates are
  // stored as 0.
  const bool reversed = type == kTaxReversed;
  const double rate1 = rate.GetNumber(reversed ? F::ReversedRate1 : F::Rate1);
  const double rate2 = rate.GetNumber(reversed ? F::ReversedRate2 : F::Rate2);
  // An infinite rate stands for All Tax and has no percentage to show, so the field is left blank.
  SetTextString(E_RATE1, std::isinf(rate1) ? std::string() : RateFieldText(rate1));
  SetTextString(E_RATE2, std::isinf(rate2) ? std::string() : RateFieldText(rate2));
  if (special)
    for (std::int16_t item : {E_CODE, E_PAIDACCT, E_RECACCT, E_RATE1, E_RATE2, E_DATE}) DisableItem(item);
  if (mode == kBrowse) DisableItem(E_CODE);
  else type = CountryType == 3 ? kTaxSecondary : kTaxGST;
  // Popup line numbers are the type values themselves, which ChosenType relies on when reading the
  // choice back.
  SetPopupItem(M_TYPE, type > 0 ? type : 1);
  componentGrid->SetSubTaxLines(type == kTaxComposite ? ParseCombination(ShortText(rate, F::Combination))
                                                      : std::vector<SubTaxLine>{});
  if (CountryType == 3)
    if (auto* types = dynamic_cast<CPopup*>(GetPane(M_TYPE))) types->DisableItem(1);
  // The type is hit before the radio, because showing a reversed code's items selects the rate
  // radio itself, and the radio hit then sets the rate fields' final enabling.
  ItemHit(M_TYPE);
  // All Tax is recognised by the second rate alone; After stores infinity in both. A reversed code
  // always opens on its rates.
  const std::int16_t radio = std::isinf(rate.GetNumber(F::Rate2)) && !reversed ? R_ALL : R_RATE;
  SelectRadio(radio);
  ItemHit(radio);
  const std::string alias = ShortText(rate, F::AliasCountry);
  SetChecked(C_OFFSHORE, !alias.empty());
  if (auto* countries = dynamic_cast<CPopup*>(GetPane(M_COUNTRY))) {
    const std::string wanted = alias.empty() ? homeCountryCode : alias.substr(0, 2);
    const std::int16_t found = wanted.empty() ? 0 : countries->FindItem(wanted + " @");
    SetPopupItem(M_COUNTRY, found > 0 ? found : 1);
  }
  SetTextString(E_ALIAS, ShortText(rate, F::AliasCode));
  ItemHit(C_OFFSHORE);
  return CRForm::Before(parameter);
}

// The popup's line as a type; a line outside the known range, such as no choice, reads as GST.
std::int16_t CTaxRateEntry6::ChosenType() {
  const std::int16_t type = GetPopupItem(M_TYPE);
  return type >= kTaxGST && type <= kTaxReversed ? type : std::int16_t(kTaxGST);
}

// Works on runs of consecutive item numbers, so the order of the Item enum matters: an item
// inserted between T_TRA and T_TAX1NAME, or between L_SUBRATES and T_PC, is shown and hidden with
// that run. The single items come afterwards because they override what the runs did.
void CTaxRateEntry6::ShowItemsForType() {
  const std::int16_t type = ChosenType();
  const bool composite = type == kTaxComposite, reversed = type == kTaxReversed;
  auto show = [this](std::int16_t item, bool on) { on ? ShowItem(item) : HideItem(item); };
  for (std::int16_t item = T_TRA; item <= T_TAX1NAME; ++item) show(item, !composite);
  for (std::int16_t item = L_SUBRATES; item <= T_PC; ++item) show(item, composite);
  show(T_TPA, type == kTaxGST);
  show(E_PAIDACCT, type == kTaxGST);
  show(T_HELP0, type == kTaxSecondary);
  show(T_HELPREV, reversed);
  show(T_ISLOCKED, composite && compositeLocked);
  // The first run has just shown these items, so they are hidden again here. The rate radio is
  // forced because All Tax, left selected but hidden, would keep the rates disabled.
  if (reversed) {
    for (std::int16_t item : {T_TRA, E_RECACCT, R_ALL, T_ALLBLURB}) HideItem(item);
    SelectRadio(R_RATE);
    EnableRates();
  }
}

void CTaxRateEntry6::ShowCountryPart(bool show) {
  if (show == countryPartShown) return;
  countryPartShown = show;
  for (std::int16_t item : {M_COUNTRY, T_ALIAS, E_ALIAS}) show ? ShowItem(item) : HideItem(item);
  // The cursor moves to an empty alias only when the user opens this part, not while Before is
  // filling the form.
  if (show && GetTextString(E_ALIAS).empty() && !inBefore) SelectItem(E_ALIAS);
}

void CTaxRateEntry6::EnableRates() {
  // The special-code test is repeated here because Before's radio hit runs this after disabling
  // the rate fields, and would otherwise enable them again.
  const bool on = IsSet(R_RATE) && !IsSpecialTaxCode(GetTextString(E_CODE));
  for (std::int16_t item : {E_RATE1, E_DATE, E_RATE2}) on ? EnableItem(item) : DisableItem(item);
}

// Refreshes the add and delete buttons and the total. The rule returns a fraction: GN at 5% with
// PS at 8% compounded on it gives 1.05 × 1.08 − 1 = 0.134, shown as 13.4.
void CTaxRateEntry6::ShowEffectiveRate() {
  const std::vector<SubTaxLine> lines = componentGrid->SubTaxLines();
  compositeLocked || lines.size() >= kMostSubTaxLines ? DisableItem(B_ADD) : EnableItem(B_ADD);
  compositeLocked || componentGrid->currentCell.None() ? DisableItem(B_DELETE) : EnableItem(B_DELETE);
  // The grid's own date is used when it has one, otherwise today's.
  const double rate = EffectiveCompositeRate(lines, *taxTable, componentGrid->rateDate ? componentGrid->rateDate : DateToday());
  SetTextString(T_TOTTAX, RateFieldText(rate * 100));
}

void CTaxRateEntry6::Tip(const std::string& text) {
  // Recorded even when nothing is displayed, so AdjustControls can compare against it and headless
  // runs can read it.
  lastTip = text;
  if (!text.empty() && !HeadlessFlag && componentGridWrapper) ShowToolTip(componentGridWrapper, text);
}

void CTaxRateEntry6::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // Navigation and Cancel leave before the form is marked as modified.
  if (HandleNavigation(*this, item, B_OK, B_PREV, B_NEXT) || item == B_CANCEL) return;
  valid = true;
  modified = true;
  AdjustControls();
  switch (item) {
    case M_TYPE:
      ShowItemsForType();
      // A composite also needs its total and line buttons brought up to date, which the grid's own
      // hit does.
      if (ChosenType() == kTaxComposite) ItemHit(L_SUBRATES);
      break;
    case C_OFFSHORE:
      ShowCountryPart(IsSet(C_OFFSHORE));
      break;
    case R_ALL:
    case R_RATE:
      EnableRates();
      break;
    case L_SUBRATES:
      ShowEffectiveRate();
      break;
    case B_ADD:
    case B_DELETE:
      DoCommand(item == B_ADD ? kAddLineCommand : kDeleteLineCommand);
      break;
    default:
      break;
  }
}

void CTaxRateEntry6::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The grid reports a change with a flag bit plus its item number in the low 16 bits. The command
  // is made unsigned before the flag is tested.
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == L_SUBRATES) {
    ItemHit(L_SUBRATES);
    return;
  }
  if (command == kAddLineCommand || command == kDeleteLineCommand) {
    // The lock is tested here as well as on the buttons, since these commands can also come from
    // the menus.
    if (compositeLocked || !componentGrid) return;
    componentGrid->DoCommand(command, a, b);
    modified = true;
    return;
  }
  CRForm::DoCommand(command, a, b);
}

void CTaxRateEntry6::UpdateMenus() {
  CRForm::UpdateMenus();
  if (compositeLocked || ChosenType() != kTaxComposite || readOnly) return;
  if (componentGrid->rowCount < static_cast<std::int32_t>(kMostSubTaxLines)) EnableMenuCommand(kAddLineCommand);
  if (!componentGrid->currentCell.None()) EnableMenuCommand(kDeleteLineCommand);
}

// An account is looked up when it is empty or was changed since entry; a filled, untouched one
// passes without a new lookup. The date is accepted as it stands, without the base class's check.
bool CTaxRateEntry6::ValidateField(std::int16_t item) {
  if (item == E_PAIDACCT || item == E_RECACCT) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(item));
    if (field && (field->GetText().empty() || field->changedSinceEntry) &&
        !CheckAccountCode(*field, false, false, item == E_PAIDACCT ? kPaidAccountLookup : kReceivedAccountLookup))
      return false;
    AdjustControls();
    return true;
  }
  if (item == E_DATE) return true;
  return CRForm::ValidateField(item);
}

void CTaxRateEntry6::AdjustControls() {
  // Can be reached before Setup and the grid are in place, when there is nothing to check.
  if (!componentGrid || !taxTable) return;
  TaxCodeEntry entry;
  entry.type = ChosenType();
  entry.code = GetTextString(E_CODE);
  entry.paidAccount = GetTextString(E_PAIDACCT);
  entry.receivedAccount = GetTextString(E_RECACCT);
  entry.isNew = mode != kBrowse;
  Str255 key = {0};
  StringToPStr(entry.code, key);
  // An existing code finds itself in the table, so this is true for it too; isNew goes along to
  // tell that from a real duplicate.
  entry.codeTaken = !entry.code.empty() && taxTable->FindRate(key) != nullptr;
  entry.lines = componentGrid->SubTaxLines();
  // Rate text counts only where it will be used: under All Tax or a composite, blank or leftover
  // text must not block OK.
  entry.ratesValid = IsSet(R_ALL) || entry.type == kTaxComposite ||
                     (ParseRateText(GetTextString(E_RATE1), nullptr) && ParseRateText(GetTextString(E_RATE2), nullptr));
  std::string tip;
  valid = TaxCodeEntryAcceptable(entry, *taxTable, tip);
  // Raised only when the text changes, so the same refusal is not shown again at every check.
  if (tip != lastTip) Tip(tip);
  UpdateNavButtons(B_PREV, B_NEXT, B_OK);
}

void CTaxRateEntry6::After() {
  if (readOnly) {
    if (!HeadlessFlag)
      DoAlert("Read only mode: no changes made", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    modified = false;
    return;
  }
  const std::int16_t type = ChosenType();
  std::vector<SubTaxLine> lines;
  // Lines added but never given a code are dropped before the count is checked and the combination
  // is stored.
  for (const SubTaxLine& line : componentGrid->SubTaxLines())
    if (!line.code.empty()) lines.push_back(line);
  if (type == kTaxComposite && !CompositeLinesSavable(lines, *taxTable)) {
    // Refused before the transaction opens, so the record is untouched and the window stays open
    // for correction.
    valid = false;
    if (!HeadlessFlag) SysBeep();
    Tip("Must contain at least 2 valid tax codes");
    return;
  }
  CRecord& rate = *record;
  const bool added = rate.isNew;
  {
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    SetField16(rate, F::Type, static_cast<std::uint16_t>(type));
    rate.SetTextFromString(F::TaxCode, GetTextString(E_CODE), kTaxCodeBytes + 1);
    rate.SetTextFromString(F::PaidAccount, GetTextString(E_PAIDACCT), kTaxAccountBytes + 1);
    rate.SetTextFromString(F::RecAccount, GetTextString(E_RECACCT), kTaxAccountBytes + 1);
    rate.SetTextFromString(F::RateName, CutUTF8(GetTextString(E_NAME), kTaxNameBytes), kTaxNameBytes + 1);
    SetField32(rate, F::Date, GetDate(E_DATE));
    const std::string country = GetPopupText(M_COUNTRY).substr(0, 2);
    // Remembered for the next window even when the offshore box is clear and the record itself
    // gets no country.
    if (!country.empty()) homeCountryCode = country;
    const bool offshore = IsSet(C_OFFSHORE);
    rate.SetTextFromString(F::AliasCountry, offshore ? country : std::string(), 4);
    rate.SetTextFromString(F::AliasCode, offshore ? GetTextString(E_ALIAS).substr(0, kTaxCodeBytes) : std::string(),
                           kTaxCodeBytes + 1);
    double rate1 = 0, rate2 = 0;
    ParseRateText(GetTextString(E_RATE1), &rate1);
    ParseRateText(GetTextString(E_RATE2), &rate2);
    // Reversed is excluded here and handled next, so its percentages go to their own fields and
    // its ordinary rates become 0. A 15% reversed code therefore adds nothing to a transaction.
    if (IsSet(R_ALL) && type != kTaxReversed) {
      SetDoubleField(rate, F::Rate1, kAllTax);
      SetDoubleField(rate, F::Rate2, kAllTax);
    } else if (type == kTaxReversed) {
      SetDoubleField(rate, F::ReversedRate1, rate1);
      SetDoubleField(rate, F::ReversedRate2, rate2);
      for (std::int16_t field : {F::Rate1, F::Rate2, F::CombineRate1, F::CombineRate2}) SetDoubleField(rate, field, 0);
    } else {
      SetDoubleField(rate, F::Rate1, rate1);
      SetDoubleField(rate, F::Rate2, rate2);
    }
    // Types other than composite store an empty combination, clearing one left from an earlier
    // type. GN with PS compounded on it is stored as GN*PS.
    rate.SetTextFromString(F::Combination, type == kTaxComposite ? JoinCombination(lines) : std::string(),
                           kCombinationBytes + 1);
    rate.Write();
  }
  // Brings the window's copy in line with the record just written.
  taxTable->Load();
  recordWritten = true;
  modified = false;
  CForm::After();
  SendDoneCommand();
}

void CTaxRateEntry6::Dispose() {
  taxTable.reset();
  CRForm::Dispose();
}

void RegisterTaxCodeWindow() {
  RegisterWindowType(kTaxCodeWindowType, []() -> CBureaucrat* { return new CTaxRateEntry6; });
}
