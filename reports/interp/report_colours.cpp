// Colours written in report cells: a standard colour's number or name, "#RRGGBB",
// a number 0xRRGGBB, or a formula yielding one of these.
#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "platform/tsv_table.h"
#include "reports/interp/data/standard_colours_table.h"
#include "reports/interp/report_interpreter.h"

using reports_interp_data::kStandardColoursTable;

namespace {

// Reads a cell's colour text into one number with red in the lowest byte, then green, then blue.
// ParseColour chooses by the first character: a digit goes to ColourFromNumber, '#' is read as
// hexadecimal and other text is looked up by name. Empty text and unknown names give 0, which is
// black.
std::uint32_t RefFromRGB(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (blue << 16) | (green << 8) | red;
}

std::uint32_t StandardColour(std::size_t number) {
  const TsvTable& t = kStandardColoursTable;
  // A number beyond the table gives black.
  if (number >= t.rows) return 0;
  const auto cell = [&](const char* column) { return std::uint32_t(std::atoi(t.Cell(number, t.Column(column)))); };
  return RefFromRGB(cell("red"), cell("green"), cell("blue"));
}

std::uint32_t RefFromRRGGBB(std::uint32_t rgb) { return RefFromRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

std::uint32_t ColourFromNumber(double number) {
  const auto n = static_cast<std::int64_t>(number);
  // 1 to 7 are table rows and not RGB values; 255 is 0x0000FF, blue, and becomes 0xFF0000 here.
  if (n >= 1 && n <= 7) return StandardColour(std::size_t(n));
  return RefFromRRGGBB(std::uint32_t(n) & 0xFFFFFF);
}

std::uint32_t ParseColour(const std::string& text) {
  if (text.empty()) return 0;
  if (std::isdigit(static_cast<unsigned char>(text[0]))) return ColourFromNumber(double(std::strtoll(text.c_str(), nullptr, 10)));
  if (text[0] == '#') {
    // Lower-case digits are read too: the HTML export itself writes them.
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      const int digit = std::isxdigit(static_cast<unsigned char>(text[i])) ? std::stoi(text.substr(i, 1), nullptr, 16) : -1;
      // A character that is no hexadecimal digit makes the whole colour white.
      if (digit < 0) return RefFromRRGGBB(0xFFFFFF);
      rgb = (rgb << 4) | std::uint32_t(digit);
    }
    // Of more than six digits the last six count.
    return RefFromRRGGBB(rgb & 0xFFFFFF);
  }
  const TsvTable& t = kStandardColoursTable;
  for (std::size_t i = 0; i < t.rows; ++i)
    if (strcasecmp(text.c_str(), t.Cell(i, t.Column("name"))) == 0) return StandardColour(i);
  return 0;
}

RepColour RepColourFromRef(std::uint32_t colour) {
  return RepColour{std::uint8_t(colour & 0xFF), std::uint8_t((colour >> 8) & 0xFF), std::uint8_t((colour >> 16) & 0xFF), 0};
}
