// CCodeMap: values by code text, for the records and currencies the transaction import
// keeps by code (code_lookups.h). Codes are short texts looked up far more often than
// added, most often as views of a field's bytes: open addressing with linear probing over a
// power-of-two table at most half full, each slot holding its code, the code's hash and the
// value, so a lookup hashes the view's few bytes and compares one or two slots, making no
// text. Erase shifts the slots after it back, leaving no tombstones. A code of up to 16 bytes
// is hashed and compared as the two words of its bytes read at its two ends (overlapping
// when it is shorter), without a loop over its bytes or a call; a longer one by FNV-1a.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/fnv_hash.h"

template <class Value>
class CCodeMap {
 public:
  CCodeMap() = default;
  CCodeMap(const CCodeMap&) = delete;
  CCodeMap& operator=(const CCodeMap&) = delete;
  CCodeMap(CCodeMap&&) = default;
  CCodeMap& operator=(CCodeMap&&) = default;

  // The value of the code, or null. The pointer lasts until the next Insert, Erase or Clear.
  Value* Find(std::string_view code) {
    if (mSlots.empty()) return nullptr;
    const std::uint32_t hash = Hash(code);
    for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      SSlot& slot = mSlots[at];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && Same(slot.code, code)) return &slot.value;
    }
  }
  // Adds the code, which the map does not hold, with its value; the value as held.
  Value& Insert(std::string_view code, Value value) {
    if ((mCount + 1) * 2 > mSlots.size()) Grow();
    ++mCount;
    return Place(Hash(code), std::string(code), std::move(value)).value;
  }
  // Removes the code; false when the map does not hold it.
  bool Erase(std::string_view code) {
    if (mSlots.empty()) return false;
    const std::uint32_t hash = Hash(code);
    std::size_t hole = hash & Mask();
    for (;; hole = (hole + 1) & Mask()) {
      if (!mSlots[hole].used) return false;
      if (mSlots[hole].hash == hash && Same(mSlots[hole].code, code)) break;
    }
    // Every slot after the hole, up to the next free one, moves into the hole unless its
    // home lies cyclically in (hole, slot]: each code stays reachable from its home.
    for (std::size_t next = (hole + 1) & Mask(); mSlots[next].used; next = (next + 1) & Mask()) {
      const std::size_t home = mSlots[next].hash & Mask();
      const bool staysPut = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (staysPut) continue;
      mSlots[hole] = std::move(mSlots[next]);
      hole = next;
    }
    mSlots[hole] = SSlot{};
    --mCount;
    return true;
  }
  void Clear() {
    mSlots.clear();
    mCount = 0;
  }
  std::size_t Size() const { return mCount; }

 private:
  struct SSlot {
    bool used = false;
    std::uint32_t hash = 0;
    std::string code;
    Value value{};
  };
  static constexpr std::size_t kFirstSlots = 16;

  // The code's bytes at its two ends as two words: its first and last eight, four or (of
  // up to three bytes) its first, middle and last one. The ends overlap in a code shorter
  // than both, so every byte is in one of them, and with the length they tell the code.
  struct SEnds {
    std::uint64_t first = 0, last = 0;
  };
  static SEnds EndsOf(std::string_view code) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
    const std::size_t n = code.size();
    SEnds ends;
    if (n >= 8) {
      std::memcpy(&ends.first, bytes, 8);
      std::memcpy(&ends.last, bytes + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t first = 0, last = 0;
      std::memcpy(&first, bytes, 4);
      std::memcpy(&last, bytes + n - 4, 4);
      ends = {first, last};
    } else if (n > 0) {
      ends = {std::uint64_t(bytes[0]) | std::uint64_t(bytes[n / 2]) << 8, bytes[n - 1]};
    }
    return ends;
  }
  static constexpr std::size_t kShortCode = 16;
  static std::uint32_t Hash(std::string_view code) {
    if (code.size() > kShortCode) return Fnv1a32(code);
    const SEnds ends = EndsOf(code);
    const std::uint64_t mixed = ends.first * 0x9E3779B97F4A7C15ull ^ (ends.last + code.size()) * 0xC2B2AE3D27D4EB4Full;
    return std::uint32_t(mixed >> 32) ^ std::uint32_t(mixed);
  }
  static bool Same(const std::string& held, std::string_view code) {
    if (held.size() != code.size()) return false;
    if (code.size() > kShortCode) return std::memcmp(held.data(), code.data(), code.size()) == 0;
    const SEnds a = EndsOf(held), b = EndsOf(code);
    return a.first == b.first && a.last == b.last;
  }
  std::size_t Mask() const { return mSlots.size() - 1; }
  SSlot& Place(std::uint32_t hash, std::string code, Value value) {
    std::size_t at = hash & Mask();
    while (mSlots[at].used) at = (at + 1) & Mask();
    mSlots[at] = SSlot{true, hash, std::move(code), std::move(value)};
    return mSlots[at];
  }
  void Grow() {
    std::vector<SSlot> old = std::move(mSlots);
    mSlots = std::vector<SSlot>(old.empty() ? kFirstSlots : old.size() * 2);
    for (SSlot& slot : old)
      if (slot.used) Place(slot.hash, std::move(slot.code), std::move(slot.value));
  }

  std::vector<SSlot> mSlots;
  std::size_t mCount = 0;
};
