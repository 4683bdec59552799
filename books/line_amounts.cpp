/*
 * Keeps the net, tax and gross of detail lines consistent and turns them into the totals and texts
 * shown under the grid. A tax code and date give a rate, the rate recalculates a line in place,
 * the lines are summed into a LineTotals, and the footer cells are formatted from that. Rounding
 * adjustment works on the lines afterwards, so totals taken before it are out of date. No state is
 * kept between calls: results live in the CDetail lines passed in or in the returned values. An
 * infinite rate stands for an amount that is all tax and is handled apart from ordinary rates.
 */
#include "books/line_amounts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

constexpr std::int32_t kMoneyFormat = 1;

double Field(CDetail& line, std::int16_t field) { return line.GetNumber(field); }

}  // namespace

// An empty code and "*" answer 0 without a look-up. The result can be infinite for an all-tax
// code, so test for that before multiplying by it.
double LineTaxRate(const std::string& taxCode, Date1904 date) {
  if (taxCode.empty() || taxCode == "*") return 0;
  return TaxCodeRate(taxCode, date);
}

// Works from one side to the other two. From a gross of 10.00 at 0.15 the net is 8.70 and the tax
// the remaining 1.30; from a net of 33.33 the tax is 5.00 and the gross 38.33.
bool RecalcLineTax(CDetail& line, std::uint16_t type, bool fromGross, double rate) {
  const bool allTax = std::isinf(rate) && rate > 0;
  // An infinite rate cannot be multiplied by the net, so the net becomes the gross and the other
  // branch does the work: a net of 50 ends as net 0, tax 50, gross 50.
  if (allTax && !fromGross) {
    SetMoneyField(line, DetailFields::Gross, line.RNet(type));
    fromGross = true;
  }
  double net = 0, tax = 0;
  if (fromGross) {
    const double gross = Field(line, DetailFields::Gross);
    net = allTax ? 0 : RoundToCents(gross / (1 + rate));
    // The net is written and read back before the tax is taken as the difference, so the tax
    // matches the net as stored and the two add up to the gross exactly.
    line.WNet(net, type);
    net = line.RNet(type);
    SetMoneyField(line, DetailFields::Tax, gross - net);
  } else {
    net = line.RNet(type);
    SetMoneyField(line, DetailFields::Tax, RoundToCents(net * rate));
    SetMoneyField(line, DetailFields::Gross, Field(line, DetailFields::Tax) + net);
  }
  tax = Field(line, DetailFields::Tax);
  // The absolute value is tested, so large negative totals are zeroed too. All three amounts go
  // together, which keeps them consistent.
  if (std::fabs(tax + line.RNet(type)) > kLargestLineTotal) {
    line.WNet(0, type);
    SetMoneyField(line, DetailFields::Tax, 0);
    SetMoneyField(line, DetailFields::Gross, 0);
  }
  return allTax;
}

double CalcLineTax(std::uint16_t type, const std::string& productCode, double amount, Date1904 date) {
  if (productCode.empty()) return 0;
  Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, productCode);
  if (!product) return 0;
  std::string account = TextOf(*product, type == kTransPO ? ProductFields::COGAcct : ProductFields::SalesAcct);
  // Keeps the part before the first dash, at most 7 characters: "4300-RETL" gives "4300". Without
  // a dash the length limit alone applies.
  account = account.substr(0, std::min<std::size_t>(account.find('-'), 7));
  std::string taxCode = "*";
  // The code stays "*", and the tax therefore 0, when account tax codes are not in use or the
  // account is not found.
  if (!AccountServices().NoAccountTaxCodes())
    if (Owned<CRecord> found = FindRecordByText(kAccountTable, AccountFields::Code, account))
      taxCode = TextOf(*found, AccountFields::TaxCode).substr(0, 5);
  const double rate = LineTaxRate(taxCode, date);
  // An all-tax rate gives no tax here, as the product would be infinite.
  return std::isinf(rate) ? 0 : RoundToCents(amount * rate);
}

std::optional<double> TypedPercentage(const std::string& text) {
  const std::size_t percent = text.find('%');
  if (percent == std::string::npos) return std::nullopt;
  std::string number;
  // Commas and spaces are dropped because strtod would stop at them: "1,250 %" gives 1250.
  for (char c : text.substr(0, percent))
    if (c != ',' && c != ' ') number += c;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (number.empty() || end == number.c_str()) return std::nullopt;
  return value;
}

// Changes the lines as well as reading them: a journal line's gross is overwritten, and other
// lines have their order gross recomputed.
LineTotals SumLines(const std::vector<CDetail*>& lines, std::uint16_t type, Date1904 date, bool itemLines,
                    bool orderLayout, double freightAmount, double freightTax) {
  LineTotals t;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    CDetail& line = **it;
    t.debits += Field(line, DetailFields::Debit);
    t.credits += Field(line, DetailFields::Credit);
    t.tax += Field(line, DetailFields::Tax);
    if (type == kTransJN) SetMoneyField(line, DetailFields::Gross, line.RNet(type));
    t.gross += Field(line, DetailFields::Gross);
    if (itemLines) {
      t.lineCost += Field(line, DetailFields::StockQty) * Field(line, DetailFields::CostPrice);
      t.orderLinesCost += Field(line, DetailFields::OrderQty) * Field(line, DetailFields::CostPrice);
    }
    if (type != kTransJN) {
      // Has to run before orderGross is read, since it fills that member.
      line.ComputeOrderGross(type, date);
      t.orderTotal += MoneyToDouble(line.orderGross);
      t.orderLinesTax += line.OrderTax(type, date);
    }
  }
  // Copied before freight is added, so it covers the lines alone while orderTotal goes on to
  // include freight.
  t.orderLinesGross = t.orderTotal;
  // Freight joins the debits of a purchase order, else the credits, and the gross is then rebuilt.
  // Lines of 100 with tax 15 and freight of 10 with tax 1.50 give 110, 16.50 and 126.50.
  if (orderLayout) {
    (type == kTransPO ? t.debits : t.credits) += freightAmount;
    t.tax += freightTax;
    t.gross = t.tax + (type == kTransPO ? t.debits : t.credits);
    t.orderTotal += freightTax + freightAmount;
  }
  return t;
}

bool AdjustTaxRounding(const std::vector<CDetail*>& lines, std::uint16_t type, double totalGross, double enteredGross,
                       const std::function<double(CDetail&)>& rateOf, bool* tooManyPasses) {
  constexpr int kPassesBeforeWarning = 6, kMostPasses = 100;
  double difference = RoundToCents(totalGross - enteredGross);
  // Two lines may be out by 0.02 (1.999998 is not above 2) but not by 0.03. The factor just under
  // 100 leaves room for floating-point error. On refusal tooManyPasses is left as it was.
  if (std::fabs(difference) * 99.9999 > double(lines.size())) return false;
  if (tooManyPasses) *tooManyPasses = false;
  for (int pass = 0; pass < kMostPasses && !IsZeroAmount(difference); ++pass) {
    if (pass == kPassesBeforeWarning && tooManyPasses) *tooManyPasses = true;
    for (CDetail* line : lines) {
      if (IsZeroAmount(difference)) break;
      const double tax = Field(*line, DetailFields::Tax);
      // The first pass takes only lines where rounding could have gone either way: 0.50 at 0.15 is
      // 0.075, stored as 0.08. Later passes take any line, even one without tax.
      if (pass == 0) {
        if (IsZeroAmount(tax)) continue;
        const double exact = rateOf(*line) * line->RNet(type);
        if (std::fabs(std::fabs(exact - tax) - 0.005) > kMoneyTolerance) continue;
      }
      // Lines totalling 99.99 against an entered 100.00 differ by -0.01, so a cent is added. Tax
      // and gross move together, which leaves the net alone.
      const double step = difference < 0 ? 0.01 : -0.01;
      SetMoneyField(*line, DetailFields::Tax, RoundToCents(tax + step));
      SetMoneyField(*line, DetailFields::Gross, RoundToCents(Field(*line, DetailFields::Gross) + step));
      // Rounded at each step so that small errors do not build up and the loop can reach zero.
      difference = RoundToCents(difference + step);
    }
  }
  return true;
}

std::string AmountText(double amount) {
  Str255 out = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, amount, out);
  return PStrToString(out);
}

std::vector<FooterCell> FooterCells(const LineTotals& t, std::uint16_t type, std::int16_t journalKind, bool orderLayout,
                                    bool itemLines, std::int32_t footerLines, bool taxUsed,
                                    const std::function<std::int32_t(std::int16_t field)>& columnOfField) {
  const bool purchase = type == kTransCP || type == kTransCI;
  // Without tax in use only the tax text is blank; the gross is still shown.
  const std::string taxText = taxUsed ? AmountText(t.tax) : std::string();
  if (type == kTransJN) {
    // Kinds 6 and 7 show debits less credits, 3 shows nothing, and kinds not listed show the
    // larger side.
    switch (journalKind) {
      case 0: return {{3, 1, AmountText(t.debits)}, {4, 1, AmountText(t.credits)}};
      case 6: return {{4, 1, AmountText(t.debits - t.credits)}};
      case 7: return {{5, 1, AmountText(t.debits - t.credits)}};
      case 3: return {};
      default: return {{4, 1, AmountText(std::max(t.debits, t.credits))}};
    }
  }
  if (orderLayout) {
    const std::int32_t column = columnOfField(DetailFields::Debit);
    return {{column, 1, AmountText(type == kTransPO ? t.debits : t.credits)}, {column, 2, taxText},
            {column, 3, AmountText(t.gross)}};
  }
  // Item lines, or a footer of more than two lines, stack the three totals in one column;
  // otherwise they stand side by side on the first footer line.
  if (itemLines || footerLines > 2)
    return {{kItemFooterColumn, 1, AmountText(purchase ? t.debits : t.credits)},
            {kItemFooterColumn, 2, taxText},
            {kItemFooterColumn, 3, AmountText(t.gross)},
            {3, 1, ""}};
  return {{5, 1, taxText}, {6, 1, AmountText(t.gross)}, {3, 1, AmountText(purchase ? t.debits : t.credits)}};
}
