/*
 * Takes fully shipped lines and their string-space texts out from last to first and puts them back
 * in ascending order, so each saved index fits again.
 */
#include "trnentry/parked_lines.h"

#include <algorithm>

#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/string_space.h"

namespace {

constexpr std::int32_t kLongestText = 0x10000;

std::string TakeDescription(CStringSpace* space, std::size_t position) {
  if (!space) return {};
  std::vector<char> text(kLongestText);
  std::int32_t length = 0;
  const auto line = std::int16_t(position + 1);
  space->GetString(kDetailLinesTable, DetailFields::Description, line, text.data(), &length, kLongestText);
  space->RemoveDetailString(line);
  return std::string(text.data(), std::size_t(length));
}

}  // namespace

CParkedLines::~CParkedLines() { Clear(); }

bool CParkedLines::FullyShipped(CDetail& line) {
  // The tolerance absorbs rounding: 9.99996 shipped of 10 counts as full, and so does 0 of 0.
  return line.GetNumber(DetailFields::PrevShipQty) > line.GetNumber(DetailFields::OrderQty) - 0.00005;
}

void CParkedLines::Park(std::vector<CDetail*>& lines, CStringSpace* space) {
  // Walking down keeps i the original index, as erasing shifts only later lines; front insertion
  // leaves mLines ascending for Restore.
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (!FullyShipped(*lines[i])) continue;
    mLines.insert(mLines.begin(), Parked{lines[i], i, TakeDescription(space, i)});
    lines.erase(lines.begin() + std::ptrdiff_t(i));
  }
}

void CParkedLines::Restore(std::vector<CDetail*>& lines, CStringSpace* space) {
  for (Parked& parked : mLines) {
    // If lines were removed meanwhile, position 5 among 3 lines becomes 3, the end.
    const std::size_t at = std::min(parked.position, lines.size());
    lines.insert(lines.begin() + std::ptrdiff_t(at), parked.line);
    if (!space) continue;
    const auto line = std::int16_t(at + 1);
    // Needed even without a description, so later texts keep step with their lines.
    space->InsertDetailString(line);
    if (!parked.description.empty())
      space->PutString(kDetailLinesTable, DetailFields::Description, line, parked.description.data(),
                       std::int32_t(parked.description.size()));
  }
  mLines.clear();
}

void CParkedLines::Clear() {
  for (Parked& parked : mLines) parked.line->Dispose();
  mLines.clear();
}
