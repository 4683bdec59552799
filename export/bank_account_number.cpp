#include "export/bank_account_number.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "export/data/bank_account_countries_table.h"
#include "export/data/bank_account_layouts_table.h"
#include "platform/tsv_table.h"

using export_data::kBankAccountLayoutsTable;
using export_data::kBankAccountCountriesTable;

namespace {

constexpr std::size_t kTextMax = 255;
constexpr std::size_t kPartMax = 32;

struct Layout {
  std::vector<int> widths;
  std::string separator;
};

// The layout of a number from 5 to 13; null outside.
const Layout* LayoutOf(int number) {
  static const std::vector<std::pair<int, Layout>> layouts = [] {
    std::vector<std::pair<int, Layout>> out;
    const TsvTable& data = kBankAccountLayoutsTable;
    const std::size_t numberColumn = data.Column("number"), widthsColumn = data.Column("widths"),
                      separatorColumn = data.Column("separator");
    for (std::size_t row = 0; row < data.rows; ++row) {
      Layout layout;
      const std::string widths = data.Cell(row, widthsColumn);
      for (std::size_t at = 0; at < widths.size();) {
        const std::size_t comma = std::min(widths.find(',', at), widths.size());
        layout.widths.push_back(std::atoi(widths.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
      layout.separator = data.Cell(row, separatorColumn);
      out.emplace_back(std::atoi(data.Cell(row, numberColumn)), layout);
    }
    return out;
  }();
  for (const auto& [found, layout] : layouts)
    if (found == number) return &layout;
  return nullptr;
}

const char* CountryCell(int countryType, const char* column) {
  const TsvTable& data = kBankAccountCountriesTable;
  for (std::size_t row = 0; row < data.rows; ++row)
    if (std::atoi(data.Cell(row, data.Column("country"))) == countryType) return data.Cell(row, data.Column(column));
  return nullptr;
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

void KeepOnly(std::string& text, bool (*keep)(unsigned char)) {
  text.erase(std::remove_if(text.begin(), text.end(), [keep](char c) { return !keep(static_cast<unsigned char>(c)); }),
             text.end());
}

void TrimLeft(std::string& text) { text.erase(0, std::min(text.find_first_not_of(' '), text.size())); }
void TrimRight(std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}
void Cut(std::string& text, std::size_t n) {
  if (text.size() > n) text.resize(n);
}

// Right-justified in n with fill on the left, or the last n characters when longer.
void RightJustify(std::string& text, std::size_t n, char fill) {
  if (text.size() < n) text.insert(0, n - text.size(), fill);
  else if (text.size() > n) text.erase(0, text.size() - n);
}

// A part read as "%ld" reads it: digits up to the first other character; 0 without any.
long PartNumber(const std::string& part) {
  long value = 0;
  for (const char c : part) {
    if (!IsDigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    if (value > 999999999999L) break;  // wider than any bank file field: kept as it grew
  }
  return value;
}

}  // namespace

int CountryAccountLayout(int countryType) {
  const char* layout = CountryCell(countryType, "layout");
  return layout ? std::atoi(layout) : -1;
}

std::string CountryAccountPattern(int countryType) {
  const char* pattern = CountryCell(countryType, "pattern");
  return pattern ? pattern : "";
}

std::string GetHyphenPart(const std::string& text, int part) {
  std::size_t start = 0;
  for (int k = 1; k < part; ++k) {
    const std::size_t hyphen = text.find('-', start);
    if (hyphen == std::string::npos) return {};
    start = hyphen + 1;
  }
  const std::size_t end = std::min(text.find('-', start), text.size());
  if (end - start > kPartMax) return {};
  return text.substr(start, end - start);
}

bool FormatBankAccountNumber(std::string& text, int layoutNumber, double* hash) {
  // Whatever comes of it, the number stays within the field's 255 bytes, a text left as it
  // was included.
  Cut(text, kTextMax);
  const Layout* layout = LayoutOf(layoutNumber);
  if (!layout) return true;
  std::vector<long> parts;
  for (std::size_t k = 0; k < layout->widths.size(); ++k) {
    const std::string part = GetHyphenPart(text, int(k + 1));
    if (part.empty()) return false;
    parts.push_back(PartNumber(part));
  }
  if (hash && parts.size() == 4) *hash += double(parts[1]) * 10000000.0 + double(parts[2]);
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*ld", layout->widths[k], parts[k]);
    if (k > 0) out += layout->separator;
    out += digits;
  }
  text = out.substr(0, kTextMax);
  return true;
}

bool IsExactBankAccountNumber(const std::string& text, int layoutNumber) {
  const Layout* layout = LayoutOf(layoutNumber);
  if (!layout) return true;
  if (std::count(text.begin(), text.end(), '-') + 1 != std::ptrdiff_t(layout->widths.size())) return false;
  for (std::size_t k = 0; k < layout->widths.size(); ++k) {
    const std::string part = GetHyphenPart(text, int(k + 1));
    if (part.empty() || part.size() > std::size_t(layout->widths[k])) return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); }))
      return false;
  }
  return true;
}

// Kinds: 0 printable ASCII (0x20-0x7E), trimmed; 1 letters, digits and spaces, trimmed;
// 2 as 1 upper-cased; 3 upper-cased letters, digits and spaces, left-trimmed, padded with
// spaces to exactly n; 15 as 3 keeping hyphens; 4 left-trimmed, right-justified with zeros
// (or its last n characters), right-trimmed; 14 right-justified with spaces (or its last n
// characters), leading zeros shown as spaces except the last character, right-trimmed;
// 5 to 13 the account layout; anything else trimmed both sides.
bool NormaliseBankAccountNumber(std::string& text, int n, int kind, double* hash) {
  if (kind >= 5 && kind <= 13) return FormatBankAccountNumber(text, kind, hash);
  const std::size_t width = std::size_t(std::clamp(n, 0, int(kTextMax)));
  Cut(text, kTextMax);
  switch (kind) {
    case 0:
      KeepOnly(text, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
      TrimLeft(text);
      TrimRight(text);
      Cut(text, width);
      break;
    case 1:
    case 2:
      if (kind == 2) UpperCase(text);
      KeepOnly(text, [](unsigned char c) { return IsLetter(c) || IsDigit(c) || c == ' '; });
      TrimLeft(text);
      TrimRight(text);
      Cut(text, width);
      break;
    case 3:
    case 15:
      UpperCase(text);
      if (kind == 3)
        KeepOnly(text, [](unsigned char c) { return IsLetter(c) || IsDigit(c) || c == ' '; });
      else
        KeepOnly(text, [](unsigned char c) { return IsLetter(c) || IsDigit(c) || c == ' ' || c == '-'; });
      TrimLeft(text);
      text.resize(width, ' ');
      break;
    case 4:
      TrimLeft(text);
      RightJustify(text, width, '0');
      TrimRight(text);
      break;
    case 14:
      RightJustify(text, width, ' ');
      for (std::size_t i = 0; i + 1 < text.size() && (text[i] == ' ' || text[i] == '0'); ++i) text[i] = ' ';
      TrimRight(text);
      Cut(text, width);
      break;
    default:
      TrimLeft(text);
      TrimRight(text);
      Cut(text, width);
      break;
  }
  return true;
}
