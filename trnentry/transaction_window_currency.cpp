// The currency of the transaction in the window: an invoice, order or quote takes its
// name's; one in another currency shows Rate... with the rate it converts at, and its
// amount in the home currency, which Rate... may fix for the transaction alone.
#include <cmath>
#include <string>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "books/line_amounts.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "dialogs/transaction_rate_window.h"
#include "trnentry/transaction_window.h"

namespace {

constexpr std::size_t kCurrencyBytes = 3;

}  // namespace

void CTrnForm::DetermineCurrency() {
  if (posted) return;
  const std::string code = GetTextString(kName);
  bool keepAllBanks = false;
  switch (typeCode) {
    case kTransCI:
    case kTransDI:
    case kTransPO:
    case kTransQU:
    case kTransSO:
      break;
    case kTransCP:
    case kTransCR:
      if (payingInvoices) {
        keepAllBanks = true;
        break;
      }
      if (!GetPane(kBank)) return;
      if (code.empty()) {
        // No name: the money is in the chosen bank account's currency.
        Str255 bank = {0}, currency = {0};
        StringToPStr(ChosenBank(), bank);
        if (bank[0] == 0) return;
        AccountCurrency(bank, currency);
        ShowTransactionCurrency(PStrToString(currency), true, true);
        return;
      }
      break;
    default:
      return;  // journals have none
  }
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
  if (!name) return;  // an unknown name leaves the currency as it was
  ShowTransactionCurrency(TextOf(*name, NameFields::Currency), true, keepAllBanks);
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

std::string CTrnForm::AmountLabel() {
  const std::string currency = TextOf(Transaction(), TransactionFields::Currency);
  return (currency.empty() ? Currencies().homeCode : currency) + " Amount:";
}

void CTrnForm::ShowTransactionCurrency() {
  ShowTransactionCurrency(TextOf(Transaction(), TransactionFields::Currency), false, true);
}

void CTrnForm::ShowTransactionCurrency(std::string currency, bool refreshBanks, bool keepAllBanks) {
  if (!Currencies().multiCurrency) {
    HideItem(kCurrencyRate);
    HideItem(kBaseAmount);
    return;
  }
  // The record keeps no code for the home currency.
  currency = CutUTF8(currency, kCurrencyBytes);
  const bool foreign = !currency.empty() && !SameCaseless(currency, Currencies().homeCode);
  if (!foreign) currency.clear();
  if (!posted) SetTextField(Transaction(), TransactionFields::Currency, currency);
  SetTextString(kGrossLabel, AmountLabel());
  const bool banking = (typeCode == kTransCP || typeCode == kTransCR) && GetPane(kBank);
  // A payment or receipt to or from a name is in the name's currency, and so is its bank.
  if (banking && !payingInvoices && !GetTextString(kName).empty()) keepAllBanks = false;
  if (foreign) {
    SetTextString(kCurrencyRate, currency + " @ " + FormatRate(TransactionRate()));
    ShowItem(kCurrencyRate);
    payingInvoices || isOrder || posted ? DisableItem(kCurrencyRate) : EnableItem(kCurrencyRate);
    ShowItem(kBaseAmount);
  } else {
    HideItem(kCurrencyRate);
    HideItem(kBaseAmount);
  }
  if (banking && !posted && (!keepAllBanks || payingInvoices || refreshBanks)) ShowBanks(!keepAllBanks);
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
