// The key index's pages as its files read and write them (key_index.h has the layout):
// the limits, the entry buffers, the fields of a page and of an entry, the comparisons
// and copies every move makes, and the key's own accessors of its entries and root, inline
// for every walk. Private to the key index's files (key_index*.cpp).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/format.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/page_cache.h"
#include "storage/schema.h"
#include "storage/superblock.h"

namespace key_index_pages {


// Deeper trees than this cannot exist below 4 GiB; a key header naming one is damaged.
inline constexpr int kMaxLevels = 32;
// The pages a file below 4 GiB can hold: a longer leaf chain loops.
inline constexpr std::uint32_t kMaxPages = 0xFFFFFFFFu / kIndexPageSize + 1;
// Entries and probes are built in buffers large enough for any key plus the 256 bytes a
// text comparison may read, zero beyond the key.
inline constexpr std::size_t kEntryBufferSize = 1024;
// Key lengths whose pages hold at least two entries.
inline constexpr int kMaxKeyLength = kPageEntryBytes / 2 - 8;
// The values whose last leaf a key remembers at most (a power of two), and the longest key
// that remembers them: more than the values that come by turns in a year's books (a date's
// comes again after 336 others) and in a table of many dates by turns, so that each finds the
// end of its run again.
inline constexpr int kValueLeafBits = 11;
inline constexpr std::size_t kValueLeaves = std::size_t(1) << kValueLeafBits;
inline constexpr int kValueLeafKeyBytes = 32;
// The values a key remembers at its first insert when its tables grow with its inserts
// (SKeySetup::tablesAsNeeded): a session's few records take a few kilobytes a key. The tables
// grow fourfold each time the key's inserts since they were sized pass their values.
inline constexpr int kFirstValueLeafBits = 6;
inline constexpr int kValueLeafGrowthBits = 2;
// The leaves whose upper separator such a key remembers, by a hash of the leaf's address:
// half as many as its values.
inline constexpr std::size_t kBoundLeaves = kValueLeaves / 2;
// The pages above the leaves whose place a key remembers (a power of two): more than a
// million records' number key has (267), a fraction of a text key's.
inline constexpr int kBranchPlaceBits = 9;

struct EntryBuffer {
  unsigned char bytes[kEntryBufferSize] = {};
};
// An entry being inserted or sent up by a split: written whole (entrySize bytes) before it
// is read and read no further than its key, so left unset rather than cleared at every level
// of every insert.
struct WholeEntry {
  unsigned char bytes[kEntryBufferSize];
};

inline int Count(const unsigned char* page) { return page[kPageCountOffset]; }
inline void SetCount(unsigned char* page, int count) { page[kPageCountOffset] = static_cast<unsigned char>(count); }
inline std::uint32_t Leftmost(const unsigned char* page) { return ReadLittle32(page + kPageChildOffset); }
inline void SetLeftmost(unsigned char* page, std::uint32_t child) { WriteLittle32(page + kPageChildOffset, child); }
inline std::uint32_t PrevLeaf(const unsigned char* page) { return ReadLittle32(page + kPagePrevOffset); }
inline void SetPrevLeaf(unsigned char* page, std::uint32_t leaf) { WriteLittle32(page + kPagePrevOffset, leaf); }
inline std::uint32_t NextLeaf(const unsigned char* page) { return ReadLittle32(page + kPageNextOffset); }
inline void SetNextLeaf(unsigned char* page, std::uint32_t leaf) { WriteLittle32(page + kPageNextOffset, leaf); }

// Entry fields: child page or Slot value, record address, key.
inline std::uint32_t EntryChild(const unsigned char* entry) { return ReadLittle32(entry); }
inline std::uint32_t EntryRecord(const unsigned char* entry) { return ReadLittle32(entry + 4); }
inline constexpr int kEntryKeyOffset = 8;

// The order of two entries whose keys are equal: by signed record address, where 0 (a
// probe's "any record") is equal to every address.
inline int CompareRecords(const unsigned char* a, const unsigned char* b) {
  const auto ra = static_cast<std::int32_t>(EntryRecord(a));
  const auto rb = static_cast<std::int32_t>(EntryRecord(b));
  if (ra == 0 || rb == 0 || ra == rb) return 0;
  return ra < rb ? -1 : 1;
}

// Eight bytes of a value in the order of their addresses from the lowest bit up, read at once
// (memory in that order) or byte by byte.
[[gnu::always_inline]] inline std::uint64_t Word(const unsigned char* bytes) {
  if constexpr (std::endian::native != std::endian::little) return ReadLittle64(bytes);
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The bits of the first `left` bytes of a word (left >= 1), all from 8 on.
[[gnu::always_inline]] inline std::uint64_t HeadMask(int left) {
  return left >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * left)) - 1;
}

// Values of n bytes (n <= kValueLeafKeyBytes) are compared and hashed a word at a time, the
// bytes past n masked off. The words read reach up to 7 bytes past n, which lie inside an
// entry buffer or the padded table of remembered values.
[[gnu::always_inline]] inline bool SameValue(const unsigned char* a, const unsigned char* b, int n) {
  for (int at = 0; at < n; at += 8) {
    if ((Word(a + at) ^ Word(b + at)) & HeadMask(n - at)) return false;
  }
  return true;
}

// Copies n bytes between buffers apart as a few moves of a constant size, without a call, for
// the sizes of a key or an entry up to 64 bytes (a call to memcpy costs more than such a copy):
// two moves of the widest size within n, the second ending at the last byte, or four of 16.
template <std::size_t kWidth>
[[gnu::always_inline]] inline void CopyEnds(unsigned char* to, const unsigned char* from, std::size_t n) {
  std::memcpy(to, from, kWidth);
  std::memcpy(to + n - kWidth, from + n - kWidth, kWidth);
}

[[gnu::always_inline]] inline void CopyBytes(unsigned char* to, const unsigned char* from, std::size_t n) {
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n > 32) {
    CopyEnds<16>(to, from, 32);
    CopyEnds<16>(to + n - 32, from + n - 32, 32);
  } else if (n >= 16) {
    CopyEnds<16>(to, from, n);
  } else if (n >= 8) {
    CopyEnds<8>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<4>(to, from, n);
  } else if (n >= 2) {
    CopyEnds<2>(to, from, n);
  } else if (n == 1) {
    to[0] = from[0];
  }
}

// Puts an entry of entrySize bytes after entry `position` (0: first) of a page with room;
// inline, as every insert into a remembered leaf places one.
[[gnu::always_inline]] inline void PlaceEntryOf(unsigned char* page, const unsigned char* entry, int position,
                                                int entrySize) {
  const int count = Count(page);
  unsigned char* at = page + kPageEntriesOffset + position * entrySize;
  if (position < count) std::memmove(at + entrySize, at, std::size_t(count - position) * std::size_t(entrySize));
  CopyBytes(at, entry, std::size_t(entrySize));
  SetCount(page, count + 1);
}

// Values KeyPtr gives without a cursor entry: zero bytes, long enough for any key.
inline constexpr unsigned char kPlaceholderKey[kEntryBufferSize] = {};

}  // namespace key_index_pages

// The member comparisons and the edit view every search, insert and removal makes, inline.
//
// View, noting where the page lies for a change made right after it (CPageCache::EditSpot),
// and in *hint where it lies (CPageCache::Hint: its entry or its block's line), tried first
// at the next view; a page held by Fetch for its damaged count is changed through the
// cache's look-up.
[[gnu::always_inline]] inline const unsigned char* CKey::ViewToEdit(std::uint32_t page, PageSpot* spot,
                                                                   std::int32_t* hint) {
  const unsigned char* buffer = pageCache->PeekSpot(page, spot, *hint);
  *hint = pageCache->Hint(*spot);
  if (key_index_pages::Count(buffer) <= maxEntries) return buffer;
  *spot = PageSpot{};
  return Fetch(page);
}

// Inline, as every step of a search and of an insert compares: the stored orders in place,
// everything else out of line (CompareKeysInGeneral).
[[gnu::always_inline]] inline int CKey::CompareKeys(const unsigned char* pageKey, const unsigned char* key, Order order) {
  // A text that fits its field is compared in place; one longer is damage, reported below.
  if (storedOrder != StoredOrder::kGeneral && (storedOrder != StoredOrder::kText || pageKey[0] < fieldDef->length))
    return CompareStored(storedOrder, *fieldDef, pageKey, key, 256, order == Order::kPlace);
  return CompareKeysInGeneral(pageKey, key, order);
}

[[gnu::always_inline]] inline int CKey::CompareEntry(const unsigned char* a, const unsigned char* b, Order order) {
  const int c = CompareKeys(a + key_index_pages::kEntryKeyOffset, b + key_index_pages::kEntryKeyOffset, order);
  return c != 0 ? c : key_index_pages::CompareRecords(a, b);
}

// An entry of a page by its position (from 1).
inline unsigned char* CKey::At(unsigned char* page, int position) const {
  return page + kPageEntriesOffset + (position - 1) * entrySize;
}

inline const unsigned char* CKey::At(const unsigned char* page, int position) const {
  return page + kPageEntriesOffset + (position - 1) * entrySize;
}

inline std::uint32_t CKey::Root() const { return keyHdr->root; }
inline std::int16_t CKey::Levels() const { return keyHdr->levels; }
