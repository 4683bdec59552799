// The standard tax codes a new document starts with, by locale, and CreateStandardTaxRates
// that adds them to the tax table with the document's control accounts.
#include <limits>
#include <string>

#include "accounting/tax_table.h"
#include "accounting/tax_table_internal.h"
#include "foundation/dates.h"
#include "records/field_numbers.h"


namespace {

using namespace tax_table_detail;

// The marker of an All tax row: every amount on the code is tax.
constexpr double kAllTax = -1;

struct SStandardTaxRate {
  const char* locale;  // the document's locale code, matched exactly
  const char* code;
  const char* name;
  double rate1;  // percent, before the changeover date
  struct {
    int day, month, year;
  } changeover;  // all 0: no changeover, rate2 always applies
  double rate2;  // percent, on and after the changeover date
  std::int16_t type;
  const char* combination;
};

// Rates in percent; rows of one locale in the order the codes are added.
constexpr SStandardTaxRate kStandardTaxRates[] = {
    {"A", "G", "Standard GST", 10, {0, 0, 0}, 10, 1, ""},
    {"A", "I", "Input Taxed", 0, {0, 0, 0}, 0, 1, ""},
    {"A", "C", "Capital Acquisitions", 10, {0, 0, 0}, 10, 1, ""},
    {"A", "ADJ", "Adjustments", 10, {0, 0, 0}, 10, 1, ""},
    {"A", "F", "GST Free", 0, {0, 0, 0}, 0, 1, ""},
    {"A", "X", "Exports", 0, {0, 0, 0}, 0, 1, ""},
    {"A", "W", "Salary and Wage Payments", 0, {0, 0, 0}, 0, 1, ""},
    {"A", "P", "Amounts Withheld from Wages", 0, {0, 0, 0}, 0, 1, ""},
    {"A", "U", "Withheld No ABN", 46.5, {0, 0, 0}, 46.5, 1, ""},
    {"A", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"N", "G", "Normal GST", 12.5, {1, 10, 2010}, 15, 1, ""},
    {"N", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"N", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"N", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"G", "V", "VAT", 17.5, {4, 1, 2011}, 20, 1, ""},
    {"G", "VR", "Reduced VAT", 5, {0, 0, 0}, 5, 1, ""},
    {"G", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"G", "EU", "Other EU Sales/Purchases", 0, {0, 0, 0}, 0, 1, ""},
    {"G", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"G", "A", "All VAT", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"E", "V", "VAT", 0, {0, 0, 0}, 0, 1, ""},
    {"E", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"E", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"E", "A", "All VAT", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"V", "V", "VAT", 14, {1, 4, 2018}, 15, 1, ""},
    {"V", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"V", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"V", "A", "All VAT", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"F", "V", "VAT", 12.5, {0, 0, 0}, 12.5, 1, ""},
    {"F", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"F", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"F", "A", "All VAT", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"M", "G", "GST (SR/TX)", 0, {1, 4, 2015}, 6, 1, ""},
    {"M", "E", "Exempt (ES/EP)", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "Z", "Zero Rated (ZP/ZRE)", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "ZRL", "Zero Rated Local Supplies", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "A", "GST on Imports (IM)", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"M", "IM", "Imported Goods", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "IS", "Special Import Schemes", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "BL", "Not Claimable", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "NR", "Non-registered", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "OP", "Purchases outside GST Scope", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "E43", "Incidental Exempt Purchases (TX-E43)", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "N43", "Incidental Exempt Purchases (TX-N43)", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "RE", "Residual Input Tax (TX-RE)", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "ES", "Exempt Supplies", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "S43", "Incidental Exempt Supplies (ES43)", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "DS", "Deemed Supplies", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "OS", "Sales Outside GST Scope", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "GP", "Purchases with disregarded GST", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "AJP", "Adjustments to Input Tax", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "RS", "Relief Supply under GST", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "GS", "Disregarded Supplies", 0, {0, 0, 0}, 0, 1, ""},
    {"M", "AJS", "Adjustments to Output Tax", 6, {0, 0, 0}, 6, 1, ""},
    {"M", "C", "Capital Goods Acquisition/Disposal", 6, {0, 0, 0}, 6, 1, ""},
    {"X", "V", "VAT", 13, {0, 0, 0}, 13, 1, ""},
    {"X", "A", "All VAT", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"X", "E", "Exempt", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "G", "GST (SR/TX7)", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "E", "Exempt (ES33/EP)", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "Z", "Zero Rated (ZR/ZP)", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "A", "GST on Imports (IM)", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"S", "IM", "Imported Goods", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "ME", "Major Importes Scheme", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "BL", "Not Claimable", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "NR", "Non-registered", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "OP", "Purchases outside GST Scope", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "E33", "Reg 33 Exempt Purchases", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "EN3", "Non Reg 33 Exempt Purchases", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "RE", "Residual Input Tax", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "ESN", "Non Reg 33 Exempt Sales", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "DS", "Deemed Supplies", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "OS", "Sales Outside GST Scope", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "IGD", "Import Deferment(IGDS) ", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "RCM", "Reg 33 Exempt Sales Financial", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "GPG", "SRCA-S Customer accounting supply made by the supplier", 0, {0, 0, 0}, 0, 1, ""},
    {"S", "CAA", "SRCA-C CA supply made by the customer on supplier's behalf", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"S", "CAG", "TXCA Std-rated purchase of prescribed gds subject to CA", 8, {1, 1, 2024}, 9, 1, ""},
    {"S", "LVRC", "Low Value Services Reverse Charge", 0, {1, 1, 2024}, 9, 4, ""},
    {"S", "LVRC-", "Low Value Services non-claimable", 0, {1, 1, 2024}, 0, 1, ""},
    {"S", "EMREM", "Remote services supplied by electronic marketplace operator", 0, {1, 1, 2024}, 9, 1, ""},
    {"S", "LVGS", "Imported low-value goods supplied", 0, {1, 1, 2024}, 9, 1, ""},
    {"S", "LVOWN", "Own supply of imported low-value goods", 0, {1, 1, 2024}, 9, 1, ""},
    {"C", "T", "GST and PST", 0, {1, 1, 2008}, 0, 3, "G+P"},
    {"C", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C", "P", "PST", 7, {1, 1, 2008}, 5, 2, ""},
    {"C-BC", "T", "GST and PST", 0, {1, 4, 2013}, 0, 3, "G+P"},
    {"C-BC", "G", "GST", 5, {1, 4, 2013}, 5, 1, ""},
    {"C-BC", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-BC", "E", "GST Exempt", 0, {1, 4, 2013}, 0, 1, ""},
    {"C-BC", "Z", "GST Zero Rated", 0, {1, 4, 2013}, 0, 1, ""},
    {"C-BC", "P", "PST", 0, {1, 4, 2013}, 7, 2, ""},
    {"C-AB", "T", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-AB", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-AB", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-AB", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-AB", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-SK", "T", "GST and PST", 0, {1, 1, 2008}, 0, 3, "G+P"},
    {"C-SK", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-SK", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-SK", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-SK", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-SK", "P", "PST", 5, {23, 3, 2017}, 6, 2, ""},
    {"C-MB", "T", "GST and PST", 0, {1, 1, 2008}, 0, 3, "G+P"},
    {"C-MB", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-MB", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-MB", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-MB", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-MB", "P", "PST", 7, {1, 7, 2013}, 8, 2, ""},
    {"C-ON", "H", "HST", 13, {1, 7, 2010}, 13, 1, ""},
    {"C-ON", "Z", "Zero Rated", 0, {1, 7, 2010}, 0, 1, ""},
    {"C-ON", "E", "Exempt", 0, {1, 7, 2010}, 0, 1, ""},
    {"C-ON", "A", "All HST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-QC", "T", "GST and QST", 0, {1, 1, 2008}, 0, 3, "G+Q"},
    {"C-QC", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-QC", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-QC", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-QC", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-QC", "Q", "QST", 9.975, {1, 1, 2013}, 9.975, 1, ""},
    {"C-NB", "H", "HST", 14, {1, 1, 2008}, 13, 1, ""},
    {"C-NB", "Z", "Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NB", "E", "Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NB", "A", "All HST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-NS", "H", "HST", 13, {1, 7, 2010}, 15, 1, ""},
    {"C-NS", "Z", "Zero Rated", 0, {0, 0, 0}, 0, 1, ""},
    {"C-NS", "E", "Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NS", "A", "All HST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-PE", "H", "HST", 14, {1, 4, 2013}, 14, 1, ""},
    {"C-PE", "Z", "Zero Rated", 0, {1, 4, 2013}, 0, 1, ""},
    {"C-PE", "E", "Exempt", 0, {1, 4, 2013}, 0, 1, ""},
    {"C-PE", "A", "All HST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-NL", "H", "HST", 14, {1, 1, 2008}, 13, 1, ""},
    {"C-NL", "Z", "Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NL", "E", "Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NL", "A", "All HST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-YT", "T", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-YT", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-YT", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-YT", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-YT", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NT", "T", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-NT", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-NT", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-NT", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NT", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NU", "T", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-NU", "G", "GST", 6, {1, 1, 2008}, 5, 1, ""},
    {"C-NU", "A", "All GST", kAllTax, {0, 0, 0}, kAllTax, 1, ""},
    {"C-NU", "E", "GST Exempt", 0, {1, 1, 2008}, 0, 1, ""},
    {"C-NU", "Z", "GST Zero Rated", 0, {1, 1, 2008}, 0, 1, ""},
    {"U", "STA", "State Tax", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "CIT", "City Tax", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "CTY", "County Tax", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "USE", "Use Tax", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "ZER", "Zero Tax", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "EXE", "Exempt", 0, {0, 0, 0}, 0, 2, ""},
    {"U", "TAX", "Combined Tax", 0, {0, 0, 0}, 0, 3, "STA+CTY+CIT"},
};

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
  for (const SStandardTaxRate& row : kStandardTaxRates) {
    if (locale != row.locale) continue;
    CTaxRate& entry = *table.AppendNewEntry();
    const bool qst = quebec && std::string(row.code) == "Q";
    PutText(entry, TaxRateFields::TaxCode, row.code, 5);
    PutText(entry, TaxRateFields::RateName, row.name, 59);
    PutText(entry, TaxRateFields::RecAccount, qst ? qstReceived : gstReceived, 7);
    PutText(entry, TaxRateFields::PaidAccount, qst ? qstPaid : gstPaid, 7);
    if (row.rate1 == kAllTax) {
      const double all = std::numeric_limits<double>::infinity();
      entry.SetField(TaxRateFields::Rate1, &all);
      entry.SetField(TaxRateFields::Rate2, &all);
      continue;
    }
    const bool reversed = row.type == kTaxReversed;
    entry.SetField(reversed ? TaxRateFields::ReversedRate1 : TaxRateFields::Rate1, &row.rate1);
    entry.SetField(reversed ? TaxRateFields::ReversedRate2 : TaxRateFields::Rate2, &row.rate2);
    PutShort(entry, TaxRateFields::Type, row.type);
    if (row.type == kTaxSecondary) PutText(entry, TaxRateFields::RecAccount, pstReceived, 7);
    PutText(entry, TaxRateFields::Combination, row.combination, 31);
    const Date1904 changeover = MakeDate(row.changeover.day, row.changeover.month, row.changeover.year);
    entry.SetField(TaxRateFields::Date, &changeover);
  }
}
