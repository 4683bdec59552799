// CFileSys: sizing the caches, opening, writing back, closing and rebuilding the indexes.
#include "storage/file_system.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "platform/progress.h"
#include "storage/block_encryption.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_spec.h"
#include "storage/key_batch.h"
#include "storage/key_index.h"
#include "storage/legacy_blocks.h"
#include "storage/page_cache.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"

CFileSys* gFileSys = nullptr;

void SetDocumentFileSystem(CFileSys* fileSys) { gFileSys = fileSys; }

namespace {

// OpenDeferringWorkingCopy's answer when the working copy must be made at the open.
constexpr OSErr kWholeCopyNeeded = 2;

constexpr std::uint64_t kMebibyte = 1048576;
// The page cache gets a quarter as many pages as the block cache has lines, at least this.
constexpr std::uint32_t kMinPageCachePages = 4;

}  // namespace

std::uint64_t SystemPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

PhysicalMemoryProc gPhysicalMemorySize = SystemPhysicalMemory;
const ProcessStateReset kResetPhysicalMemory([] { gPhysicalMemorySize = SystemPhysicalMemory; });

std::uint32_t CacheLinesForRequest(std::uint64_t cacheBytes, std::uint32_t blockSize, std::uint64_t physicalMemory) {
  std::uint64_t half = physicalMemory / 2;
  half -= half % kMebibyte;
  half = std::max(half, kMinHalfMemory);
  const std::uint64_t budget = std::min(std::max(cacheBytes, kMinCacheBudget), half);
  return std::uint32_t(std::min<std::uint64_t>(budget / blockSize, 0xFFFFFFFF));
}

// ---- Object ----

CFileSys::CFileSys(const SchemaDescriptor* tables, bool isPacked, std::uint64_t cacheBytes)
    : packed(isPacked), schema(tables) {
  if (!gSwapBlockByteOrder) InstallLegacyBlockConversion();
  tableCount = schema ? schema->tableCount : 0;
  totalKeyCount = schema ? schema->keyCount : 0;
  const std::uint32_t blockSize = packed ? kPackedBlockSize : kFixedBlockSize;
  blockFile = new CBlockFile(blockSize, cacheBytes > kGrowAheadCacheBytes);
  blockFile->Init();
  blockFile->ResetResourceMap();
  // Encrypted documents are read with the key setting; nothing is ever written encrypted.
  blockFile->SetKeyFromSetting();
  blockFile->fileSys = this;
  superBlock = new CSuperBlock(blockFile, schema);
  blockFile->superBlock = superBlock;
  pageCache = new CPageCache;

  const std::uint32_t lines = CacheLinesForRequest(cacheBytes, blockSize, gPhysicalMemorySize());
  if (lines / 4 < kMinPageCachePages) {
    lastError = memFullErr;
    return;
  }
  blockFile->CacheInit(lines);
  lastError = pageCache->IPageCache(std::int32_t(lines / 4), blockFile);
}

CFileSys::~CFileSys() {
  if (gFileSys == this) gFileSys = nullptr;
  ReleaseTables();
  CloseBlockFile();
  if (blockFile) {
    blockFile->CacheDispose();
    blockFile->Dispose();
  }
  if (superBlock) superBlock->Dispose();
  if (pageCache) pageCache->Dispose();
}

void CFileSys::Dispose() { CObject::Dispose(); }

CObject* CFileSys::Clone() { BV_FAIL("a file system is never copied"); }

// ---- Opening and closing ----

OSErr CFileSys::Open(bool checkBlocks) {
  isOpen = false;
  if (!blockFile->HasCache()) return lastError = memFullErr;
  lastError = noErr;
  OSErr error = blockFile->Open(readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE);
  if (error != noErr) {
    LogMessage("[ERROR] Could not open the file (%d)", error);
    return lastError = error;
  }
  if (checkBlocks && !blockFile->blockCheck) blockFile->blockCheck = new CCRC(blockFile);
  error = superBlock->Read();
  if (error != noErr) {
    LogMessage("[ERROR] Error reading superblock %d", error);
    CloseBlockFile();
    return lastError = error;
  }
  isOpen = true;
  error = blockFile->ReadResourceMap(blockFile->GetFileType());
  if (error != noErr && blockFile->resourceMap) {
    // Without the map in memory nothing writes an empty one over the stored chain.
    LogMessage("[ERROR] Could not read the resource map (%d)", error);
    blockFile->resourceMap->DisposeItems();
    blockFile->resourceMap->Dispose();
    blockFile->resourceMap = nullptr;
  }

  error = noErr;
  tables.assign(std::size_t(std::max<std::int16_t>(tableCount, 0)), CFileSysTable{});
  for (std::int16_t t = 0; t < tableCount && error == noErr; ++t) {
    CFileSysTable& table = tables[std::size_t(t)];
    table.file = new CLFile;
    error = table.file->Init(&schema->tables[t], t, blockFile, superBlock, pageCache, packed, &pageStore);
  }
  if (error != noErr) {
    ReleaseTables();
    CloseBlockFile();
    isOpen = false;
    lastError = error;
  }
  return lastError;
}

OSErr CFileSys::OpenWorkingCopy(bool reopening, CXDataFile** heldDocument) {
  *heldDocument = nullptr;
  const std::string documentPath = blockFile->GetPath();
  auto openToRead = [this] {
    const bool wasReadOnly = readOnly;
    readOnly = true;
    const OSErr opened = Open(true);
    readOnly = wasReadOnly;
    return opened;
  };
  OSErr error = openToRead();
  if (error != noErr) return error;
  // A document read through decryption is copied as it is read (decrypted), as the general
  // path has always made its copy.
  if (gPathSettings.deferredWorkingCopy && !readOnly && !blockFile->decryptOnRead) {
    error = OpenDeferringWorkingCopy(reopening, heldDocument);
    if (error != kWholeCopyNeeded) return error;
    // Blocks were changed on their way in: the copy is written from them.
    Close(false);
    error = openToRead();
    if (error != noErr) return error;
  }
  // Every block passes the block check and is given to the cache as it is copied.
  blockFile->newBlockMode = true;
  CXDataFile* copy = blockFile->BackupDataFile(&error, reopening);
  blockFile->newBlockMode = false;
  if (copy == kBackupStopped) error = kCopyStopped;
  if (!copy || copy == kBackupStopped) {
    Close(false);
    return lastError = error;
  }
  // The block file takes the copy's name; the copy object becomes the held document.
  blockFile->SetPath(copy->GetPath());
  copy->SetPath(documentPath.c_str());
  error = blockFile->Open(readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE);
  if (error != noErr) LogMessage("[ERROR] Error reopening temp file after making temp file (%d)", error);
  if (error == noErr) error = copy->Open(GENERIC_READ | GENERIC_WRITE);
  if (error != noErr) {
    Close(false);
    blockFile->Delete();
    blockFile->SetPath(documentPath.c_str());
    copy->Dispose();
    return lastError = error;
  }
  RecountFreeSlots();
  *heldDocument = copy;
  return noErr;
}

OSErr CFileSys::OpenDeferringWorkingCopy(bool reopening, CXDataFile** heldDocument) {
  // Every block passes the block check and is given to the cache as it is read, as the
  // copy would take them.
  Str255 displayName;
  blockFile->GetDisplayName(displayName);
  ParamText(displayName, nullptr, nullptr, nullptr);
  blockFile->newBlockMode = true;
  blockFile->blocksChangedOnTakeIn = false;
  OSErr error = noErr;
  try {
    error = blockFile->CopyTo(nullptr, reopening ? kReopeningProgressMessage : kOpeningProgressMessage, true);
  } catch (...) {
    blockFile->newBlockMode = false;
    throw;
  }
  blockFile->newBlockMode = false;
  if (error == noErr && std::exchange(blockFile->blocksChangedOnTakeIn, false)) return kWholeCopyNeeded;
  if (error == noErr) {
    // The engine reads on through the descriptor and mapping the check read (or, with
    // them not kept, the document opened again).
    if (!gFastPaths.openKeepsCheckedFile) blockFile->Close();
    error = OpenWithDeferredWorkingCopy(blockFile, heldDocument);
  }
  if (error != noErr) {
    if (error != kCopyStopped) LogMessage("[ERROR] could not open the document for writing (%d)", error);
    Close(false);
    return lastError = error;
  }
  RecountFreeSlots();
  return noErr;
}

OSErr CFileSys::Flush() {
  if (readOnly || !isOpen) return noErr;
  FlushPendingKeys();  // a key batch's entries are written with their indexes
  OSErr error = noErr;
  auto keep = [&error](OSErr step) {
    if (error == noErr) error = step;
  };
  if (blockFile->resourceMap) keep(blockFile->WriteResourceMap(blockFile->GetFileType()));
  keep(superBlock->Write());
  keep(pageCache->Flush());
  keep(blockFile->FlushCache());
  return error;
}

OSErr CFileSys::Close(bool save) {
  OSErr error = noErr;
  if (save && !readOnly && isOpen) {
    error = Flush();
    if (blockFile->resourceMap) {
      blockFile->resourceMap->DisposeItems();
      blockFile->resourceMap->Dispose();
      blockFile->resourceMap = nullptr;
    }
  }
  ReleaseTables();
  CloseBlockFile();
  isOpen = false;
  return error;
}

void CFileSys::ReleaseTables() {
  for (CFileSysTable& table : tables) {
    if (table.file) table.file->Dispose();
  }
  tables.clear();
  if (pageStore) pageStore->Dispose();
  pageStore = nullptr;
}

void CFileSys::CloseBlockFile() {
  if (!blockFile) return;
  if (blockFile->blockCheck) blockFile->blockCheck->Dispose();
  blockFile->blockCheck = nullptr;
  blockFile->Close();
}

void CFileSys::RecountFreeSlots() {
  for (CFileSysTable& table : tables) {
    if (table.file) table.file->StorageManager()->CountFreeSlots();
  }
}

void CFileSys::SetFilePath(const CFileSpec& spec) { blockFile->SetPath(spec.path); }

CLFile* CFileSys::Table(std::int16_t table) const {
  return table >= 0 && std::size_t(table) < tables.size() ? tables[std::size_t(table)].file : nullptr;
}

CKey* CFileSys::PrimaryKey(std::int16_t table) const {
  CLFile* file = Table(table);
  return file && file->KeyCount() > 0 ? file->Key(0) : nullptr;
}

// ---- Rebuilding the indexes ----

// The kind of block blockNumber for the rebuild, with its table for data blocks. A block
// the file system cannot place is kBad (logged when report is set).
CFileSys::BlockKind CFileSys::PlaceBlock(std::uint32_t blockNumber, bool report, std::int16_t* table) {
  const std::uint32_t blockSize = blockFile->BlockSize();
  unsigned char bytes[kBlockHeaderSize];
  if (blockFile->ReadBytes(blockNumber * blockSize, bytes, kBlockHeaderSize) != noErr) {
    if (report) LogMessage("[ERROR] bad block: block %u cannot be read", blockNumber);
    return BlockKind::kBad;
  }
  const BlockHeader header = DecodeBlockHeader(bytes);
  *table = std::int16_t(header.value2);
  switch (header.tag) {
    case kIndexPageBlockTag:
      return BlockKind::kIndexPages;
    case kFixedDataBlockTag:
    case kPackedDataBlockTag: {
      // Each file system stores one kind of data block, of the tables of its schema.
      const bool fixed = header.tag == kFixedDataBlockTag;
      if (fixed != packed && *table >= 0 && *table < tableCount && Table(*table)) {
        return fixed ? BlockKind::kFixedData : BlockKind::kPackedData;
      }
      if (report) {
        LogMessage("[ERROR] bad block hdr: block %u, tag 0x%04x, table %d", blockNumber, unsigned(header.tag),
                   int(*table));
      }
      return BlockKind::kBad;
    }
    default:
      if (IsPlainBlockTag(header.tag)) return BlockKind::kOther;
      if (report) LogMessage("[ERROR] bad block type: block %u, tag 0x%04x", blockNumber, unsigned(header.tag));
      return BlockKind::kBad;
  }
}

void CFileSys::ResetHeadersForReindex() {
  superBlock->freeSlotHead = 0;  // the page store's free list
  for (CFileSysTable& table : tables) {
    CFileHdr* header = table.file->FileHdr();
    header->freeSlotHead = 0;
    header->lastSequenceNumber = 1;
    header->recordCount = 0;
    header->dataBlockCount = 0;
    for (std::int16_t k = 0; k < table.file->KeyCount(); ++k) {
      CKeyHdr* keyHdr = table.file->Key(k)->KeyHdr();
      keyHdr->root = 0;
      keyHdr->levels = 0;
    }
  }
}

// Removes the key headers of fields that the schema no longer indexes.
void CFileSys::DropStaleKeyHeaders() {
  int kept = 0;
  for (int i = 0; i < superBlock->keyHdrCount; ++i) {
    CKeyHdr* keyHdr = superBlock->keyHdrs[i];
    bool indexed = false;
    if (keyHdr && keyHdr->table >= 0 && keyHdr->table < tableCount) {
      const TableDescriptor& table = schema->tables[keyHdr->table];
      indexed = keyHdr->field >= 0 && keyHdr->field < table.fieldCount && table.fields[keyHdr->field].IsIndexed();
    }
    if (indexed) {
      superBlock->keyHdrs[kept++] = keyHdr;
    } else if (keyHdr) {
      keyHdr->Dispose();
    }
  }
  for (int i = kept; i < superBlock->keyHdrCount; ++i) superBlock->keyHdrs[i] = nullptr;
  superBlock->keyHdrCount = std::int16_t(kept);
}

OSErr CFileSys::ReIndex(bool renumber) {
  if (!isOpen) return lastError != noErr ? lastError : OSErr(fnfErr);
  std::vector<std::uint32_t> counters(tables.size(), 0);
  // A sequence number once issued is never issued again: the rebuild counts up from the
  // records it finds, and never below what the table had issued before.
  std::vector<std::uint32_t> issued;
  for (CFileSysTable& table : tables) issued.push_back(table.file->FileHdr()->lastSequenceNumber);
  FlushPendingKeys();  // into the trees about to be dropped, not into the rebuilt ones
  pageCache->Flush();
  pageCache->Reset();
  ResetHeadersForReindex();
  DropStaleKeyHeaders();

  const std::uint32_t blockSize = blockFile->BlockSize();
  std::uint32_t length = 0;
  blockFile->GetEOF(&length);
  const std::uint32_t blocks = length / blockSize;
  const std::int32_t maximum = blocks > 0 ? std::int32_t(blocks - 1) : 0;
  StartProgress(kFreeingIndexPagesMessage, maximum, 0);

  bool badBlock = false;
  std::int16_t table = 0;
  for (std::uint32_t b = 1; b < blocks; ++b, StepProgress()) {
    switch (PlaceBlock(b, true, &table)) {
      case BlockKind::kFixedData: {
        CLFile* file = Table(table);
        if (renumber) {
          const std::uint32_t ordinal = counters[std::size_t(table)]++;
          unsigned char word[4];
          WriteLittle32(word, ordinal);
          blockFile->WriteBytes(b * blockSize + 4, word, sizeof word);
          file->RenumberSlotBlock(b, ordinal);
        }
        file->StorageManager()->RethreadSlots(b, false);
        break;
      }
      case BlockKind::kIndexPages:
        if (pageStore) pageStore->RethreadSlots(b, true);
        break;
      case BlockKind::kBad:
        badBlock = true;
        break;
      default:
        break;
    }
  }

  if (gProgress) {
    gProgress->SetMaximum(maximum);
    gProgress->SetMessage(kReindexingMessage);
    gProgress->SetValue(0);
  }
  for (std::uint32_t b = 1; b < blocks; ++b, StepProgress()) {
    switch (PlaceBlock(b, false, &table)) {
      case BlockKind::kFixedData:
        Table(table)->ReBuildSlotBlock(b);
        break;
      case BlockKind::kPackedData:
        Table(table)->ReBuildPackedBlock(b);
        break;
      default:
        break;
    }
  }
  EndProgress();
  for (std::size_t t = 0; t < tables.size(); ++t) {
    CFileHdr* header = tables[t].file->FileHdr();
    header->lastSequenceNumber = std::max(header->lastSequenceNumber, issued[t]);
  }
  NeedsReindex = false;
  return badBlock ? kCorruptBlockErr : noErr;
}

void CFileSys::DiscardWorkingCopy(CXDataFile* heldDocument) {
  if (heldDocument) blockFile->LeaveSyncAtClose();
  Close(false);
  if (!heldDocument) return;
  blockFile->Delete();
  heldDocument->Dispose();
}
