#include "dialogs/type_ahead.h"

#include "foundation/pstring.h"

namespace {

// PStrMatch over standard strings: 0 on a match, else the order.
int Match(const std::string& text, const std::string& pattern) {
  Str255 t, p;
  StringToPStr(text, t);
  StringToPStr(pattern, p);
  return PStrMatch(t, p);
}

int Compare(const std::string& a, const std::string& b) {
  Str255 x, y;
  StringToPStr(a, x);
  StringToPStr(b, y);
  return PStrCompare(x, y);
}

}  // namespace

bool CTypeAhead::TypeChar(char character, std::uint32_t ticks) {
  if (ticks - mLastKey > kTypeAheadPause) mText.clear();
  mLastKey = ticks;
  if (mText.size() >= kTypeAheadLimit) return false;
  mText.push_back(character);
  mDeadline = ticks + kTypeAheadDelay;
  if (mDeadline == 0) mDeadline = 1;
  return true;
}

std::optional<std::string> CTypeAhead::Due(std::uint32_t now) {
  if (!mDeadline || now < mDeadline) return std::nullopt;
  mDeadline = 0;
  if (mText.empty()) return std::nullopt;
  return mText + "@";
}

bool IsTypeAheadKey(std::int16_t character, bool ctrl) { return !ctrl && character >= 33 && character <= 122; }

std::int32_t FindTypeAheadRow(std::int32_t rows, const RowText& textOf, const std::string& pattern) {
  for (std::int32_t row = 0; row < rows; ++row)
    if (Match(textOf(row), pattern) == 0) return row;
  return -1;
}

std::int32_t NeighbourRow(std::int32_t rows, const RowText& textOf, const std::string& text, int direction) {
  if (rows <= 0) return -1;
  std::int32_t best = -1;
  std::string bestText(1, direction > 0 ? '\xFF' : '\x00');
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::string candidate = textOf(row);
    const int fromText = Compare(candidate, text);
    const int fromBest = Compare(candidate, bestText);
    if (direction > 0 ? (fromText > 0 && fromBest < 0) : (fromText < 0 && fromBest > 0)) {
      best = row;
      bestText = candidate;
    }
  }
  if (best < 0) best = direction > 0 ? 0 : rows - 1;
  return best;
}

std::int16_t FollowMovedRow(std::int16_t& remembered, std::int16_t from, std::int16_t to) {
  const std::int16_t r = remembered;
  if (from - 1 == r) remembered = static_cast<std::int16_t>(to - 1);
  else if (from - 1 > r && to - 1 <= r) ++remembered;
  else if (from - 1 < r && to - 1 >= r) --remembered;
  return remembered;
}
