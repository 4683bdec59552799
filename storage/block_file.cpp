// CBlockFile: the file operations, block allocation, grow-ahead, the taking in of copied
// blocks and the resource map chain. The cache itself is in block_file_cache.cpp.
#include "storage/block_file.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "storage/copy_writer.h"
#include "storage/file.h"
#include "storage/open_cache_fill.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

BlockByteOrderConverter gSwapBlockByteOrder = nullptr;
BlockOrderKnowledge gBlocksLeftInOrder;

namespace {

const ProcessStateReset kResetByteOrderConverter([] {
  gSwapBlockByteOrder = nullptr;
  gBlocksLeftInOrder = {};
});

constexpr std::uint32_t kBlockSizes[] = {4096, 8192, 16384, 32768};
constexpr std::uint32_t kZeroFillPiece = 512;
constexpr const char* kCorruptionAdvice =
    "Your data file has become corrupted. This is most likely due to a disk, network or memory error. You should "
    "revert to your latest backup.";

}  // namespace

std::uint32_t BlockSizeForCode(std::uint8_t code) { return code < 4 ? kBlockSizes[code] : 0; }

std::uint8_t SizeCodeForBlockSize(std::uint32_t blockSize) {
  for (std::uint8_t code = 0; code < 4; ++code) {
    if (kBlockSizes[code] == blockSize) return code;
  }
  return 0xFF;
}

void ReportFileSystemCorruption(const char* text) {
  SysBeep();
  std::string message = std::string(text ? text : "") + "\n" + kCorruptionAdvice;
  if (message.size() > 255) message.resize(255);
  FileSystemFailure(message.c_str());
}

namespace {
std::atomic<std::uint64_t> sStoredBytesChanges{0};
}  // namespace

void NoteStoredBytesChange() { ++sStoredBytesChanges; }
std::uint64_t StoredBytesChanges() { return sStoredBytesChanges; }

bool RunFailingOnDamage(const std::function<void()>& operation, std::string& failure) {
  const std::uint64_t before = StoredBytesChanges();
  try {
    const StDamageFailsOpen damageFails;
    operation();
    return true;
  } catch (const Exception& damage) {
    if (StoredBytesChanges() != before) {
      if (DamageFailsOpen()) throw;
      FileSystemFailure(damage.what());
    }
    failure = damage.Message() + " (" + std::to_string(damage.Code()) + ")";
    return false;
  }
}

// ---- The file ----

CBlockFile::CBlockFile(std::uint32_t size, bool ahead) : blockSize(size), growAhead(ahead) {}

CBlockFile::~CBlockFile() { FreeCacheMemory(); }

void CBlockFile::Dispose() {
  FreeCacheMemory();
  CXDataFile::Dispose();
}

CObject* CBlockFile::Clone() {
  // The copy asks the kernel for the length.
  if (OSErr error = SettleLength()) Abort(error);
  auto* copy = static_cast<CBlockFile*>(CXDataFile::Clone());
  copy->lines = nullptr;
  copy->lineRuns = nullptr;
  copy->buckets = nullptr;
  std::fill(std::begin(copy->chunks), std::end(copy->chunks), nullptr);
  copy->chunkCount = copy->lineCount = copy->bucketCount = copy->madeLines = 0;
  copy->trial = copy->keptLines = copy->passingLines = {};
  copy->evicted = {};
  copy->blockCheck = nullptr;
  copy->keepsLength = copy->lengthKnown = false;
  // The copy neither cuts the shared file back to a reserve of its own at its close nor
  // takes over the mapping and the notes of reads in place: the byte copy holds the
  // original's, which only the original frees.
  copy->reservedEnd = 0;
  new (&copy->mappedBlocks) CMappedBlocks();
  new (&copy->inPlaceVersions) std::vector<std::uint64_t>();
  copy->inPlaceMaps = 0;
  std::fill(std::begin(copy->packedManagers), std::end(copy->packedManagers), nullptr);
  return copy;
}

OSErr CBlockFile::Open(std::uint32_t access) {
  // The file a writing open checked goes on being read through the descriptor and mapping
  // of its check (CFile::KeepsReadingDescriptor), advised as it was.
  const bool kept = (access & GENERIC_WRITE) != 0 && WritesDeferred() && KeepsReadingDescriptor();
  syncAtClose = true;
  if (!kept) mappedBlocks.Unmap();
  keepsLength = lengthKnown = false;
  reserving = true;
  reservedEnd = 0;
  OSErr result = CXDataFile::Open(access);
  if (result != noErr) return result;
  keepsLength = !growAhead && gFastPaths.storage && (IsWritable() || (gFastPaths.lockedReadsInPlace && HoldsReadLock()));
  freshBlocksByCall = gFastPaths.storage;
  newBlocksInLine = gFastPaths.storage;
  // Blocks are read where the engine needs them, not in sequence.
  if (!kept) posix_fadvise(GetHandle(), 0, 0, POSIX_FADV_RANDOM);
  if (kept && !growAhead) return noErr;
  std::uint32_t length = 0;
  const OSErr lengthResult = CXDataFile::GetEOF(&length);
  if (growAhead) {
    result = lengthResult;
    logicalEOF = physicalEOF = length;
  }
  if (lengthResult == noErr) KnowLength(length);
  if (lengthResult == noErr && !kept) AdviseCacheFor(length);
  return result;
}

OSErr CBlockFile::Close() {
  // Before the grow-ahead reserve is cut off behind the mapping's back.
  mappedBlocks.Unmap();
  if (IsOpen()) {
    if (growAhead) CXDataFile::SetLength(logicalEOF);
    // The length kept, which the kernel's may not have reached yet (see lengthKnown).
    std::uint32_t length = 0;
    if (reservedEnd && GetEOF(&length) == noErr) CXDataFile::SetLength(length);
    // Nothing written through a read-only handle needs the device, nor does a file whose
    // sync is left to its closer.
    if (IsWritable() && syncAtClose) Flush();
  }
  syncAtClose = true;
  keepsLength = lengthKnown = false;
  reservedEnd = 0;
  return CXDataFile::Close();
}

OSErr CBlockFile::SetLength(std::uint32_t length) {
  NoteStoredBytesChange();
  ForgetInPlaceFrom(length);
  if (!growAhead) {
    lengthKnown = false;
    reservedEnd = 0;  // a shorter length frees the reserve
    mappedBlocks.Shorten(length);
    OSErr result = CXDataFile::SetLength(length);
    if (result == noErr) {
      mappedBlocks.SetLength(length);
      KnowLength(length);
    }
    return result;
  }
  logicalEOF = length;
  if (length <= physicalEOF) return noErr;
  std::uint32_t physical = length + kGrowAheadBytes;
  if (length >= kGrowAheadLimit) {
    LogMessage("[ERROR] almost at max file length %u", length);
    physical = length;
  }
  OSErr result = CXDataFile::SetLength(physical);
  if (result == noErr) {
    physicalEOF = physical;
    mappedBlocks.SetLength(physical);
  }
  return result;
}

OSErr CBlockFile::GetEOF(std::uint32_t* length) {
  if (growAhead || lengthKnown) {
    *length = logicalEOF;
    return noErr;
  }
  OSErr result = CXDataFile::GetEOF(length);
  if (result == noErr) KnowLength(*length);
  return result;
}

void CBlockFile::KnowLength(std::uint32_t length) {
  if (!keepsLength) return;
  logicalEOF = physicalEOF = length;
  lengthKnown = true;
}

OSErr CBlockFile::Grow(std::uint32_t length) {
  if (!lengthKnown) return SetLength(length);
  NoteStoredBytesChange();
  const std::uint32_t from = logicalEOF;
  if (length > reservedEnd && reserving) {
    const auto ahead = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(from) + kReserveAheadBytes, 0xFFFFFFFFu));
    // A file system that refuses is not asked again, nor a disk too full for the reserve.
    reserving = ahead >= length && CXDataFile::Reserve(from, ahead);
    reservedEnd = reserving ? ahead : 0;
  }
  // A planned allocation fault is met by the allocation, as a full disk would be.
  if (reserving && length <= reservedEnd && gFileFaults.allocateErrno == 0) {
    logicalEOF = length;
    return noErr;
  }
  // Lengthened from the kept end, over the blocks made in the reserve and not written yet;
  // a failure leaves the file at that end.
  lengthKnown = false;
  OSErr result = CXDataFile::Lengthen(from, length);
  if (result != noErr) {
    reservedEnd = 0;  // the failure cut the file back, and its reserve with it
    return result;
  }
  mappedBlocks.SetLength(length);
  KnowLength(length);
  return noErr;
}

OSErr CBlockFile::SettleLength() {
  if (!lengthKnown || physicalEOF >= logicalEOF) return noErr;
  OSErr result = CXDataFile::Lengthen(physicalEOF, logicalEOF);
  if (result != noErr) return result;
  physicalEOF = logicalEOF;
  mappedBlocks.SetLength(physicalEOF);
  return noErr;
}

void CBlockFile::NoteWrittenTo(std::uint32_t end) {
  if (!lengthKnown || end <= physicalEOF) return;
  physicalEOF = end;
  mappedBlocks.SetLength(end);
}

OSErr CBlockFile::WriteSome(const void* bytes, std::uint32_t count) {
  NoteStoredBytesChange();
  // The blocks it meets are no longer what was read in place or moved through the mapping.
  std::uint32_t at = 0;
  const bool marked = GetMark(&at) == noErr;
  ForgetInPlaceFrom(marked ? at : 0);
  if (marked) {
    mappedBlocks.Forget(at, count);
  } else {
    mappedBlocks.ForgetAll();
  }
  // It may end beyond the length kept, which the kernel's must reach first.
  if (OSErr error = SettleLength()) return error;
  lengthKnown = false;
  OSErr result = CXDataFile::WriteSome(bytes, count);
  if (result == noErr && growAhead) {
    std::uint32_t mark = 0;
    if (GetMark(&mark) == noErr && mark > logicalEOF) logicalEOF = mark;
  }
  return result;
}

void CBlockFile::SetPackedTableManager(std::int16_t table, CPackMan* manager) {
  if (table < 0 || table >= kMaxPackedTables) BV_FAIL("bad packed table");
  packedManagers[table] = manager;
}

CPackMan* CBlockFile::PackedTableManager(std::int16_t table) const {
  return table >= 0 && table < kMaxPackedTables ? packedManagers[table] : nullptr;
}

// ---- Bytes inside one block ----

OSErr CBlockFile::TransferBytes(std::uint32_t address, void* bytes, std::uint32_t count, bool write) {
  if (address % blockSize + std::uint64_t(count) > blockSize) BV_FAIL("transfer crosses a block boundary");
  if (lineCount) {
    const std::uint32_t within = address % blockSize;
    if (write) {
      std::memcpy(LoadBlockCached(address, true) + within, bytes, count);
    } else {
      // Copied out at once: a block of any kind may be read where it lies.
      std::memcpy(bytes, ViewBlockOf(address, nullptr, nullptr, true) + within, count);
    }
    return noErr;
  }
  OSErr result = SetMark(address, kMarkFromStart);
  if (result != noErr) return result;
  return write ? WriteSome(bytes, count) : ReadSome(bytes, count);
}

OSErr CBlockFile::ReadBytes(std::uint32_t address, void* destination, std::uint32_t count) {
  return TransferBytes(address, destination, count, false);
}

OSErr CBlockFile::WriteBytes(std::uint32_t address, const void* source, std::uint32_t count) {
  return TransferBytes(address, const_cast<void*>(source), count, true);
}

// ---- Allocation ----

OSErr CBlockFile::Alloc(const BlockHeader& header, std::uint32_t* blockNumber) {
  std::uint32_t length = 0;
  OSErr result = GetEOF(&length);
  if (result != noErr) return result;
  if (std::uint64_t(length) + blockSize > 0xFFFFFFFFull) {
    BV_FAIL(
        "Maximum database file size reached. To continue, you must purge old periods and Save a Compacted Copy to "
        "reduce the database file size.");
  }
  std::uint32_t number = length / blockSize;
  result = Grow(length + blockSize);
  if (result != noErr) {
    // Debug mode goes on: the block count stays as it was.
    FileSystemFailure("The disk is full!");
    return result;
  }
  if (superBlock) superBlock->blockCount = number + 1;
  std::uint32_t address = number * blockSize;
  // The new block is made in the cache from zeros, never read from the file. The modes are
  // put back as they were: a slot allocation that adds a block keeps its newBlockMode.
  const bool wasNewBlockMode = newBlockMode;
  const bool wasZeroFillMode = zeroFillMode;
  newBlockMode = zeroFillMode = true;
  // With the cache the line is made once: filled from zeros when not resident, cleared when
  // it still holds the address.
  unsigned char* block = nullptr;
  if (newBlocksInLine && lineCount) {
    const bool resident = IsResident(address);
    block = LoadBlockCached(address, true);
    if (resident) std::memset(block, 0, blockSize);
  } else {
    static const unsigned char kZeros[kZeroFillPiece] = {};
    for (std::uint32_t offset = 0; offset < blockSize && result == noErr; offset += kZeroFillPiece) {
      result = WriteBytes(address + offset, kZeros, kZeroFillPiece);
    }
  }
  newBlockMode = wasNewBlockMode;
  zeroFillMode = wasZeroFillMode;
  if (result != noErr) return result;
  if (block) {
    EncodeBlockHeader(header, block);
  } else {
    unsigned char bytes[kBlockHeaderSize];
    EncodeBlockHeader(header, bytes);
    result = WriteBytes(address, bytes, kBlockHeaderSize);
  }
  if (result == noErr) *blockNumber = number;
  return result;
}

// ---- Copied blocks ----

namespace {

// Calls visit(first, at, length) for each stretch of a run's blocks that lie back to back in
// memory (blocks[first] on, length bytes): one read or write each.
template <class Visit>
void ForEachStretch(unsigned char* const* blocks, std::uint32_t count, std::uint32_t blockSize, Visit visit) {
  for (std::uint32_t i = 0; i < count;) {
    std::uint32_t n = 1;
    while (i + n < count && blocks[i + n] == blocks[i] + std::size_t(n) * blockSize) ++n;
    visit(i, blocks[i], n * blockSize);
    i += n;
  }
}

}  // namespace

bool CBlockFile::CheckBlockCRC(std::uint32_t offset, const void* bytes, std::uint32_t count) {
  // The run is CopyTo's own buffer: it is converted in place, so that the copy is written
  // in the current byte order. A partial block at the end of a file is passed over.
  auto* run = static_cast<unsigned char*>(const_cast<void*>(bytes));
  std::vector<unsigned char*> blocks(count / blockSize);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = run + i * blockSize;
  return TakeInRun(offset, blocks.data(), nullptr, std::uint32_t(blocks.size()));
}

OSErr CBlockFile::CopyRun(CCopyWriter& writer, std::uint32_t offset, std::uint32_t count, bool check) {
  // An open that fills the cache reads the document's blocks straight into the cache lines
  // that take them in and writes the copy from there; everything else goes through the
  // buffer.
  const std::uint32_t n = count / blockSize;
  if (!check || !newBlockMode || !lineCount || decryptOnRead || n == 0 || n > kMaxRunBlocks ||
      count % blockSize != 0) {
    return CXDataFile::CopyRun(writer, offset, count, check);
  }
  if (!writer.Writes() && TakeInRunInPlace(offset, n)) return noErr;
  unsigned char* bytes = nullptr;  // the buffer, once a block needs it
  unsigned char* blocks[kMaxRunBlocks] = {};
  std::int32_t taken[kMaxRunBlocks] = {};
  for (std::uint32_t i = 0; i < n; ++i) {
    // A line that holds a block may be one a write still reads, or dirty: its write-back
    // keeps its place among the copy's writes.
    if (gPathSettings.openFillsCache && OldestLineHoldsBlock()) writer.Wait();
    taken[i] = gPathSettings.openFillsCache ? TakeLineForRun(offset + i * blockSize) : kNoLine;
    if (taken[i] == kNoLine && !bytes && !(bytes = reinterpret_cast<unsigned char*>(writer.Buffer()))) {
      for (std::uint32_t j = 0; j < i; ++j) {
        if (taken[j] != kNoLine) ReleaseRunLine(taken[j]);
      }
      return memFullErr;
    }
    blocks[i] = taken[i] == kNoLine ? bytes + std::size_t(i) * blockSize : GetBlockBuffer(std::uint32_t(taken[i]));
  }
  OSErr result = noErr;
  ForEachStretch(blocks, n, blockSize, [&](std::uint32_t first, unsigned char* at, std::uint32_t length) {
    if (result == noErr) result = ReadSomeAt(offset + first * blockSize, at, length);
  });
  bool changed = false;
  if (result != noErr || !TakeInRun(offset, blocks, taken, n, &writer, &changed)) {
    // Nothing was taken in: the lines go back empty and the run is left in the buffer, as a
    // run that fails its check through the buffer is (debug mode goes on and copies it).
    if (result == noErr && !bytes) bytes = reinterpret_cast<unsigned char*>(writer.Buffer());
    for (std::uint32_t i = 0; i < n; ++i) {
      if (taken[i] == kNoLine) continue;
      if (result == noErr && bytes) std::memcpy(bytes + std::size_t(i) * blockSize, blocks[i], blockSize);
      ReleaseRunLine(taken[i]);
    }
    if (result != noErr) return result;
    if (!bytes) return memFullErr;
    if (!IsDebugMode()) return kCorruptBlockErr;
    writer.Write(bytes, count);
    return noErr;
  }
  // Blocks left as they are on disk may be copied by the kernel from the file itself.
  ForEachStretch(blocks, n, blockSize, [&](std::uint32_t first, unsigned char* at, std::uint32_t length) {
    writer.Write(at, length, changed ? -1 : std::int64_t(offset) + std::int64_t(first) * blockSize);
  });
  return noErr;
}

bool CBlockFile::TakeInRun(std::uint32_t offset, unsigned char* const* blocks, const std::int32_t* taken,
                           std::uint32_t count, CCopyWriter* writer, bool* changed) {
  if (blockCheck) {
    std::uint32_t firstBad = 0;
    while (firstBad < count && VerifyBlockCheck(blocks[firstBad], blockSize, offset + firstBad * blockSize)) {
      ++firstBad;
    }
    if (firstBad < count && writer && writer->Wait() != noErr) return false;  // the write's error counts
    bool allGood = true;
    for (std::uint32_t i = firstBad; i < count; ++i) {
      const unsigned char* block = blocks[i];
      std::uint32_t address = offset + i * blockSize;
      if (VerifyBlockCheck(block, blockSize, address)) continue;
      allGood = false;
      int number = int(address / blockSize);
      std::uint16_t tag = BlockTag(block);
      if (tag == kFixedDataBlockTag || tag == SwapBytes16(kFixedDataBlockTag)) {
        LogMessage("[ERROR] CRC error in block %d (0x%x), sig = DATA, file = %d", number, number,
                   int(ReadLittle16(block + 2)));
      } else {
        LogMessage("[ERROR] CRC error in block %d (0x%x), sig = 0x%x", number, number, unsigned(tag));
      }
    }
    if (!allGood) return false;
  }
  auto noteChange = [this, changed] {
    blocksChangedOnTakeIn = true;
    if (changed) *changed = true;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t address = offset + i * blockSize;
    bool converted = gSwapBlockByteOrder && gSwapBlockByteOrder(this, blocks[i]);
    if (converted && blockCheck) StampBlockCheck(blocks[i], blockSize, address);
    if (converted) noteChange();
    if (taken && taken[i] != kNoLine) SettleRunLine(taken[i], address);
  }
  // Every line read into holds its block before any block is taken in, so that damage
  // reported on the way leaves the cache whole.
  if (!newBlockMode || !lineCount) return true;
  if (TakeInBlocks(offset, blocks, taken, count)) noteChange();
  return true;
}

bool CBlockFile::TakeInBlocks(std::uint32_t offset, unsigned char* const* blocks, const std::int32_t* taken,
                              std::uint32_t count) {
  // The packed blocks taken in ask for the file's length: once for the run.
  if (GetEOF(&takeInLength) != noErr) takeInLength = 0;
  bool changed = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t address = offset + i * blockSize;
    if (taken && taken[i] != kNoLine) {
      changed = TakeInGivenBlock(blocks[i], address) || changed;
    } else if (gPathSettings.openFillsCache || IsResident(address)) {
      // The bytes copied from here are the block as taken in, which a packed block of no
      // table is not as it is read (the line keeps the block the take-in left).
      if (PackedBlockOfNoTable(blocks[i])) changed = TakeInGivenBlock(blocks[i], address) || changed;
      LoadBlockCached(address, false, blocks[i]);
    } else {
      changed = TakeInGivenBlock(blocks[i], address) || changed;  // marked where it is copied from
    }
  }
  takeInLength = 0;
  return changed;
}

bool CBlockFile::RunTakesInInPlace(std::uint32_t offset, const unsigned char* run, std::uint32_t count) const {
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* block = run + std::size_t(i) * blockSize;
    const std::uint32_t address = offset + i * blockSize;
    if (!VerifyBlockCheck(block, blockSize, address)) return false;
    if (gSwapBlockByteOrder && !gBlocksLeftInOrder.leaves(block)) return false;
    if (PackedBlockOfNoTable(block)) return false;
  }
  return true;
}

bool CBlockFile::TakeInRunInPlace(std::uint32_t offset, std::uint32_t count) {
  // The cache fill copies every block into a line; a converter whose leavings are not known
  // may change any block.
  if (!gFastPaths.openChecksInPlace || gPathSettings.openFillsCache || !blockCheck) return false;
  if (gSwapBlockByteOrder && (gBlocksLeftInOrder.converter != gSwapBlockByteOrder || !gBlocksLeftInOrder.leaves)) {
    return false;
  }
  // A read fault a test planned is met in the read call.
  const MappedAccess access = gFileFaults.readErrno == 0 ? MappingAccess() : MappedAccess::kNone;
  const std::uint32_t bytes = count * blockSize;
  bool sound = false;
  if (mappedBlocks.UseInPlace(GetHandle(), access, offset, bytes, [&](const unsigned char* run) {
        sound = RunTakesInInPlace(offset, run, count);
      }) != CMappedBlocks::InPlaceUse::kDone ||
      !sound) {
    return false;
  }
  // The take-in reads the pages just verified: a fault there is the file cut short since,
  // which the read by call then meets. It writes no block there, none being a packed block
  // of no table; a resident block (the superblock, read at the open) keeps its line's bytes.
  return mappedBlocks.UseInPlace(GetHandle(), access, offset, bytes, [&](const unsigned char* run) {
           unsigned char* blocks[kMaxRunBlocks];
           for (std::uint32_t i = 0; i < count; ++i) blocks[i] = const_cast<unsigned char*>(run) + i * blockSize;
           TakeInBlocks(offset, blocks, nullptr, count);
         }) == CMappedBlocks::InPlaceUse::kDone;
}

// ---- The resource map chain ----

// The number of blocks the file holds: no chain can be longer.
std::uint32_t CBlockFile::MapChainLimit() {
  std::uint32_t length = 0;
  if (GetEOF(&length) != noErr) return 0;
  return length / blockSize;
}

namespace {

// Reports a damaged map chain; returns the error for the caller to pass on (debug mode).
OSErr MapChainDamaged(std::uint32_t block) {
  char text[100];
  std::snprintf(text, sizeof text, "Damaged resource map chain at block %u", block);
  ReportFileSystemCorruption(text);
  return kCorruptBlockErr;
}

}  // namespace

OSErr CBlockFile::ReadResourceMap(FourCharCode) {
  ResetResourceMap();
  if (!superBlock || superBlock->resourceMapBlock == 0) return noErr;
  std::uint32_t limit = MapChainLimit();
  std::uint32_t payload = blockSize - kBlockHeaderSize;
  std::string data;
  std::uint32_t block = superBlock->resourceMapBlock;
  for (std::uint32_t steps = 0; block != 0; ++steps) {
    if (steps >= limit || block >= limit) return MapChainDamaged(block);
    unsigned char bytes[kBlockHeaderSize];
    OSErr result = ReadBytes(block * blockSize, bytes, kBlockHeaderSize);
    if (result != noErr) return result;
    BlockHeader header = DecodeBlockHeader(bytes);
    if (header.tag != kResourceMapBlockTag || header.value2 > payload) return MapChainDamaged(block);
    std::size_t at = data.size();
    data.resize(at + header.value2);
    result = ReadBytes(block * blockSize + kBlockHeaderSize, data.data() + at, header.value2);
    if (result != noErr) return result;
    block = header.value4;
  }
  Handle blob = nullptr;
  if (PtrToHand(data.data(), &blob, std::int32_t(data.size())) != noErr) return MemError();
  OSErr result = resourceMap->ReadFrom(blob);
  DisposeHandle(blob);
  return result;
}

OSErr CBlockFile::WriteResourceMap(FourCharCode fileType) {
  if (!resourceMap) return noErr;
  if (!superBlock) BV_FAIL("no superblock");
  Handle blob = resourceMap->WriteTo(fileType);
  if (!blob) return resourceMap->lastError != noErr ? resourceMap->lastError : OSErr(-108);
  std::uint32_t total = std::uint32_t(GetHandleSize(blob));
  std::uint32_t payload = blockSize - kBlockHeaderSize;
  OSErr result = noErr;
  if (superBlock->resourceMapBlock == 0) {
    // A new chain at the end of the file, built from its end: the block made last is first.
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < total / blockSize + 1 && result == noErr; ++i) {
      BlockHeader header{kResourceMapBlockTag, 0, next, 0};
      result = Alloc(header, &next);
    }
    superBlock->resourceMapBlock = next;
  }
  std::uint32_t limit = MapChainLimit();
  std::uint32_t written = 0;
  std::uint32_t block = superBlock->resourceMapBlock;
  for (std::uint32_t steps = 0; block != 0 && result == noErr; ++steps) {
    if (steps >= limit || block >= limit) {
      result = MapChainDamaged(block);
      break;
    }
    unsigned char bytes[kBlockHeaderSize];
    if ((result = ReadBytes(block * blockSize, bytes, kBlockHeaderSize)) != noErr) break;
    BlockHeader header = DecodeBlockHeader(bytes);
    if (header.tag != kResourceMapBlockTag) {
      result = MapChainDamaged(block);
      break;
    }
    std::uint32_t piece = std::min(payload, total - written);
    if (piece) result = WriteBytes(block * blockSize + kBlockHeaderSize, *blob + written, piece);
    written += piece;
    if (result == noErr && header.value4 == 0 && written < total) {
      result = Alloc(BlockHeader{kResourceMapBlockTag, 0, 0, 0}, &header.value4);
      ++limit;
    }
    header.value2 = std::uint16_t(piece);
    EncodeBlockHeader(header, bytes);
    // Tag, used bytes and next; the check value is stamped when the block is written.
    if (result == noErr) result = WriteBytes(block * blockSize, bytes, 8);
    block = header.value4;
  }
  DisposeHandle(blob);
  return result;
}
