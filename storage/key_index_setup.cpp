// The key index's own life: a key set up over its table's field, copied and disposed, the
// tables it remembers leaves in, the pages it takes and gives back, and its damage reports
// (key_index.h).
#include "storage/key_index.h"

#include <cstring>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "storage/key_batch.h"
#include "storage/key_index_pages.h"
#include "storage/page_cache.h"
#include "storage/schema.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

using namespace key_index_pages;

CObject* CKey::Clone() {
  MergePendingFirst();  // the copy reads the tree alone
  // Nor does it take the room for pending entries, which it would copy.
  decltype(pending) room;
  room.swap(pending);
  auto* copy = new CKey(*this);
  pending.swap(room);
  copy->roomNoted = false;
  copy->ForgetLeaves();  // the original's later frees would not reach the copy
  return copy;
}

CKey::~CKey() {
  if (pendingBytes != 0) ForgetKeyWithPending(this);
  if (roomNoted) ForgetKeyWithRoom(this);
}

void CKey::Dispose() {
  MergePendingFirst();
  CObject::Dispose();
}

SKeySetup SKeySetup::FromFastPaths() {
  return SKeySetup{gFastPaths.storage, gFastPaths.storage && gFastPaths.keyEndSplits,
                   gFastPaths.storage && gFastPaths.keyParentSplits, gFastPaths.storage && gFastPaths.keyLeafCuts,
                   gFastPaths.storage && gFastPaths.keyTablesAsNeeded};
}

void CKey::CheckKeyField(const FieldDescriptor& field) {
  if (field.length < 1 || field.length > kMaxKeyLength) BV_FAIL("bad key length");
}

void CKey::IKey(const TableDescriptor* tableDesc, std::int16_t field, CSuperBlock* super, CPageCache* cache,
                CKeyHdr* header, CStorMan* store, const SKeySetup& setup) {
  table = tableDesc;
  fieldIndex = field;
  fieldDef = &tableDesc->fields[field];
  storedOrder = setup.storage ? StoredOrderOf(*fieldDef) : StoredOrder::kGeneral;
  lastLeafInserts = setup.storage;
  rememberBranches = setup.storage;
  branchPlaces.clear();
  endSplits = setup.endSplits;
  parentSplits = setup.parentSplits;
  leafCuts = setup.leafCuts;
  sharedBranchBlocks = setup.storage;
  superBlock = super;
  pageCache = cache;
  keyHdr = header;
  pageStore = store;
  CheckKeyField(*fieldDef);
  entrySize = static_cast<std::int16_t>(fieldDef->length + 8);
  primaryKey = fieldDef->flags & kFieldPrimary;
  keyDescriptor = static_cast<unsigned char>(fieldDef->length * 8 + fieldDef->type);
  maxEntries = static_cast<std::int16_t>(kPageEntryBytes / entrySize);
  ClearCursor();
  rememberValues = lastLeafInserts && fieldDef->length <= kValueLeafKeyBytes;
  tablesAsNeeded = setup.tablesAsNeeded;
  valueLeafBits = 0;
  insertsSinceSized = 0;
  valueLeaves.clear();
  valueHints.clear();
  valueKeys.clear();
  boundLeaves.clear();
  boundEntries.clear();
  walkBound.assign(std::size_t(entrySize), 0);
  ForgetLeaves();
}

// The remembered values' and separators' tables for 1 << bits values, made at a key's first
// insert (most keys of a document take none in a session) and again, empty, when they grow:
// what they held is only where to try an entry first.
void CKey::SizeRememberedLeaves(int bits) {
  const std::size_t values = std::size_t(1) << bits;
  valueLeafBits = std::uint8_t(bits);
  insertsSinceSized = 0;
  valueLeaves.assign(values, RememberedLeaf{});
  valueHints.assign(values, -1);
  valueKeys.assign(values * std::size_t(fieldDef->length) + 8, 0);  // SameValue reads past the end
  boundLeaves.assign(values / 2, RememberedLeaf{});
  boundEntries.assign(values / 2 * std::size_t(entrySize), 0);
  lastValueSlot = -1;
}

// Makes the tables at the first insert (small when they grow with the inserts, else whole),
// and grows them once the inserts since they were sized pass the values they hold.
void CKey::GrowRememberedLeaves() {
  if (valueLeafBits == 0) {
    SizeRememberedLeaves(tablesAsNeeded ? kFirstValueLeafBits : kValueLeafBits);
    return;
  }
  if (valueLeafBits >= kValueLeafBits || ++insertsSinceSized <= valueLeaves.size()) return;
  SizeRememberedLeaves(std::min(kValueLeafBits, valueLeafBits + kValueLeafGrowthBits));
}

void CKey::Damaged(const char* what, std::uint32_t page) {
  char text[300];
  my_snprintf(text, sizeof text, "index %s.%s, page %u: %s", PStrToString(table->name).c_str(),
              PStrToString(fieldDef->name).c_str(), unsigned(page), what);
  NeedsReindex = true;
  ReportFileSystemCorruption(text);
}

std::uint32_t CKey::Alloc(bool leaf) {
  std::uint32_t address = 0;
  // The store keeps an owner's pages together: the leaves under the key header, the pages
  // above them under the store's own address (every index's: most have but a root above
  // their leaves, and a block for each would stand mostly free; with the fast paths off a
  // byte inside the key header, the index's own), so that the pages every walk down reads
  // fill blocks of their own, which stay in the block cache, instead of one page in each
  // leaf block.
  const void* owner = keyHdr;
  if (!leaf && gFastPaths.keyBranchBlocks)
    owner = sharedBranchBlocks ? static_cast<const void*>(pageStore) : reinterpret_cast<const unsigned char*>(keyHdr) + 1;
  if (!pageStore || pageStore->AllocSlotFor(owner, &address) != noErr || address == 0) {
    BV_FAIL("page allocation failed");
  }
  unsigned char* page = nullptr;
  pageCache->Get(address, &page);  // a free slot holds its list link: not a page yet
  std::memset(page, 0, kIndexPageSize);
  page[kPageKeyDescOffset] = static_cast<unsigned char>(fieldDef->length * 8 + fieldDef->type);
  CPageCache::MarkDirty(page);
  return address;
}

void CKey::FreePage(std::uint32_t page) {
  ForgetLeaves();  // the slot may come back as any page of any index
  pageStore->FreeSlot(page);
  pageCache->Drop(page);
  if (page == cursorPage) ClearCursor();
}
