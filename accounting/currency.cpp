/*
 * Looks up exchange rates in the currency records, converts and rounds amounts with them, and
 * builds the lists behind currency popups. A conversion takes the period of today's date, asks
 * GetCurrencyRateForPeriod for the rate and divides or multiplies by it; a rate of 0 means refusal
 * and stops it. Record lookups go through SelectCurrencies, which gives each caller a record with
 * its own selection, so one lookup does not move another's. The home code, the multi-currency
 * switch and the one-entry rate cache sit in one static context that other code reaches through
 * Currencies().
 */
#include "accounting/currency.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "foundation/document_settings.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Serves both as an absolute distance from zero and as a difference of decimal logarithms; in the
// second use it allows a ratio of about 1.000023.
constexpr double kRateTolerance = 1e-5;
// 2^63 is exact as a double while INT64_MAX is not, so range checks compare against this value.
constexpr double kTwo63 = 9223372036854775808.0;

CurrencyContext sContext;
const ProcessStateReset kResetCurrencyContext([] { sContext = CurrencyContext(); });

using OwnedOffLedger = Owned<COffLedger>;

// A currency record object over a selection of its own holding the currency records,
// narrowed to the code when one is given.
OwnedOffLedger SelectCurrencies(ConstStr255Param code) {
  OwnedOffLedger record(dynamic_cast<COffLedger*>(NewRecordForTable(kOffLedgerTable)));
  record->AttachSelection(NewSelection(kOffLedgerTable));
  record->ownsSelection = 1;
  CSelection* selection = record->Selection();
  // A Pascal string: the first byte is the length, 3.
  const unsigned char* kind = reinterpret_cast<const unsigned char*>("\3CUR");
  if (selection->Search(kSearchNew, OffLedgerFields::Kind, kRelationEqual, std::intptr_t(kind)) != noErr ||
      (code && selection->Search(kSearchNarrow, OffLedgerFields::Name, kRelationEqual, std::intptr_t(code)) != noErr)) {
    LogMessage("[ERROR] currency records could not be searched");
    // Callers are not told of the search error; they see a count of 0, as for a code that has no
    // record.
    selection->Search(kSearchNew, OffLedgerFields::Slot, kRelationLess, 0);  // none
  }
  return record;
}

bool IsHomeOrEmpty(ConstStr255Param code) {
  return code[0] == 0 || PStrToString(code) == sContext.homeCode;
}

// Nearest integer with ties to even or upward, as a 64-bit count clamped to its range.
std::int64_t RoundStage(double value, bool halvesUp) {
  // With halvesUp, 12.5 gives 13 and -12.5 gives -12; otherwise both go to the even neighbour, 12
  // and -12.
  double rounded = halvesUp ? std::floor(value + 0.5) : RoundNearest(value);
  // NaN and out-of-range values must be caught before the cast, whose result would be undefined
  // for them.
  if (std::isnan(rounded) || rounded < -kTwo63) return INT64_MIN;
  if (rounded >= kTwo63) return INT64_MAX;
  return static_cast<std::int64_t>(rounded);
}

bool Convert(double amount, ConstStr255Param code, bool toHome, double& result) {
  std::int16_t period = 0;
  if (CPeriods* periods = CPeriods::Installed()) period = periods->DateToPeriod(DateToday(), false);
  const double rate = GetCurrencyRateForPeriod(code, period);
  // Returning before the assignment keeps the caller's result untouched and avoids a division by
  // zero.
  if (rate == 0) return false;
  // At rate 0.625, 100 foreign units are worth 160 at home, and 100 home units buy 62.5.
  result = toHome ? amount / rate : amount * rate;
  return true;
}

void LinkedAccount(ConstStr255Param code, bool unrealised, StringPtr out) {
  // Emptied first, so the early return for a missing, duplicated or unreadable currency still
  // leaves a valid empty string.
  out[0] = 0;
  OwnedOffLedger record = SelectCurrencies(code);
  if (record->Selection()->Count() != 1 || !record->LoadAt(0)) return;
  if (unrealised) {
    record->GetLinkedAccountU(out);
  } else {
    record->GetLinkedAccountR(out);
  }
}

}  // namespace

CurrencyContext& Currencies() { return sContext; }
void ResetCurrencyContext() { sContext = CurrencyContext(); }

double GetCurrencyRateForPeriod(ConstStr255Param code, std::int16_t period) {
  if (IsHomeOrEmpty(code)) return 1;
  const std::string text = PStrToString(code);
  // The entry is stored under the resolved period, so a call with period 0 is never answered from
  // the cache, though it fills it. Whoever changes a rate must set cachedPeriod to 0, or the old
  // rate keeps being returned.
  if (sContext.serverDocument && sContext.cachedPeriod != 0 && sContext.cachedPeriod == period &&
      sContext.cachedCode == text) {
    return sContext.cachedRate;
  }
  OwnedOffLedger record = SelectCurrencies(code);
  const std::int32_t count = record->Selection()->Count();
  if (count == 0) return 1;
  if (count > 1) {
    LogMessage("[ERROR] currency %s has %d currency records: no rate", text.c_str(), int(count));
    return 0;
  }
  if (!record->LoadAt(0)) {
    LogMessage("[ERROR] currency %s could not be read: no rate", text.c_str());
    return 0;
  }
  if (CPeriods* periods = CPeriods::Installed()) {
    if (period == 0) period = periods->Current();
    // Rates exist up to the current period; reading a later one would end the process.
    if (period > periods->Current()) {
      LogMessage("[ERROR] currency %s has no rate for period %d", text.c_str(), int(period));
      return 0;
    }
  }
  const double rate = record->RBalance(period);
  // A stored rate below 10^-5, such as 0.000009, is refused like an exact zero, since dividing by
  // it would blow amounts up.
  if (RatesEqual(rate, 0)) {
    LogMessage("[ERROR] zero rate! currency %s, period %d", text.c_str(), int(period));
    return 0;
  }
  if (sContext.serverDocument) {
    sContext.cachedCode = text;
    sContext.cachedPeriod = period;
    sContext.cachedRate = rate;
  }
  return rate;
}

// The first stage absorbs binary error: 2.675 is held slightly below its decimal value, but
// becomes 267500 hundred-thousandths, then 267.5 and so 268 cents. Rounding straight to cents
// could miss such a half. A RoundingMode other than 1 rounds halves to even.
double RoundMoney(double amount) {
  const bool halvesUp = RoundingMode == 1;
  const std::int64_t hundredThousandths = RoundStage(amount * 100000.0, halvesUp);
  std::int64_t cents = RoundStage(double(hundredThousandths) / 1000.0, halvesUp);
  // Keep 48 bits: bits 48..63 become copies of bit 47.
  cents = std::int64_t(std::uint64_t(cents) << 16) >> 16;
  return double(cents) / 100.0;
}

// In mode 1, -0.125 becomes -0.13 here, while RoundMoney alone gives -0.12.
double RoundMoneySigned(double amount) { return amount < 0 ? -RoundMoney(-amount) : RoundMoney(amount); }

bool RatesEqual(double a, double b) {
  // Zero is handled first because log10(0) is minus infinity: for two zeros the difference below
  // would be NaN and the comparison false.
  if ((a == 0 || b == 0) && std::fabs(a - b) < kRateTolerance) return true;
  return std::fabs(std::log10(a) - std::log10(b)) <= kRateTolerance;
}

bool CurrencyExists(ConstStr255Param code) {
  // A duplicated code counts as not existing, in line with the rate lookup, which refuses it.
  return code[0] != 0 && SelectCurrencies(code)->Selection()->Count() == 1;
}

std::int32_t CountCurrencies() { return SelectCurrencies(nullptr)->Selection()->Count(); }

// The switch is tested first, so a document with multi-currency off does no record search.
bool UsesSeveralCurrencies() { return Currencies().multiCurrency && CountCurrencies() > 0; }

bool IsForeignCurrency(const std::string& code) {
  return !code.empty() && !SameCaseless(code, Currencies().homeCode) && UsesSeveralCurrencies();
}

bool ToHomeCurrency(double amount, ConstStr255Param code, double& result) {
  return Convert(amount, code, true, result);
}

bool FromHomeCurrency(double amount, ConstStr255Param code, double& result) {
  return Convert(amount, code, false, result);
}

void CurrencyUnrealisedAccount(ConstStr255Param code, StringPtr out) { LinkedAccount(code, true, out); }
void CurrencyRealisedAccount(ConstStr255Param code, StringPtr out) { LinkedAccount(code, false, out); }

void AccountCurrency(ConstStr255Param accountCode, StringPtr out) {
  out[0] = 0;
  if (!sContext.multiCurrency) return;
  Str255 code;
  const std::string text = PStrToString(accountCode);
  // Without a "-", find returns npos and substr keeps the whole code.
  CToPStr(text.substr(0, text.find('-')).c_str(), code);
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* selection = account->Selection();
  if (selection->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(code)) != noErr ||
      selection->Count() == 0 || !account->LoadAt(0)) {
    return;
  }
  account->GetShortFieldText(AccountFields::Currency, out, 255);
}

void FormatCurrencyAmount(double amount, ConstStr255Param code, StringPtr out, std::int32_t formatType) {
  Str255 number;
  StartNumFormatter().FormatNumber(formatType, amount, number);
  const std::string text = code[0] ? PStrToString(code) + " " + PStrToString(number) : PStrToString(number);
  CToPStr(text.c_str(), out);
}

std::string FormatAmountInCurrency(double amount, ConstStr255Param code) {
  constexpr std::int32_t kMoneyFormat = 3;
  Str255 text;
  FormatCurrencyAmount(amount, IsHomeOrEmpty(code) ? reinterpret_cast<const unsigned char*>("") : code, text,
                       kMoneyFormat);
  return PStrToString(text);
}

std::string CurrencyCodeList() {
  OwnedOffLedger record = SelectCurrencies(nullptr);
  CSelection* selection = record->Selection();
  // The currencies' key is their code.
  selection->SortByKey(record->Field(OffLedgerFields::Name).keyNumber, kDirectionAscending);
  std::string list;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    Str255 name;
    if (i > 0) list += ';';
    list += PStrToString(record->GetName(name));
  }
  return list;
}

namespace {

// The ";"-separated items, in order.
std::vector<std::string> PopupItemTexts(const std::string& items) {
  // Empty items between separators are kept, so positions agree with the popup's numbering; only
  // an entirely empty list gives no items.
  std::vector<std::string> texts;
  if (items.empty()) return texts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = items.find(';', start);
    // For the last item end is npos, and substr cuts the oversized length at the end of the
    // string.
    texts.push_back(items.substr(start, end - start));
    if (end == std::string::npos) return texts;
    start = end + 1;
  }
}

}  // namespace

std::string CurrencyPopupItems(bool withHomeItem) {
  if (!sContext.multiCurrency) return "";
  const std::string codes = CurrencyCodeList();
  std::string items;
  // The separator takes up an item number of its own: in "NZD;(-;AUD;USD" the first foreign code
  // is item 3.
  if (withHomeItem) items = sContext.homeCode + ";(-";
  if (!codes.empty()) items += (items.empty() ? "" : ";") + codes;
  return items;
}

int CurrencyPopupItemForCode(const std::string& items, const std::string& code) {
  if (code.empty() || code == sContext.homeCode) return 1;
  const std::vector<std::string> texts = PopupItemTexts(items);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == code) return static_cast<int>(i) + 1;
  return 1;
}

std::string CurrencyPopupCodeOfItem(const std::string& items, int item) {
  const std::vector<std::string> texts = PopupItemTexts(items);
  // Item 1 gives the empty code whatever its text, so items should come from a list built with the
  // home item.
  if (item <= 1 || item > static_cast<int>(texts.size())) return "";
  return texts[static_cast<std::size_t>(item) - 1];
}
