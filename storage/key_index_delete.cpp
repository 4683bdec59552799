// The key index's removals: an entry taken out of its leaf, and the pages below their
// least fill rebalanced with a sibling or merged into it (key_index.h).
#include "storage/key_index.h"

#include <cstring>

#include "foundation/format.h"
#include "storage/key_index_pages.h"
#include "storage/page_cache.h"
#include "storage/superblock.h"

using namespace key_index_pages;

// ---- Deleting ----

void CKey::Delete(const unsigned char* value, std::uint32_t recordAddress) {
  MergePendingFirst();
  if (!TreeUsable() || Root() == 0) return;
  EntryBuffer probe;
  WriteLittle32(probe.bytes + 4, recordAddress);
  std::memcpy(probe.bytes + kEntryKeyOffset, value, fieldDef->length);

  const std::uint32_t root = Root();
  if (Levels() == 1) {
    XDelete(probe.bytes, root, 1);
  } else {
    int e;
    const std::uint32_t child = ChildFor(probe.bytes, View(root), &e);
    if (XDelete(probe.bytes, child, 2)) {
      unsigned char* page = Fetch(root);
      CPageCache::Pin(page);
      Rebalance(page, e, Levels() == 2);
      CPageCache::Unpin(page);
    }
  }
  unsigned char* page = Fetch(root);
  if (Count(page) == 0) {
    const std::uint32_t newRoot = Levels() == 1 ? 0 : Leftmost(page);
    FreePage(root);
    SetRoot(newRoot, static_cast<std::int16_t>(Levels() - 1));
  }
}

// Removes the probe's entry under page a; true when page a is left with fewer than
// floor(M / 2) entries.
bool CKey::XDelete(const unsigned char* probe, std::uint32_t a, int level) {
  if (level >= Levels()) return DeleteFromLeaf(probe, a);
  // The way down only reads each page above the leaf: it is viewed where it lies, and
  // fetched into the page cache only when a child under it has to be rebalanced.
  int e;
  const std::uint32_t child = ChildFor(probe, View(a), &e);
  if (!XDelete(probe, child, level + 1)) return false;
  unsigned char* page = Fetch(a);
  CPageCache::Pin(page);
  const bool under = Rebalance(page, e, level + 1 == Levels());
  CPageCache::Unpin(page);
  return under;
}

// XDelete of leaf a.
bool CKey::DeleteFromLeaf(const unsigned char* probe, std::uint32_t a) {
  // A leaf neither cache holds is read from a copy of its block, so that a change confined
  // to it is put back there without the block taking a cache line.
  UncachedBlock block;
  unsigned char* copy = pageCache->ViewUncached(a, block);
  if (copy && Count(copy) > maxEntries) copy = nullptr;  // reported and held as View does
  const unsigned char* leaf = copy ? copy : View(a);
  const int e = SearchPage(probe, leaf, Order::kPlace);
  if (!e || CompareEntry(At(leaf, e), probe, Order::kPlace) != 0) {
    NeedsReindex = true;
    return false;
  }
  // A leaf left at least half full is changed where it lies; one that underflows is
  // fetched, as its parent then rebalances it with a sibling.
  if (Count(leaf) - 1 >= maxEntries / 2) {
    if (copy) {
      RemoveEntry(copy, e);
      // The count and the entries from e on changed; the links and the entries before e,
      // and the slots past the new count, did not.
      const auto kept = std::uint32_t(At(copy, e) - copy) - 1;
      pageCache->PutUncached(a, block, std::uint32_t(At(copy, Count(copy) + 1) - copy), 1, kept);
      return false;
    }
    if (unsigned char* page = pageCache->Edit(a)) return !RemoveEntry(page, e);
  }
  return !RemoveItem(Fetch(a), e);
}

// Removes entry `position` of a page the caller has marked changed; true when at least
// floor(M / 2) entries remain.
bool CKey::RemoveEntry(unsigned char* page, int position) {
  const int count = Count(page);
  std::memmove(At(page, position), At(page, position + 1), (count - position) * entrySize);
  SetCount(page, count - 1);
  return count - 1 >= maxEntries / 2;
}

// RemoveEntry of a page of the page cache, marked dirty.
bool CKey::RemoveItem(unsigned char* page, int position) {
  CPageCache::MarkDirty(page);
  return RemoveEntry(page, position);
}

// An underflowed page U, the sibling S it borrows from or merges with, and their parent P
// (pinned while they are worked on).
struct CKey::Siblings {
  unsigned char* parent;
  int e;       // the parent entry that leads to U, 0 when U is the leftmost child
  int r;       // the parent entry that leads to S, 0 when S is the leftmost child
  bool sLeft;  // S lies before U
  bool leaves;
  std::uint32_t u, s;
  unsigned char* under;
  unsigned char* sibling;
  int uc, sc;  // their entry counts
};

// The child U of parent entry e has too few entries: borrow from or merge with a sibling.
// The parent is pinned by the caller. True when the parent is left with too few entries.
bool CKey::Rebalance(unsigned char* parent, int e, bool leaves) {
  const int parentCount = Count(parent);
  if (parentCount == 0) {
    Damaged("index page without entries above the leaves", 0);
    return false;
  }
  Siblings g{parent, e, 0, false, leaves, e ? EntryChild(At(parent, e)) : Leftmost(parent), 0, nullptr, nullptr, 0, 0};
  if (e == 0) {
    g.r = 1;  // S on the right, through the first entry
  } else if (e == 1 && parentCount > 1) {
    g.r = 2;  // S on the right, through the second entry
  } else if (e == 1) {
    g.sLeft = true;  // S is the leftmost child
  } else {
    g.r = e - 1, g.sLeft = true;
  }
  g.s = g.r ? EntryChild(At(parent, g.r)) : Leftmost(parent);
  if (g.u == 0 || g.s == 0 || g.u == g.s) {
    Damaged("bad child pages", g.u);
    return false;
  }

  g.under = Fetch(g.u);
  CPageCache::Pin(g.under);
  g.sibling = Fetch(g.s);
  CPageCache::Pin(g.sibling);
  g.uc = Count(g.under);
  g.sc = Count(g.sibling);
  const int h = maxEntries / 2;
  const int k = (g.sc - h + 1) / 2;
  const bool borrow = g.sc > h;
  if ((borrow ? g.uc + k : g.uc + g.sc + (leaves ? 0 : 1)) > maxEntries) {
    CPageCache::Unpin(g.under);
    CPageCache::Unpin(g.sibling);
    Damaged("entry counts of siblings do not add up", g.u);
    return false;
  }
  borrow ? Borrow(g, k) : Merge(g);
  CPageCache::MarkDirty(g.under);
  CPageCache::MarkDirty(g.sibling);
  CPageCache::MarkDirty(parent);
  CPageCache::Unpin(g.under);
  CPageCache::Unpin(g.sibling);
  if (borrow) return false;

  FreePage(g.s);
  if (g.r) {
    RemoveItem(parent, g.r);
  } else {
    RemoveItem(parent, g.e);
    SetLeftmost(parent, g.u);
  }
  return Count(parent) < h;
}

// Moves k entries of S into U (through the parent's separators between internal pages).
void CKey::Borrow(Siblings& g, int k) {
  unsigned char* const under = g.under;
  unsigned char* const sibling = g.sibling;
  const int uc = g.uc, sc = g.sc, es = entrySize;
  if (g.leaves) {
    if (g.sLeft) {
      std::memmove(At(under, k + 1), At(under, 1), uc * es);
      std::memcpy(At(under, 1), At(sibling, sc - k + 1), k * es);
    } else {
      std::memcpy(At(under, uc + 1), At(sibling, 1), k * es);
      std::memmove(At(sibling, 1), At(sibling, k + 1), (sc - k) * es);
    }
    if (g.e) CopyKeyAndRec(At(g.parent, g.e), At(under, 1));
    if (g.r) CopyKeyAndRec(At(g.parent, g.r), At(sibling, 1));
  } else if (g.sLeft) {
    // U's k-th entry becomes E's key over U's old leftmost child; S's last k - 1 entries
    // come in front; the entry of S before them gives its child to U and its key to E.
    const int ns = sc - k;
    std::memmove(At(under, k + 1), At(under, 1), uc * es);
    PutEntry(At(under, k), Leftmost(under), At(g.parent, g.e));
    std::memcpy(At(under, 1), At(sibling, ns + 2), (k - 1) * es);
    SetLeftmost(under, EntryChild(At(sibling, ns + 1)));
    CopyKeyAndRec(At(g.parent, g.e), At(sibling, ns + 1));
  } else {
    // R's key over S's leftmost child ends U, then S's first k - 1 entries; S's k-th entry
    // gives its key to R and its child to S as leftmost child.
    PutEntry(At(under, uc + 1), Leftmost(sibling), At(g.parent, g.r));
    std::memcpy(At(under, uc + 2), At(sibling, 1), (k - 1) * es);
    CopyKeyAndRec(At(g.parent, g.r), At(sibling, k));
    SetLeftmost(sibling, EntryChild(At(sibling, k)));
    std::memmove(At(sibling, 1), At(sibling, k + 1), (sc - k) * es);
  }
  SetCount(under, uc + k);
  SetCount(sibling, sc - k);
  NextGeneration(boundLeaves, &boundGeneration);  // the separators between them moved
}

// Moves every entry of S into U (with the separator between internal pages) and takes S
// out of the leaf chain; the caller frees S and removes its parent entry.
void CKey::Merge(Siblings& g) {
  unsigned char* const under = g.under;
  unsigned char* const sibling = g.sibling;
  const int uc = g.uc, sc = g.sc, es = entrySize;
  if (g.leaves) {
    if (g.sLeft) {
      std::memmove(At(under, sc + 1), At(under, 1), uc * es);
      std::memcpy(At(under, 1), At(sibling, 1), sc * es);
      CopyKeyAndRec(At(g.parent, g.e), At(under, 1));
    } else {
      std::memcpy(At(under, uc + 1), At(sibling, 1), sc * es);
    }
    SetCount(under, uc + sc);
    const std::uint32_t outer = g.sLeft ? PrevLeaf(sibling) : NextLeaf(sibling);
    g.sLeft ? SetPrevLeaf(under, outer) : SetNextLeaf(under, outer);
    if (outer) {
      unsigned char* page = Fetch(outer);
      g.sLeft ? SetNextLeaf(page, g.u) : SetPrevLeaf(page, g.u);
      CPageCache::MarkDirty(page);
    }
  } else if (g.sLeft) {
    std::memmove(At(under, sc + 2), At(under, 1), uc * es);
    PutEntry(At(under, sc + 1), Leftmost(under), At(g.parent, g.e));
    std::memcpy(At(under, 1), At(sibling, 1), sc * es);
    SetLeftmost(under, Leftmost(sibling));
    SetCount(under, uc + sc + 1);
    if (g.r) CopyKeyAndRec(At(g.parent, g.e), At(g.parent, g.r));
  } else {
    PutEntry(At(under, uc + 1), Leftmost(sibling), At(g.parent, g.r));
    std::memcpy(At(under, uc + 2), At(sibling, 1), sc * es);
    SetCount(under, uc + sc + 1);
  }
}
