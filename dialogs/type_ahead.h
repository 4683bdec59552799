// Type-ahead of lists: typing the first letters of a row selects it. Keys typed within 76
// ticks of each other form one text (at most 254 characters); 38 ticks after the last key
// the search runs with the text followed by '@' (PStrMatch's prefix pattern, ASCII case
// ignored), and a key typed within 76 ticks after it extends the same text. Left and right
// arrows step through the rows in alphabetical order. The clock is the caller's ticks, so
// tests inject it. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

constexpr std::uint32_t kTypeAheadPause = 76;
constexpr std::uint32_t kTypeAheadDelay = 38;
constexpr std::size_t kTypeAheadLimit = 254;

class CTypeAhead {
 public:
  // A typed character ('!' to 'z') at ticks: false when ignored (the text is full).
  bool TypeChar(char character, std::uint32_t ticks);
  // At idle time: the pattern to search for once the deadline has passed, and the deadline
  // cleared; none otherwise.
  std::optional<std::string> Due(std::uint32_t now);
  bool Pending() const { return mDeadline != 0; }
  const std::string& Text() const { return mText; }

 private:
  std::string mText;
  std::uint32_t mLastKey = 0;
  std::uint32_t mDeadline = 0;
};

// Whether a key is one type-ahead takes: '!' to 'z', without Ctrl.
bool IsTypeAheadKey(std::int16_t character, bool ctrl);

using RowText = std::function<std::string(std::int32_t row)>;
// The first row whose text matches the pattern (a trailing '@' matches a prefix; ASCII
// case ignored); -1 when none.
std::int32_t FindTypeAheadRow(std::int32_t rows, const RowText& textOf, const std::string& pattern);
// The row whose text follows (direction +1) or precedes (-1) text most closely in
// alphabetical order, the first of equal texts; wrapping to row 0 or the last row when
// none does; -1 for an empty list.
std::int32_t NeighbourRow(std::int32_t rows, const RowText& textOf, const std::string& text, int direction);
// A drag list moved one row from 1-based position from to to: the remembered 0-based row
// index that follows it.
std::int16_t FollowMovedRow(std::int16_t& remembered, std::int16_t from, std::int16_t to);
