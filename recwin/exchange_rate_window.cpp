/*
 * Lets the user give one foreign currency a new rate for one open period and has the revaluation
 * journal made from it. Setup fills the two popups, and from then on RefreshRates is the one place
 * that reads the stored rate, rewrites both sentences and has AdjustControls decide whether OK is
 * offered. ItemHit and ValidateField lead back to it after a change of currency, period, rate or
 * date. The journal and the change notice wait until After. A preset currency code, shared by the
 * whole process, is used up by the next Setup.
 */
#include "recwin/exchange_rate_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "accounting/currency.h"
#include "accounting/exchange_rate_journal.h"
#include "accounting/periods.h"
#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "foundation/default_date.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/schema_tables.h"
#include "ui/framework/modal_forms.h"

namespace {

// The bound itself is refused: 1e-7 fails and 2e-7 passes. It also turns away the 0 that ParseRate
// gives for unreadable text.
constexpr double kSmallestRate = 1e-7;

std::string sPresetCurrency;
const ProcessStateReset kReset([] { sPresetCurrency.clear(); });

// Null when the item is absent or is no popup, so callers test the result before using it.
CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// The whole text must be a number, with trailing spaces allowed: "0.5 " gives 0.5, while "0.5x",
// "abc" and an empty text give 0, which ExchangeRateAcceptable refuses.
double ParseRate(const std::string& text) {
  char* end = nullptr;
  const double rate = std::strtod(text.c_str(), &end);
  while (end && *end == ' ') ++end;
  return end && *end == 0 && !text.empty() ? rate : 0;
}

}  // namespace

std::string ExchangeRateText(double rate) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", rate);
  // Four decimals are kept only if they read back as the same double: 0.7 stays "0.7000", but
  // 1.23456789 would become 1.2346 and so is printed again with up to ten significant digits.
  if (std::strtod(text, nullptr) != rate) std::snprintf(text, sizeof text, "%.10g", rate);
  return text;
}

std::string ExchangeRateSentence(const std::string& home, const std::string& rateText, const std::string& currency) {
  return "1 " + home + " = " + rateText + " " + currency;
}

bool ExchangeRateAcceptable(double newRate, double oldRate) {
  // isfinite is needed because infinity passes both comparisons that follow it.
  return std::isfinite(newRate) && newRate > kSmallestRate && newRate != oldRate;
}

void PresetExchangeRateCurrency(const std::string& code) { sPresetCurrency = code; }

// An empty result stands for no currency: RefreshRates then leaves the texts alone and
// AdjustControls counts the form as invalid.
std::string CSetExchangeRate::ChosenCurrency() {
  CPopup* popup = Popup(*this, kCurrency);
  return popup && popup->LineCount() > 0 ? popup->GetItemText(popup->GetValue()) : std::string();
}

std::int16_t CSetExchangeRate::ChosenPeriod() {
  // The popup's line is a position among the open periods, not a period number, so CPeriods
  // translates it.
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->PeriodForOpenItem(GetPopupItem(kPeriod)) : 0;
}

void CSetExchangeRate::Setup(void*) {
  if (CPopup* currencies = Popup(*this, kCurrency)) {
    currencies->DeleteAllItems();
    if (Currencies().multiCurrency) currencies->AppendItems(CurrencyCodeList());
    else HideItem(kCurrency);
    currencies->SetValue(1);
  }
  const CPeriods* periods = CPeriods::Installed();
  if (CPopup* popup = Popup(*this, kPeriod); popup && periods) {
    popup->DeleteAllItems();
    PeriodPopupItems items;
    periods->FillOpenPeriodPopupWithLocks(items, true, false);
    for (std::int16_t n = 0; n < std::int16_t(items.size()); ++n) {
      popup->AppendLiteralItem(items[std::size_t(n)].text);
      if (!items[std::size_t(n)].enabled) popup->DisableItem(std::int16_t(n + 1));
    }
    const Date1904 date = DefaultDate();
    SetDate(kDate, date);
    const std::int16_t period = periods->DateToPeriod(date, false);
    const int item = periods->OpenItemForPeriod(period);
    popup->SetValue(std::int16_t(item >= 1 && item <= popup->LineCount() ? item : 1));
  }
  if (!sPresetCurrency.empty()) {
    if (CPopup* currencies = Popup(*this, kCurrency)) {
      const std::int16_t found = currencies->FindItem(sPresetCurrency);
      // A preset code that is not in the popup falls back to the first currency.
      currencies->SetValue(found > 0 ? found : 1);
    }
  }
  // Cleared whether or not it was found, so that it serves one window only.
  sPresetCurrency.clear();
  RefreshRates(true);
}

void CSetExchangeRate::RefreshRates(bool currencyChanged) {
  const std::string code = ChosenCurrency();
  if (code.empty()) return;
  Str255 name;
  StringToPStr(code, name);
  oldRate = GetCurrencyRateForPeriod(name, ChosenPeriod());
  const std::string home = Currencies().homeCode;
  SetTextString(kOldRate, ExchangeRateText(oldRate));
  SetTextString(kOldText, ExchangeRateSentence(home, GetTextString(kOldRate), code));
  // The new rate is overwritten on the first refresh and when the currency changes. A change of
  // period or date keeps what the user typed, though the old rate beside it may differ.
  if (refreshes++ == 0 || currencyChanged || code != mShownCurrency) SetTextString(kNewRate, ExchangeRateText(oldRate));
  mShownCurrency = code;
  SetTextString(kNewText, ExchangeRateSentence(home, GetTextString(kNewRate), code));
  // Must follow the new oldRate, since validity depends on the typed rate differing from it.
  AdjustControls();
}

void CSetExchangeRate::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kCurrency || item == kPeriod || item == kNewRate) RefreshRates(item == kCurrency);
}

bool CSetExchangeRate::ValidateField(std::int16_t item) {
  if (item != kDate) return CForm::ValidateField(item);
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return true;
  if (GetTextString(kDate).empty()) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  const Date1904 date = GetDate(kDate);
  // The date's period, clamped to the open ones, must suit it.
  std::int16_t period = periods->DateToPeriod(date, false);
  if (period < periods->FirstOpenPeriod()) period = periods->FirstOpenPeriod();
  if (period > periods->Current()) period = periods->Current();
  // A refused date returns before the popup is touched, so the chosen period stays as it was.
  if (!periods->CheckDateInOpenPeriods(date, period, false)) return false;
  const int line = periods->OpenItemForPeriod(period);
  CPopup* popup = Popup(*this, kPeriod);
  SetPopupItem(kPeriod, std::int16_t(popup && line >= 1 && line <= popup->LineCount() ? line : 1));
  RefreshRates(false);
  return CForm::ValidateField(item);
}

void CSetExchangeRate::AdjustControls() {
  valid = !ChosenCurrency().empty() && ExchangeRateAcceptable(ParseRate(GetTextString(kNewRate)), oldRate);
  if (valid) EnableItem(kOK);
  else DisableItem(kOK);
}

void CSetExchangeRate::After() {
  if (!readOnly) {
    const ERateChange outcome =
        ExchangeRateJournal(ChosenCurrency(), GetDate(kDate), ChosenPeriod(), ParseRate(GetTextString(kNewRate)));
    // Other windows are told to reload only when the journal was really made; any other outcome
    // sends no notice.
    if (outcome == ERateChange::kDone) NotifyTablesChanged({kOffLedgerTable});
  }
  CForm::After();
}

bool RunSetExchangeRate() {
  if (!CPeriods::Installed()) return false;
  return RunModalForm(new CSetExchangeRate, kExchangeRateForm, nullptr, nullptr);
}
