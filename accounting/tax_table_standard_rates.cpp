// The standard tax codes a new document starts with, by locale, and CreateStandardTaxRates
// that adds them to the tax table with the document's control accounts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "accounting/data/standard_tax_rates_table.h"
#include "accounting/tax_table.h"
#include "accounting/tax_table_internal.h"
#include "foundation/dates.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"

using accounting_data::kStandardTaxRatesTable;

namespace {

using namespace tax_table_detail;

// The standard rates by locale: accounting/data/standard_tax_rates.tsv, one row a code in
// the order the codes are added; rates in percent ("all": every amount on the code is
// tax), the changeover date as YYYY-MM-DD (empty: rate2 always applies).
enum RateColumn { kLocale, kCode, kName, kRate1, kChangeover, kRate2, kType, kCombination };

// A rate cell: the percentage, or infinity for "all".
double RateCell(const char* cell) {
  if (std::string_view(cell) == "all") return std::numeric_limits<double>::infinity();
  return std::strtod(cell, nullptr);
}

// The changeover date of the row; 0 when it has none.
Date1904 ChangeoverCell(const char* cell) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(cell, "%d-%d-%d", &year, &month, &day) != 3) return 0;
  return MakeDate(day, month, year);
}

}  // namespace

void CreateStandardTaxRates(CTaxTab& table) {
  MTaxDocumentSettings& settings = TaxDocumentSettings();
  const bool us = settings.CountryLetter() == 'U';
  table.SetChanged();

  CTaxRate& none = *table.AppendNewEntry();
  PutText(none, TaxRateFields::TaxCode, "*", 5);
  PutText(none, TaxRateFields::RateName, "System (" + settings.TaxName() + " n/a)", 59);
  PutShort(none, TaxRateFields::Type, us ? kTaxSecondary : kTaxGST);

  const std::string pstSuspense = settings.PstSuspenseAccount();
  const std::string gstReceived = AccountWithSystem("GR", pstSuspense);
  const std::string gstPaid = AccountWithSystem("GP");
  const bool quebec = settings.Sublocale() == "QC";
  std::string qstReceived = gstReceived, qstPaid = gstPaid;
  if (quebec) {
    const std::string secondReceived = AccountWithSystem("GR", pstSuspense, 2);
    const std::string secondPaid = AccountWithSystem("GP", "", 2);
    if (!secondReceived.empty()) qstReceived = secondReceived;
    if (!secondPaid.empty()) qstPaid = secondPaid;
  }
  const std::string pstReceived =
      !pstSuspense.empty() && AccountHasSystem(pstSuspense, "GR") ? pstSuspense : gstReceived;

  const std::string locale = settings.LocaleCode();
  const TsvTable& rates = kStandardTaxRatesTable;
  for (std::size_t row = 0; row < rates.rows; ++row) {
    if (locale != rates.Cell(row, kLocale)) continue;
    CTaxRate& entry = *table.AppendNewEntry();
    const std::string code = rates.Cell(row, kCode);
    const bool qst = quebec && code == "Q";
    PutText(entry, TaxRateFields::TaxCode, code, 5);
    PutText(entry, TaxRateFields::RateName, rates.Cell(row, kName), 59);
    PutText(entry, TaxRateFields::RecAccount, qst ? qstReceived : gstReceived, 7);
    PutText(entry, TaxRateFields::PaidAccount, qst ? qstPaid : gstPaid, 7);
    const double rate1 = RateCell(rates.Cell(row, kRate1));
    const double rate2 = RateCell(rates.Cell(row, kRate2));
    if (std::isinf(rate1)) {
      entry.SetField(TaxRateFields::Rate1, &rate1);
      entry.SetField(TaxRateFields::Rate2, &rate2);
      continue;
    }
    const auto type = static_cast<std::int16_t>(std::atoi(rates.Cell(row, kType)));
    const bool reversed = type == kTaxReversed;
    entry.SetField(reversed ? TaxRateFields::ReversedRate1 : TaxRateFields::Rate1, &rate1);
    entry.SetField(reversed ? TaxRateFields::ReversedRate2 : TaxRateFields::Rate2, &rate2);
    PutShort(entry, TaxRateFields::Type, type);
    if (type == kTaxSecondary) PutText(entry, TaxRateFields::RecAccount, pstReceived, 7);
    PutText(entry, TaxRateFields::Combination, rates.Cell(row, kCombination), 31);
    const Date1904 changeover = ChangeoverCell(rates.Cell(row, kChangeover));
    entry.SetField(TaxRateFields::Date, &changeover);
  }
}
