/*
 * Stores a set of non-negative numbers below a capacity as empty, one member, a short sorted list,
 * a bitmap or all, and turns to a bitmap when the list is full or an operation works on single
 * bits. AllocMap is the step into the bitmap form, and mCount must match the members in every
 * form. A separate sparse mode appends numbers to a list and refuses queries and set algebra until
 * the set is emptied or filled as a whole. Bitmap blocks are reused through a spare in each set
 * and a process-wide cache, so a block can arrive with old contents.
 */
#include "foundation/int_set.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/collections.h"
#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"

// Operations that a sparse set refuses; the failure names the operation itself.
#define BV_REQUIRE_DENSE(set)                                              \
  do {                                                                     \
    if ((set).mSparse) FailAt("sparse set", __PRETTY_FUNCTION__, __LINE__); \
  } while (0)

namespace {

// ---- The bitmap block cache (process-wide, main thread)

struct CachedBlock {
  Handle handle;
  std::uint64_t size;
};

// Entries stand in the order they were released, so index 0 is the oldest. A cached block belongs
// to the cache alone until AllocSetBitmap hands it out.
CachedBlock gBitmapCache[kSetBitmapCacheEntries];
int gBitmapCacheCount = 0;
// Releases every cached bitmap block.
const ProcessStateReset kResetBitmapCache([] {
  while (gBitmapCacheCount > 0) DisposeHandle(gBitmapCache[--gBitmapCacheCount].handle);
});

// Closes the gap without disposing the block, so the caller must have taken or disposed its handle
// first.
void RemoveCachedBlock(int index) {
  std::move(gBitmapCache + index + 1, gBitmapCache + gBitmapCacheCount, gBitmapCache + index);
  --gBitmapCacheCount;
}

// ---- Bits: number n is bit 0x80 >> (n mod 8) of byte n / 8.

std::uint64_t BitmapBytesFor(std::int32_t capacity) { return std::uint64_t((capacity - 1) / 32) * 4 + 4; }

// Capacity 0 still gets one word, because -1 / 32 rounds toward zero. Capacity 32 needs one word
// and 33 needs two.
std::int32_t WordCountFor(std::int32_t capacity) { return (capacity - 1) / 32 + 1; }

// Copied with memcpy, as the address need not be aligned for a 64-bit read. The machine's byte
// order does not matter, since the callers only count the one bits.
std::uint64_t Load64(const unsigned char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The number of one bits among the first bitCount bits of the bitmap.
std::int32_t CountBits(const unsigned char* bytes, std::int64_t bitCount) {
  std::int64_t wholeBytes = bitCount / 8;
  std::int64_t total = 0;
  std::int64_t i = 0;
  for (; i + 8 <= wholeBytes; i += 8) total += std::popcount(Load64(bytes + i));
  for (; i < wholeBytes; ++i) total += std::popcount(unsigned(bytes[i]));
  // A last partial byte counts only its highest bits, which stand for the lowest numbers: with
  // rest 3 the mask is 0xFF00 >> 3, cut to 0xE0, for the first three.
  if (int rest = int(bitCount % 8)) total += std::popcount(unsigned(bytes[wholeBytes] & (0xFF00u >> rest) & 0xFF));
  return static_cast<std::int32_t>(total);
}

// Clears every bit from number first to the end of a block of blockBytes bytes.
void ClearBitsFrom(unsigned char* bytes, std::uint64_t blockBytes, std::int64_t first) {
  std::uint64_t at = std::uint64_t(first) / 8;
  if (at >= blockBytes) return;
  // Keeps the smaller numbers that share a byte with first: for 10 the mask on byte 1 is 0xC0, so
  // 8 and 9 stay, 10 to 15 go, and the fill starts at byte 2.
  if (int kept = int(first % 8)) bytes[at++] &= static_cast<unsigned char>(0xFF00u >> kept);
  std::memset(bytes + at, 0, blockBytes - at);
}

void AppendHexWord(std::string& out, std::uint32_t word) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", word);
  out.append(digits, 8);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to eight hexadecimal digits as one number; false on any other character.
bool ParseHexGroup(std::string_view group, std::uint32_t& value) {
  if (group.empty() || group.size() > 8) return false;
  value = 0;
  for (char c : group) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value << 4 | std::uint32_t(digit);
  }
  return true;
}

// A decimal number from 0 to limit; false for anything else (signs, blanks, overflow).
bool ParseDecimal(std::string_view text, std::int32_t limit, std::int32_t& value) {
  // Ten digits at most keep the 64-bit sum from overflowing, so the comparison with limit sees the
  // true number even when it is too large for 32 bits.
  if (text.empty() || text.size() > 10) return false;
  std::int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number > limit) return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

Handle AllocBitmapOrDie(std::uint64_t size) {
  Handle bitmap = AllocSetBitmap(size);
  if (!bitmap) FatalOSError(MemError() ? MemError() : memFullErr);
  return bitmap;
}

}  // namespace

// ---- The cache

Handle AllocSetBitmap(std::uint64_t size) {
  // Takes the tightest cached block that is long enough and at most 4 bytes longer. It still holds
  // its last owner's bits, so the caller must fill it. Null means the allocation failed.
  if (size >= kSetBitmapCacheMinimum) {
    int best = -1;
    for (int i = 0; i < gBitmapCacheCount; ++i) {
      std::uint64_t cached = gBitmapCache[i].size;
      if (cached >= size && cached <= size + 4 && (best < 0 || cached < gBitmapCache[best].size)) best = i;
    }
    if (best >= 0) {
      Handle found = gBitmapCache[best].handle;
      RemoveCachedBlock(best);
      return found;
    }
    // Nothing cached fits and the cache is full: the oldest block goes, which leaves room for a
    // later ReleaseSetBitmap to keep its block.
    if (gBitmapCacheCount == kSetBitmapCacheEntries) {
      DisposeHandle(gBitmapCache[0].handle);
      RemoveCachedBlock(0);
    }
  }
  Handle block = NewHandle(size);
  if (block && !*block) {
    DisposeHandle(block);
    return nullptr;
  }
  return block;
}

// Takes over the handle, which ends up cached or disposed, so the caller must forget its own copy.
// A full cache evicts nothing here; the block is simply disposed.
void ReleaseSetBitmap(Handle handle) {
  if (!handle) return;
  std::uint64_t size = GetHandleSize(handle);
  if (*handle && size >= kSetBitmapCacheMinimum && gBitmapCacheCount < kSetBitmapCacheEntries) {
    gBitmapCache[gBitmapCacheCount++] = {handle, size};
    return;
  }
  DisposeHandle(handle);
}

int SetBitmapCacheCount() { return gBitmapCacheCount; }

void FlushSetBitmapCache() {
  while (gBitmapCacheCount > 0) {
    DisposeHandle(gBitmapCache[gBitmapCacheCount - 1].handle);
    --gBitmapCacheCount;
  }
}

// ---- Making and releasing

CSet::CSet(std::int32_t capacity) {
  if (capacity < 0) BV_FAIL("bad set capacity");
  mKind = kSetEmpty;
  mCapacity = capacity;
}

// A sparse entry takes 32 bits and a bitmap one bit for each possible number, so the sparse list
// is chosen when it is the smaller: at capacity 10,000, 312 expected members (9,984) give a sparse
// set and 313 (10,016) an ordinary one. The caller owns the result.
CSet* CSet::NewForCount(std::int32_t capacity, std::int32_t expectedCount) {
  auto* set = new CSet(capacity);
  std::int64_t expected = std::max<std::int32_t>(expectedCount, 0);
  if (expected * 32 < capacity) {
    set->mSparse = true;
    set->mSparseMembers = NewCollectionStorage(expected, sizeof(std::int32_t));
  }
  return set;
}

CSet::~CSet() {
  ReleaseSetBitmap(mBitmap);
  ReleaseSetBitmap(mSpareBitmap);
  DisposeHandle(mSparseMembers);
}

CObject* CSet::Clone() {
  // A bitmap filled to less than one percent is cloned as a list: at capacity 10,000 that means
  // fewer than 100 members, and also fewer than kSetListMax so that the clone never needs a
  // bitmap. NthSetBit counts from 1 and yields ascending numbers, so each Select adds at the end.
  if (mBitmap && std::int64_t(mCount) * 100 < mCapacity && mCount < kSetListMax) {
    auto* compact = new CSet(mCapacity);
    for (std::int32_t k = 1; k <= mCount; ++k) compact->Select(NthSetBit(k));
    return compact;
  }
  auto* copy = static_cast<CSet*>(CloneBytes());
  // The spare block stays with this set; a copy holding the same handle would release it a second
  // time in its destructor.
  copy->mSpareBitmap = nullptr;
  if (mBitmap) {
    std::uint64_t bytes = BitmapBytes();
    copy->mBitmap = AllocBitmapOrDie(bytes);
    // The new block may be longer than the bytes copied into it, and clearing it whole keeps that
    // tail zero.
    std::memset(*copy->mBitmap, 0, GetHandleSize(copy->mBitmap));
    std::memcpy(*copy->mBitmap, *mBitmap, bytes);
  }
  CopyCollectionStorage(&copy->mSparseMembers);
  return copy;
}

// ---- Helpers

std::uint64_t CSet::BitmapBytes() const { return BitmapBytesFor(mCapacity); }

std::int32_t CSet::WordCount() const { return WordCountFor(mCapacity); }

void CSet::SetBit(std::int32_t n) { (*mBitmap)[n >> 3] |= char(0x80 >> (n & 7)); }

void CSet::ClearBit(std::int32_t n) { (*mBitmap)[n >> 3] &= char(~(0x80 >> (n & 7))); }

void CSet::Recount() { mCount = CountBits(reinterpret_cast<unsigned char*>(*mBitmap), std::int64_t(mCapacity)); }

void CSet::DropSpare() {
  ReleaseSetBitmap(mSpareBitmap);
  mSpareBitmap = nullptr;
}

void CSet::ReleaseBitmap() {
  ReleaseSetBitmap(mBitmap);
  mBitmap = nullptr;
}

bool CSet::ListContains(std::int32_t n) const {
  if (mKind != kSetOne && mKind != kSetList) return false;
  return std::binary_search(mMembers, mMembers + mCount, n);
}

// Does nothing when n is not a member. Closing the gap keeps mMembers ascending, which the binary
// searches and NthSetBit rely on, and the form follows the count down to kSetOne and kSetEmpty.
void CSet::RemoveFromList(std::int32_t n) {
  std::int32_t* end = mMembers + mCount;
  std::int32_t* at = std::lower_bound(mMembers, end, n);
  if (at == end || *at != n) return;
  std::move(at + 1, end, at);
  --mCount;
  mKind = mCount == 0 ? kSetEmpty : mCount == 1 ? kSetOne : kSetList;
}

const std::int32_t* CSet::SparseMembers() const {
  return mSparseMembers ? reinterpret_cast<const std::int32_t*>(*mSparseMembers) : nullptr;
}

// ---- Capacity and the whole-set forms

void CSet::SetCapacity(std::int32_t n) {
  if (n < 0) BV_FAIL("bad set capacity");
  // A bitmap only grows; a smaller n leaves its capacity as it is. Growing from 40 to 100 takes
  // the bitmap from 8 to 16 bytes, and bytes 8 to 15 must be cleared or stray bits would become
  // members.
  if (!mSparse && mKind == kSetBitmap) {
    if (n <= mCapacity) return;
    std::uint64_t oldBytes = BitmapBytes();
    std::uint64_t newBytes = BitmapBytesFor(n);
    SetHandleSize(mBitmap, std::max(newBytes, GetHandleSize(mBitmap)));
    if (!*mBitmap) FatalOSError(MemError());
    std::memset(*mBitmap + oldBytes, 0, newBytes - oldBytes);
    mCapacity = n;
    Recount();
    return;
  }
  mCapacity = n;
  if (mSparse) return;
  if (mKind == kSetAll) mCount = n;
  // A smaller capacity cuts off the members at or above it: 3, 9, 20 with n = 10 keeps the first
  // two. The list is sorted, so lowering the count is enough.
  if (mKind == kSetOne || mKind == kSetList) {
    mCount = std::int32_t(std::lower_bound(mMembers, mMembers + mCount, n) - mMembers);
    mKind = mCount == 0 ? kSetEmpty : mCount == 1 ? kSetOne : kSetList;
  }
}

// A sparse set given SelectAll or RemoveAll has lost its member list and becomes an
// ordinary set.
void CSet::SelectAll() {
  ReleaseBitmap();
  DisposeHandle(mSparseMembers);
  mSparseMembers = nullptr;
  mSparse = false;
  mKind = kSetAll;
  mCount = mCapacity;
}

// Keeps the bitmap block as the spare for the next AllocMap instead of giving it to the cache. An
// older spare is released first, since its handle would otherwise be lost.
void CSet::RemoveAll() {
  if (mBitmap) {
    DropSpare();
    mSpareBitmap = mBitmap;
    mBitmap = nullptr;
  }
  DisposeHandle(mSparseMembers);
  mSparseMembers = nullptr;
  mSparse = false;
  mKind = kSetEmpty;
  mCount = 0;
}

// With no bitmap or sparse list to put away, the fields are written directly. Otherwise the set is
// emptied before SetCapacity, because a bitmap would ignore a smaller capacity; Select then
// refuses a negative n and widens the set for one at or above capacity.
void CSet::SelectOnly(std::int32_t n, std::int32_t capacity) {
  if (mBitmap || mSparse || mSparseMembers || n < 0 || n >= capacity) {
    RemoveAll();
    SetCapacity(capacity);
    Select(n);
    return;
  }
  mKind = kSetOne;
  mCapacity = capacity;
  mCount = 1;
  mMembers[0] = n;
}

// Turns any dense form into a bitmap with the same members, so mCount stays valid. The old form
// must still be in mKind while the bits are filled, which is why mKind changes last.
void CSet::AllocMap() {
  BV_REQUIRE_DENSE(*this);
  if (mBitmap) return;
  std::uint64_t bytes = BitmapBytes();
  if (mSpareBitmap) {
    mBitmap = mSpareBitmap;
    mSpareBitmap = nullptr;
    SetHandleSize(mBitmap, bytes);
    if (!*mBitmap) FatalOSError(MemError());
  } else {
    mBitmap = AllocBitmapOrDie(bytes);
  }
  // A block from the cache may be up to 4 bytes longer than asked; those bytes stay zero.
  std::uint64_t blockBytes = GetHandleSize(mBitmap);
  if (mKind == kSetAll) {
    std::memset(*mBitmap, 0xFF, blockBytes);
    ClearBitsFrom(reinterpret_cast<unsigned char*>(*mBitmap), blockBytes, mCapacity);
  } else {
    std::memset(*mBitmap, 0, blockBytes);
    if (mKind == kSetOne || mKind == kSetList) {
      for (std::int32_t i = 0; i < mCount; ++i) SetBit(mMembers[i]);
    }
  }
  mKind = kSetBitmap;
}

// ---- Members one at a time

void CSet::SelectSparse(std::int32_t n) {
  // Appends in call order without looking for n, so selecting 5 twice stores two entries and
  // counts 2. Full storage is resized to 16 entries more than the present count, which spares a
  // resize on each call.
  std::uint64_t needed = (std::uint64_t(mCount) + 1) * sizeof(std::int32_t);
  if (GetHandleSize(mSparseMembers) < needed) {
    ResizeCollectionStorage(mSparseMembers, std::int64_t(mCount) + 16, sizeof(std::int32_t));
  }
  std::memcpy(*mSparseMembers + std::uint64_t(mCount) * sizeof(std::int32_t), &n, sizeof n);
  ++mCount;
}

// AllocMap must come before SetCapacity: a set in the all form would otherwise widen to the new
// capacity and take in every number up to n. As a bitmap it gains only cleared bits, and then n.
void CSet::SelectInBitmap(std::int32_t n) {
  AllocMap();
  if (n >= mCapacity) SetCapacity(n + 1);
  if (!TestBit(n)) {
    SetBit(n);
    ++mCount;
  }
  mKind = kSetBitmap;
}

void CSet::Select(std::int32_t n) {
  // Negative numbers are refused in every form: no form can hold them, and a member that
  // later moved into a bitmap would lie outside it.
  if (n < 0 || n == kSetMaxCapacity) BV_FAIL("Bad set index");
  if (mSparse) {
    SelectSparse(n);
    return;
  }
  switch (mKind) {
    case kSetEmpty:
      if (n >= mCapacity) SetCapacity(n + 1);
      mMembers[0] = n;
      mCount = 1;
      mKind = kSetOne;
      return;
    case kSetOne:
    case kSetList: {
      if (n >= mCapacity) SetCapacity(n + 1);
      if (ListContains(n)) return;
      // While there is room, the larger members move up one place: 5 goes into 2, 9 to give 2, 5,
      // 9. A full list becomes a bitmap instead.
      if (mCount < kSetListMax) {
        std::int32_t* at = std::lower_bound(mMembers, mMembers + mCount, n);
        std::move_backward(at, mMembers + mCount, mMembers + mCount + 1);
        *at = n;
        ++mCount;
        mKind = kSetList;
        return;
      }
      SelectInBitmap(n);
      return;
    }
    default:
      SelectInBitmap(n);
  }
}

// Adds first up to but not including last. Short runs, sparse sets and the all form go through
// Select one by one; for the all form this avoids the SetCapacity below, which would add all
// numbers up to last. Longer runs fill whole bytes at once.
void CSet::SelectRun(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  if (mSparse || std::int64_t(last - first) + mCount <= kSetListMax || mKind == kSetAll) {
    for (std::int32_t n = first; n < last; ++n) Select(n);
    return;
  }
  if (first < 0 || last == kSetMaxCapacity) BV_FAIL("Bad set index");
  if (last > mCapacity) SetCapacity(last);
  AllocMap();
  auto* bytes = reinterpret_cast<unsigned char*>(*mBitmap);
  const auto selectOne = [this](std::int32_t n) {
    if (TestBit(n)) return;
    SetBit(n);
    ++mCount;
  };
  // Single bits up to a byte boundary, whole bytes, then single bits again: for 5 to 30 the loop
  // takes 5, 6 and 7, the fill covers 8 to 23 in two bytes, and the last loop takes 24 to 29.
  std::int32_t n = first;
  for (; n < last && (n & 7) != 0; ++n) selectOne(n);
  const std::int32_t wholeEnd = n + (last - n) / 8 * 8;
  if (wholeEnd > n) {
    // The whole bytes between: counted before they are filled, for the members they add.
    mCount += wholeEnd - n - std::int32_t(CountBits(bytes + n / 8, wholeEnd - n));
    std::memset(bytes + n / 8, 0xFF, std::size_t(wholeEnd - n) / 8);
  }
  for (n = wholeEnd; n < last; ++n) selectOne(n);
}

// Clearing a number at or above the capacity still widens the set. As in SelectInBitmap, the
// bitmap comes first so that an all set does not grow new members. A bitmap that loses its last
// member stays a bitmap with count 0.
void CSet::ClearInBitmap(std::int32_t n) {
  AllocMap();
  if (n >= mCapacity) SetCapacity(n + 1);
  if (TestBit(n)) {
    ClearBit(n);
    --mCount;
  }
  mKind = kSetBitmap;
}

void CSet::Clear(std::int32_t n) {
  BV_REQUIRE_DENSE(*this);
  if (mKind == kSetOne || mKind == kSetList) {
    RemoveFromList(n);
    return;
  }
  if (n < 0 || n == kSetMaxCapacity) BV_FAIL("Bad set index");
  ClearInBitmap(n);
}

// Unlike Select, this does not widen the set: n must lie below the capacity. An empty set takes
// the short way to kSetOne, and the other forms become a bitmap.
void CSet::Invert(std::int32_t n) {
  BV_REQUIRE_DENSE(*this);
  if (n < 0 || n >= mCapacity) BV_FAIL("Bad set index");
  if (mKind == kSetEmpty) {
    mMembers[0] = n;
    mCount = 1;
    mKind = kSetOne;
    return;
  }
  AllocMap();
  if (TestBit(n)) {
    ClearBit(n);
    --mCount;
  } else {
    SetBit(n);
    ++mCount;
  }
  mKind = kSetBitmap;
}

// Replaces the whole set, with both ends included and in either order: 7, 4 gives 4, 5, 6, 7. The
// 64-bit counter can step past the largest 32-bit end without wrapping.
void CSet::SelectRange(std::int32_t a, std::int32_t b) {
  BV_REQUIRE_DENSE(*this);
  RemoveAll();
  for (std::int64_t n = std::min(a, b); n <= std::max(a, b); ++n) Select(std::int32_t(n));
}

// Unlike SelectRange, this leaves members outside the range alone. Going to a bitmap first lets
// each step change one bit instead of shifting a list.
void CSet::SetRangeState(std::int32_t a, std::int32_t b, bool state) {
  BV_REQUIRE_DENSE(*this);
  AllocMap();
  for (std::int64_t n = std::min(a, b); n <= std::max(a, b); ++n) {
    if (state) {
      Select(std::int32_t(n));
    } else {
      Clear(std::int32_t(n));
    }
  }
}

// ---- Queries

bool CSet::Test(std::int32_t n) const {
  BV_REQUIRE_DENSE(*this);
  if (n < 0 || n >= mCapacity) return false;
  switch (mKind) {
    case kSetBitmap:
      return TestBit(n);
    case kSetAll:
      return true;
    case kSetOne:
    case kSetList:
      return ListContains(n);
    default:
      return false;
  }
}

// Finds the k-th member in ascending order, counting from 1, or -1 when there is none.
std::int32_t CSet::NthSetBit(std::int32_t k) const {
  BV_REQUIRE_DENSE(*this);
  if (k < 1 || k > mCount) return -1;
  switch (mKind) {
    case kSetAll:
      return k - 1;
    case kSetOne:
    case kSetList:
      return mMembers[k - 1];
    case kSetBitmap:
      break;
    default:
      return -1;
  }
  // Skip whole 64-bit words by their counts, then look at single bits.
  const auto* bytes = reinterpret_cast<const unsigned char*>(*mBitmap);
  std::int64_t total = 0;
  std::int64_t bit = 0;
  for (; bit + 64 <= mCapacity; bit += 64) {
    int inWord = std::popcount(Load64(bytes + bit / 8));
    // The wanted member lies in this word, so the bit loop takes over. With 10 members in the
    // first word and 7 in the second, k = 14 skips the first and then stops at the fourth one bit
    // of the second.
    if (total + inWord >= k) break;
    total += inWord;
  }
  for (; bit < mCapacity; ++bit) {
    if (TestBit(std::int32_t(bit)) && ++total == k) return std::int32_t(bit);
  }
  BV_FAIL("bit search failed");
}

// Counts the members below n, not n itself: for 3, 9, 20 it gives 1 at 9 and 2 at 10. For a
// member, NthSetBit of this result plus 1 gives the member back.
std::int32_t CSet::BitIndex(std::int32_t n) const {
  BV_REQUIRE_DENSE(*this);
  // Members lie below the capacity, so larger numbers count them all.
  n = std::min(n, mCapacity);
  if (n <= 0) return 0;
  switch (mKind) {
    case kSetBitmap:
      return CountBits(reinterpret_cast<const unsigned char*>(*mBitmap), n);
    case kSetAll:
      return n;
    case kSetOne:
    case kSetList:
      return std::int32_t(std::lower_bound(mMembers, mMembers + mCount, n) - mMembers);
    default:
      return 0;
  }
}

// Returns the smallest member at or above n, or -1. A negative n searches from 0.
std::int32_t CSet::SearchNextMember(std::int32_t n) const {
  BV_REQUIRE_DENSE(*this);
  n = std::max(n, 0);
  if (n >= mCapacity) return -1;
  switch (mKind) {
    case kSetBitmap:
      break;
    case kSetAll:
      return n;
    case kSetOne:
    case kSetList: {
      const std::int32_t* at = std::lower_bound(mMembers, mMembers + mCount, n);
      return at == mMembers + mCount ? -1 : *at;
    }
    default:
      return -1;
  }
  // Bit 0 of a byte is its highest: the first member in a byte is its leading zeros.
  const auto* bytes = reinterpret_cast<const unsigned char*>(*mBitmap);
  const std::int64_t end = (std::int64_t(mCapacity) + 7) / 8;
  std::int64_t i = n / 8;
  // The mask drops the numbers before n in its byte: for n = 10 it is 0x3F. If byte 1 holds 8 and
  // 11 (0x90), 0x10 remains, with three leading zeros, and 8 + 3 gives 11.
  unsigned bits = bytes[i] & (0xFFu >> (n % 8));
  while (bits == 0) {
    if (++i == end) return -1;
    bits = bytes[i];
  }
  const std::int64_t member = i * 8 + std::countl_zero(std::uint8_t(bits));
  return member < mCapacity ? std::int32_t(member) : -1;
}

// ---- Set algebra

void CSet::MatchCapacities(CSet& other) {
  if (mCapacity < other.mCapacity) {
    SetCapacity(other.mCapacity);
  } else if (other.mCapacity < mCapacity) {
    other.SetCapacity(mCapacity);
  }
}

// Both sets must already have the same capacity, since the word count is taken from this one. The
// other set is left in bitmap form too. The members are counted afresh, as whole words change at
// once.
void CSet::CombineWords(CSet& other, SetOp op) {
  AllocMap();
  other.AllocMap();
  std::int32_t words = WordCount();
  auto* mine = Words();
  const auto* theirs = other.Words();
  for (std::int32_t i = 0; i < words; ++i) {
    switch (op) {
      case SetOp::kIntersect:
        mine[i] &= theirs[i];
        break;
      case SetOp::kUnion:
        mine[i] |= theirs[i];
        break;
      case SetOp::kDifference:
        mine[i] &= ~theirs[i];
        break;
      case SetOp::kXor:
        mine[i] ^= theirs[i];
        break;
    }
  }
  Recount();
  mKind = kSetBitmap;
}

// The four public operations pass their own signature along, so that a failure on a sparse set
// names the operation called and not Combine.
void CSet::Intersect(CSet& other) { Combine(other, SetOp::kIntersect, __PRETTY_FUNCTION__); }

void CSet::Union(CSet& other) { Combine(other, SetOp::kUnion, __PRETTY_FUNCTION__); }

void CSet::Difference(CSet& other) { Combine(other, SetOp::kDifference, __PRETTY_FUNCTION__); }

void CSet::Xor(CSet& other) { Combine(other, SetOp::kXor, __PRETTY_FUNCTION__); }

// Each operation by the other set's form: all, empty, one or list, else word by word.
void CSet::Combine(CSet& other, SetOp op, const char* site) {
  if (mSparse || other.mSparse) FailAt("sparse set", site, __LINE__);
  if (&other == this) {
    // With itself: intersection and union change nothing; difference and xor empty it.
    if (op == SetOp::kDifference || op == SetOp::kXor) RemoveAll();
    return;
  }
  // Equal capacities come first, so every member of the other set is a valid index for Invert here
  // and both bitmaps have the same number of words.
  MatchCapacities(other);
  if (other.mKind == kSetEmpty) {
    if (op == SetOp::kIntersect) RemoveAll();
    return;
  }
  if (other.mKind == kSetAll) {
    if (op == SetOp::kUnion) SelectAll();
    if (op == SetOp::kDifference) RemoveAll();
    if (op == SetOp::kXor) {
      // Xor with a full set is the complement, so each number below the common capacity is
      // flipped.
      for (std::int32_t n = 0; n < mCapacity; ++n) Invert(n);
    }
    return;
  }
  if (op == SetOp::kIntersect) {
    if (other.mKind == kSetOne) {
      std::int32_t m = other.mMembers[0];
      if (Test(m)) {
        SelectRange(m, m);
      } else {
        RemoveAll();
      }
      return;
    }
    // One member here, a list or bitmap there: keep it only when the other has it.
    if (mKind == kSetOne) {
      if (!other.Test(mMembers[0])) RemoveAll();
      return;
    }
    CombineWords(other, op);
    return;
  }
  // For union, difference and xor a short list costs one step a member, and the other set needs no
  // bitmap.
  if (other.mKind == kSetOne || other.mKind == kSetList) {
    for (std::int32_t i = 0; i < other.mCount; ++i) {
      std::int32_t member = other.mMembers[i];
      if (op == SetOp::kUnion) Select(member);
      if (op == SetOp::kDifference) Clear(member);
      if (op == SetOp::kXor) Invert(member);
    }
    return;
  }
  CombineWords(other, op);
}

// ---- Text form

void CSet::ToText(std::string& out) const {
  // A dense list and a sparse set share the word "sparse", eight digits a member: 1 and 255 give
  // "sparse 00000001000000ff". FromText reads either back as an ordinary set.
  out.clear();
  if (mSparse) {
    out = "sparse ";
    const std::int32_t* members = SparseMembers();
    for (std::int32_t i = 0; i < mCount; ++i) AppendHexWord(out, std::uint32_t(members[i]));
    return;
  }
  switch (mKind) {
    case kSetEmpty:
      out = "empty";
      return;
    case kSetAll:
      out = "all " + std::to_string(mCapacity);
      return;
    case kSetOne:
      out = "one " + std::to_string(mMembers[0]);
      return;
    case kSetList:
      out = "sparse ";
      for (std::int32_t i = 0; i < mCount; ++i) AppendHexWord(out, std::uint32_t(mMembers[i]));
      return;
    // Words are written whole, without the exact capacity: 40 gives 16 digits, which FromText
    // reads back as capacity 64. Member 0 is the top bit of the first byte, so alone in its word
    // it reads "00000080".
    default: {
      const auto* bytes = reinterpret_cast<const unsigned char*>(*mBitmap);
      std::int32_t words = WordCount();
      out.reserve(std::size_t(words) * 8);
      for (std::int32_t i = 0; i < words; ++i) AppendHexWord(out, ReadLittle32(bytes + std::size_t(i) * 4));
    }
  }
}

// Returns false for text it cannot read, leaving the set as it was. For "sparse" and "one",
// members must lie below memberLimit; the bitmap form does not use that limit.
bool CSet::FromText(std::string_view text, std::int32_t memberLimit) {
  // Everything is read and checked before the set changes.
  if (text.starts_with("sparse")) {
    if (text.size() < 7) throw std::out_of_range("CSet::FromText: \"sparse\" without members");
    std::vector<std::int32_t> members;
    for (std::size_t at = 7; at + 8 <= text.size(); at += 8) {
      std::uint32_t value;
      if (!ParseHexGroup(text.substr(at, 8), value) || value >= std::uint32_t(memberLimit)) return false;
      members.push_back(std::int32_t(value));
    }
    RemoveAll();
    for (std::int32_t member : members) {
      if (member >= mCapacity) SetCapacity(member + 1);
      Select(member);
    }
    return true;
  }
  if (text == "empty") {
    RemoveAll();
    return true;
  }
  if (text.starts_with("all") || text.starts_with("one")) {
    bool all = text.starts_with("all");
    std::int32_t number;
    if (text.size() < 4 || !ParseDecimal(text.substr(4), all ? kSetMaxCapacity : memberLimit - 1, number)) {
      return false;
    }
    // Emptying first lets SetCapacity lower the capacity as well as raise it, so "all 50" gives
    // exactly 50 and "one 50" gives 51, whatever the set held before.
    RemoveAll();
    if (all) {
      SetCapacity(number);
      SelectAll();
    } else {
      SetCapacity(number + 1);
      Select(number);
    }
    return true;
  }
  // A bitmap: four possible members per hexadecimal digit, words of eight digits, each
  // word four bitmap bytes read as a little-endian number; a short last group is read as
  // the digits it has.
  if (text.size() > std::size_t(kSetMaxCapacity / 4)) return false;
  // A short last group still counts four numbers a digit: "f00" gives capacity 12, but its bytes
  // 0x00 and 0x0F mark 12 to 15, so those bits are cleared further down.
  std::int32_t capacity = std::int32_t(text.size() * 4);
  std::vector<std::uint32_t> words;
  for (std::size_t at = 0; at < text.size(); at += 8) {
    std::uint32_t value;
    if (!ParseHexGroup(text.substr(at, 8), value)) return false;
    words.push_back(value);
  }
  RemoveAll();
  SetCapacity(capacity);
  AllocMap();
  auto* bytes = reinterpret_cast<unsigned char*>(*mBitmap);
  for (std::size_t i = 0; i < words.size(); ++i) WriteLittle32(bytes + i * 4, words[i]);
  // Bits of a short last group may lie past the capacity; no member may.
  ClearBitsFrom(bytes, words.size() * 4, capacity);
  // The words were written straight into the block, so mCount is still 0 from RemoveAll until this
  // count.
  Recount();
  return true;
}
