// CTaxRate: the record object of table 8 TaxRate. Besides the deletion check it computes
// the effective rate of its tax code on a date: a simple rate that changes on a date, a
// second tax added or compounded, or (type 3) a combination of other codes whose rates
// come from the document's tax table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "records/record.h"

class CTaxRate;

// The document's tax table (CTaxTab of the accounting engine) as the tax-rate records use
// it; that engine implements it and installs the document's. Main thread.
class MTaxTable {
 public:
  virtual ~MTaxTable() = default;
  // True when the table is empty or holds the code.
  virtual bool HasCode(ConstStr255Param code) = 0;
  // The effective rate of the code on the date, as a fraction.
  virtual double RateForCode(ConstStr255Param code, Date1904 date) = 0;
  // The table's tax-rate record of the code; null when missing. Owned by the table.
  virtual CTaxRate* FindRate(ConstStr255Param code) = 0;
  // A simple code (type 1) that is the second component of some combined code.
  virtual bool IsSecondPartOfCombined(ConstStr255Param) { return false; }
  // The legacy combined-tax flag: simple codes rate with their combine rates and tax
  // returns count only the first part of a combined code's tax.
  virtual bool LegacyCombinedTax() { return false; }
  // The document's country letter ('A' Australia, 'C' Canada, ...).
  virtual char CountryLetter() { return 'N'; }
};

// The document's tax table (never null; until one is installed an empty table: it "holds"
// every code, rates 0, no records). Null restores that default.
MTaxTable& DocumentTaxTable();
void SetDocumentTaxTable(MTaxTable* table);

// A record of TaxRate; owns what CRecord owns. Rates are fractions (12.5 % gives 0.125).
class CTaxRate : public CRecordOf<CTaxRate> {
 public:
  // Type: 3 a combination of other codes, 4 reversed rates, 1 and others simple.
  static constexpr std::int16_t kSimpleType = 1;
  static constexpr std::int16_t kCombinedType = 3;
  // Combine bits: compound the second tax in the first / the second period.
  static constexpr std::int16_t kCompoundFirst = 0x1;
  static constexpr std::int16_t kCompoundSecond = 0x2;

  // CRecord's duplicate, then the six accumulated amounts and the report cycle cleared.
  void PrepareDuplicate() override;
  // Whether a TaxRate record window is open for the tax code.
  bool IsOpenInWindow() override;
  // True for an empty code, false for "*"; while the document's tax table holds the code,
  // false when a detail line or an account uses it; false when a combined code lists it;
  // else true. A search the engine refuses keeps the code.
  bool CanDelete() override;

  // The rate on the date; for a combined code the rate of its first component.
  double FirstRate(Date1904 date, MTaxTable& table);
  // The part of the rate that comes from codes of type 1.
  double Type1Rate(Date1904 date, MTaxTable& table);
  // The full rate on the date, a second tax or every component included.
  double CombinedRate(Date1904 date, MTaxTable& table);
  // The full rate of the second period (a combined code: on today's date).
  double CurrentCombinedRate(MTaxTable& table);
  // The component codes of a combined code in order (empty ones kept); none for other
  // types.
  std::vector<std::string> ComponentCodes();
  // A combined code that lists the code among its components (ASCII letters without case;
  // an empty component matches an empty code); false for other types.
  bool CombinationUsesCode(ConstStr255Param code);

  // Typed access to the fields the rates read.
  std::int16_t Type();
  // Rate1 before the change date, else Rate2, as a fraction.
  double SimpleRate(Date1904 date);

 private:
  // Rate r and second tax s (percent) combined: compounded or added, as a fraction.
  static double WithSecondTax(double r, double s, bool compound);
  // The components of Combination, each rate from rateOf; only components for which
  // takesPart answers true count (at most `limit` of them). The effective rate less 1.
  template <class RateOf, class TakesPart>
  double WalkComponents(RateOf rateOf, TakesPart takesPart, int limit);
  std::int16_t ShortField(std::int16_t field);
  Date1904 DateField(std::int16_t field);
};
