// The arithmetic of detail lines as the transaction window keeps it: one line's tax, net and
// gross at its tax code's rate (RecalcLineTax), a typed percentage of the transaction total,
// the running totals over the lines (SumLines) and the totals the grid's footer shows
// (FooterCells). Money is stored in whole cents, so net, tax and gross always add up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CDetail;

// Beyond this tax + net a line's amounts are zeroed.
constexpr double kLargestLineTotal = 99999999999.0;

// Recomputes the line's tax at rate (a fraction; +infinity: the whole amount is tax) from its
// gross (net and tax follow) or from its net (tax and gross follow). Answers true for an
// all-tax rate; an account line computed from its net then first takes its net as its gross.
// A total out of range zeroes net, tax and gross.
bool RecalcLineTax(CDetail& line, std::uint16_t type, bool fromGross, double rate);
// The rate of a tax code on a date; "*" and unknown codes 0.
double LineTaxRate(const std::string& taxCode, Date1904 date);

// The tax on an amount of the product (an order's freight) on a transaction of the type: at
// the tax code of the account the product's amounts go to (its COGAcct on a purchase order,
// else its SalesAcct), "*" when the document keeps no tax, rounded to cents; 0 when no
// product has the code.
double CalcLineTax(std::uint16_t type, const std::string& productCode, double amount, Date1904 date);

// The number typed before "%" in text, when it has one ("25%" gives 25).
std::optional<double> TypedPercentage(const std::string& text);

// The window's running totals over the detail lines.
struct LineTotals {
  double debits = 0, credits = 0, tax = 0, gross = 0;
  double lineCost = 0, orderLinesCost = 0, orderLinesGross = 0, orderLinesTax = 0, orderTotal = 0;
};

// The totals of the lines of a transaction of the type on the date; item lines also sum
// their costs; an order layout adds its freight (amount and tax) to its side. A journal's
// lines first take their net as their gross.
LineTotals SumLines(const std::vector<CDetail*>& lines, std::uint16_t type, Date1904 date, bool itemLines,
                    bool orderLayout, double freightAmount = 0, double freightTax = 0);

// Edit > Adjust GST Rounding: moves the lines' tax (and gross) a cent at a time until their
// total gross meets the transaction total: first only lines whose exact tax (rateOf(line) x
// net) lies on a half cent, then every line in turn. The difference is first rounded to
// cents and the passes are bounded, so a total typed with more than two decimals ends too.
// Refused (false, nothing changed) when the difference is larger than about a cent a line.
// beeps counts the passes beyond the sixth (the window beeps once for them).
bool AdjustTaxRounding(const std::vector<CDetail*>& lines, std::uint16_t type, double totalGross, double enteredGross,
                       const std::function<double(CDetail&)>& rateOf, bool* tooManyPasses = nullptr);

// One footer text: a column (from 0), a footer line (from 1) and the text ("" empty).
struct FooterCell {
  std::int32_t column = 0, line = 1;
  std::string text;
  bool operator==(const FooterCell&) const = default;
};
// The column of item lines' Extension, where their footer stacks the net, tax and gross.
constexpr std::int32_t kItemFooterColumn = 6;
// The footer texts of the grid for the totals: by journal kind on a journal, the field 12
// column of an order, the Extension column of item lines (or of a footer of more than two
// lines), else the Net, GST and Gross columns of account lines. columnOfField gives the
// column of a field of the shown set.
std::vector<FooterCell> FooterCells(const LineTotals& totals, std::uint16_t type, std::int16_t journalKind,
                                    bool orderLayout, bool itemLines, std::int32_t footerLines, bool taxUsed,
                                    const std::function<std::int32_t(std::int16_t field)>& columnOfField);
// An amount as the grid shows money ("1,234.50").
std::string AmountText(double amount);
