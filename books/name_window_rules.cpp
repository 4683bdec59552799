/*
 * Holds the name window's rules as functions of their arguments, with fixed tables for tab pages,
 * enabling groups and bank formats. Terms are packed into one signed number, whose sign tells the
 * two kinds apart, and the entry functions translate between it and popup item plus days. Bank
 * account text is split at its hyphens and padded back to the country's widths. Code rules look at
 * trailing digits and full stops alone.
 */
#include "books/name_window_rules.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The widths repeat the digit groups of the mask, so the two must change together: the mask is
// what users see, the widths are what FormatBankAccountNumber pads to.
struct BankFormat {
  int countryType;
  const char* mask;
  std::vector<int> widths;
};
const std::vector<BankFormat>& BankFormats() {
  static const std::vector<BankFormat> formats = {
      {0, "00-0000-0000000-000", {2, 4, 7, 3}},
      {1, "000-000-000000000", {3, 3, 9}},
      {13, "000-0000000-000", {3, 7, 3}},
  };
  return formats;
}

// The pointer leads into the static table and stays valid for the life of the program; null means
// the country has no format.
const BankFormat* FormatOf(int countryType) {
  for (const BankFormat& format : BankFormats())
    if (format.countryType == countryType) return &format;
  return nullptr;
}

}  // namespace

const std::vector<std::int16_t>& NamePageItems(std::int16_t tab) {
  static const std::vector<std::vector<std::int16_t>> pages = {
      {178, 179, 180, 181, 182, 183, 184, 185, 204, 205, 206, 207, 208, 209, 210, 211, 41, 62, 174, 175, 35, 36,
       37,  38,  42,  45,  49,  52,  39,  40,  66,  67,  75,  76,  82,  88,  89,  90,  91,  98, 101, 102, 103,
       104, 191, 196, 192, 193, 194, 195, 107, 130, 131, 133, 134, 157, 158, 159, 160, 161, 56, 58, 170, 171},
      {189, 59, 21, 31, 32, 33, 34, 44, 48, 53, 57, 69, 70, 79, 83, 85, 86, 94, 109, 110, 111, 112, 113, 128, 129,
       132, 97, 148, 73, 74, 80, 162, 163, 164, 92, 93, 96, 165, 166, 167, 168, 169},
      {214, 213, 47, 51, 55, 63, 78, 105, 106, 108, 84, 87, 95, 186, 187, 188, 126, 127, 140},
      {172, 173, 177, 22, 23, 24, 25, 26, 27, 28, 30, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
       149, 154, 153},
      {199, 200, 43, 202, 203, 197, 50, 201, 77, 46, 54, 60, 64, 65, 72, 198, 99, 100, 135, 136, 137, 138, 139, 150,
       151, 152, 155, 156},
      {29, 61, 71, 81, 141, 142, 143, 144, 145, 146, 147},
  };
  static const std::vector<std::int16_t> none;
  // Tabs count from 1 and the vector from 0. The range test comes first, and any other tab gets
  // the shared empty list, so the returned reference is valid in both cases.
  return tab >= 1 && tab <= 6 ? pages[std::size_t(tab - 1)] : none;
}

const std::vector<std::int16_t>& NameTermsGroupItems(NameTermsGroup group) {
  static const std::vector<std::int16_t> debtor = {34, 69, 70, 79, 83, 111, 113, 189},
                                         customer = {44, 48, 109, 110, 172, 173}, creditor = {33, 85, 86, 94, 129},
                                         general = {21, 29, 32, 53, 57, 112, 128, 132, 148};
  switch (group) {
    case NameTermsGroup::kDebtor: return debtor;
    case NameTermsGroup::kCustomer: return customer;
    case NameTermsGroup::kCreditor: return creditor;
    case NameTermsGroup::kGeneral: break;
  }
  // Reached for kGeneral, and for any value outside the enumeration.
  return general;
}

// The sign carries the popup choice: -20 becomes item 1 with 20, and 20 becomes item 2 with 20.
// Zero counts as item 2.
TermsEntry TermsToEntry(std::int16_t stored) {
  return stored < 0 ? TermsEntry{1, -std::int32_t(stored)} : TermsEntry{2, stored};
}

std::int16_t EntryToTerms(std::int16_t item, std::int32_t days) {
  // Keeps the number within 16 bits under either sign: 40000 days are stored as 32767 or -32767.
  // The sign typed is dropped, since the item decides it.
  const std::int32_t clamped = std::abs(days) > 32767 ? 32767 : std::abs(days);
  return std::int16_t(item == 2 ? clamped : -clamped);
}

// Zero means none here, unlike in TermsToEntry, and the two other choices move up by one item.
TermsEntry PromptTermsToEntry(std::int16_t stored) {
  if (stored == 0) return {1, 0};
  return stored < 0 ? TermsEntry{2, -std::int32_t(stored)} : TermsEntry{3, stored};
}

std::int16_t EntryToPromptTerms(std::int16_t item, std::int32_t days) {
  // Item 1 and any unknown item store 0 whatever the days. Item 3 with 0 days also stores 0 and so
  // comes back as item 1.
  if (item != 2 && item != 3) return 0;
  const std::int32_t clamped = std::abs(days) > 32767 ? 32767 : std::abs(days);
  return std::int16_t(item == 3 ? clamped : -clamped);
}

std::string TermsLabel(bool withinDays) { return withinDays ? "days following" : "th day of month"; }

std::optional<std::string> FormatBankAccountNumber(int countryType, const std::string& text) {
  const BankFormat* format = FormatOf(countryType);
  // A country without a format takes the text unchanged and never refuses it.
  if (!format) return text;
  std::vector<long> parts;
  std::size_t at = 0;
  // Stops once each width has its part, so text after the last needed part is ignored: for type
  // 13, "1-2-3-4" gives the same as "1-2-3".
  while (parts.size() < format->widths.size()) {
    std::size_t end = text.find('-', at);
    const std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t digits = 0;
    while (digits < piece.size() && std::isspace(static_cast<unsigned char>(piece[digits]))) ++digits;
    // Leading spaces are allowed, as strtol skips them too, but a digit must follow; an empty part
    // such as the second in "1--3-4" is refused. Characters after the digits are dropped by
    // strtol.
    if (digits >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[digits]))) return std::nullopt;
    parts.push_back(std::strtol(piece.c_str(), nullptr, 10));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // The text ran out of hyphens before all parts were found.
  if (parts.size() < format->widths.size()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    char piece[32];
    // The width is a minimum: 2 in a group of 4 becomes 0002, while 123 in a group of 2 stays 123
    // and is not cut.
    std::snprintf(piece, sizeof piece, "%0*ld", format->widths[i], parts[i]);
    out += (i ? "-" : "") + std::string(piece);
  }
  return out;
}

std::string BankAccountMask(int countryType) {
  const BankFormat* format = FormatOf(countryType);
  return format ? format->mask : "";
}

std::optional<std::string> TemplateCode(const std::string& code) {
  std::size_t end = code.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(code[end - 1]))) --end;
  // Nothing but digits, or an empty code, leaves no stem to return. Digits inside a code stay: A1B
  // is returned whole.
  if (end == 0) return std::nullopt;
  return code.substr(0, end);
}

std::string HeadOfficeCode(const std::string& code) {
  const std::size_t dot = code.find('.');
  return dot == std::string::npos ? std::string() : code.substr(0, dot + 1);
}

std::string BranchCodeTip(const std::string& code, bool headOfficeExists) {
  if (code.empty() || code.find('.') == std::string::npos) return {};
  const auto q = [](const std::string& s) { return "'" + s + "'"; };
  // Tested before the branch case, so a code with several full stops that ends in one, such as
  // A.B., still gets the head-office tip.
  if (code.back() == '.')
    return q(code) + " will be considered a Head Office code. Branch codes should begin with " + q(code) +
           ". If this is not what you want, do not use '.' in the code";
  const std::string head = HeadOfficeCode(code);
  if (headOfficeExists)
    return q(code) + " will be considered a branch office of " + q(head) +
           ". If this is not what you want, do not use '.' in the code";
  return q(code) + " will be considered a branch office of " + q(head) + ", but " + head +
         " does not exist. If you don't intend to set up branch offices, do not use '.' in codes";
}

SplitRows SplitRowsFor(double percent) {
  // A tolerance rather than equality, so a tiny remainder counts as 0 and a value within 0.0001 of
  // 100 as 100. Negative percentages enable both rows.
  if (std::fabs(percent) < 0.0001) return {};
  return {true, std::fabs(percent - 100) >= 0.0001};
}

