// The key index's inserts: an entry placed through the remembered leaves or a walk from
// the root, the pages split on the way, and the pending entries of a batch sorted and merged
// into the leaves. Kept in one file so that the compiler inlines the page reads and compares
// along both roads (key_index.h).
#include "storage/key_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_batch.h"
#include "storage/key_index_pages.h"
#include "storage/page_cache.h"
#include "storage/schema.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

using namespace key_index_pages;

// ---- Pages ----

// A page of the tree. A count beyond the page's capacity is damage; when the report
// returns (debug mode) the count is held to the capacity so nothing outside the page is
// read.
unsigned char* CKey::Fetch(std::uint32_t page) {
  unsigned char* buffer = nullptr;
  pageCache->Get(page, &buffer);
  if (Count(buffer) > maxEntries) {
    Damaged("entry count beyond the page", page);
    SetCount(buffer, maxEntries);
  }
  return buffer;
}

// A page for reading only, where it lies (CPageCache::Peek): valid until the next page is
// fetched or viewed. A damaged count is reported and held on the cache's copy, as Fetch
// does, so nothing is written into the block.
const unsigned char* CKey::View(std::uint32_t page) {
  const unsigned char* buffer = pageCache->Peek(page);
  return Count(buffer) > maxEntries ? Fetch(page) : buffer;
}

const unsigned char* CKey::ReadAlone(std::uint32_t page) {
  return gFastPaths.firstReadsInPlace ? View(page) : Fetch(page);
}

// View of a page above the leaves, read through the place a descent found it at while that
// still holds it, else viewed and its place noted. What it gives is what View gives: the
// place's block content is the one viewed then, its count already seen to fit.
const unsigned char* CKey::ViewBranch(std::uint32_t page) {
  if (!rememberBranches) return View(page);
  if (branchPlaces.empty()) branchPlaces.assign(std::size_t(1) << kBranchPlaceBits, PagePlace{});
  PagePlace& place = branchPlaces[(page * 2654435761u) >> (32 - kBranchPlaceBits)];
  if (place.address == page)
    if (const unsigned char* bytes = pageCache->PeekAt(place)) return bytes;
  const unsigned char* buffer = pageCache->PeekNoting(page, &place);
  if (Count(buffer) <= maxEntries) return buffer;
  place = PagePlace{};
  return Fetch(page);
}

void CKey::SetRoot(std::uint32_t root, std::int16_t levels) {
  keyHdr->root = root;
  keyHdr->levels = levels;
}

// False, after reporting, when the key header cannot describe a tree.
bool CKey::TreeUsable() {
  const bool empty = Root() == 0;
  if (Levels() >= 0 && Levels() <= kMaxLevels && empty == (Levels() == 0)) return true;
  Damaged("bad root or level count", Root());
  return false;
}

// ---- Order ----

namespace {

// Two entries by a number key of type T, as the stored order compares them (CompareStored).
template <class T>
[[gnu::always_inline]] inline int CompareNumberEntries(const unsigned char* a, const unsigned char* b) {
  T x, y;
  std::memcpy(&x, a + 8, sizeof x);
  std::memcpy(&y, b + 8, sizeof y);
  if (x != y) return x < y ? -1 : 1;
  return CompareRecords(a, b);
}

}  // namespace

// CompareEntry in the place order, numbers compared inline: what the merge sorts and merges by.
[[gnu::always_inline]] inline int CKey::ComparePlaced(const unsigned char* a, const unsigned char* b) {
  switch (storedOrder) {
    case StoredOrder::kSigned32:
      return CompareNumberEntries<std::int32_t>(a, b);
    case StoredOrder::kUnsigned32:
      return CompareNumberEntries<std::uint32_t>(a, b);
    case StoredOrder::kSigned16:
      return CompareNumberEntries<std::int16_t>(a, b);
    case StoredOrder::kUnsigned16:
      return CompareNumberEntries<std::uint16_t>(a, b);
    default:
      return CompareEntry(a, b, Order::kPlace);
  }
}

// Walks from the root to the leaf where the probe belongs and leaves the entry at or
// before it; its record address when it compares equal to the probe, else 0. Changes
// nothing, so it reads the pages where they lie (View).
std::uint32_t CKey::Descend(const unsigned char* probe, Order order, std::uint32_t* leaf, int* position) {
  *leaf = 0;
  *position = 0;
  std::uint32_t page = Root();
  for (int level = 1; level < Levels(); ++level) {
    const unsigned char* buffer = ViewBranch(page);
    const int e = SearchPage(probe, buffer, order);
    page = e ? EntryChild(At(buffer, e)) : Leftmost(buffer);
  }
  const unsigned char* buffer = View(page);
  int e = SearchPage(probe, buffer, order);
  if (e == 0) {
    page = PrevLeaf(buffer);
    if (page == 0) return 0;
    buffer = View(page);
    e = Count(buffer);
    if (e == 0) return 0;
  }
  *leaf = page;
  *position = e;
  return CompareEntry(At(buffer, e), probe, order) == 0 ? EntryRecord(At(buffer, e)) : 0;
}

void CKey::CopyKeyAndRec(unsigned char* to, const unsigned char* from) const {
  std::memcpy(to + 4, from + 4, entrySize - 4);
}

// An entry of an internal page: child, then the record address and key of `from`.
void CKey::PutEntry(unsigned char* to, std::uint32_t child, const unsigned char* from) const {
  CopyKeyAndRec(to, from);
  WriteLittle32(to, child);
}

// ---- Inserting ----

void CKey::Insert(unsigned char* value, std::uint32_t recordAddress, std::uint32_t slotValue) {
  if (recordAddress == 0) BV_FAIL("bad record address");
  if (fieldDef->type == kTextField && value[0] > fieldDef->length - 1)
    value[0] = static_cast<unsigned char>(fieldDef->length - 1);
  if (!TreeUsable()) return;

  if (KeyBatchOpen()) {
    KeepPending(value, recordAddress, slotValue);
    return;
  }
  WholeEntry entry;
  WriteLittle64(entry.bytes, std::uint64_t(recordAddress) << 32 | slotValue);  // child, then record
  CopyBytes(entry.bytes + kEntryKeyOffset, value, std::size_t(fieldDef->length));
  InsertEntryNow(entry.bytes);
}

// Places a whole entry into the tree. Its buffer holds at least 8 bytes past the entry, which
// the word-wide compares of a value read.
void CKey::InsertEntryNow(const unsigned char* entry) {
  if (rememberValues) GrowRememberedLeaves();
  // An empty tree may be one the file system emptied for a rebuild, its pages freed.
  if (Root() == 0) ForgetLeaves();
  insertedLeaf = 0;
  if (InsertInLastLeaf(entry)) return;
  CheckDuplicate(entry);
  walkBounded = false;

  WholeEntry up;
  const std::uint32_t oldRoot = Root();
  if (!XInsert(entry, oldRoot, 1, true, up.bytes)) return;
  const std::uint32_t root = Alloc(oldRoot == 0);  // the first page of a tree is its leaf
  unsigned char* page = Fetch(root);
  SetLeftmost(page, oldRoot);
  std::memcpy(At(page, 1), up.bytes, entrySize);
  SetCount(page, 1);
  SetRoot(root, static_cast<std::int16_t>(Levels() + 1));
}

// ---- Pending entries ----

// Keeps the entry for the merge; merges at once when the key's pending bytes reach the cap.
[[gnu::always_inline]] inline void CKey::KeepPending(const unsigned char* value, std::uint32_t recordAddress,
                                                     std::uint32_t slotValue) {
  const std::size_t at = pendingBytes;
  // Grown by doubling, with room past the last entry for the word-wide compares of a value.
  if (at + std::size_t(entrySize) + 8 > pending.size()) GrowPending();
  unsigned char* entry = pending.data() + at;
  WriteLittle64(entry, std::uint64_t(recordAddress) << 32 | slotValue);  // child, then record
  CopyBytes(entry + kEntryKeyOffset, value, std::size_t(fieldDef->length));
  pendingBytes = at + std::size_t(entrySize);
  if (at == 0) NoteKeyWithPending(this);
  if (pendingBytes >= KeyBatchCap()) FlushPending();
}

void CKey::GrowPending() {
  // With the batch's room, once for its cap: the entries are never copied to a larger buffer,
  // and its pages come in as they reach them.
  const std::size_t room = KeyBatchRoom() ? KeyBatchCap() + std::size_t(entrySize) + 8 : 0;
  if (room > pending.size()) {
    pending.resize(room);
    if (!roomNoted) NoteKeyWithRoom(this);
    roomNoted = true;
    return;
  }
  pending.resize(std::max<std::size_t>(2 * pending.size(), 65536));
}

void CKey::GiveBackPendingRoom() {
  roomNoted = false;
  if (pendingBytes == 0) decltype(pending)().swap(pending);
}

// The vectors of a merge, one set shared by the merges of a batch (KeyBatchRoom), else made
// by each. Their bytes need no clearing: each is written before it is read.
struct CKey::MergeVectors {
  struct Group {
    std::uint32_t first, last;  // offsets of the value's first and last entries
    bool rising;                // its entries came in rising record addresses
  };
  struct Ranked {
    std::uint64_t rank;
    std::uint32_t group;
  };
  std::vector<std::uint32_t, UnsetAllocator<std::uint32_t>> order;  // the entries' offsets
  std::vector<Group> groups;
  std::vector<std::int32_t> table;  // a group's index by the value's hash
  std::vector<std::uint32_t, UnsetAllocator<std::uint32_t>> next;  // the next entry of a value, by entry ordinal
  std::vector<Ranked> ranked;
  std::vector<std::uint32_t, UnsetAllocator<std::uint32_t>> byValue;
  bool inUse = false;
};

CKey::MergeVectors& CKey::BatchMergeVectors() {
  static MergeVectors vectors;
  return vectors;
}

void CKey::GiveBackMergeVectors() {
  MergeVectors& vectors = BatchMergeVectors();
  if (!vectors.inUse) vectors = {};
}

// A read between a few inserts (a parent's lines looked up before each new parent) finds its
// entries placed one by one through the remembered leaves, without the merge's set-up.
constexpr std::size_t kFewPending = 8;

void CKey::FlushPending() {
  if (pendingBytes == 0) return;
  ForgetKeyWithPending(this);
  // Taken out first: a failed merge (a duplicate primary key) leaves none behind to merge again.
  std::vector<unsigned char, UnsetAllocator<unsigned char>> entries;
  entries.swap(pending);
  const std::size_t count = pendingBytes / std::size_t(entrySize);
  pendingBytes = 0;
  const unsigned char* base = entries.data();
  const auto below = [this, base](std::uint32_t a, std::uint32_t b) {
    return ComparePlaced(base + a, base + b) < 0;
  };
  if (count <= kFewPending) {
    std::uint32_t few[kFewPending];
    for (std::size_t i = 0; i < count; ++i) few[i] = std::uint32_t(i * std::size_t(entrySize));
    std::sort(few, few + count, below);
    for (std::size_t i = 0; i < count; ++i) InsertEntryNow(base + few[i]);
  } else {
    MergeVectors own;
    MergeVectors& shared = BatchMergeVectors();
    MergeVectors& vectors = KeyBatchRoom() && !shared.inUse ? shared : own;
    vectors.inUse = true;
    struct SRelease {
      MergeVectors& vectors;
      ~SRelease() { vectors.inUse = false; }
    } release{vectors};
    vectors.order.resize(count);
    const std::span<std::uint32_t> order(vectors.order.data(), count);
    for (std::size_t i = 0; i < count; ++i) order[i] = std::uint32_t(i * std::size_t(entrySize));
    // Numbers that rise (slots, sequence numbers, a parent's) come sorted; the others are sorted
    // by value, their few values grouped.
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted; ++i) sorted = ComparePlaced(base + order[i - 1], base + order[i]) < 0;
    if (!sorted) SortByValue(base, order, vectors);
    MergeSorted(base, order);
    insertedLeaf = 0;  // SeekInserted knows no single entry's place
  }
  if (pending.empty()) pending.swap(entries);  // its room serves the next entries
}

// Sorts the entries at the offsets of order into the tree's order. Entries of one value (by its
// bytes) are gathered in the order they came, most often that of their record addresses, and
// only the distinct values are sorted; a value whose entries came out of that order is sorted
// by record address, and so are values whose bytes differ but that compare equal (texts in
// another letter case) among themselves.
void CKey::SortByValue(const unsigned char* base, std::span<std::uint32_t> order, MergeVectors& vectors) {
  using Group = MergeVectors::Group;
  using Ranked = MergeVectors::Ranked;
  const std::size_t count = order.size();
  std::size_t slots = 64;
  while (slots < 2 * count) slots *= 2;
  const int shift = std::countl_zero(std::uint64_t(slots - 1));
  std::vector<Group>& groups = vectors.groups;
  groups.clear();
  groups.reserve(count);  // never copied as it grows; the pages its groups reach come in
  std::vector<std::int32_t>& table = vectors.table;
  table.assign(slots, -1);
  auto& next = vectors.next;
  next.resize(count);
  const std::size_t es = std::size_t(entrySize);
  const bool text = fieldDef->type == kTextField;
  const int length = fieldDef->length;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t at = order[i];
    const unsigned char* entry = base + at;
    const unsigned char* key = entry + kEntryKeyOffset;
    const int bytes = text ? std::min<int>(key[0] + 1, length) : length;
    std::uint64_t hash = 0;
    for (int w = 0; w < bytes; w += 8) hash = (hash ^ (Word(key + w) & HeadMask(bytes - w))) * 0x9E3779B97F4A7C15u;
    for (std::size_t slot = std::size_t(hash >> shift);; slot = (slot + 1) & (slots - 1)) {
      const std::int32_t g = table[slot];
      if (g < 0) {
        table[slot] = std::int32_t(groups.size());
        groups.push_back({at, at, true});
        break;
      }
      Group& group = groups[std::size_t(g)];
      if (SameValue(base + group.first + kEntryKeyOffset, key, bytes)) {
        if (CompareRecords(base + group.last, entry) > 0) group.rising = false;
        next[group.last / es] = at;
        group.last = at;
        break;
      }
    }
  }
  // The values sorted by a word that orders them as the key does where the words differ.
  std::vector<Ranked>& ranked = vectors.ranked;
  ranked.resize(groups.size());
  bool ranks = true;  // a text longer than its field (damage) is compared in general, so all are
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const unsigned char* key = base + groups[g].first + kEntryKeyOffset;
    if (storedOrder == StoredOrder::kText && key[0] >= length) ranks = false;
    ranked[g] = {ranks ? SortRank(key) : 0, std::uint32_t(g)};
  }
  if (!ranks)
    for (Ranked& r : ranked) r.rank = 0;
  std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return CompareKeys(base + groups[a.group].first + kEntryKeyOffset, base + groups[b.group].first + kEntryKeyOffset,
                       Order::kPlace) < 0;
  });
  auto& byValue = vectors.byValue;
  byValue.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) byValue[g] = ranked[g].group;
  const auto below = [this, base](std::uint32_t a, std::uint32_t b) {
    return ComparePlaced(base + a, base + b) < 0;
  };
  std::size_t out = 0;
  for (std::size_t n = 0; n < byValue.size();) {
    // The groups from n that compare equal make one stretch of the order.
    const std::size_t start = out;
    bool rising = true;
    std::size_t end = n;
    do {
      const Group& group = groups[byValue[end]];
      rising = rising && group.rising;
      for (std::uint32_t at = group.first;; at = next[at / es]) {
        order[out++] = at;
        if (at == group.last) break;
      }
      ++end;
    } while (end < byValue.size() && SameKey(base + groups[byValue[n]].first, base + groups[byValue[end]].first));
    if (!rising || end - n > 1)
      std::sort(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(out), below);
    n = end;
  }
}

// Places entries (at the offsets of order, in key order) into the tree: the entries that
// belong in one leaf, as many as it has room for, in one pass over the leaf; a run past the
// end of a full last leaf is cut into new leaves (CutLeaves); any other entry that meets a
// full leaf (or an empty or damaged tree) goes in alone, splitting as any insert does, and
// the merge goes on in the leaves that split left.
void CKey::MergeSorted(const unsigned char* base, std::span<const std::uint32_t> order) {
  WholeEntry bound;
  const std::size_t n = order.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char* first = base + order[i];
    bool bounded = false;
    std::uint32_t parent = 0;
    const std::uint32_t leafAddress = Root() != 0 && TreeUsable() ? LeafFor(first, bound.bytes, &bounded, &parent) : 0;
    const unsigned char* leaf = leafAddress ? View(leafAddress) : nullptr;
    if (!leaf || Leftmost(leaf) != 0 || leaf[kPageKeyDescOffset] != keyDescriptor || Count(leaf) == 0) {
      InsertEntryNow(first);
      ++i;
      continue;
    }
    if (Count(leaf) >= maxEntries) {
      const std::size_t cut = CutLeaves(leafAddress, parent, base, &order[i], n - i);
      if (cut == 0) InsertEntryNow(first);
      i += std::max<std::size_t>(cut, 1);
      continue;
    }
    // The entries below the separator after the leaf belong in it (every one is at or above
    // the separator that led to it, as the first is).
    const std::size_t room = std::size_t(maxEntries - Count(leaf));
    std::size_t end = i + 1;
    while (end < n && end - i < room &&
           (!bounded || ComparePlaced(bound.bytes, base + order[end]) > 0))
      ++end;
    MergeIntoLeaf(leafAddress, base, &order[i], int(end - i));
    i = end;
  }
}

// Cuts the k sorted entries past the last entry of the full last leaf into new leaves after
// it, each filled before the next begins, their separators added to the page above while it
// has room: the pages, entries and order that inserting them one by one gives (each meets a
// full last leaf, which keeps its entries, and starts the next). Gives the entries placed; 0
// where the run does not start past the leaf's end, the page above is full or does not end
// with the leaf, or the key is primary (whose values are checked one by one).
std::size_t CKey::CutLeaves(std::uint32_t leafAddress, std::uint32_t parentAddress, const unsigned char* base,
                            const std::uint32_t* order, std::size_t k) {
  if (!leafCuts || primaryKey || parentAddress == 0) return 0;
  const unsigned char* leaf = View(leafAddress);
  if (NextLeaf(leaf) != 0 || CompareEntry(At(leaf, Count(leaf)), base + order[0], Order::kPlace) >= 0) return 0;
  const unsigned char* parent = View(parentAddress);
  if (Leftmost(parent) == 0 || parent[kPageKeyDescOffset] != keyDescriptor || Count(parent) == 0 ||
      EntryChild(At(parent, Count(parent))) != leafAddress)
    return 0;
  std::size_t placed = 0;
  std::uint32_t last = leafAddress;
  WholeEntry up;
  while (placed < k) {
    unsigned char* above = Fetch(parentAddress);
    if (Count(above) >= maxEntries) break;  // the walk splits it at the next entry
    CPageCache::Pin(above);
    const std::uint32_t fresh = Alloc(true);
    unsigned char* page = Fetch(fresh);
    CPageCache::Pin(page);
    const std::size_t take = std::min<std::size_t>(k - placed, std::size_t(maxEntries));
    // Entries that lie one after another in base (most: they came in order) are copied at once.
    const std::uint32_t* from = order + placed;
    const std::size_t es = std::size_t(entrySize);
    for (std::size_t m = 0; m < take;) {
      std::size_t end = m + 1;
      while (end < take && from[end] == from[end - 1] + es) ++end;
      std::memcpy(At(page, int(m) + 1), base + from[m], (end - m) * es);
      m = end;
    }
    SetCount(page, int(take));
    SetPrevLeaf(page, last);
    CPageCache::MarkDirty(page);
    PutEntry(up.bytes, fresh, At(page, 1));
    unsigned char* before = Fetch(last);
    SetNextLeaf(before, fresh);
    CPageCache::MarkDirty(before);
    CPageCache::Unpin(page);
    RememberBound(last, up.bytes);
    InsItem(above, up.bytes);
    CPageCache::Unpin(above);
    last = fresh;
    placed += take;
  }
  if (placed == 0) return 0;
  RememberLeaf(last, base + order[placed - 1]);
  NoteParent(parentAddress);  // the new leaves lie under it
  return placed;
}

// The leaf where the entry belongs, and in bound the tightest separator after it (*bounded
// false where the leaf is the last its walk can reach) and in parent the page above it (0 for
// a one-level tree); 0 for a missing child.
std::uint32_t CKey::LeafFor(const unsigned char* entry, unsigned char* bound, bool* bounded, std::uint32_t* parent) {
  std::uint32_t page = Root();
  for (int level = 1; level < Levels() && page != 0; ++level) {
    *parent = page;
    const unsigned char* buffer = ViewBranch(page);
    const int e = SearchPage(entry, buffer, Order::kPlace);
    if (e < Count(buffer)) {
      std::memcpy(bound, At(buffer, e + 1), std::size_t(entrySize));
      *bounded = true;
    }
    page = e ? EntryChild(At(buffer, e)) : Leftmost(buffer);
  }
  return page;
}

// Merges k sorted entries that belong in the leaf, which has room for them all. A primary key
// refuses (names) a new entry whose value the entry beside it holds, in the leaf or, for one placed at
// either end of it, in the neighbouring leaf (found by the walk of CheckDuplicate, before the
// merge, as the equal entry then lies outside this leaf).
void CKey::MergeIntoLeaf(std::uint32_t leafAddress, const unsigned char* base, const std::uint32_t* order, int k) {
  const int es = entrySize;
  if (primaryKey) {
    const unsigned char* leaf = View(leafAddress);
    const int count = Count(leaf);
    const unsigned char* low = base + order[0];
    const unsigned char* high = base + order[k - 1];
    const bool atStart = PrevLeaf(leaf) != 0 && CompareEntry(At(leaf, 1), low, Order::kPlace) > 0;
    const bool atEnd = NextLeaf(leaf) != 0 && CompareEntry(At(leaf, count), high, Order::kPlace) < 0;
    if (atStart) CheckDuplicate(low);
    if (atEnd && (k > 1 || !atStart)) CheckDuplicate(high);
  }
  unsigned char* page = Fetch(leafAddress);
  // Pinned while merged: a duplicate's report (debug mode) may reach the caches.
  struct Pinned {
    unsigned char* page;
    explicit Pinned(unsigned char* pinned) : page(pinned) { CPageCache::Pin(page); }
    ~Pinned() { CPageCache::Unpin(page); }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
  } pinned(page);
  const int count = Count(page);
  // Entries up to the first new one's place stay. The ones after it and the new ones are merged
  // into a copy that replaces them once whole, so a refused duplicate leaves the leaf as it was.
  const int kept = SearchPage(base + order[0], page, Order::kPlace);
  const int tailCount = count - kept;
  const auto tailAt = [this, page, kept](int t) { return At(page, kept + 1 + t); };
  unsigned char merged[kIndexPageSize];
  const auto mergedAt = [&merged, es](int o) { return merged + std::size_t(o) * std::size_t(es); };
  const unsigned char* before = kept ? At(page, kept) : nullptr;  // the entry before the next one written
  int t = 0;  // the next entry of the tail
  int o = 0;  // the next place in merged
  for (int m = 0; m < k; ++m) {
    const unsigned char* entry = base + order[m];
    const int from = t;
    while (t < tailCount && ComparePlaced(tailAt(t), entry) < 0) ++t;
    if (t > from) {
      // The new entry before the tail entries copied now (m > 0) against the first of them.
      if (primaryKey && m > 0 && SameKey(before, tailAt(from))) ReportDuplicate(before);
      std::memcpy(mergedAt(o), tailAt(from), std::size_t(t - from) * std::size_t(es));
      o += t - from;
      before = mergedAt(o - 1);
    }
    if (primaryKey && before && SameKey(before, entry)) ReportDuplicate(entry);
    CopyBytes(mergedAt(o), entry, std::size_t(es));
    before = mergedAt(o++);
  }
  if (t < tailCount) {
    if (primaryKey && SameKey(before, tailAt(t))) ReportDuplicate(before);
    std::memcpy(mergedAt(o), tailAt(t), std::size_t(tailCount - t) * std::size_t(es));
    o += tailCount - t;
  }
  std::memcpy(At(page, kept + 1), merged, std::size_t(o) * std::size_t(es));
  SetCount(page, count + k);
  CPageCache::MarkDirty(page);
}

// A word whose order is the key's order of values wherever two words differ (equal words say
// nothing): a number's value with its sign bit turned, so that unsigned order is the number's;
// a text that fits its field (the caller sees that they all do) by its first eight characters,
// letters folded to capitals as the caseless order folds them, and zeros past its end, which
// come first as a shorter text does; 0 for any other key.
std::uint64_t CKey::SortRank(const unsigned char* key) const {
  switch (storedOrder) {
    case StoredOrder::kSigned32:
      return std::uint64_t(std::uint32_t(ReadLittle32(key)) ^ 0x80000000u);
    case StoredOrder::kUnsigned32:
      return ReadLittle32(key);
    case StoredOrder::kSigned16:
      return std::uint64_t(std::uint16_t(ReadLittle16(key) ^ 0x8000u));
    case StoredOrder::kUnsigned16:
      return ReadLittle16(key);
    case StoredOrder::kText: {
      std::uint64_t rank = 0;
      for (int i = 1; i <= 8; ++i) {
        unsigned char c = i <= key[0] ? key[i] : 0;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        rank = rank << 8 | c;
      }
      return rank;
    }
    default:
      return 0;
  }
}

// Whether two entries hold the same value.
bool CKey::SameKey(const unsigned char* a, const unsigned char* b) {
  return CompareKeys(a + kEntryKeyOffset, b + kEntryKeyOffset, Order::kPlace) == 0;
}

// A primary key refuses a value that any entry already holds, wherever the new entry
// would land (also when its leaf is full and splits, or the equal entry sits in the
// neighbouring leaf).
void CKey::CheckDuplicate(const unsigned char* entry) {
  if (!(fieldDef->flags & kFieldPrimary) || Root() == 0) return;
  EntryBuffer probe;
  std::memcpy(probe.bytes + kEntryKeyOffset, entry + kEntryKeyOffset, fieldDef->length);
  std::uint32_t leaf;
  int position;
  if (Descend(probe.bytes, Order::kPlace, &leaf, &position) == 0) return;
  ReportDuplicate(entry);
}

void CKey::ReportDuplicate(const unsigned char* entry) {
  Str255 value;
  schm_print_wire(*fieldDef, value, entry + kEntryKeyOffset);
  char message[800];
  my_snprintf(message, sizeof message, "dup primary key: %s.%s='%s'", PStrToString(table->name).c_str(),
              PStrToString(fieldDef->name).c_str(), PStrToString(value).c_str());
  if (!IsDebugMode()) BV_FAIL(message);
  LogMessage("[ERROR] %s", message);
}

// The insert into a remembered leaf: the one that last took an entry of the entry's value,
// else the one that took the last insert; false, with nothing changed, when neither will
// surely hold it. Most keys of records added in order land there: numbers, dates and
// references in the leaf of the insert before, a value that comes again (a code, a type, a
// period) at the end of its run, most often where its last entry went.
[[gnu::always_inline]] inline bool CKey::InsertInLastLeaf(const unsigned char* entry) {
  if (!lastLeafInserts) return false;
  const unsigned char* key = entry + kEntryKeyOffset;
  std::size_t slot = 0;
  std::uint32_t valueLeaf = 0;
  if (!valueLeaves.empty()) {
    // A slot holds only values that hash to it, so a value equal to the one in the slot of
    // the last insert's value (most keys of records added in order repeat it) is not hashed.
    const int bytes = ValueBytes(key);
    const std::size_t length = std::size_t(fieldDef->length);
    if (lastValueSlot >= 0 && SameValue(&valueKeys[std::size_t(lastValueSlot) * length], key, bytes)) {
      slot = std::size_t(lastValueSlot);
      valueLeaf = valueLeaves[slot].In(valueGeneration);
    } else {
      slot = ValueSlot(key, bytes);
      if (SameValue(&valueKeys[slot * length], key, bytes))
        valueLeaf = valueLeaves[slot].In(valueGeneration);
    }
  }
  // The value's leaf first, then the last insert's; one place that tries a leaf, so that it is
  // made inline.
  for (int turn = 0; turn < 2; ++turn) {
    const bool byValue = turn == 0;
    const std::uint32_t leaf = byValue ? valueLeaf : insertLeaf;
    if (leaf == 0 || (!byValue && leaf == valueLeaf)) continue;
    if (!InsertIntoLeaf(leaf, byValue ? &valueHints[slot] : &insertLeafHint, entry)) continue;
    if (byValue) {
      insertLeaf = valueLeaves[slot].leaf;  // valueLeaf, or the leaf a split of it gave the entry
      insertLeafHint = valueHints[slot];
      lastValueSlot = static_cast<std::int32_t>(slot);
    } else if (!valueLeaves.empty()) {
      RememberValueLeaf(slot, key);
    }
    return true;
  }
  return false;
}

// The insert into leaf when the entry is sure to belong there and the leaf has room. Every
// entry of a leaf lies at or above the separator that leads to it and below the one after
// it, so an entry at or above the leaf's first entry (or any entry, in the first leaf) and
// below its last (or any, in the last leaf) is one the walk from the root would bring to
// this leaf; the leaf then places it as the walk's insert would. A primary key is checked
// here only where every entry with an equal value must lie in this leaf: strictly between
// the values of its first and last entries.
//
// The last entry is compared first: an entry past it (the common append) is past the first
// too, and for a primary key a value above the last one's has no equal in the leaf. A full
// leaf takes such an entry through a split under its remembered parent (SplitUnderParent).
[[gnu::always_inline]] inline bool CKey::InsertIntoLeaf(std::uint32_t leafAddress, std::int32_t* hint,
                                                        const unsigned char* entry) {
  PageSpot spot;
  const unsigned char* leaf = ViewToEdit(leafAddress, &spot, hint);
  const int count = Count(leaf);
  if (count == 0 || Leftmost(leaf) != 0 || leaf[kPageKeyDescOffset] != keyDescriptor) return false;
  const bool full = count >= maxEntries;
  if (full && leafAddress != parentLeaf) return false;  // 0 while no parent is known
  const bool primary = primaryKey;
  const unsigned char* last = At(leaf, count);
  // A primary key's value against the last one's; any other key's whole entry.
  const int vsLast = primary ? CompareKeys(last + kEntryKeyOffset, entry + kEntryKeyOffset, Order::kPlace)
                             : CompareEntry(last, entry, Order::kPlace);
  if (vsLast <= 0 && NextLeaf(leaf) != 0) {
    // Past the last entry, the entry belongs here only below the separator after the leaf
    // (not taken for a primary key, whose equal values must all lie in this leaf).
    if (primary || !BelowBound(leafAddress, entry)) return false;
  }
  if (full) return vsLast < 0 && SplitUnderParent(leafAddress, entry);
  int position = count;
  if (vsLast >= 0) {
    if (PrevLeaf(leaf) != 0) {
      const int c = primary ? CompareKeys(At(leaf, 1) + kEntryKeyOffset, entry + kEntryKeyOffset, Order::kPlace)
                            : CompareEntry(At(leaf, 1), entry, Order::kPlace);
      if (primary ? c >= 0 : c > 0) return false;
    }
    position = SearchPage(entry, leaf, Order::kPlace);
    if (primary && DuplicateNear(leaf, position, entry)) {
      ReportDuplicate(entry);
      spot = PageSpot{};  // the report (debug mode) may reach the caches
    }
  }
  unsigned char* page = pageCache->EditSpot(leafAddress, spot);
  if (!page) page = pageCache->Edit(leafAddress);
  if (!page) {
    page = Fetch(leafAddress);
    CPageCache::MarkDirty(page);
  }
  PlaceEntryOf(page, entry, position, entrySize);
  NoteInserted(leafAddress, position + 1, entry);
  insertLeafLast = NextLeaf(page) == 0;
  return true;
}

// The split of a full leaf that the entry, past its last entry, is sure to belong in, made
// under the page above it remembered with it: as the walk from the root would make it, when
// that page (an index page above the leaves of this index, the root of a two-level tree) still
// leads the entry to the leaf and has room for the new separator; false, with nothing
// changed, otherwise (the walk splits it then). A page leads to the leaf only from where the
// leaf lies in the tree: each page is the child of one page alone. The separator after the
// leaf, noted from the walk for the new leaf, is the parent's next entry, else the one
// remembered for the leaf.
bool CKey::SplitUnderParent(std::uint32_t leafAddress, const unsigned char* entry) {
  if (!parentSplits || Levels() < 2 || (Levels() == 2 && parentPage != Root())) return false;
  const unsigned char* parent = View(parentPage);
  const int count = Count(parent);
  if (count == 0 || count >= maxEntries || Leftmost(parent) == 0 || parent[kPageKeyDescOffset] != keyDescriptor)
    return false;
  int e;
  if (ChildFor(entry, parent, &e) != leafAddress) return false;
  const unsigned char* bound = e < count ? At(parent, e + 1) : RememberedBound(leafAddress);
  walkBounded = bound != nullptr;
  if (bound) std::memcpy(walkBound.data(), bound, std::size_t(entrySize));
  unsigned char* page = Fetch(leafAddress);
  WholeEntry up;
  Split(leafAddress, page, entry, true, NextLeaf(page) == 0, up.bytes);
  const std::uint32_t above = parentPage;
  InsItem(Fetch(above), up.bytes);
  NoteParent(above);  // both leaves lie under it
  return true;
}

// Notes the page above the leaves that leads to the leaf of the last insert.
void CKey::NoteParent(std::uint32_t parent) {
  parentPage = parentSplits ? parent : 0;
  parentLeaf = parentSplits ? insertLeaf : 0;
}

// The bytes of a key that make its value: a text's length byte and characters.
int CKey::ValueBytes(const unsigned char* key) const {
  return fieldDef->type == kTextField ? std::min<int>(key[0] + 1, fieldDef->length) : fieldDef->length;
}

// The slot of a value of n bytes among the remembered values (Fibonacci hashing of its words).
std::size_t CKey::ValueSlot(const unsigned char* key, int n) const {
  std::uint64_t hash = 0;
  for (int at = 0; at < n; at += 8) hash = (hash ^ (Word(key + at) & HeadMask(n - at))) * 0x9E3779B97F4A7C15u;
  return std::size_t(hash >> (64 - valueLeafBits));
}

// Notes the leaf that took the entry, as the last leaf and its value's (where in the page
// cache it lies not known).
void CKey::RememberLeaf(std::uint32_t leaf, const unsigned char* entry) {
  insertLeaf = leaf;
  insertLeafHint = -1;
  insertLeafLast = true;  // not known: seen at the next lookup
  const unsigned char* key = entry + kEntryKeyOffset;
  if (!valueLeaves.empty()) RememberValueLeaf(ValueSlot(key, ValueBytes(key)), key);
}

// Notes the last leaf as the leaf of the key's value, whose slot is given.
[[gnu::always_inline]] inline void CKey::RememberValueLeaf(std::size_t slot, const unsigned char* key) {
  lastValueSlot = static_cast<std::int32_t>(slot);
  valueLeaves[slot] = {insertLeaf, valueGeneration};
  valueHints[slot] = insertLeafHint;
  CopyBytes(&valueKeys[slot * std::size_t(fieldDef->length)], key, std::size_t(fieldDef->length));
}

void CKey::ForgetLeaves() {
  insertLeaf = 0;
  insertedLeaf = 0;
  parentPage = 0;
  parentLeaf = 0;
  NextGeneration(valueLeaves, &valueGeneration);
  NextGeneration(boundLeaves, &boundGeneration);
}

// Forgets every slot of a table at once; only when the count comes round again are the slots
// cleared, so that none set generations ago reads as set.
void CKey::NextGeneration(std::vector<RememberedLeaf>& leaves, std::uint32_t* generation) {
  if (++*generation != 0) return;
  std::fill(leaves.begin(), leaves.end(), RememberedLeaf{});
  *generation = 1;
}

// A leaf's slot among the remembered separators: page addresses are multiples of the slot
// size, so their bits are mixed first.
std::size_t CKey::BoundSlot(std::uint32_t leaf) const {
  return ((leaf * 2654435761u) >> 16) & (boundLeaves.size() - 1);  // a power of two
}

// Notes the separator after leaf (an entry of the page above), the bound below which every
// entry at or above the leaf's first belongs in it. Only a split of the leaf lowers it (which
// notes the new one) and a borrow between siblings moves it (which forgets every bound).
void CKey::RememberBound(std::uint32_t leaf, const unsigned char* separator) {
  if (boundLeaves.empty()) return;
  const std::size_t slot = BoundSlot(leaf);
  boundLeaves[slot] = {leaf, boundGeneration};
  std::memcpy(&boundEntries[slot * std::size_t(entrySize)], separator, std::size_t(entrySize));
}

bool CKey::BelowBound(std::uint32_t leaf, const unsigned char* entry) {
  const unsigned char* bound = RememberedBound(leaf);
  return bound && CompareEntry(bound, entry, Order::kPlace) > 0;
}

// The separator remembered after leaf, null for none.
const unsigned char* CKey::RememberedBound(std::uint32_t leaf) const {
  if (boundLeaves.empty()) return nullptr;
  const std::size_t slot = BoundSlot(leaf);
  return boundLeaves[slot].In(boundGeneration) == leaf ? &boundEntries[slot * std::size_t(entrySize)] : nullptr;
}

// Whether an entry next to the entry's place (after `position`) holds its value.
bool CKey::DuplicateNear(const unsigned char* page, int position, const unsigned char* entry) {
  const unsigned char* key = entry + kEntryKeyOffset;
  if (position >= 1 && CompareKeys(At(page, position) + kEntryKeyOffset, key, Order::kPlace) == 0) return true;
  return position < Count(page) && CompareKeys(At(page, position + 1) + kEntryKeyOffset, key, Order::kPlace) == 0;
}

// Inserts entry under page a (at level `level`; rightmost: the last page of its level);
// true when a split sends `up` (child and first key of the new page) to the level above.
bool CKey::XInsert(const unsigned char* entry, std::uint32_t a, int level, bool rightmost, unsigned char* up) {
  if (a == 0) {
    if (level != 1) {
      Damaged("missing child page", 0);
      return false;
    }
    std::memcpy(up, entry, entrySize);
    return true;
  }
  const unsigned char* item = entry;
  WholeEntry fromChild;
  if (level < Levels()) {
    // The way down only reads each page above the leaf: it is viewed where it lies, and
    // fetched only when a split below sends an entry up into it.
    const unsigned char* above = View(a);
    int e;
    const std::uint32_t child = ChildFor(entry, above, &e);
    const bool last = rightmost && e == Count(above);
    if (e < Count(above)) {  // the tightest separator above the leaf yet
      std::memcpy(walkBound.data(), At(above, e + 1), std::size_t(entrySize));
      walkBounded = true;
    }
    if (!XInsert(entry, child, level + 1, last, fromChild.bytes)) {
      if (level + 1 == Levels()) NoteParent(a);
      return false;
    }
    item = fromChild.bytes;
  } else if (unsigned char* leaf = pageCache->Edit(a); leaf && Count(leaf) < maxEntries) {
    // A leaf with room takes the entry where it lies. A full one (or one with a damaged
    // count, reported by the fetch) is fetched and split; the split changes it anyway.
    NoteInserted(a, InsertEntry(leaf, item), item);
    RememberLeaf(a, item);
    if (walkBounded) RememberBound(a, walkBound.data());
    return false;
  }
  unsigned char* page = Fetch(a);
  if (InsItem(page, item)) {
    if (level == Levels()) RememberLeaf(a, item);
    if (level == Levels() && walkBounded) RememberBound(a, walkBound.data());
    if (level + 1 == Levels()) NoteParent(a);  // both leaves of the split below lie under it
    return false;
  }
  Split(a, page, item, level == Levels(), rightmost, up);
  return true;
}

// Puts the entry in its place on a page with room that the caller has marked changed;
// gives the position it took.
int CKey::InsertEntry(unsigned char* page, const unsigned char* entry) {
  const int position = SearchPage(entry, page, Order::kPlace);
  PlaceEntry(page, entry, position);
  return position + 1;
}

// Notes the place of an entry just put into a leaf, for SeekInserted.
void CKey::NoteInserted(std::uint32_t leaf, int position, const unsigned char* entry) {
  insertedLeaf = lastLeafInserts ? leaf : 0;
  insertedRecord = EntryRecord(entry);
  insertedPosition = static_cast<std::int16_t>(position);
}

// Puts the entry after entry `position` (0: first) of a page with room.
void CKey::PlaceEntry(unsigned char* page, const unsigned char* entry, int position) {
  PlaceEntryOf(page, entry, position, entrySize);
}

// InsertEntry on a page of the page cache, marked dirty; false when the page is full.
bool CKey::InsItem(unsigned char* page, const unsigned char* entry) {
  if (Count(page) >= maxEntries) return false;
  CPageCache::MarkDirty(page);
  InsertEntry(page, entry);
  return true;
}

// How many entries the full page keeps when the new entry splits it. An entry beyond the
// last one of the last page of its level is the pattern of ascending inserts (new slots,
// sequence numbers): the old page stays full and the new one starts with the new entry (a
// page above the leaves keeps one entry fewer, whose child leads the new page). With end
// splits, an entry that continues a run of the page (RunEnd) splits it at its place, inside
// the page or past its last entry alike: the old page keeps the run up to the new entry and
// is left full, or filled by the run's later entries. So the index fills its pages instead of
// leaving each half empty. Otherwise the page splits in the middle, as random inserts want.
int CKey::SplitPoint(unsigned char* page, const unsigned char* item, bool leaf, bool rightmost) {
  const int count = Count(page);
  if (rightmost && CompareEntry(At(page, count), item, Order::kPlace) < 0) return leaf ? count : count - 1;
  if (endSplits) {
    if (const int place = RunEnd(page, item, leaf)) return place == count && !leaf ? count - 1 : place;
  }
  const int h = maxEntries / 2;
  return CompareEntry(At(page, h), item, Order::kPlace) <= 0 ? h : h - 1;
}

// The place of a new entry that continues a run of the full page, 0 when it does not: the
// entries up to it, at least half the page, all hold its value (a value's entries, added in
// order, grow at its end: an account's, a name's; where many short runs grow in a page, a
// date's each, the middle serves them better), or the entry before it is the page's newest
// (the highest record address: rising values that grow inside the index, as texts of rising
// numbers do). Above the leaves not the place before the last: the new page keeps an entry
// beside the one whose child leads it.
int CKey::RunEnd(const unsigned char* page, const unsigned char* item, bool leaf) {
  const int count = Count(page);
  const unsigned char* key = item + kEntryKeyOffset;
  // The page is searched only where its first entry holds the value.
  if (CompareKeys(At(page, 1) + kEntryKeyOffset, key, Order::kPlace) == 0) {
    const int place = SearchPage(item, page, Order::kPlace);
    if (place >= count / 2 && (leaf || place != count - 1) &&
        CompareKeys(At(page, place) + kEntryKeyOffset, key, Order::kPlace) == 0)
      return place;
  }
  int newest = 1;
  for (int e = 2; e <= count; ++e) {
    if (EntryRecord(At(page, e)) > EntryRecord(At(page, newest))) newest = e;
  }
  if (!leaf && newest == count - 1) return 0;
  if (CompareEntry(At(page, newest), item, Order::kPlace) >= 0) return 0;
  return newest == count || CompareEntry(At(page, newest + 1), item, Order::kPlace) > 0 ? newest : 0;
}

// Splits the full page a around the new entry into a and a new page N.
void CKey::Split(std::uint32_t a, unsigned char* page, const unsigned char* item, bool leaf, bool rightmost,
                 unsigned char* up) {
  CPageCache::Pin(page);
  const std::uint32_t n = Alloc(leaf);
  unsigned char* newPage = Fetch(n);
  const int keep = SplitPoint(page, item, leaf, rightmost);
  const int moved = Count(page) - keep;
  std::memcpy(At(newPage, 1), At(page, keep + 1), moved * entrySize);
  SetCount(newPage, moved);
  SetCount(page, keep);
  const bool intoNew = moved == 0 || CompareEntry(At(newPage, 1), item, Order::kPlace) <= 0;
  InsItem(intoNew ? newPage : page, item);
  if (leaf) RememberLeaf(intoNew ? n : a, item);

  PutEntry(up, n, At(newPage, 1));
  if (leaf) {
    if (walkBounded) RememberBound(n, walkBound.data());
    RememberBound(a, up);
    const std::uint32_t next = NextLeaf(page);
    SetPrevLeaf(newPage, a);
    SetNextLeaf(newPage, next);
    SetNextLeaf(page, n);
    if (next) {
      CPageCache::Pin(newPage);
      unsigned char* after = Fetch(next);
      SetPrevLeaf(after, n);
      CPageCache::MarkDirty(after);
      CPageCache::Unpin(newPage);
    }
  } else {
    SetLeftmost(newPage, EntryChild(At(newPage, 1)));
    RemoveItem(newPage, 1);
  }
  CPageCache::MarkDirty(page);
  CPageCache::MarkDirty(newPage);
  CPageCache::Unpin(page);
  if (Count(page) == 0 || Count(newPage) == 0) BV_FAIL("empty node");
}
