// CSet: a set of whole numbers 0 to capacity - 1 that changes form with its contents
// (empty, all, one member, a sorted list of up to 20 members, a bitmap), plus a sparse form
// built once from few members out of many. Selections, list highlights and privilege sets
// use it; its text form ("empty", "all %d", "one %d", "sparse ...", hex words) is stored
// and sent. Large bitmaps are recycled through a process-wide cache.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object.h"
#include "foundation/types.h"

// The forms of a set.
enum : std::int16_t {
  kSetBitmap = 0,
  kSetEmpty = 1,
  kSetAll = 2,
  kSetOne = 3,
  kSetList = 4,
};

constexpr std::int32_t kSetListMax = 20;  // members held in the list form
// The largest capacity: every member is a non-negative signed 32-bit number.
constexpr std::int32_t kSetMaxCapacity = INT32_MAX;

// Bitmap blocks of this many bytes and more are recycled through the cache.
constexpr std::uint64_t kSetBitmapCacheMinimum = 100000;
constexpr int kSetBitmapCacheEntries = 10;

// Owns its bitmap, spare bitmap and sparse member list. One thread at a time; the bitmap
// cache is unsynchronised process-wide state of the main thread.
class CSet : public CObject {
 public:
  // Empty, form 1, no bitmap, not sparse. A negative capacity is a broken invariant.
  explicit CSet(std::int32_t capacity = 0);
  // A set for about expectedCount members: sparse when expectedCount × 32 is below the
  // capacity (sized for the expected count), else as the constructor makes it.
  static CSet* NewForCount(std::int32_t capacity, std::int32_t expectedCount);

  // Dispose (CObject's) releases the bitmaps to the cache and frees the sparse members
  // through the destructor.
  // A compact copy (selected member by member) of a bitmap set with fewer than 20 members
  // under one per hundred possible ones; otherwise a copy with its own bitmap and sparse
  // member list and no spare bitmap.
  CObject* Clone() override;
  ~CSet() override;

  // Sets the range of possible members (a bitmap set only grows; the other forms follow
  // n, dropping members at or above it).
  void SetCapacity(std::int32_t n);
  void SelectAll();
  void RemoveAll();
  // Adds n; n at or above the capacity raises it to n + 1. A negative n (or one whose
  // capacity cannot be held) is the failure "Bad set index".
  void Select(std::int32_t n);
  // The set becomes {n} with capacity `capacity`, as RemoveAll, SetCapacity(capacity) and
  // Select(n) leave it (a bitmap kept as the spare); one step where it holds no bitmap or
  // member list (a selection's new record made its sole member).
  void SelectOnly(std::int32_t n, std::int32_t capacity);
  // The set becomes exactly the numbers from min(a, b) to max(a, b).
  void SelectRange(std::int32_t a, std::int32_t b);
  // Adds first to last - 1 (none when last <= first), as Select of each in ascending order
  // would, to the same form; a run of more than the list holds is set byte by byte.
  void SelectRun(std::int32_t first, std::int32_t last);
  // Converts to the bitmap and selects or clears each number from min(a, b) to max(a, b).
  void SetRangeState(std::int32_t a, std::int32_t b, bool state);
  // Toggles n, which must lie within 0 to capacity - 1 ("Bad set index").
  void Invert(std::int32_t n);
  void Clear(std::int32_t n);
  bool Test(std::int32_t n) const;
  // The k-th smallest member counting from 1; -1 when there are fewer than k (or k < 1).
  std::int32_t NthSetBit(std::int32_t k) const;
  // The number of members below n.
  std::int32_t BitIndex(std::int32_t n) const;
  // The smallest member at or above n; -1 when there is none. A walk of a dense bitmap
  // mostly finds n itself: that is one test, here.
  std::int32_t NextMember(std::int32_t n) const {
    if (mKind == kSetBitmap && !mSparse && n >= 0 && n < mCapacity && TestBit(n)) return n;
    return SearchNextMember(n);
  }

  // Set algebra with another (non-sparse) set; the smaller capacity of the two is raised
  // to the larger first, and other may be converted to a bitmap.
  void Intersect(CSet& other);
  void Union(CSet& other);
  void Difference(CSet& other);
  void Xor(CSet& other);

  // Converts to the bitmap form; fatal when the bitmap cannot be allocated.
  void AllocMap();

  // The text form.
  void ToText(std::string& out) const;
  // Reads the text form. A text holding a size the set cannot hold, a member named by
  // number ("sparse", "one") at or past memberLimit, a negative number or a character that
  // is not a digit where one belongs is refused: false, and the set is left as it was.
  // "sparse" without its blank throws std::out_of_range. A reader of stored texts of a set
  // of known size passes that size as memberLimit, so that a damaged text cannot make the
  // set grow a bitmap far past it.
  bool FromText(std::string_view text, std::int32_t memberLimit = kSetMaxCapacity);

  std::int16_t Kind() const { return mKind; }
  std::int32_t Capacity() const { return mCapacity; }
  std::int32_t Count() const { return mCount; }
  bool IsSparse() const { return mSparse; }
  Handle Bitmap() const { return mBitmap; }
  Handle SpareBitmap() const { return mSpareBitmap; }
  // The members of a sparse set in selection order (Count() of them).
  const std::int32_t* SparseMembers() const;

 private:
  std::uint64_t BitmapBytes() const;
  std::uint32_t* Words() const { return reinterpret_cast<std::uint32_t*>(*mBitmap); }
  std::int32_t WordCount() const;
  void SetBit(std::int32_t n);
  void ClearBit(std::int32_t n);
  bool TestBit(std::int32_t n) const { return ((*mBitmap)[n >> 3] & (0x80 >> (n & 7))) != 0; }
  std::int32_t SearchNextMember(std::int32_t n) const;
  void Recount();
  void DropSpare();
  void ReleaseBitmap();
  void SelectInBitmap(std::int32_t n);
  void ClearInBitmap(std::int32_t n);
  bool ListContains(std::int32_t n) const;
  void RemoveFromList(std::int32_t n);
  enum class SetOp { kIntersect, kUnion, kDifference, kXor };
  void Combine(CSet& other, SetOp op, const char* site);
  // Both to bitmaps, then AND, OR, AND NOT or XOR word by word; form 0.
  void CombineWords(CSet& other, SetOp op);
  void MatchCapacities(CSet& other);
  void SelectSparse(std::int32_t n);

  std::int16_t mKind = kSetEmpty;
  Handle mBitmap = nullptr;       // form 0: ((capacity - 1) / 32) × 4 + 4 bytes
  Handle mSpareBitmap = nullptr;  // the bitmap given up when last emptied
  std::int32_t mCapacity = 0;
  std::int32_t mCount = 0;
  std::int32_t mMembers[kSetListMax] = {};  // form 3: members[0]; form 4: ascending
  bool mSparse = false;
  Handle mSparseMembers = nullptr;  // sparse form: members in selection order
};

// The bitmap block cache: requests below 100,000 bytes make a new handle; larger ones take
// the smallest cached block of size to size + 4 bytes (its bytes not cleared), else a new
// handle (the oldest cached block is freed when the cache is full). Null when the heap
// refuses.
Handle AllocSetBitmap(std::uint64_t size);
// Keeps a block of 100,000 bytes or more while the cache holds fewer than 10; frees any
// other block. Null is ignored.
void ReleaseSetBitmap(Handle handle);
// The number of cached blocks, and the emptying of the cache (tests and shutdown).
int SetBitmapCacheCount();
void FlushSetBitmapCache();
