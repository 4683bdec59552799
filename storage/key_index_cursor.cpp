// The key index's cursor: its walks to the first, last, next and previous entries, the
// look-ups and seeks that place it, and the walk of every entry (key_index.h).
#include "storage/key_index.h"

#include <algorithm>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "storage/key_index_pages.h"
#include "storage/page_cache.h"
#include "storage/schema.h"

using namespace key_index_pages;

// ---- Cursor ----

void CKey::ClearCursor() {
  cursorPage = 0;
  cursorIndex = 0;
  cursorRecord = 0;
  forwardSteps = 0;
}

void CKey::BuildProbe(unsigned char* probe, const unsigned char* value, std::uint32_t recordAddress,
                      bool textByLength) const {
  WriteLittle32(probe + 4, recordAddress);
  const int length = (textByLength && fieldDef->type == kTextField) ? value[0] + 1 : fieldDef->length;
  std::memcpy(probe + kEntryKeyOffset, value, length);
}

std::uint32_t CKey::PositionOn(const unsigned char* probe, Order order) {
  ClearCursor();
  if (!TreeUsable() || Root() == 0) return 0;
  std::uint32_t leaf;
  int position;
  const std::uint32_t record = Descend(probe, order, &leaf, &position);
  if (record == 0) return 0;
  cursorPage = leaf;
  cursorIndex = static_cast<std::int16_t>(position);
  cursorRecord = record;
  return record;
}

// The leftmost (first) or rightmost (last) leaf, 0 for an empty index.
std::uint32_t CKey::EdgeLeaf(bool last) {
  if (!TreeUsable() || Root() == 0) return 0;
  std::uint32_t page = Root();
  for (int level = 1; level < Levels(); ++level) {
    const unsigned char* buffer = ReadAlone(page);
    page = (last && Count(buffer) > 0) ? EntryChild(At(buffer, Count(buffer))) : Leftmost(buffer);
  }
  return page;
}

// Puts the cursor on entry `position` of leaf `page` (none when the leaf has no such
// entry) and gives its record address.
std::uint32_t CKey::PlaceCursor(std::uint32_t page, int position) {
  ClearCursor();
  if (page == 0) return 0;
  const unsigned char* buffer = ReadAlone(page);
  if (position < 1 || position > Count(buffer)) return 0;
  cursorPage = page;
  cursorIndex = static_cast<std::int16_t>(position);
  cursorRecord = EntryRecord(At(buffer, position));
  return cursorRecord;
}

OSErr CKey::First(std::uint32_t* recordAddress) {
  MergePendingFirst();
  *recordAddress = PlaceCursor(EdgeLeaf(false), 1);
  return noErr;
}

OSErr CKey::Last(std::uint32_t* recordAddress) {
  MergePendingFirst();
  const std::uint32_t leaf = EdgeLeaf(true);
  *recordAddress = leaf ? PlaceCursor(leaf, Count(ReadAlone(leaf))) : PlaceCursor(0, 0);
  return noErr;
}

OSErr CKey::Next(std::uint32_t* recordAddress) {
  MergePendingFirst();
  *recordAddress = 0;
  if (cursorPage == 0 || Root() == 0) return noErr;
  unsigned char* buffer = Fetch(cursorPage);
  const std::uint32_t steps = forwardSteps;
  if (cursorIndex < Count(buffer)) {
    *recordAddress = PlaceCursor(cursorPage, cursorIndex + 1);
  } else {
    *recordAddress = PlaceCursor(NextLeaf(buffer), 1);
  }
  if (cursorPage != 0) forwardSteps = steps + 1;
  return noErr;
}

int CKey::RecordsComingIntoReach(int near, int far, bool whole, std::uint32_t* addresses, int* withinNear) {
  MergePendingFirst();
  *withinNear = 0;
  if (cursorPage == 0 || near < 1 || far < near) return 0;
  const unsigned char* buffer = View(cursorPage);
  const int count = Count(buffer);
  if (whole || forwardSteps <= 1 || cursorIndex == 1) {
    const int last = std::min(count, cursorIndex + far);
    int n = 0;
    for (int position = cursorIndex + 1; position <= last; ++position) addresses[n++] = EntryRecord(At(buffer, position));
    *withinNear = std::min(n, near);
    return n;
  }
  // One step on from a walk read ahead before: the entries near and far places on enter
  // their reaches.
  int n = 0;
  if (cursorIndex + near <= count) {
    addresses[n++] = EntryRecord(At(buffer, cursorIndex + near));
    *withinNear = 1;
  }
  if (far != near && cursorIndex + far <= count) addresses[n++] = EntryRecord(At(buffer, cursorIndex + far));
  return n;
}

OSErr CKey::Prev(std::uint32_t* recordAddress) {
  MergePendingFirst();
  *recordAddress = 0;
  if (cursorPage == 0 || Root() == 0) {
    ClearCursor();
    return noErr;
  }
  unsigned char* buffer = Fetch(cursorPage);
  if (cursorIndex < 1 || cursorIndex > Count(buffer)) {
    ClearCursor();
  } else if (cursorIndex > 1) {
    *recordAddress = PlaceCursor(cursorPage, cursorIndex - 1);
  } else {
    const std::uint32_t before = PrevLeaf(buffer);
    *recordAddress = before ? PlaceCursor(before, Count(Fetch(before))) : PlaceCursor(0, 0);
  }
  return noErr;
}

OSErr CKey::Lookup(const unsigned char* value, std::uint32_t* recordAddress) {
  MergePendingFirst();
  EntryBuffer probe;
  BuildProbe(probe.bytes, value, 0, true);
  if (AboveEveryEntry(probe.bytes)) {
    ClearCursor();
    *recordAddress = 0;
    return noErr;
  }
  *recordAddress = PositionOn(probe.bytes, Order::kMatch);
  return noErr;
}

// Whether a number key's probe lies above its greatest value, seen in the leaf of the last
// insert when that is the index's last leaf: the lookup of a new number (a new parent's
// lines before their first insert) then finds nothing without the walk from the root. A
// number matches only its equal, so none lies above the last entry of the last leaf.
bool CKey::AboveEveryEntry(const unsigned char* probe) {
  if (!lastLeafInserts || insertLeaf == 0 || !insertLeafLast || Root() == 0) return false;
  if (storedOrder != StoredOrder::kSigned32 && storedOrder != StoredOrder::kUnsigned32 &&
      storedOrder != StoredOrder::kSigned16 && storedOrder != StoredOrder::kUnsigned16)
    return false;
  PageSpot spot;
  const unsigned char* leaf = ViewToEdit(insertLeaf, &spot, &insertLeafHint);
  const int count = Count(leaf);
  if (count == 0 || Leftmost(leaf) != 0 || NextLeaf(leaf) != 0 ||
      leaf[kPageKeyDescOffset] != static_cast<unsigned char>(fieldDef->length * 8 + fieldDef->type)) {
    insertLeafLast = false;  // not looked at again until an insert moves on
    return false;
  }
  return CompareKeys(At(leaf, count) + kEntryKeyOffset, probe + kEntryKeyOffset, Order::kPlace) < 0;
}

OSErr CKey::LastAtMost(const unsigned char* value, std::uint32_t* recordAddress) {
  MergePendingFirst();
  EntryBuffer probe;
  BuildProbe(probe.bytes, value, 0, true);
  *recordAddress = 0;
  ClearCursor();
  if (!TreeUsable() || Root() == 0) return noErr;
  std::uint32_t leaf;
  int position;
  Descend(probe.bytes, Order::kMatch, &leaf, &position);  // the entry at or before the probe
  *recordAddress = PlaceCursor(leaf, position);
  return noErr;
}

OSErr CKey::Seek(const unsigned char* value, std::uint32_t recordAddress) {
  MergePendingFirst();
  EntryBuffer probe;
  BuildProbe(probe.bytes, value, recordAddress, false);
  PositionOn(probe.bytes, recordAddress ? Order::kPlace : Order::kMatch);
  return noErr;
}

bool CKey::SeekInserted(std::uint32_t recordAddress) {
  MergePendingFirst();
  if (insertedLeaf == 0 || insertedRecord != recordAddress || recordAddress == 0 || Root() == 0) return false;
  const unsigned char* leaf = View(insertedLeaf);
  if (Leftmost(leaf) != 0 || insertedPosition < 1 || insertedPosition > Count(leaf) ||
      leaf[kPageKeyDescOffset] != static_cast<unsigned char>(fieldDef->length * 8 + fieldDef->type) ||
      EntryRecord(At(leaf, insertedPosition)) != recordAddress)
    return false;
  cursorPage = insertedLeaf;
  cursorIndex = insertedPosition;
  return true;
}

OSErr CKey::Here(std::uint32_t* recordAddress, std::uint32_t* slotValue) {
  MergePendingFirst();
  *recordAddress = 0;
  *slotValue = 0xFFFFFFFF;
  if (cursorPage == 0) return noErr;
  // Read alone, as the placing of the cursor read it: a look at the last entry (a table's
  // slot count at a selection's open) takes no page into the cache.
  const unsigned char* buffer = ReadAlone(cursorPage);
  if (cursorIndex < 1 || cursorIndex > Count(buffer)) return noErr;
  *recordAddress = EntryRecord(At(buffer, cursorIndex));
  *slotValue = EntryChild(At(buffer, cursorIndex));
  return noErr;
}

const unsigned char* CKey::KeyPtr() {
  MergePendingFirst();
  if (cursorPage != 0 && cursorIndex >= 1 && cursorIndex <= maxEntries)
    return At(Fetch(cursorPage), cursorIndex) + kEntryKeyOffset;
  switch (fieldDef->type) {
    case kLongField:
    case kDateField:
    case kShortField:
    case kTwoCharField:
    case kDoubleField:
    case kByteField:
    case kCharField:
      return kPlaceholderKey;
    default:
      BV_FAIL("keyptr: unknown type");
  }
}

OSErr CKey::ForEach(KeyEntryProc proc, void* context) {
  MergePendingFirst();
  std::uint32_t leaf = EdgeLeaf(false);
  // Each leaf is copied, so the callback may use the page cache freely.
  unsigned char copy[kIndexPageSize];
  for (std::uint32_t visited = 0; leaf != 0; ++visited) {
    if (visited == kMaxPages) {
      Damaged("the leaf chain loops", leaf);
      break;
    }
    std::memcpy(copy, Fetch(leaf), kIndexPageSize);
    for (int p = 1; p <= Count(copy); ++p) {
      const unsigned char* entry = At(copy, p);
      proc(EntryRecord(entry), EntryChild(entry), entry + kEntryKeyOffset, context);
    }
    leaf = NextLeaf(copy);
  }
  return noErr;
}
