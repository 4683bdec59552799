/*
 * Answers rate questions about a tax code and divides a line's tax between GST and the secondary
 * tax, looking codes up in the table passed in. A composite's combination text is parsed into
 * components joined by + or *, whose rates are read back through the same table.
 * FirstComponentRate and SecondaryRate split a composite's rate in two, while CalculateByType
 * walks the components in order and hands out rounded shares of the tax already on the line.
 * Nothing is kept between calls, and the line itself is only read.
 */
#include "accounting/tax_calculation.h"

#include <cmath>
#include <string>
#include <vector>

#include "accounting/currency.h"
#include "accounting/tax_table.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/tax_rate.h"

namespace {

// A component of a Combination and the operator written before it ('+' for the first).
struct SComponent {
  std::string code;
  char joiner;
};

// The components up to the first empty one.
std::vector<SComponent> ComponentsOf(CTaxRate& entry) {
  Str255 text;
  entry.GetFieldText(TaxRateFields::Combination, text);
  const std::string combination = PStrToString(text);
  std::vector<SComponent> out;
  char joiner = '+';
  std::size_t at = 0;
  // "G*Q" gives G with '+' and Q with '*'. The <= lets a trailing operator, as in "G+", reach an
  // empty last piece and stop there.
  while (at <= combination.size()) {
    const std::size_t end = combination.find_first_of("+*", at);
    const std::string code = combination.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (code.empty()) break;
    out.push_back({code, joiner});
    if (end == std::string::npos) break;
    joiner = combination[end];
    at = end + 1;
  }
  return out;
}

double RateOfText(CTaxTab& table, const std::string& code, Date1904 date) {
  Str255 part;
  StringToPStr(code, part);
  return table.RateForCode(part, date);
}

}  // namespace

double FirstComponentRate(CTaxTab& table, ConstStr255Param code, Date1904 date) {
  CTaxRate* entry = table.FindRate(code);
  if (!entry) return 0;
  if (entry->Type() != kTaxComposite) return entry->SimpleRate(date);
  const std::vector<SComponent> parts = ComponentsOf(*entry);
  return parts.empty() ? 0 : RateOfText(table, parts.front().code, date);
}

double SecondaryRate(CTaxTab& table, ConstStr255Param code, Date1904 date) {
  CTaxRate* entry = table.FindRate(code);
  if (!entry || entry->Type() != kTaxComposite) return 0;
  // For G*Q at 5 % and 9.975 % this is 1.05 * 1.09975 - 1 - 0.05 = 0.1047375, so the tax on tax
  // falls to the secondary part.
  return entry->CombinedRate(date, table) - FirstComponentRate(table, code, date);
}

double ReversedRateForCode(CTaxTab& table, ConstStr255Param code, Date1904 date) {
  CTaxRate* entry = table.FindRate(code);
  if (!entry || entry->Type() != kTaxReversed) return 0;
  const Date1904 changeover = RawValue<Date1904>(*entry, TaxRateFields::Date);
  // The changeover date itself already takes the second rate. Stored percentages become fractions,
  // 9 giving 0.09.
  return entry->GetNumber(date < changeover ? TaxRateFields::ReversedRate1 : TaxRateFields::ReversedRate2) / 100;
}

bool CalculateByType(CTaxTab& table, ConstStr255Param code, CRecord& detail, Date1904 date, double& gst,
                     double& pst) {
  gst = 0;
  pst = 0;
  const double tax = detail.GetNumber(DetailFields::Tax);
  const double net = detail.GetNumber(DetailFields::Gross) - tax;
  CTaxRate* entry = table.FindRate(code);
  if (!entry) {
    LogMessage("[ERROR] The tax rate %s does not exist.", PStrToString(code).c_str());
    return false;
  }
  switch (entry->Type()) {
    case kTaxGST: gst = tax; return true;
    case kTaxSecondary: pst = tax; return true;
    case kTaxComposite: break;
    default: return true;
  }
  // Unknown components are refused before any share is given out.
  std::vector<CTaxRate*> entries;
  const std::vector<SComponent> parts = ComponentsOf(*entry);
  for (const SComponent& part : parts) {
    Str255 partCode;
    StringToPStr(part.code, partCode);
    CTaxRate* component = table.FindRate(partCode);
    if (!component) {
      LogMessage("[ERROR] The tax rate %s does not exist.", part.code.c_str());
      return false;
    }
    entries.push_back(component);
  }
  const double s = tax < 0 ? -1 : 1;
  double m = 1, sum = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const double g = RateOfText(table, parts[i].code, date);
    // m is the price factor reached so far, starting at 1. '*' taxes the price including earlier
    // components, '+' the bare net.
    const double u = parts[i].joiner == '*' ? m * (1 + g) : m + g;
    const double raw = (u - m) * net;
    double share = RoundMoneySigned(raw);
    // s mirrors credits so that one comparison caps both signs: with 5 + 7 % on 100 and a tax of
    // 11, the second share drops from 7 to 6.
    if ((share + sum) * s > tax * s) share = tax - sum;
    if (share * s < 0) share = 0;
    sum += share;
    const std::int16_t type = entries[i]->Type();
    // A component of another type still uses up its share and moves m, but counts in neither part.
    if (type == kTaxGST) gst += share;
    if (type == kTaxSecondary) pst += share;
    m = u;
  }
  return true;
}
