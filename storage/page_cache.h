// The index page cache: a fixed number of 1020-byte index pages held in memory by their
// byte address, between the key indexes (key_index.h) and the block cache of the block
// file. A miss copies the page out of its index page block (read where it lies in the
// file's mapping where the block cache reads it there, CBlockFile::ViewBlock); a changed
// page goes back into its block (marking the block dirty) when its entry is reused or at a
// flush. A walk that only reads (a lookup's descent) may read a page that is not resident
// where it lies in its block instead (Peek), without a copy and without evicting another
// page, and a change confined to one page may be made there (Edit).
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/block_file.h"

class CBlockFile;

constexpr std::int32_t kIndexPageSize = 1020;
// A page buffer: the page, then a pointer back to the buffer's entry (1020 + 8 bytes).
constexpr std::int32_t kPageBufferSize = kIndexPageSize + static_cast<std::int32_t>(sizeof(void*));
static_assert(kPageBufferSize == 1028, "a page buffer is 1020 page bytes and a pointer");

// Flag bits of a page entry.
constexpr std::uint16_t kPageDirty = 0x1;   // the page must be copied back to its block
constexpr std::uint16_t kPagePinned = 0x2;  // the entry must not be reused for another page

// lastAddress when no page is remembered.
constexpr std::uint32_t kNoLastPage = 0xDEADBEEF;

// Two links of a doubly linked list; bucket heads and the list sentinels are bare links.
struct PageLinks {
  PageLinks* next = nullptr;
  PageLinks* prev = nullptr;
  // Takes the link out of its list, leaving it linked to itself.
  void Unlink() {
    prev->next = next;
    next->prev = prev;
    next = prev = this;
  }
  // Puts the link at the end of the circular list whose sentinel is head.
  void LinkAtEndOf(PageLinks* head) {
    prev = head->prev;
    next = head;
    head->prev->next = this;
    head->prev = this;
  }
};

// One resident page. The hash links come first so that a chain element (a bucket head or
// an entry) is reached the same way.
struct PageEntry {
  PageLinks hash;          // chain of its bucket
  PageLinks lru;           // least-recently-used list
  std::uint16_t flags = 0; // kPageDirty, kPagePinned
  std::uint32_t address = 0;  // the page held, 0 for none
  unsigned char* buffer = nullptr;
};

// Where a page read by PeekSpot lies, for a change made after it without a second look-up
// (EditSpot): the cache's entry holding it, or the block cache line holding its block under
// the version it was read at. Neither, when the page can only be changed through Edit.
struct PageSpot {
  PageEntry* entry = nullptr;
  std::int32_t line = -1;
  std::uint32_t block = 0;
  std::uint64_t version = 0;
};

// Where a page that the cache did not hold lay in its block's cache line when PeekNoting
// read it, for a later read of the same page without the look-ups (PeekAt). address 0: no
// place (the page was resident, or could only be had through Get).
struct PagePlace {
  std::uint32_t address = 0;
  std::int32_t line = -1;
  std::uint32_t block = 0;
  std::uint32_t blockNumber = 0;
  std::uint64_t version = 0;
  std::uint64_t takenIn = 0;  // the cache's pages taken in when noted
  const unsigned char* bytes = nullptr;
};

// One per open document, shared by every key index; made, sized (a quarter as many pages
// as the block cache has lines) and flushed by the file system. Pages are found by address; a caller that holds one page while it fetches
// another pins the first (the fetch may otherwise reuse its buffer). Single-threaded.
class CPageCache : public CObject {
 public:
  CPageCache() = default;
  // Frees entries, buffers and buckets, then the object; dirty pages are not written.
  void Dispose() override;
  CObject* Clone() override;
  ~CPageCache() override;

  // Allocates and resets a cache of n pages over the block file (not owned); n below 4 is
  // the fatal "page cache too small". Returns 0.
  OSErr IPageCache(std::int32_t pageCount, CBlockFile* blockFile);
  // Empties every entry (address 0, flags 0) and forgets the last page.
  void Reset();
  // Makes the page at address resident and returns its 1020-byte buffer (valid until the
  // entry is reused). An address that does not name a page slot of an index page block
  // inside the file is reported as file system corruption. Returns 0.
  OSErr Get(std::uint32_t address, unsigned char** buffer);
  // The page at address for reading only, without taking an entry for it: the cache's copy
  // when the page is resident (a changed page is only there), else the page where it lies
  // in its block's cache line or in the file's mapping (CBlockFile::ViewBlock), not
  // copied. Valid until the next call into this cache or the
  // block cache; nothing may be written through it. Addresses are checked as Get checks
  // them (and a bad one reported as Get reports it).
  const unsigned char* Peek(std::uint32_t address);
  // The page at address for a change made at once, before the next call into this cache or
  // the block cache: the cache's copy when the page is resident (marked dirty), else the
  // page where it lies in its block's cache line (the line marked dirty), not copied and
  // without evicting another page. Null, with nothing marked, without a block cache or for
  // an address Get would report: the caller fetches the page then.
  unsigned char* Edit(std::uint32_t address);
  // Peek, noting where the page was found. hint: where the page lay at an earlier spot
  // (Hint), tried before the look-up: the entry that held it, which while it still holds the
  // page is the page's one entry; or the block cache line that held its block, which while it
  // still holds the block (and no entry the page) is where the look-up finds it. Any number
  // is safe; -1 for none.
  // Inline, as every insert into a remembered leaf views it: a page an entry holds is had
  // without a call; the look-ups out of line (PeekSpotLookingUp).
  const unsigned char* PeekSpot(std::uint32_t address, PageSpot* spot, std::int32_t hint = -1) {
    *spot = PageSpot{};
    if (address == lastAddress && lastEntry) {
      spot->entry = lastEntry;
      return lastEntry->buffer;
    }
    // An entry holds a page only after its address was checked and the page read (Get), and
    // no other entry holds it meanwhile, so the hinted entry is what the look-up would find.
    if (hint >= 0 && hint < pageCount && address != 0 && entries[hint].address == address) {
      spot->entry = &entries[hint];
      return Touch(spot->entry);
    }
    return PeekSpotLookingUp(address, spot, hint);
  }
  // The cache entry a spot names, -1 for none.
  std::int32_t EntryIndex(const PageSpot& spot) const {
    return spot.entry ? static_cast<std::int32_t>(spot.entry - entries) : -1;
  }
  // A hint for a later PeekSpot of the same page: the spot's entry (0 and up), its block's
  // line (-2 and down), -1 for neither.
  static std::int32_t LineHint(std::int32_t line) { return -2 - line; }
  std::int32_t Hint(const PageSpot& spot) const {
    return spot.entry ? EntryIndex(spot) : spot.line >= 0 ? LineHint(spot.line) : -1;
  }
  // Edit of the page PeekSpot read at spot, with no call into this cache or the block cache
  // in between: the same bytes marked as Edit marks them, without looking the page up again.
  // Null, with nothing marked, when the spot names no place the page can still be at: the
  // caller edits it then.
  unsigned char* EditSpot(std::uint32_t address, const PageSpot& spot) {
    if (!spot.entry) return EditLineSpot(address, spot);
    if (spot.entry->address != address) return nullptr;
    MarkDirty(spot.entry->buffer);
    return spot.entry->buffer;  // PeekSpot left it the most recent and the last page
  }
  // Peek, noting in place where the page lies when no entry holds it and it is read where
  // it lies in its block's cache line (else place.address 0).
  const unsigned char* PeekNoting(std::uint32_t address, PagePlace* place);
  // The page PeekNoting read at place, the line marked as used as Peek's look-up marks it,
  // while no page was taken into this cache since (so none holds this one) and the line still
  // holds the block under the version it was read at, inside the file's blocks: the bytes
  // Peek would give, without looking the page and its block up. Null otherwise (the caller
  // peeks then).
  const unsigned char* PeekAt(const PagePlace& place);
  // The page at address in block, a copy of its index page block taken with its check
  // verified (CBlockFile::ReadUncached) while neither this cache nor the block cache holds
  // it: for a change made in the copy and put back by PutUncached, with no call into either
  // cache in between. Null, with nothing to use, otherwise: the caller then reaches the page
  // through the caches.
  unsigned char* ViewUncached(std::uint32_t address, UncachedBlock& block);
  // Puts the page at address, changed in its first count bytes in block since ViewUncached
  // gave it (but for the keptCount bytes at keptFrom of the page, left as they were), into
  // the file.
  void PutUncached(std::uint32_t address, UncachedBlock& block, std::uint32_t count, std::uint32_t keptFrom,
                   std::uint32_t keptCount);
  // Copies every dirty page back into its block; pages stay resident. Returns 0.
  OSErr Flush();
  // Forgets the page at address without writing it (its slot was freed).
  void Drop(std::uint32_t address);

  // The entry of a buffer that Get returned, through the pointer after the page bytes.
  static PageEntry* EntryOf(const unsigned char* buffer);
  static void MarkDirty(const unsigned char* buffer) {
    NoteStoredBytesChange();
    EntryOf(buffer)->flags |= kPageDirty;
  }
  static void Pin(const unsigned char* buffer) { EntryOf(buffer)->flags |= kPagePinned; }
  static void Unpin(const unsigned char* buffer) { EntryOf(buffer)->flags &= ~kPagePinned; }

  std::int32_t PageCount() const { return pageCount; }
  std::int32_t BucketCount() const { return bucketCount; }
  // The bucket that an address hashes to.
  std::uint32_t BucketOf(std::uint32_t address) const;

 private:
  bool Allocate(std::int32_t n);
  void Release();
  bool Lookup(std::uint32_t address, PageEntry** found);
  PageEntry* Resident(std::uint32_t address);
  const unsigned char* PeekSpotLookingUp(std::uint32_t address, PageSpot* spot, std::int32_t hint);
  unsigned char* EditLineSpot(std::uint32_t address, const PageSpot& spot);
  // Makes entry the most recent and remembers it as the last page.
  unsigned char* Touch(PageEntry* entry) {
    entry->lru.Unlink();
    entry->lru.LinkAtEndOf(&lruHead);
    lastAddress = entry->address;
    lastEntry = entry;
    return entry->buffer;
  }
  PageEntry* TakeLeastRecent();
  void WriteBack(PageEntry* entry);
  bool ReadPage(std::uint32_t address, unsigned char* buffer);
  bool IsValidPageAddress(std::uint32_t address) const;
  bool InsideTables(const PageLinks* link) const;

  CBlockFile* blockFile = nullptr;
  std::int32_t pageCount = 0;
  std::int32_t bucketCount = 0;
  PageEntry* entries = nullptr;
  unsigned char* buffers = nullptr;
  PageLinks* buckets = nullptr;
  PageLinks lruHead;  // sentinel: lruHead.next is the least recent entry
  std::uint32_t lastAddress = kNoLastPage;
  PageEntry* lastEntry = nullptr;
  std::uint64_t pagesTakenIn = 0;  // pages read into entries (Get's misses) and resets
};
