// The rules of the Tax Code window that need no window: a composite code's sub-tax lines
// and its Combination text ("G*P": codes joined by '+' added or '*' compounded), its
// effective rate, the checks a sub-tax code must pass, what an entry needs before OK is
// offered, and the texts of the Tax Rates list's rate cells. The window and its grid
// (recwin/tax_code_window.h, recwin/combined_tax_grid.h) call these with their own copy of
// the tax table. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CTaxRate;
class CTaxTab;
class MTaxTable;

constexpr std::size_t kTaxCodeBytes = 5, kTaxNameBytes = 59, kTaxAccountBytes = 7, kCombinationBytes = 31;
// A composite holds at most this many sub-tax lines (Add stops beyond six).
constexpr std::size_t kMostSubTaxLines = 7;

// One sub-tax line: its code, and whether it is compounded (never the first line).
struct SubTaxLine {
  std::string code;
  bool compound = false;
  bool operator==(const SubTaxLine&) const = default;
};

// The lines of a Combination: the runs between '+' and '*'; a run after '*' is compounded.
std::vector<SubTaxLine> ParseCombination(const std::string& combination);
// The Combination of lines: the first code, then '*' or '+' and each further code.
std::string JoinCombination(const std::vector<SubTaxLine>& lines);
// The effective rate of the lines on the date as a fraction: x = 1, each line's rate r
// multiplies (1 + r) when compounded, else adds r; x - 1.
double EffectiveCompositeRate(const std::vector<SubTaxLine>& lines, MTaxTable& table, Date1904 date);

// Why a code typed into a sub-tax line is refused.
enum class SubTaxRefusal { kNone, kUnknown, kComposite, kStar, kAllTax, kRepeated };
// Checks code for line row of lines against the table; ownCode is the code of the
// composite being edited, which may not contain itself.
SubTaxRefusal CheckSubTax(const std::string& code, std::int32_t row, const std::vector<SubTaxLine>& lines,
                          CTaxTab& table, const std::string& ownCode);
// The coach tip of a refusal ("" for kNone and kUnknown, which are refused silently).
std::string SubTaxRefusalText(SubTaxRefusal refusal);

// What the window holds when OK is considered.
struct TaxCodeEntry {
  std::int16_t type = 1;  // 1 GST/VAT, 2 sales tax, 3 composite, 4 reversed
  std::string code, paidAccount, receivedAccount;
  bool isNew = true;
  bool codeTaken = false;  // a new code that another TaxRate record already has
  bool ratesValid = true;  // the typed rates read as numbers of 0 or more
  std::vector<SubTaxLine> lines;
};
// Whether OK may be offered; a GST line after a sales-tax line sets tip to "GST must
// precede sales taxes", lines whose Combination would not fit its 31 bytes "Too many
// sub-taxes for one composite code" (else tip is emptied).
bool TaxCodeEntryAcceptable(const TaxCodeEntry& entry, CTaxTab& table, std::string& tip);
// The save check of a composite: at least two lines and every code in the table.
bool CompositeLinesSavable(const std::vector<SubTaxLine>& lines, CTaxTab& table);

// A typed rate: empty is 0; otherwise the whole text must be a finite number of 0 or
// more (false, rate untouched, when not). rate may be null.
bool ParseRateText(const std::string& text, double* rate);
// A rate for a field: up to four decimals, trailing zeros dropped ("12.5", "15").
std::string RateFieldText(double rate);

// Whether a code is special: it begins with '*'.
bool IsSpecialTaxCode(const std::string& code);

// The columns of the Tax Rates list that are not fields.
constexpr std::int16_t kRate1Column = -1, kRate2Column = -2, kRateTodayColumn = -3;
// The text of a rate column (rates x 100 in number format 12; reversed rates after "* "),
// or of the changeover date of a composite (empty). handled is false for other columns.
std::string TaxListCellText(CTaxRate& rate, std::int16_t field, MTaxTable& table, Date1904 today, bool& handled);
