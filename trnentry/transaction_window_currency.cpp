// The currency of the transaction in the window: an invoice, order or quote takes its
// name's; one in another currency shows Rate... with the rate it converts at, and its
// amount in the home currency, which Rate... may fix for the transaction alone.
#include <cmath>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/line_amounts.h"
#include "trnentry/transaction_rate_window.h"
#include "trnentry/transaction_window.h"

namespace {

constexpr std::size_t kCurrencyBytes = 3;

}  // namespace

void CTrnForm::DetermineCurrency(CRecord& name) {
  switch (typeCode) {
    case kTransCI:
    case kTransDI:
    case kTransPO:
    case kTransQU:
    case kTransSO:
      break;
    default:
      return;  // payments and receipts go through their banks; journals have none
  }
  if (posted) return;
  // The record keeps no code for the home currency.
  std::string currency = TextOf(name, NameFields::Currency).substr(0, kCurrencyBytes);
  if (SameCaseless(currency, Currencies().homeCode)) currency.clear();
  SetTextField(Transaction(), TransactionFields::Currency, currency);
  ShowTransactionCurrency();
}

double CTrnForm::TransactionRate() {
  CTransaction& trans = Transaction();
  const double own = trans.GetNumber(TransactionFields::ExchangeRate);
  if (!RatesEqual(own, 0)) return own;
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period =
      isOrder && periods ? periods->Current() : std::int16_t(RawField16(trans, TransactionFields::Period));
  Str255 code = {0};
  StringToPStr(TextOf(trans, TransactionFields::Currency), code);
  return GetCurrencyRateForPeriod(code, period);
}

void CTrnForm::ShowTransactionCurrency() {
  const std::string currency = TextOf(Transaction(), TransactionFields::Currency);
  const bool foreign = Currencies().multiCurrency && !currency.empty() && !SameCaseless(currency, Currencies().homeCode);
  if (!foreign) {
    HideItem(kCurrencyRate);
    HideItem(kBaseAmount);
    return;
  }
  SetTextString(kCurrencyRate, currency + " @ " + FormatRate(TransactionRate()));
  ShowItem(kCurrencyRate);
  payingInvoices || isOrder || posted ? DisableItem(kCurrencyRate) : EnableItem(kCurrencyRate);
  ShowItem(kBaseAmount);
  UpdateBaseAmount();
}

void CTrnForm::UpdateBaseAmount() {
  CPane* shown = GetPane(kBaseAmount);
  if (!shown || !shown->shown) return;
  const double rate = TransactionRate();
  if (!(rate > 0)) {
    SetTextString(kBaseAmount, "");
    return;
  }
  const std::string symbol = PStrToString(StartNumFormatter().mCurrencySymbol);
  SetTextString(kBaseAmount, symbol + " " + AmountText(ItemNumber(kGross) / rate));
}

void CTrnForm::EditExchangeRate() {
  if (posted || readOnly || isOrder || payingInvoices) return;
  CTransaction& trans = Transaction();
  TransactionRateRecord record;
  record.currency = TextOf(trans, TransactionFields::Currency);
  record.rate = trans.GetNumber(TransactionFields::ExchangeRate);
  record.period = std::int16_t(RawField16(trans, TransactionFields::Period));
  if (!RunTransactionRate(record)) return;
  SetDoubleField(trans, TransactionFields::ExchangeRate, record.rate);
  ShowTransactionCurrency();
  RefreshMargins();
  modified = true;
}
