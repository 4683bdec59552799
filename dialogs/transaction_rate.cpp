#include "dialogs/transaction_rate.h"

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

constexpr std::int32_t kRateFormat = 9;
constexpr double kSmallestRate = 0.0000001;

double ParseRate(const std::string& text) {
  Str255 typed = {0};
  StringToPStr(text, typed);
  StartNumFormatter();  // the locale's separators are read once the formatter exists
  return CNumFormatter::ParseNumber(kRateFormat, typed);
}

}  // namespace

std::string FormatRate(double rate) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kRateFormat, rate, text);
  return PStrToString(text);
}

CSetTransRate::CSetTransRate(TransactionRateRecord& record) : mRecord(record) {
  Str255 code = {0};
  StringToPStr(record.currency, code);
  mSystemRate = GetCurrencyRateForPeriod(code, record.period);
  mUseSystem = RatesEqual(record.rate, 0);
  mRateText = FormatRate(mUseSystem ? mSystemRate : record.rate);
}

std::string CSetTransRate::Line(const std::string& rate) const {
  return "1 " + Currencies().homeCode + " = " + rate + " " + mRecord.currency;
}

std::string CSetTransRate::SystemRateText() const { return Line(FormatRate(mSystemRate)); }

std::string CSetTransRate::NewRateText() const {
  if (mRecord.currency.empty() || SameCaseless(mRecord.currency, Currencies().homeCode)) return {};
  return Line(mRateText);
}

bool CSetTransRate::OKEnabled() const { return ParseRate(mRateText) > kSmallestRate; }

void CSetTransRate::After() { mRecord.rate = mUseSystem ? 0 : ParseRate(mRateText); }
