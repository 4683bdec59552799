// CRoomIndex: the free bytes of a packed table's blocks summed up as a tree of maxima, so
// that the last block (in file order) with at least n bytes free is found in a few steps
// instead of a walk down the whole free map. CPackMan keeps one beside its free map; a new
// record is placed in the block the walk would find, so the file's bytes are the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Leaves are block numbers; every inner node holds the larger of its two children. Grows
// by doubling as blocks are added. Owned by its CPackMan; one thread at a time.
class CRoomIndex {
 public:
  // Notes that block k has free bytes (k beyond the index grows it).
  void Set(std::uint32_t k, std::uint16_t free) {
    if (k >= mLeaves) Grow(k);
    std::uint32_t i = mLeaves + k;
    mNodes[i] = free;
    // Up while the maximum changes: most changes stop below the root.
    for (i >>= 1; i > 0; i >>= 1) {
      const std::uint16_t larger = std::max(mNodes[2 * i], mNodes[2 * i + 1]);
      if (mNodes[i] == larger) break;
      mNodes[i] = larger;
    }
  }
  // The largest block number with at least n free bytes (n > 0); 0 when none has (block 0,
  // the file's header, is never a packed table's).
  std::uint32_t LastWithAtLeast(std::uint16_t n) const {
    if (mLeaves == 0 || mNodes[1] < n) return 0;
    std::uint32_t i = 1;
    while (i < mLeaves) i = mNodes[2 * i + 1] >= n ? 2 * i + 1 : 2 * i;
    return i - mLeaves;
  }

 private:
  void Grow(std::uint32_t k);

  std::uint32_t mLeaves = 0;          // a power of two, or 0
  std::vector<std::uint16_t> mNodes;  // 2 * mLeaves: the root at 1, block k's leaf at mLeaves + k
};
