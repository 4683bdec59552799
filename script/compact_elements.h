// The compact part of an array: the numbers of consecutive integer keys low to low + count
// - 1, eight bytes each, with no variable, key text or table entry of their own. An array
// whose elements are all plain numbers of such keys keeps them here while only number
// subscripts touch it; the first other use turns them into the array's ordinary elements
// (CAssociativeArray).
#pragma once

#include <cstdint>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Off: arrays keep every element as a variable from the start (comparisons of the two).
extern bool gCompactArrayElements;

class CCompactElements {
 public:
  CCompactElements() = default;
  ~CCompactElements() { std::free(mNumbers); }
  CCompactElements(const CCompactElements&) = delete;
  CCompactElements& operator=(const CCompactElements&) = delete;

  // number truncated toward zero when it lies within the 32-bit integers; some 32-bit
  // integer other than number for any other (NaN included).
  static std::int32_t Truncated(double number) {
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(number));  // INT32_MIN outside
#else
    return number > -2147483649.0 && number < 2147483648.0 ? std::int32_t(number) : INT32_MIN;
#endif
  }
  // The key a number is when it may be a compact one: an integer 0 to 2147483646.
  static bool KeyOf(double number, std::int32_t* key) {
    *key = Truncated(number);
    return *key == number && *key >= 0 && *key != INT32_MAX;
  }

  bool Empty() const { return mCount == 0; }
  std::int32_t Count() const { return mCount; }
  std::int32_t Low() const { return mLow; }
  // The key after the last one held (the first to be held, when empty, is any key).
  std::int64_t Next() const { return std::int64_t(mLow) + mCount; }
  // Where key's number is held; null outside the keys held (any 32-bit integer: a negative
  // one is never held, the offsets of the keys held ending below 2^31).
  double* At(std::int32_t key) {
    const std::uint32_t offset = std::uint32_t(key) - std::uint32_t(mLow);
    return offset < std::uint32_t(mCount) ? mNumbers + offset : nullptr;
  }
  // The places of key + first and key + second when both are held (nothing is made);
  // false otherwise.
  bool AtPair(std::int32_t key, std::int32_t first, std::int32_t second, double** a, double** b) {
    const std::uint64_t count = std::uint64_t(mCount);
    const std::int64_t base = std::int64_t(key) - mLow;
    const std::uint64_t offsetA = std::uint64_t(base + first);
    const std::uint64_t offsetB = std::uint64_t(base + second);
    if (offsetA >= count || offsetB >= count) return false;
    *a = mNumbers + offsetA;
    *b = mNumbers + offsetB;
    return true;
  }
  // Holds key (Next(), or any key when empty) with the number 0; its place.
  double* Append(std::int32_t key);
  // Append of the next key while the storage has room (a non-empty part): its place, or
  // null for any other key or a full storage.
  double* AppendInPlace(std::int32_t key) {
    // (Keys and counts are not negative and end below 2^32: the offsets compare as the keys.)
    if (mCount == mCapacity || std::uint32_t(key) - std::uint32_t(mLow) != std::uint32_t(mCount)) return nullptr;
    double* place = mNumbers + mCount++;
    *place = 0;
    return place;
  }
  // The storage: places found before stay good while it stays the same (appends within
  // it move nothing).
  const double* Storage() const { return mNumbers; }
  // Holds nothing any more; the storage goes back.
  void Clear();

 private:
  double* mNumbers = nullptr;  // mCapacity numbers, owned (malloc: grown in place where it can)
  std::int32_t mLow = 0;
  std::int32_t mCount = 0;
  std::int32_t mCapacity = 0;
};
