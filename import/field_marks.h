// CFieldMarks: the fields of a record an import has marked (given, assigned): a bit for each
// field number a table has, so marking, asking and clearing for every source line cost no
// allocation; a number outside that range (a map's stray entry) is kept aside.
#pragma once

#include <bitset>
#include <cstdint>
#include <set>
#include <span>

class CFieldMarks {
 public:
  void Mark(std::int16_t field) {
    if (InRange(field))
      mBits.set(std::size_t(field));
    else
      mOthers.insert(field);
  }
  bool Marked(std::int16_t field) const {
    return InRange(field) ? mBits.test(std::size_t(field)) : mOthers.count(field) != 0;
  }
  // Marks every field that other marks.
  void MarkAll(const CFieldMarks& other) {
    mBits |= other.mBits;
    if (!other.mOthers.empty()) mOthers.insert(other.mOthers.begin(), other.mOthers.end());
  }
  void Clear() {
    mBits.reset();
    if (!mOthers.empty()) mOthers.clear();
  }
  bool operator==(const CFieldMarks& other) const = default;
  // Writes into out the marked fields of the range that other does not mark, in order; their
  // count, or -1 when they are more than out holds or a field outside the range is marked.
  int FieldsNotIn(const CFieldMarks& other, std::span<std::int16_t> out) const {
    if (!mOthers.empty()) return -1;
    const std::bitset<kBits> only = mBits & ~other.mBits;
    std::size_t count = 0;
    for (std::size_t bit = only._Find_first(); bit < kBits; bit = only._Find_next(bit)) {
      if (count == out.size()) return -1;
      out[count++] = std::int16_t(bit);
    }
    return int(count);
  }
  // Calls visit with each marked field, those of the range in order, then the others.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (std::size_t bit = mBits._Find_first(); bit < kBits; bit = mBits._Find_next(bit)) visit(std::int16_t(bit));
    for (std::int16_t field : mOthers) visit(field);
  }

 private:
  static constexpr std::size_t kBits = 1024;
  static bool InRange(std::int16_t field) { return field >= 0 && std::size_t(field) < kBits; }
  std::bitset<kBits> mBits;
  std::set<std::int16_t> mOthers;
};
