#include "storage/page_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/os_error.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/superblock.h"

namespace {

// A page handed out for an address that names no page (reported as corruption, when the
// report returns in debug mode): an empty page whose changes go nowhere.
struct VoidPage {
  PageEntry entry;
  unsigned char buffer[kPageBufferSize] = {};
};

VoidPage& TheVoidPage() {
  static VoidPage page;
  page.entry = PageEntry();
  std::memset(page.buffer, 0, sizeof page.buffer);
  page.entry.buffer = page.buffer;
  PageEntry* self = &page.entry;
  std::memcpy(page.buffer + kIndexPageSize, &self, sizeof self);
  return page;
}

PageEntry* EntryOfHashLink(PageLinks* link) { return reinterpret_cast<PageEntry*>(link); }

PageEntry* EntryOfLruLink(PageLinks* link) {
  return reinterpret_cast<PageEntry*>(reinterpret_cast<char*>(link) - offsetof(PageEntry, lru));
}

}  // namespace

CPageCache::~CPageCache() { Release(); }

void CPageCache::Dispose() {
  Release();
  CObject::Dispose();
}

// A cache holds copies of pages only: the clone is an empty cache of the same size over
// the same block file.
CObject* CPageCache::Clone() {
  auto* copy = new CPageCache;
  copy->IPageCache(pageCount, blockFile);
  return copy;
}

OSErr CPageCache::IPageCache(std::int32_t n, CBlockFile* file) {
  Release();
  blockFile = file;
  for (;;) {
    if (n < 4) BV_FAIL("page cache too small");
    if (Allocate(n)) break;
    n = (buffers == nullptr) ? static_cast<std::int32_t>(n * 0.75) : n - 1;
    Release();
  }
  Reset();
  return noErr;
}

// Allocates for n pages. False when the buffers or the entries cannot be had (the caller
// lowers n); entries that cannot be had even for 4 pages and buckets that cannot be had
// end the process.
bool CPageCache::Allocate(std::int32_t n) {
  pageCount = n;
  std::uint32_t v = static_cast<std::uint32_t>(n);
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  bucketCount = static_cast<std::int32_t>(v + 1);

  buffers = new (std::nothrow) unsigned char[static_cast<std::size_t>(n) * kPageBufferSize];
  if (!buffers) return false;
  entries = new (std::nothrow) PageEntry[n];
  if (!entries) {
    if (n > 4) return false;
    FatalOSError(memFullErr);
  }
  buckets = new (std::nothrow) PageLinks[bucketCount];
  if (!buckets) {
    Release();
    BV_FAIL("no cache mem");
  }
  return true;
}

void CPageCache::Release() {
  delete[] entries;
  delete[] buffers;
  delete[] buckets;
  entries = nullptr;
  buffers = nullptr;
  buckets = nullptr;
  lastAddress = kNoLastPage;
  lastEntry = nullptr;
}

void CPageCache::Reset() {
  for (std::int32_t b = 0; b < bucketCount; ++b) buckets[b].next = buckets[b].prev = &buckets[b];
  lruHead.next = lruHead.prev = &lruHead;
  for (std::int32_t i = 0; i < pageCount; ++i) {
    PageEntry& entry = entries[i];
    entry.address = 0;
    entry.flags = 0;
    // The buffer gets its entry's address when a page is read into it (Get): memory the
    // cache never uses is never touched.
    entry.buffer = buffers + static_cast<std::size_t>(i) * kPageBufferSize;
    entry.hash.LinkAtEndOf(&buckets[0]);
    entry.lru.LinkAtEndOf(&lruHead);
  }
  lastAddress = kNoLastPage;
  lastEntry = nullptr;
  ++pagesTakenIn;
}

PageEntry* CPageCache::EntryOf(const unsigned char* buffer) {
  PageEntry* entry;
  std::memcpy(&entry, buffer + kIndexPageSize, sizeof entry);
  return entry;
}

std::uint32_t CPageCache::BucketOf(std::uint32_t address) const {
  return (address >> 10) & 0x3FFF & static_cast<std::uint32_t>(bucketCount - 1);
}

bool CPageCache::InsideTables(const PageLinks* link) const {
  const auto at = reinterpret_cast<std::uintptr_t>(link);
  const auto bucketStart = reinterpret_cast<std::uintptr_t>(buckets);
  if (at >= bucketStart && at < bucketStart + sizeof(PageLinks) * bucketCount)
    return (at - bucketStart) % sizeof(PageLinks) == 0;
  const auto entryStart = reinterpret_cast<std::uintptr_t>(entries);
  if (at >= entryStart && at < entryStart + sizeof(PageEntry) * pageCount)
    return (at - entryStart) % sizeof(PageEntry) == 0;
  return false;
}

// The entry holding address (null when none); false when the bucket's chain leaves the
// cache's tables.
bool CPageCache::Lookup(std::uint32_t address, PageEntry** found) {
  *found = nullptr;
  PageLinks* head = &buckets[BucketOf(address)];
  for (PageLinks* link = head->next; link != head; link = link->next) {
    if (!InsideTables(link)) return false;
    if (EntryOfHashLink(link)->address == address) {
      *found = EntryOfHashLink(link);
      break;
    }
  }
  return true;
}

PageEntry* CPageCache::TakeLeastRecent() {
  for (PageLinks* link = lruHead.next; link != &lruHead; link = link->next) {
    PageEntry* entry = EntryOfLruLink(link);
    if (!(entry->flags & kPagePinned)) return entry;
  }
  return nullptr;
}

void CPageCache::WriteBack(PageEntry* entry) {
  const OSErr err = blockFile->WriteBytes(entry->address, entry->buffer, kIndexPageSize);
  if (err != noErr) Abort(err);
  entry->flags &= ~kPageDirty;
}

// A page address is the start of a page slot inside an index page block of the file:
// block address + 12 + k * 1020, the whole page inside the block.
bool CPageCache::IsValidPageAddress(std::uint32_t address) const {
  const std::uint32_t blockSize = blockFile->BlockSize();
  if (address == 0 || blockSize == 0) return false;
  const std::uint32_t offset = address % blockSize;
  if (offset < kBlockHeaderSize || (offset - kBlockHeaderSize) % kIndexPageSize != 0) return false;
  if (offset + kIndexPageSize > blockSize) return false;
  std::uint32_t blocks = 0;
  if (blockFile->superBlock) {
    blocks = blockFile->superBlock->blockCount;
  } else {
    std::uint32_t length = 0;
    if (blockFile->GetEOF(&length) == noErr) blocks = length / blockSize;
  }
  return address / blockSize < blocks;
}

// Copies the page out of its block; false, after reporting the corruption, when the block
// is not an index page block.
bool CPageCache::ReadPage(std::uint32_t address, unsigned char* buffer) {
  const std::uint32_t blockSize = blockFile->BlockSize();
  const std::uint32_t blockAddress = address - address % blockSize;
  std::uint16_t tag;
  if (blockFile->HasCache()) {
    // Read where the block lies when the block cache may (the page is copied out at once).
    const unsigned char* block = blockFile->ViewBlock(address);
    tag = BlockTag(block);
    std::memcpy(buffer, block + (address - blockAddress), kIndexPageSize);
  } else {
    unsigned char header[2];
    OSErr err = blockFile->ReadBytes(blockAddress, header, sizeof header);
    if (err == noErr) err = blockFile->ReadBytes(address, buffer, kIndexPageSize);
    if (err != noErr) Abort(err);
    tag = ReadLittle16(header);
  }
  if (tag == kIndexPageBlockTag) return true;
  NeedsReindex = true;
  char text[96];
  my_snprintf(text, sizeof text, "index page %u lies in a block of kind 0x%x", unsigned(address), unsigned(tag));
  ReportFileSystemCorruption(text);
  return false;
}

// The entry holding address, null when the page is not resident.
PageEntry* CPageCache::Resident(std::uint32_t address) {
  PageEntry* entry;
  if (!Lookup(address, &entry)) BV_FAIL("bad pagecache hashtable : 'can not happen'");
  return entry;
}

OSErr CPageCache::Get(std::uint32_t address, unsigned char** buffer) {
  if (address == lastAddress && lastEntry) {
    *buffer = lastEntry->buffer;
    return noErr;
  }
  // A page that cannot be had is reported, and the indexes are to be rebuilt; in debug
  // mode the caller goes on with an empty page whose changes go nowhere.
  if (!IsValidPageAddress(address)) {
    NeedsReindex = true;
    char text[64];
    my_snprintf(text, sizeof text, "bad index page address %u", unsigned(address));
    ReportFileSystemCorruption(text);
    *buffer = TheVoidPage().buffer;
    return noErr;
  }
  PageEntry* entry = Resident(address);
  if (!entry) {
    entry = TakeLeastRecent();
    if (!entry) BV_FAIL("no avail");
    entry->hash.Unlink();
    entry->hash.LinkAtEndOf(&buckets[BucketOf(address)]);
    if (entry->flags & kPageDirty) WriteBack(entry);
    entry->address = 0;
    entry->flags = 0;
    ++pagesTakenIn;  // the places PeekNoting noted may now lie behind this entry's copy
    std::memcpy(entry->buffer + kIndexPageSize, &entry, sizeof entry);
    if (!ReadPage(address, entry->buffer)) {
      *buffer = TheVoidPage().buffer;
      return noErr;
    }
    entry->address = address;
  }
  *buffer = Touch(entry);
  return noErr;
}

const unsigned char* CPageCache::Peek(std::uint32_t address) {
  if (address == lastAddress && lastEntry) return lastEntry->buffer;
  if (blockFile->HasCache() && IsValidPageAddress(address)) {
    if (PageEntry* entry = Resident(address)) return Touch(entry);
    const unsigned char* block = blockFile->ViewBlock(address);
    if (BlockTag(block) == kIndexPageBlockTag) return block + address % blockFile->BlockSize();
  }
  unsigned char* buffer = nullptr;  // without a block cache, or to be reported
  Get(address, &buffer);
  return buffer;
}

unsigned char* CPageCache::Edit(std::uint32_t address) {
  if (!blockFile->HasCache() || !IsValidPageAddress(address)) return nullptr;
  PageEntry* entry = address == lastAddress && lastEntry ? lastEntry : Resident(address);
  if (entry) {
    MarkDirty(entry->buffer);
    return Touch(entry);
  }
  if (BlockTag(blockFile->LoadBlockCached(address, false)) != kIndexPageBlockTag) return nullptr;
  return blockFile->LoadBlockCached(address, true) + address % blockFile->BlockSize();
}

// PeekSpot of a page that neither the last page nor the hinted entry is.
const unsigned char* CPageCache::PeekSpotLookingUp(std::uint32_t address, PageSpot* spot, std::int32_t hint) {
  if (!blockFile->HasCache() || !IsValidPageAddress(address)) return Peek(address);
  if (PageEntry* entry = Resident(address)) {
    spot->entry = entry;
    return Touch(entry);
  }
  spot->block = address - address % blockFile->BlockSize();
  const unsigned char* block = nullptr;
  if (hint <= -2 && (block = blockFile->CachedBlockInLine(-(hint + 2), spot->block, &spot->version))) {
    spot->line = -(hint + 2);
  } else {
    block = blockFile->GetCachedBlock(address, &spot->version, &spot->line);
  }
  if (BlockTag(block) != kIndexPageBlockTag) {
    *spot = PageSpot{};
    return Peek(address);  // reported as Get reports it
  }
  return block + (address - spot->block);
}

// EditSpot of a page PeekSpot read in its block's cache line (or nowhere it can be edited).
unsigned char* CPageCache::EditLineSpot(std::uint32_t address, const PageSpot& spot) {
  if (spot.line < 0 || !blockFile->LineHolds(spot.line, spot.block, spot.version)) return nullptr;
  return blockFile->EditLine(spot.line) + (address - spot.block);
}

const unsigned char* CPageCache::PeekNoting(std::uint32_t address, PagePlace* place) {
  PageSpot spot;
  const unsigned char* bytes = PeekSpot(address, &spot);
  *place = PagePlace{};
  if (spot.line >= 0) {
    *place = PagePlace{address, spot.line, spot.block, spot.block / blockFile->BlockSize(), spot.version, pagesTakenIn,
                       bytes};
  }
  return bytes;
}

const unsigned char* CPageCache::PeekAt(const PagePlace& place) {
  if (place.takenIn != pagesTakenIn || !blockFile->LineHolds(place.line, place.block, place.version)) return nullptr;
  // The block still inside the file, as IsValidPageAddress asks (the rest of its checks
  // hold for the address while its block's content stands).
  if (!blockFile->superBlock || place.blockNumber >= blockFile->superBlock->blockCount) return nullptr;
  blockFile->NoteLineUsed(place.line);
  return place.bytes;
}

unsigned char* CPageCache::ViewUncached(std::uint32_t address, UncachedBlock& block) {
  if (!blockFile->HasCache() || !IsValidPageAddress(address) || Resident(address)) return nullptr;
  const std::uint32_t blockAddress = address - address % blockFile->BlockSize();
  // The change is confined to the page: the rest of its block need not be copied.
  if (!blockFile->ReadUncached(blockAddress, block, address - blockAddress, kIndexPageSize) ||
      BlockTag(block.bytes) != kIndexPageBlockTag) {
    return nullptr;
  }
  return block.bytes + (address - blockAddress);
}

void CPageCache::PutUncached(std::uint32_t address, UncachedBlock& block, std::uint32_t count, std::uint32_t keptFrom,
                             std::uint32_t keptCount) {
  const std::uint32_t blockAddress = address - address % blockFile->BlockSize();
  const std::uint32_t page = address - blockAddress;
  blockFile->WriteUncached(blockAddress, block, page, std::min<std::uint32_t>(count, kIndexPageSize), page + keptFrom,
                           keptCount);
}

OSErr CPageCache::Flush() {
  for (std::int32_t i = 0; i < pageCount; ++i) {
    PageEntry& entry = entries[i];
    if (!(entry.flags & kPageDirty)) continue;
    if (entry.address == 0) BV_FAIL("");
    WriteBack(&entry);
  }
  return noErr;
}

void CPageCache::Drop(std::uint32_t address) {
  if (address == 0 || !entries) return;
  PageEntry* entry;
  if (!Lookup(address, &entry)) BV_FAIL("bad pagecache hashtable : 'can not happen'");
  if (entry) {
    entry->address = 0;
    entry->flags = 0;
  }
  lastAddress = kNoLastPage;
  lastEntry = nullptr;
}
