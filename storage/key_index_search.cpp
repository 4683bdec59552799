// The key index's search of a page: the position of a probe among a page's entries by the
// key's stored order, and the child a walk down takes from it (key_index.h).
#include "storage/key_index.h"

#include <cstring>

#include "foundation/pstring.h"
#include "storage/key_index_pages.h"
#include "storage/schema.h"

using namespace key_index_pages;

int CKey::CompareKeysInGeneral(const unsigned char* pageKey, const unsigned char* key, Order order) {
  unsigned char held[256];
  if (fieldDef->type == kTextField && pageKey[0] >= fieldDef->length) {
    Damaged("text key longer than its field", 0);
    std::memcpy(held, pageKey, fieldDef->length);
    held[0] = static_cast<unsigned char>(fieldDef->length - 1);
    pageKey = held;
  }
  return schm_cmp(*fieldDef, pageKey, key, 256, order == Order::kPlace);
}

namespace {

// The position of the last of count entries of entrySize bytes at or below the probe
// (compare(entry) is the entry's order against it), 0 when the probe is below every entry.
template <class Compare>
int SearchEntries(const unsigned char* page, int count, int entrySize, Compare compare) {
  const auto at = [page, entrySize](int position) { return page + kPageEntriesOffset + (position - 1) * entrySize; };
  int lo = 1;
  int hi = count;
  int found = 0;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = compare(at(mid));
    if (c == 0) {
      found = mid;
      break;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!found) {
    found = lo;
    if (compare(at(lo)) > 0) {
      if (lo == 1) return 0;
      found = lo - 1;
    }
  }
  while (found < count && compare(at(found + 1)) == 0) ++found;
  return found;
}

// An entry against the probe by a number key of type T, compared as the stored order
// compares it (CompareStored).
template <class T>
auto ByNumber(const unsigned char* probe) {
  T value;
  std::memcpy(&value, probe + kEntryKeyOffset, sizeof value);
  return [probe, value](const unsigned char* entry) {
    T key;
    std::memcpy(&key, entry + kEntryKeyOffset, sizeof key);
    if (key != value) return key < value ? -1 : 1;
    return CompareRecords(entry, probe);
  };
}

}  // namespace

// The position of the last entry of the page at or below the probe, 0 when the probe is
// below every entry. The compare is chosen once a search by the key's stored order: numbers
// in place, texts that fit their field caselessly (PStrCompare), anything else, a pattern
// or damage as CompareEntry compares it.
int CKey::SearchPage(const unsigned char* probe, const unsigned char* page, Order order) {
  const int count = Count(page);
  if (count == 0) return 0;
  switch (storedOrder) {
    case StoredOrder::kSigned32:
      return SearchEntries(page, count, entrySize, ByNumber<std::int32_t>(probe));
    case StoredOrder::kUnsigned32:
      return SearchEntries(page, count, entrySize, ByNumber<std::uint32_t>(probe));
    case StoredOrder::kSigned16:
      return SearchEntries(page, count, entrySize, ByNumber<std::int16_t>(probe));
    case StoredOrder::kUnsigned16:
      return SearchEntries(page, count, entrySize, ByNumber<std::uint16_t>(probe));
    case StoredOrder::kText:
      if (order == Order::kPlace && probe[kEntryKeyOffset] < fieldDef->length) {
        return SearchEntries(page, count, entrySize, [this, probe](const unsigned char* entry) {
          const unsigned char* key = entry + kEntryKeyOffset;
          const int c = key[0] < fieldDef->length ? PStrCompare(key, probe + kEntryKeyOffset)
                                                  : CompareKeysInGeneral(key, probe + kEntryKeyOffset, Order::kPlace);
          return c != 0 ? c : CompareRecords(entry, probe);
        });
      }
      break;
    case StoredOrder::kMoney:
    case StoredOrder::kGeneral:
      break;
  }
  return SearchEntries(page, count, entrySize,
                       [this, probe, order](const unsigned char* entry) { return CompareEntry(entry, probe, order); });
}

std::uint32_t CKey::ChildFor(const unsigned char* probe, const unsigned char* page, int* position) {
  const int e = SearchPage(probe, page, Order::kPlace);
  if (position) *position = e;
  return e ? EntryChild(At(page, e)) : Leftmost(page);
}
