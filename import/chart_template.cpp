/*
 * Turns a chart template that serves several countries into the plain chart text of one.
 * EffectiveChartLetter gives the letter, ChartTemplateServes tells whether the header lists it,
 * and ChartTemplateAsPlainChart uses it to choose a tax code for each account. Renaming the tax is
 * a separate pass over the text, and the functions share nothing but constants.
 */
#include "import/chart_template.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "import/text_lines.h"

namespace {

// The effective letters in column order.
constexpr char kColumnLetters[] = "ANXGSUCcEVFqM";
// Fields of a template account line.
constexpr std::size_t kHeadingFlagField = 7, kFirstTaxColumnField = 8;
// The plain text's column of the heading flag (after accountant's code, categories 2-4,
// bank account number, colour and comments).
constexpr std::size_t kPlainHeadingColumn = 14;

}  // namespace

char EffectiveChartLetter(char country, std::string_view province) {
  if (country != 'C') return country;
  if (province == "QC") return 'q';
  for (const char* hst : {"PE", "NB", "NL", "NS", "ON"})
    if (province == hst) return 'c';
  return 'C';
}

int ChartTemplateColumn(char effectiveLetter) {
  // strchr also finds the ending zero byte, so a letter of 0 would give column 13 without this
  // test. The search is case-sensitive, which keeps "C" and "c" apart.
  const char* found = effectiveLetter ? std::strchr(kColumnLetters, effectiveLetter) : nullptr;
  return found ? int(found - kColumnLetters) : 1;
}

bool IsChartTemplate(std::string_view text) { return !text.empty() && text[0] == '!'; }

bool ChartTemplateServes(std::string_view text, char effectiveLetter) {
  if (!IsChartTemplate(text) || effectiveLetter == '-') return false;
  const std::string_view letters = text.substr(1, kChartTemplateColumns);
  // A TAB or line end among these characters means the header is cut short. The whole header is
  // then refused, as text from its next field could pass for a letter.
  return letters.find(effectiveLetter) != std::string_view::npos &&
         letters.find_first_of("\t\n") == std::string_view::npos;
}

std::string ChartTextWithTaxName(std::string_view text, std::string_view taxName) {
  if (taxName.size() < 3 || taxName.substr(0, 3) == "GST") return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at + 3 <= text.size() && std::toupper(static_cast<unsigned char>(text[at])) == 'G' &&
        std::toupper(static_cast<unsigned char>(text[at + 1])) == 'S' &&
        std::toupper(static_cast<unsigned char>(text[at + 2])) == 'T') {
      // Three characters replace three, inside words as well, so an account code and the lines
      // that refer to it change alike. The case found is not kept: "gst" becomes "VAT".
      out += taxName.substr(0, 3);
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

std::string ChartTemplateAsPlainChart(std::string_view text, char effectiveLetter) {
  // For "G" this is 8 + 3, field 11.
  const std::size_t column = kFirstTaxColumnField + std::size_t(ChartTemplateColumn(effectiveLetter));
  std::string plain;
  const std::vector<std::string> lines = SplitTextLines(std::string(text));
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line.empty() || (index == 0 && IsChartTemplate(line))) continue;
    if (line[0] == '/' || line[0] == '#' || line[0] == '>') {
      // Comments, headings and directives end at their last text.
      const std::size_t end = line.find_last_not_of('\t');
      // The line starts with a character other than TAB, so a last text is always found.
      plain += line.substr(0, end + 1) + '\r';
      continue;
    }
    std::vector<std::string> cells = SplitTabCells(line);
    // Read before the resize below, which cuts off fields 15 to 20. A line too short for the
    // column counts as empty and keeps its default code.
    const std::string code = column < cells.size() ? cells[column] : std::string();
    if (code == "-") continue;
    cells.resize(kPlainHeadingColumn + 1);
    if (!code.empty()) cells[4] = code;
    // The flag moves from field 7 to 14 before the loop clears fields 7 to 13, which would
    // otherwise leave tax codes in columns the plain text uses for other things.
    cells[kPlainHeadingColumn] = cells[kHeadingFlagField];
    for (std::size_t field = kHeadingFlagField; field < kPlainHeadingColumn; ++field) cells[field].clear();
    std::string row;
    for (std::size_t field = 0; field < cells.size(); ++field) row += (field ? "\t" : "") + cells[field];
    plain += row + '\r';
  }
  return plain;
}

std::string ChartTemplateDisplayName(std::string_view resourceName) {
  std::string name;
  bool wordStart = true;
  for (const char c : resourceName) {
    const char shown = c == '0' ? '-' : c == '_' ? ' ' : c;
    name += wordStart ? char(std::toupper(static_cast<unsigned char>(shown)))
                      : char(std::tolower(static_cast<unsigned char>(shown)));
    // Only a blank starts a new word, so the letter after a dash stays in lower case.
    wordStart = shown == ' ';
  }
  return name;
}
