/*
 * Turns the text of a combined tax into sub-tax lines and back, works out its rate, and decides
 * which codes and entries are acceptable. ParseCombination makes the lines, CheckSubTax judges one
 * code against them, and TaxCodeEntryAcceptable judges the whole entry, using JoinCombination to
 * measure the text. The functions keep no state of their own: tables, dates and lines are passed
 * in. Rates come in two scales, percentages in the record's fields and fractions in RateText and
 * EffectiveCompositeRate.
 */
#include "books/tax_code_window_rules.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "accounting/tax_table.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/tax_rate.h"

namespace {

constexpr std::int32_t kListRateFormat = 12;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

CTaxRate* Find(CTaxTab& table, const std::string& code) {
  if (code.empty()) return nullptr;
  Str255 key = {0};
  StringToPStr(code, key);
  return table.FindRate(key);
}

std::string RateText(double fraction) {
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(kListRateFormat, fraction * 100, out));
}

}  // namespace

std::vector<SubTaxLine> ParseCombination(const std::string& combination) {
  std::vector<SubTaxLine> lines;
  std::string run;
  bool compound = false;
  auto finish = [&] {
    // An empty run adds no line, so "A++B" gives A and B. The first line is never compound, as
    // nothing stands before it.
    if (!run.empty()) lines.push_back({run.substr(0, kTaxCodeBytes), compound && !lines.empty()});
    run.clear();
  };
  for (char c : combination) {
    if (c == '+' || c == '*') {
      // The pending code is finished before the new sign is stored, because a sign belongs to the
      // code after it: in "A+B*C", B is added and C compounds.
      finish();
      compound = c == '*';
      continue;
    }
    run += c;
  }
  finish();
  return lines;
}

std::string JoinCombination(const std::vector<SubTaxLine>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += lines[i].compound ? '*' : '+';
    text += lines[i].code;
  }
  return text;
}

double EffectiveCompositeRate(const std::vector<SubTaxLine>& lines, MTaxTable& table, Date1904 date) {
  double x = 1;
  for (const SubTaxLine& line : lines) {
    Str255 key = {0};
    StringToPStr(line.code, key);
    const double r = line.code.empty() ? 0 : table.RateForCode(key, date);
    // Order matters: an added rate applies to the base, a compound one to everything so far. With
    // 10% added, 5% compound and 2% added, x goes 1.1, 1.155, 1.175 and the result is 0.175. An
    // empty code has r 0 and changes nothing.
    x = line.compound ? x * (1 + r) : x + r;
  }
  return x - 1;
}

SubTaxRefusal CheckSubTax(const std::string& code, std::int32_t row, const std::vector<SubTaxLine>& lines,
                          CTaxTab& table, const std::string& ownCode) {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return SubTaxRefusal::kUnknown;
  CTaxRate* rate = Find(table, code);
  if (!rate) return SubTaxRefusal::kUnknown;
  // A code may not hold itself, whatever its type is while it is edited: its rate would
  // name itself.
  if (rate->Type() == kTaxComposite || (!ownCode.empty() && Upper(code) == Upper(ownCode)))
    return SubTaxRefusal::kComposite;
  if (code == "*") return SubTaxRefusal::kStar;
  // An infinite value in either rate field is what identifies an 'all tax' code.
  if (std::isinf(rate->GetNumber(TaxRateFields::Rate1)) || std::isinf(rate->GetNumber(TaxRateFields::Rate2)))
    return SubTaxRefusal::kAllTax;
  // The edited row is left out, so entering a line's own code again is not a repeat.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (static_cast<std::int32_t>(i) != row && Upper(lines[i].code) == Upper(code)) return SubTaxRefusal::kRepeated;
  return SubTaxRefusal::kNone;
}

std::string SubTaxRefusalText(SubTaxRefusal refusal) {
  switch (refusal) {
    case SubTaxRefusal::kComposite: return "A combined tax can't be a sub-tax";
    case SubTaxRefusal::kStar: return "'*' can't be a sub-tax";
    case SubTaxRefusal::kAllTax: return "'All tax' can't be a sub-tax";
    case SubTaxRefusal::kRepeated: return "Codes may not be repeated";
    // kUnknown gets an empty text just as kNone does, so the value and not the text tells whether
    // a code was refused.
    default: return {};
  }
}

bool ParseRateText(const std::string& text, double* rate) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    if (rate) *rate = 0;
    return true;
  }
  const std::string trimmed = text.substr(start, text.find_last_not_of(' ') - start + 1);
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // The number must use up the whole text, so "12.5%" is refused, and the finite test stops "inf",
  // "nan" and overflow. On refusal *rate keeps its old value.
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) || value < 0) return false;
  if (rate) *rate = value;
  return true;
}

std::string RateFieldText(double rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", rate);
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  // Stripping zeros stops at the point, which protects whole numbers: 10 goes "10.0000", "10.",
  // "10". A tiny negative rate ends as "-0" and is shown as "0".
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

bool IsSpecialTaxCode(const std::string& code) { return !code.empty() && code[0] == '*'; }

bool TaxCodeEntryAcceptable(const TaxCodeEntry& entry, CTaxTab& table, std::string& tip) {
  // Two of the composite refusals fill the tip; the others return false and leave it empty.
  tip.clear();
  if (entry.code.empty() || (entry.isNew && entry.codeTaken) || !entry.ratesValid) return false;
  switch (entry.type) {
    case kTaxGST:
      return IsSpecialTaxCode(entry.code) || (!entry.paidAccount.empty() && !entry.receivedAccount.empty());
    case kTaxSecondary:
      return !entry.receivedAccount.empty();
    case kTaxComposite: {
      // Empty lines are left out when the code is saved.
      std::vector<SubTaxLine> lines;
      for (const SubTaxLine& line : entry.lines)
        if (!line.code.empty()) lines.push_back(line);
      if (lines.size() < 2) return false;
      bool otherSeen = false;
      int gstLines = 0;
      for (const SubTaxLine& line : lines) {
        CTaxRate* rate = Find(table, line.code);
        // A code missing from the table counts as a non-GST tax, so a GST line after it is refused
        // too.
        const bool gst = rate && rate->Type() == kTaxGST;
        if (gst && otherSeen) {
          tip = "GST must precede sales taxes";
          return false;
        }
        if (gst) ++gstLines;
        else otherSeen = true;
      }
      if (JoinCombination(lines).size() > kCombinationBytes) {
        tip = "Too many sub-taxes for one composite code";
        return false;
      }
      // A third GST line is refused without a tip.
      return gstLines <= 2;
    }
    default:
      return true;
  }
}

bool CompositeLinesSavable(const std::vector<SubTaxLine>& lines, CTaxTab& table) {
  if (lines.size() < 2) return false;
  // Empty lines are not dropped here: an empty code is not found, so it makes the answer false.
  for (const SubTaxLine& line : lines)
    if (!Find(table, line.code)) return false;
  return true;
}

std::string TaxListCellText(CTaxRate& rate, std::int16_t field, MTaxTable& table, Date1904 today, bool& handled) {
  handled = true;
  const std::int16_t type = rate.Type();
  const bool reversed = type == kTaxReversed;
  // The field holds a percentage and RateText multiplies by 100, hence the division.
  auto reversedText = [&](std::int16_t which) { return "* " + RateText(rate.GetNumber(which) / 100); };
  switch (field) {
    case kRate1Column:
      if (reversed) return reversedText(TaxRateFields::ReversedRate1);
      if (type == kTaxComposite) return RateText(rate.CurrentCombinedRate(table));
      {
        const double r = rate.GetNumber(TaxRateFields::Rate1), c = rate.GetNumber(TaxRateFields::CombineRate1);
        const bool compound = RawField16(rate, TaxRateFields::Combine) & CTaxRate::kCompoundFirst;
        // With rates 10 and 5, compounding gives 1.1 * 1.05 - 1 = 0.155 and adding gives 0.15.
        return RateText(compound ? (1 + r / 100) * (1 + c / 100) - 1 : (r + c) / 100);
      }
    case kRate2Column:
      if (reversed) return reversedText(TaxRateFields::ReversedRate2);
      return RateText(rate.CurrentCombinedRate(table));
    case kRateTodayColumn: {
      if (!reversed) return RateText(rate.CombinedRate(today, table));
      const Date1904 changeover = RawField32(rate, TaxRateFields::Date);
      // The changeover day itself already takes the second rate.
      return reversedText(today < changeover ? TaxRateFields::ReversedRate1 : TaxRateFields::ReversedRate2);
    }
    case TaxRateFields::Date:
      // Handled stays true, so a composite code's date cell is meant to be blank.
      if (type == kTaxComposite) return {};
      break;
    default:
      break;
  }
  // Tells the caller that the empty text is not an answer for this column.
  handled = false;
  return {};
}
