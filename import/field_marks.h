// CFieldMarks: the fields of a record an import has marked (given, assigned): a bit for each
// field number a table has, so marking, asking and clearing for every source line cost no
// allocation; a number outside that range (a map's stray entry) is kept aside. The marks keep
// the count of their words that hold a bit, so that a clearing or a marking of all another's
// marks (a few times a line) touches only those words, not all of them (with
// BV_IMPORT_FAST_PATHS=0, every word).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>

#include "import/import_fast_paths.h"

class CFieldMarks {
 public:
  void Mark(std::int16_t field) {
    if (!InRange(field)) {
      mOthers.insert(field);
      return;
    }
    const std::size_t word = std::size_t(field) / kWordBits;
    mWords[word] |= Bit(field);
    mTop = std::max(mTop, std::uint8_t(word + 1));
  }
  bool Marked(std::int16_t field) const {
    return InRange(field) ? (mWords[std::size_t(field) / kWordBits] & Bit(field)) != 0 : mOthers.count(field) != 0;
  }
  // Marks every field that other marks.
  void MarkAll(const CFieldMarks& other) {
    const std::size_t top = gFastPaths.import ? other.mTop : kWords;
    for (std::size_t i = 0; i < top; ++i) mWords[i] |= other.mWords[i];
    mTop = std::max(mTop, other.mTop);
    if (!other.mOthers.empty()) mOthers.insert(other.mOthers.begin(), other.mOthers.end());
  }
  void Clear() {
    std::fill_n(mWords.begin(), gFastPaths.import ? mTop : kWords, 0);
    mTop = 0;
    if (!mOthers.empty()) mOthers.clear();
  }
  // The words past the top are zero in both: equal marks have equal tops.
  bool operator==(const CFieldMarks& other) const = default;
  // Writes into out the marked fields of the range that other does not mark, in order; their
  // count, or -1 when they are more than out holds or a field outside the range is marked.
  int FieldsNotIn(const CFieldMarks& other, std::span<std::int16_t> out) const {
    if (!mOthers.empty()) return -1;
    std::size_t count = 0;
    for (std::size_t i = 0; i < mTop; ++i)
      for (std::uint64_t only = mWords[i] & ~other.mWords[i]; only != 0; only &= only - 1) {
        if (count == out.size()) return -1;
        out[count++] = std::int16_t(i * kWordBits + std::size_t(__builtin_ctzll(only)));
      }
    return int(count);
  }
  // Calls visit with each marked field, those of the range in order, then the others.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (std::size_t i = 0; i < mTop; ++i)
      for (std::uint64_t bits = mWords[i]; bits != 0; bits &= bits - 1)
        visit(std::int16_t(i * kWordBits + std::size_t(__builtin_ctzll(bits))));
    for (std::int16_t field : mOthers) visit(field);
  }

 private:
  static constexpr std::size_t kBits = 1024;
  static constexpr std::size_t kWordBits = 64;
  static constexpr std::size_t kWords = kBits / kWordBits;
  static bool InRange(std::int16_t field) { return field >= 0 && std::size_t(field) < kBits; }
  static std::uint64_t Bit(std::int16_t field) { return std::uint64_t(1) << (std::size_t(field) % kWordBits); }
  std::array<std::uint64_t, kWords> mWords{};
  std::uint8_t mTop = 0;  // 1 + the last word holding a bit; 0 for none
  std::set<std::int16_t> mOthers;
};
