#include "import/qif_statement.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

constexpr std::size_t kLongestLine = 60000;
constexpr std::size_t kReferenceBytes = 11;
constexpr std::size_t kDescriptionBytes = 255;

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The last bytes of text, at most count, starting on a character boundary.
std::string LastBytes(const std::string& text, std::size_t count) {
  std::size_t from = text.size() > count ? text.size() - count : 0;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return text.substr(from);
}

// Day, month and year separated by "/" (or "'" before a short year); a missing part is
// today's.
Date1904 DayFirstDate(const std::string& text) {
  const Date1904 today = DateToday();
  int parts[3] = {DateDay(today), DateMonth(today), DateYear(today)};
  std::size_t at = 0;
  for (int& part : parts) {
    if (at >= text.size()) break;
    const std::size_t end = text.find_first_of("/'", at);
    const std::string cell = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!cell.empty()) part = std::atoi(cell.c_str());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (parts[1] < 1 || parts[1] > 12 || parts[0] < 1 || parts[0] > DaysInMonth(parts[1], parts[2])) return 0;
  return MakeDate(parts[0], parts[1], parts[2]);
}

Date1904 ReadDate(const std::string& text, bool dayFirst) {
  if (dayFirst) return DayFirstDate(text);
  Str255 date = {0};
  StringToPStr(text, date);
  return StartNumFormatter().ParseDate(date);
}

double ReadAmount(const std::string& text) {
  Str255 amount = {0};
  StringToPStr(NormaliseAmountText(text), amount);
  const double value = CNumFormatter::ParseNumber(0, amount);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

std::string NormaliseAmountText(std::string text) {
  const std::size_t n = text.size();
  if (n < 4) return text;
  const std::string grouping = PStrToString(ThousandsSeparator);
  if (text[n - 3] == '.') text[n - 3] = char(DecimalSeparator);
  if (grouping.empty()) return text;
  // The group separators stand at every fourth place left of the decimal part: positions
  // n-6, n-10, ... (0-based n-7, n-11, ...), right to left so that a wider grouping
  // character does not move the positions still to come.
  for (std::size_t back = 7; back < n; back += 4) {
    const std::size_t p = n - back;
    if (text[p] == ',') text.replace(p, 1, grouping);
  }
  return text;
}

std::vector<StatementLine> ReadQIFStatement(std::string_view text, const QIFStatementOptions& options) {
  StartNumFormatter();  // the locale's separators, which amounts are read with
  std::vector<StatementLine> lines;
  bool accepted = false;  // inside a section whose records are read
  bool inRecord = false;
  bool hasAmount = false;
  StatementLine record;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    if (end - at >= kLongestLine) break;
    const std::string line(text.substr(at, end - at));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    if (line.empty()) continue;
    if (line.size() >= 6 && SameLetters(std::string_view(line).substr(0, 6), "!Type:")) {
      accepted = false;
      for (const char* kind : {"!Type:Bank", "!Type:Ccard", "!Type:Cash", "!Type:Invst", "!Type:Oth"}) {
        if (SameLetters(line, kind)) accepted = true;
      }
      inRecord = false;
      continue;
    }
    if (!accepted) continue;
    if (!inRecord) {
      record = StatementLine();
      hasAmount = false;
      inRecord = true;
    }
    const std::string value = line.substr(1);
    switch (line[0]) {
      case 'D': record.date = ReadDate(value, options.dayFirst); break;
      case 'T': {
        const double amount = ReadAmount(value);
        record.type = amount > 0 ? "CR" : "CP";
        record.amount = std::fabs(amount);
        hasAmount = true;
        break;
      }
      case 'N': record.reference = LastBytes(value, kReferenceBytes); break;
      case 'P': (options.swapPayeeAndMemo ? record.description : record.toFrom) = CutUTF8(value, kDescriptionBytes); break;
      case 'M': (options.swapPayeeAndMemo ? record.toFrom : record.description) = CutUTF8(value, kDescriptionBytes); break;
      case '^':
        if (hasAmount) lines.push_back(record);
        inRecord = false;
        break;
      default: break;
    }
  }
  return lines;
}
