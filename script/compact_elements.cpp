/*
 * Grows and frees the storage behind an array's compact numbers.
 */
#include "script/compact_elements.h"

#include <algorithm>
#include <new>

#include "foundation/process_state.h"

bool gCompactArrayElements = true;
const ProcessStateReset kResetCompactArrayElements([] { gCompactArrayElements = true; });

namespace {

constexpr std::int32_t kFirstCapacity = 16;

}  // namespace

double* CCompactElements::Append(std::int32_t key) {
  if (mCount == 0) mLow = key;
  if (mCount == mCapacity) {
    // Capacities run 16, 32, 64 and so on; above INT32_MAX / 2 doubling would overflow, so
    // INT32_MAX is taken.
    const std::int32_t capacity = std::max(kFirstCapacity, mCapacity > INT32_MAX / 2 ? INT32_MAX : 2 * mCapacity);
    void* grown = std::realloc(mNumbers, std::size_t(capacity) * sizeof(double));
    // A failed realloc leaves the old block valid, and the members still describe it.
    if (!grown) throw std::bad_alloc();
    mNumbers = static_cast<double*>(grown);
    mCapacity = capacity;
  }
  double* place = mNumbers + mCount++;
  *place = 0;
  return place;
}

void CCompactElements::Clear() {
  std::free(mNumbers);
  mNumbers = nullptr;
  mLow = mCount = mCapacity = 0;
}
