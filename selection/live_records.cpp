#include "selection/live_records.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/int_set.h"
#include "selection/search_fast_paths.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"
#include "storage/superblock.h"

namespace {

// The slot map when it can be trusted to list exactly the table's records, with the slots
// it covers; null when it cannot.
const CSlotMap* TrustedSlotMap(CLFile* file, std::uint32_t& slots) {
  if (!file->IsPacked() || !file->FileHdr()) return nullptr;
  const auto* manager = dynamic_cast<const CPackMan*>(file->StorageManager());
  if (!manager || !manager->slotMap) return nullptr;
  const CSlotMap& map = *manager->slotMap;
  // Slots at or beyond the map's pages are free; a live slot never lies beyond the count.
  slots = std::min<std::uint32_t>(
      file->FileHdr()->slotCount, std::uint32_t(std::min<std::uint64_t>(
                                      std::uint64_t(map.pageCount) * CSlotMap::kEntriesPerPage, 0xFFFFFFFFu)));
  const std::uint32_t records = file->FileHdr()->recordCount;
  // The runs kept for this state of the map tell its live slots without a walk.
  const std::uint32_t live = gFastPaths.search ? map.LiveRunsBelow(slots).live : slots - map.CountFreeBelow(slots);
  return live == records ? &map : nullptr;
}

// The live records with the block of each, from the slot map when it can be trusted to
// list exactly the table's records; false (nothing listed) when it cannot.
bool ListFromSlotMap(CLFile* file, std::vector<KeyEntry>& entries, std::vector<std::uint32_t>* blocks) {
  std::uint32_t slots = 0;
  const CSlotMap* trusted = TrustedSlotMap(file, slots);
  if (!trusted) return false;
  const CSlotMap& map = *trusted;
  const std::uint32_t records = file->FileHdr()->recordCount;
  entries.clear();
  entries.reserve(records);
  if (blocks) blocks->reserve(records);
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    const std::uint32_t block = map.Get(slot);
    if (block == 0) continue;
    entries.push_back(KeyEntry{PackedRecordAddress(slot), slot});
    if (blocks) blocks->push_back(block);
  }
  return true;
}

// Puts items[i] in the order of blocks[i], the block address holding each: a counting sort
// by block number, which keeps the items' order within a block.
template <class Item>
void InBlockOrder(std::vector<Item>& items, const std::vector<std::uint32_t>& blocks, std::uint32_t blockSize) {
  if (std::is_sorted(blocks.begin(), blocks.end())) return;
  const std::uint32_t blockCount = *std::max_element(blocks.begin(), blocks.end()) / blockSize + 1;
  std::vector<std::uint32_t> starts(std::size_t(blockCount) + 1, 0);
  for (const std::uint32_t block : blocks) ++starts[block / blockSize + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<Item> ordered(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) ordered[starts[blocks[i] / blockSize]++] = items[i];
  items = std::move(ordered);
}

}  // namespace

std::vector<KeyEntry> LiveRecords(CLFile* file) {
  std::vector<KeyEntry> entries;
  if (!ListFromSlotMap(file, entries, nullptr)) entries = KeyEntries(file->Key(0));
  return entries;
}

std::vector<KeyEntry> LiveRecordsByBlock(CLFile* file) {
  std::vector<KeyEntry> entries;
  std::vector<std::uint32_t> blocks;
  if (!ListFromSlotMap(file, entries, &blocks)) return KeyEntries(file->Key(0));
  InBlockOrder(entries, blocks, file->StorageManager()->BlockSize());
  return entries;
}

void OrderByBlock(CLFile* file, std::vector<std::uint32_t>& addresses) {
  auto* manager = file->IsPacked() ? dynamic_cast<CPackMan*>(file->StorageManager()) : nullptr;
  if (!manager || !manager->slotMap) return;
  std::vector<std::uint32_t> blocks;
  blocks.reserve(addresses.size());
  for (const std::uint32_t address : addresses) {
    const bool packed = (address & kPackedAddressBit) != 0;
    blocks.push_back(packed ? manager->GetBlockAddrForSlot(PackedSlotOf(address)) : 0);
  }
  InBlockOrder(addresses, blocks, manager->BlockSize());
}

bool SlotMapListsLiveRecords(CLFile* file) {
  std::uint32_t slots = 0;
  return TrustedSlotMap(file, slots) != nullptr;
}

bool MembersAreLiveRecords(CLFile* file, const CSet& slots) {
  std::uint32_t count = 0;
  const CSlotMap* map = TrustedSlotMap(file, count);
  if (!map || slots.IsSparse()) return false;
  // No member in a gap between the live runs (kept for this state of the map), nor after
  // the last.
  std::uint32_t from = 0;
  for (const CSlotMap::LiveRun& run : map->LiveRunsBelow(count).runs) {
    const std::int32_t member = slots.NextMember(std::int32_t(std::min<std::uint32_t>(from, INT32_MAX)));
    if (member >= 0 && std::uint32_t(member) < run.first) return false;
    from = run.after;
  }
  return slots.NextMember(std::int32_t(std::min<std::uint32_t>(from, INT32_MAX))) < 0;
}

void SelectLiveSlots(CLFile* file, CSet& slots) {
  // Straight from the slot map, without the list of entries between.
  std::uint32_t count = 0;
  if (const CSlotMap* map = TrustedSlotMap(file, count)) {
    if (gFastPaths.search) {
      // Run by run, the runs kept for this state of the map: a full page is one run, set in
      // the set's bytes whole.
      for (const CSlotMap::LiveRun& run : map->LiveRunsBelow(count).runs)
        slots.SelectRun(std::int32_t(run.first), std::int32_t(run.after));
      return;
    }
    for (std::uint32_t slot = 0; slot < count; ++slot)
      if (map->Get(slot) != 0) slots.Select(std::int32_t(slot));
    return;
  }
  for (const KeyEntry& entry : KeyEntries(file->Key(0))) slots.Select(std::int32_t(entry.slot));
}
