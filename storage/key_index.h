// The key index of one indexed field: a B+ tree of 1020-byte index pages that orders a
// table's records by the field's value and, among equal values, by record address. The
// record file inserts and deletes entries (inside a key batch, key_batch.h, its inserts wait
// in the key and are merged into the leaves in sorted runs); selections walk and search
// through its cursor. Pages come from the index page cache and live in slots of the shared
// page store.
//
// Index page (little-endian): count (1 byte), key descriptor (1 byte), leftmost child,
// previous leaf, next leaf (unsigned 32-bit each), then count entries of L + 8 bytes:
// child page (internal) or the record's Slot value (leaf), record address, L key bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/field_codec.h"
#include "storage/page_cache.h"

class CStorMan;
class CSuperBlock;
class CKeyHdr;
struct FieldDescriptor;
struct TableDescriptor;

// Fixed offsets of an index page.
constexpr std::int32_t kPageCountOffset = 0;
constexpr std::int32_t kPageKeyDescOffset = 1;
constexpr std::int32_t kPageChildOffset = 2;
constexpr std::int32_t kPagePrevOffset = 6;
constexpr std::int32_t kPageNextOffset = 10;
constexpr std::int32_t kPageEntriesOffset = 14;
// The bytes of a page that hold entries: M = kPageEntryBytes / (L + 8).
constexpr std::int32_t kPageEntryBytes = 1002;

// gFastPaths.keyBranchBlocks, on (the default; BV_KEY_BRANCH_BLOCKS=0 turns it off): an index's pages above the leaves
// are drawn from blocks of their own, apart from its leaves, shared by every index of the
// document (with BV_STORAGE_FAST_PATHS=0 when the key is set up, each index's own). Where
// pages lie changes no entry and no order, only how many blocks a walk down the tree keeps in
// the block cache and how many stand part free.
// gFastPaths.keyEndSplits, on (the default; BV_KEY_END_SPLITS=0 turns it off, and so does BV_STORAGE_FAST_PATHS=0 when
// the key is set up): a full page splits where a run of inserts grows, on every page of a
// level: a new entry past its last entry goes to the new page alone, one that continues a
// run inside it (after an equal value, or after its newest entry) ends the old page. Off,
// only the last page of its level splits at its end, and every other in the middle. Runs of
// values added in order (a date's, an account's, rising references) so fill their pages
// instead of leaving one half empty at each split. Changes no entry and no order, only how
// full the pages are.
// gFastPaths.keyParentSplits, on (the default; BV_KEY_PARENT_SPLITS=0 turns it off, and so does BV_STORAGE_FAST_PATHS=0
// when the key is set up): a full leaf that an entry past its last entry is sure to belong
// in splits under the page above it that the walk or split before it found, without the walk
// from the root, while that page still leads to it and has room for the new separator. The
// split is the walk's: the same pages, entries and order.
// gFastPaths.keyLeafCuts, on (the default; BV_KEY_LEAF_CUTS=0 turns it off, and so does BV_STORAGE_FAST_PATHS=0 when
// the key is set up): the merge of a key's pending entries cuts a run past the end of a full
// last leaf straight into new leaves, filled in order, instead of splitting at each one. The
// same pages, entries and order as the inserts one by one.

// An allocator whose resize leaves the new bytes unset, for a buffer written before it is read.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
};

// The switches a key is set up under (CKey::IKey): the storage fast paths and the split and
// cut choices of gFastPaths when they are taken. A record file takes them at its open, so a
// key it sets up later is the key it would have set up then.
struct SKeySetup {
  bool storage = true;
  bool endSplits = true;
  bool parentSplits = true;
  bool leafCuts = true;
  bool tablesAsNeeded = true;  // gFastPaths.keyTablesAsNeeded (with the storage fast paths)
  static SKeySetup FromFastPaths();
};

// Called by CKey::ForEach for every entry in key order.
using KeyEntryProc = void (*)(std::uint32_t recordAddress, std::uint32_t slotValue, const unsigned char* key,
                              void* context);

// One index. Owns nothing but its cursor: the page cache, superblock, key header, page
// store and schema are the file system's. The cursor is shared by every user of the
// index, so a user positions it immediately before reading it. Single-threaded.
//
// Values are a field's stored bytes (L of them), except for Lookup, which reads a text by
// its length byte. A damaged page or key header (a count beyond the page, a page address
// that names no index page, a text key longer than its field, an impossible depth) is
// reported as file system corruption and sets NeedsReindex; in debug mode, where the
// report returns, the index goes on without reading outside its pages.
//
// Text keys compare without regard to ASCII letter case. Entries are placed by the plain
// caseless order, in which '@' is an ordinary byte; Lookup (and Seek without a record
// address) match the value as a pattern, so a '@' in the value ends the comparison as a
// match and finds the last entry that begins with what precedes it.
class CKey : public CObject {
 public:
  CKey() = default;
  // Each merges the key's pending entries first (key_batch.h).
  CObject* Clone() override;
  void Dispose() override;
  ~CKey() override;

  // Sets the index up for field fieldIndex of table (its descriptor must outlive the key)
  // under setup's switches: entry size L + 8, at most floor(1002 / (L + 8)) entries a page,
  // cursor cleared. A field whose length no key can hold is the fatal "bad key length".
  void IKey(const TableDescriptor* table, std::int16_t fieldIndex, CSuperBlock* superBlock, CPageCache* pageCache,
            CKeyHdr* keyHdr, CStorMan* pageStore, const SKeySetup& setup = SKeySetup::FromFastPaths());
  // Fails as IKey does for a field no key can hold, without setting a key up.
  static void CheckKeyField(const FieldDescriptor& field);

  // Maintenance. A text value longer than L - 1 is cut to L - 1 in the caller's buffer.
  // Record address 0 is the fatal "bad record address". A value already in a primary-key
  // index is the fatal "dup primary key: table.field='value'" (logged and inserted anyway
  // in debug mode). An entry within the bounds of the leaf that last took an entry of its
  // value, or of the leaf that took the last insert (below its last entry, or below the
  // separator after it, remembered from a walk), goes into it without the walk from the
  // root (not with BV_STORAGE_FAST_PATHS=0 when the key is set up); the entry lands where
  // the walk would put it; so does a full remembered leaf split by an entry past its last
  // (gFastPaths.keyParentSplits).
  void Insert(unsigned char* value, std::uint32_t recordAddress, std::uint32_t slotValue);
  // Inside an open key batch (key_batch.h) the entry is kept pending instead, after the same
  // checks of its record address and text, and merged with the key's other pending entries
  // before any of the calls below reads or changes the index (a duplicate primary key is then
  // refused by the merge, with the same failure).
  //
  // Merges the pending entries into the leaves: sorted, and placed as the inserts one by one
  // place them (the same entries, the same order; a leaf may be filled otherwise).
  void FlushPending();
  bool HasPending() const { return pendingBytes != 0; }
  // The end of a batch (key_batch.h): the room kept for pending entries is freed unless
  // entries are pending; and the vectors the merges shared.
  void GiveBackPendingRoom();
  std::size_t PendingRoom() const { return pending.size(); }  // bytes held for pending entries
  static void GiveBackMergeVectors();
  // The values the key's tables of remembered leaves hold room for (0 before its first
  // insert; tests and diagnostics).
  std::size_t RememberedValueRoom() const { return valueLeaves.size(); }
  // Removes the entry; one that is not there sets NeedsReindex and changes nothing.
  void Delete(const unsigned char* value, std::uint32_t recordAddress);

  // Cursor. Each returns 0 and gives the record address at the new position (0 when the
  // cursor falls off the index or the index is empty).
  OSErr First(std::uint32_t* recordAddress);
  OSErr Last(std::uint32_t* recordAddress);
  OSErr Next(std::uint32_t* recordAddress);
  OSErr Prev(std::uint32_t* recordAddress);
  // Positions on the last entry whose key equals (matches) the value; 0 and no position
  // when there is none (known without the walk for a number above the last entry of the
  // leaf of the last insert when that is the last leaf, not with BV_STORAGE_FAST_PATHS=0).
  OSErr Lookup(const unsigned char* value, std::uint32_t* recordAddress);
  // Positions on the last entry whose key is at most the value (compared as Lookup
  // compares); 0 and no position when every entry is above it. Lets a range walk start at
  // its upper end without stepping there from the last entry.
  OSErr LastAtMost(const unsigned char* value, std::uint32_t* recordAddress);
  // Positions on the entry with that key and record address (address 0: as Lookup);
  // clears the cursor when there is none.
  OSErr Seek(const unsigned char* value, std::uint32_t recordAddress);
  // Puts the cursor on the entry the last insert placed in a leaf with room, when it was
  // the record's and still lies there; false, the cursor unchanged, otherwise (then Seek).
  // The entry of a record is the one with its address, so this is where Seek would land.
  // Only with the remembered leaves (not with BV_STORAGE_FAST_PATHS=0 at set-up).
  bool SeekInserted(std::uint32_t recordAddress);
  // The cursor's entry; without a position record address 0 and slot value 0xFFFFFFFF.
  OSErr Here(std::uint32_t* recordAddress, std::uint32_t* slotValue);
  // The key bytes of the cursor's entry; without a position a placeholder of the key's
  // type (an empty value). Other types without a position: fatal "keyptr: unknown type".
  const unsigned char* KeyPtr();
  // Calls proc for every entry in key order.
  OSErr ForEach(KeyEntryProc proc, void* context);

  bool HasPosition() const { return cursorPage != 0; }
  // The record address at the cursor, and the steps Next made in a row to reach it (0 when
  // the cursor was placed otherwise), for a reader that reads ahead along a forward walk.
  std::uint32_t CursorRecord() const { return cursorRecord; }
  std::uint32_t ForwardSteps() const { return forwardSteps; }
  // For a reader that reads ahead of a forward walk at two distances, near and far entries
  // ahead (1 <= near <= far): the record addresses this step brings within reach of each,
  // in key order, into addresses (at most far): those up to far places after the cursor's
  // entry as the walk starts or enters a leaf, or when the reader asks for all of them
  // (whole: it did not read ahead at the step before), else the ones near and far places
  // after it (one when near == far). *withinNear receives how many of them, the first ones,
  // lie within near places. Only the cursor's leaf is read, so a walk meets the next leaf
  // (and any damage in it) where it always did. How many.
  int RecordsComingIntoReach(int near, int far, bool whole, std::uint32_t* addresses, int* withinNear);
  std::int16_t MaxEntries() const { return maxEntries; }
  std::int16_t EntrySize() const { return entrySize; }
  std::int16_t FieldIndex() const { return fieldIndex; }
  const FieldDescriptor* FieldDef() const { return fieldDef; }
  CKeyHdr* KeyHdr() const { return keyHdr; }

 private:
  // Entries are placed by the plain caseless order; lookups match the value as a pattern.
  enum class Order { kPlace, kMatch };

  unsigned char* At(unsigned char* page, int position) const;
  const unsigned char* At(const unsigned char* page, int position) const;
  unsigned char* Fetch(std::uint32_t page);
  const unsigned char* View(std::uint32_t page);
  const unsigned char* ViewBranch(std::uint32_t page);
  // A page a walk to a key's edge, a cursor's placing or Here reads alone: viewed where it lies
  // (gFastPaths.firstReadsInPlace), no page taken into the cache for it; fetched otherwise.
  const unsigned char* ReadAlone(std::uint32_t page);
  void Damaged(const char* what, std::uint32_t page);
  bool TreeUsable();
  std::uint32_t Root() const;
  std::int16_t Levels() const;
  void SetRoot(std::uint32_t root, std::int16_t levels);

  int CompareKeys(const unsigned char* pageKey, const unsigned char* key, Order order);
  int CompareKeysInGeneral(const unsigned char* pageKey, const unsigned char* key, Order order);
  int CompareEntry(const unsigned char* a, const unsigned char* b, Order order);
  int SearchPage(const unsigned char* probe, const unsigned char* page, Order order);
  std::uint32_t ChildFor(const unsigned char* probe, const unsigned char* page, int* position);
  std::uint32_t Descend(const unsigned char* probe, Order order, std::uint32_t* leaf, int* position);
  void CopyKeyAndRec(unsigned char* to, const unsigned char* from) const;
  void PutEntry(unsigned char* to, std::uint32_t child, const unsigned char* from) const;

  void InsertEntryNow(const unsigned char* entry);
  void KeepPending(const unsigned char* value, std::uint32_t recordAddress, std::uint32_t slotValue);
  void GrowPending();
  void MergePendingFirst() {
    if (pendingBytes != 0) FlushPending();
  }
  struct MergeVectors;
  static MergeVectors& BatchMergeVectors();
  void SortByValue(const unsigned char* base, std::span<std::uint32_t> order, MergeVectors& vectors);
  std::uint64_t SortRank(const unsigned char* key) const;
  void MergeSorted(const unsigned char* base, std::span<const std::uint32_t> order);
  std::uint32_t LeafFor(const unsigned char* entry, unsigned char* bound, bool* bounded, std::uint32_t* parent);
  std::size_t CutLeaves(std::uint32_t leafAddress, std::uint32_t parentAddress, const unsigned char* base,
                        const std::uint32_t* order, std::size_t k);
  void MergeIntoLeaf(std::uint32_t leaf, const unsigned char* base, const std::uint32_t* order, int k);
  bool SameKey(const unsigned char* a, const unsigned char* b);
  int ComparePlaced(const unsigned char* a, const unsigned char* b);
  void CheckDuplicate(const unsigned char* entry);
  void ReportDuplicate(const unsigned char* entry);
  bool InsertInLastLeaf(const unsigned char* entry);
  bool InsertIntoLeaf(std::uint32_t leaf, std::int32_t* hint, const unsigned char* entry);
  bool SplitUnderParent(std::uint32_t leaf, const unsigned char* entry);
  void NoteParent(std::uint32_t parent);
  const unsigned char* ViewToEdit(std::uint32_t page, PageSpot* spot, std::int32_t* hint);
  int ValueBytes(const unsigned char* key) const;
  std::size_t ValueSlot(const unsigned char* key, int n) const;
  std::size_t BoundSlot(std::uint32_t leaf) const;
  void RememberBound(std::uint32_t leaf, const unsigned char* separator);
  const unsigned char* RememberedBound(std::uint32_t leaf) const;
  bool BelowBound(std::uint32_t leaf, const unsigned char* entry);
  void RememberLeaf(std::uint32_t leaf, const unsigned char* entry);
  void RememberValueLeaf(std::size_t slot, const unsigned char* key);
  void SizeRememberedLeaves(int bits);
  void GrowRememberedLeaves();
  void ForgetLeaves();
  bool DuplicateNear(const unsigned char* page, int position, const unsigned char* entry);
  bool XInsert(const unsigned char* entry, std::uint32_t a, int level, bool rightmost, unsigned char* up);
  int InsertEntry(unsigned char* page, const unsigned char* entry);
  void NoteInserted(std::uint32_t leaf, int position, const unsigned char* entry);
  void PlaceEntry(unsigned char* page, const unsigned char* entry, int position);
  bool InsItem(unsigned char* page, const unsigned char* entry);
  int SplitPoint(unsigned char* page, const unsigned char* item, bool leaf, bool rightmost);
  int RunEnd(const unsigned char* page, const unsigned char* item, bool leaf);
  void Split(std::uint32_t a, unsigned char* page, const unsigned char* item, bool leaf, bool rightmost,
             unsigned char* up);
  bool XDelete(const unsigned char* probe, std::uint32_t a, int level);
  bool DeleteFromLeaf(const unsigned char* probe, std::uint32_t a);
  bool RemoveEntry(unsigned char* page, int position);
  bool RemoveItem(unsigned char* page, int position);
  struct Siblings;
  bool Rebalance(unsigned char* parent, int e, bool leaves);
  void Borrow(Siblings& siblings, int k);
  void Merge(Siblings& siblings);
  std::uint32_t Alloc(bool leaf);
  void FreePage(std::uint32_t page);

  void ClearCursor();
  void BuildProbe(unsigned char* probe, const unsigned char* value, std::uint32_t recordAddress,
                  bool textByLength) const;
  std::uint32_t PositionOn(const unsigned char* probe, Order order);
  bool AboveEveryEntry(const unsigned char* probe);
  std::uint32_t EdgeLeaf(bool last);
  std::uint32_t PlaceCursor(std::uint32_t page, int position);

  CPageCache* pageCache = nullptr;
  CSuperBlock* superBlock = nullptr;
  const FieldDescriptor* fieldDef = nullptr;
  StoredOrder storedOrder = StoredOrder::kGeneral;  // fieldDef's, resolved once (general with the storage fast paths off)
  const TableDescriptor* table = nullptr;
  CStorMan* pageStore = nullptr;
  std::int16_t fieldIndex = 0;
  CKeyHdr* keyHdr = nullptr;
  std::int16_t maxEntries = 0;
  std::int16_t entrySize = 0;
  std::uint32_t cursorPage = 0;
  std::int16_t cursorIndex = 0;
  std::uint32_t cursorRecord = 0;  // the entry's record address while there is a position
  std::uint32_t forwardSteps = 0;  // Next's steps in a row onto the cursor's entry
  // The leaf that took the last insert, 0 for none, and for keys of at most 32 bytes the
  // leaf that last took an entry of each of many values, by a hash of the value
  // (valueLeaves, 0 for none; valueKeys holds each one's value, L bytes a slot). All are
  // forgotten when a page of the index is freed or the tree is found empty, so each names
  // a leaf of this index while it is set (InsertInLastLeaf). Beside each, where it lay when
  // last viewed (CPageCache::Hint: the cache entry or the block's line), tried first at the
  // next view.
  //
  // A slot of valueLeaves and boundLeaves holds its leaf with the generation it was set in;
  // forgetting them all moves the table to a new generation instead of clearing its slots
  // (a borrow or a merge does, at every few deletes).
  struct RememberedLeaf {
    std::uint32_t leaf = 0;
    std::uint32_t generation = 0;  // never the table's present one: none
    std::uint32_t In(std::uint32_t present) const { return generation == present ? leaf : 0; }
  };
  static void NextGeneration(std::vector<RememberedLeaf>& leaves, std::uint32_t* generation);
  std::uint32_t insertLeaf = 0;
  std::int32_t insertLeafHint = -1;
  bool insertLeafLast = false;  // false: insertLeaf was seen not to be the last leaf
  std::vector<RememberedLeaf> valueLeaves;
  std::uint32_t valueGeneration = 1;
  std::vector<std::int32_t> valueHints;
  std::vector<unsigned char> valueKeys;
  bool rememberValues = false;  // the tables above are made at the first insert
  // The tables' size, 1 << valueLeafBits values (0: not made), and the inserts since they
  // were sized; tablesAsNeeded: they start small and grow with the inserts (else whole).
  std::uint8_t valueLeafBits = 0;
  bool tablesAsNeeded = true;
  std::uint32_t insertsSinceSized = 0;
  std::int32_t lastValueSlot = -1;  // the slot the last insert's value was noted in, -1: none
  // For those keys, the separator after each of many leaves (boundLeaves by the leaf's
  // address, 0 for none; boundEntries an entry a slot), which lets an entry past a leaf's last
  // go into it; and the tightest separator after the leaf of the walk under way (walkBound,
  // when walkBounded). Forgotten with the leaves.
  std::vector<RememberedLeaf> boundLeaves;
  std::uint32_t boundGeneration = 1;
  std::vector<unsigned char> boundEntries;
  std::vector<unsigned char> walkBound;
  bool walkBounded = false;
  // The page above the leaves that leads to parentLeaf (0: none known), noted where a walk
  // passed it or a split under it left both leaves below it, for the next split of that leaf
  // (SplitUnderParent); forgotten with the leaves.
  std::uint32_t parentPage = 0;
  std::uint32_t parentLeaf = 0;
  // Where the last insert into a leaf with room put its entry (leaf 0: nowhere known), for
  // SeekInserted; forgotten with the leaves.
  std::uint32_t insertedLeaf = 0;
  std::uint32_t insertedRecord = 0;
  std::int16_t insertedPosition = 0;
  // Where each of many pages above the leaves lay in the block cache when a descent last
  // viewed it, by a hash of the page's address (made at the first descent): the next descent
  // reads it there while the place still holds it (CPageCache::PeekAt) instead of looking the
  // page up in both caches at every level. Not with BV_STORAGE_FAST_PATHS=0 at set-up.
  std::vector<PagePlace> branchPlaces;
  bool rememberBranches = false;
  bool lastLeafInserts = true;  // the storage fast paths' setting when the key was set up
  bool endSplits = true;           // gFastPaths.keyEndSplits and the storage fast paths when set up
  bool parentSplits = true;        // gFastPaths.keyParentSplits and the storage fast paths when set up
  bool leafCuts = true;            // gFastPaths.keyLeafCuts and the storage fast paths when set up
  bool primaryKey = false;         // fieldDef's kFieldPrimary
  unsigned char keyDescriptor = 0;  // the key descriptor byte of this index's pages
  bool sharedBranchBlocks = true;  // the storage fast paths' setting when set up (Alloc)
  // Entries kept by Insert inside a key batch, entrySize bytes each in the order they came
  // (pendingBytes of them), until FlushPending merges them.
  std::vector<unsigned char, UnsetAllocator<unsigned char>> pending;
  std::size_t pendingBytes = 0;
  bool roomNoted = false;  // pending holds a batch's room, to be given back at its end
};
