// CBlockFile: the document file as a sequence of fixed-size blocks. A CXDataFile (block
// encryption and the file layer beneath) with a hashed, scan-resistant LRU cache of whole
// blocks held in 4 MiB chunks, a check value on every block (CCRC), allocation at the end of the file,
// grow-ahead, and the resource map kept in a chain of 0xABC3 blocks. The superblock
// (superblock.h) describes the file; the file system makes, opens and closes both.
//
// Every block read and write of the storage engine goes through LoadBlockCached,
// ReadBytes, WriteBytes and GetCacheBufferPtr. Failures of cached block I/O end the
// process (Abort); damage found in a block is reported with ReportFileSystemCorruption.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/object.h"
#include "foundation/path_switches.h"
#include "foundation/types.h"
#include "storage/block_header.h"
#include "storage/mapped_blocks.h"
#include "storage/x_data_file.h"

class CBlockFile;
class CSuperBlock;
class CFileSys;
class CPackMan;

constexpr std::uint32_t kCacheChunkBytes = 4194304;  // one chunk of cache lines
constexpr std::uint32_t kMaxCacheChunks = 1024;
// The address of a cache line that holds no block ('FREE'; never a multiple of 4096).
constexpr std::uint32_t kFreeCacheLine = 0x46524545;
// Grow-ahead: made for caches above this many bytes; the file runs this far ahead.
constexpr std::uint64_t kGrowAheadCacheBytes = 600000000;
constexpr std::uint32_t kGrowAheadBytes = 8388608;
constexpr std::uint32_t kGrowAheadLimit = 0xFF800000;
// Outside grow-ahead mode, a file whose length is kept has the disk's blocks beyond its end
// reserved this far ahead of its growth, without a change of its size.
constexpr std::uint32_t kReserveAheadBytes = 1048576;
// Block sizes: new packed documents, and the file systems of older documents' conversion.
constexpr std::uint32_t kPackedBlockSize = 8192;
constexpr std::uint32_t kFixedBlockSize = 4096;
// Packed blocks of a table number at or beyond this (or the schema's table count) are
// damaged.
constexpr std::int16_t kMaxPackedTables = 32;

// A block copied out of the mapping for a change of a few of its bytes (ReadUncached), with
// the runs of its check's sum as the file holds it, from which WriteUncached corrects the
// check instead of summing the block again (none kept with BV_STORAGE_FAST_PATHS=0). A
// partial copy holds the block's header and the bytes asked for alone.
struct UncachedBlock {
  alignas(64) unsigned char bytes[kPackedBlockSize];
  SignedAdler32Runs checkRuns;
  bool partial = false;
};

// The block size of a superblock size code (0-3), or 0 for another code.
std::uint32_t BlockSizeForCode(std::uint8_t code);
// The size code of a block size, or 0xFF for another size.
std::uint8_t SizeCodeForBlockSize(std::uint32_t blockSize);

// Converts a block read from a document of an older version to the current byte order,
// in place: true when it changed the block. Installed by the byte-order conversion unit;
// while none is installed, blocks in the older order are left as they are (and refused by
// their tag where it matters).
using BlockByteOrderConverter = bool (*)(CBlockFile* file, unsigned char* block);
extern BlockByteOrderConverter gSwapBlockByteOrder;

// The blocks a converter leaves as they are, told without converting them: leaves(block) is
// true of a block `converter` would not change. The open's check in place
// (gFastPaths.openChecksInPlace, open_cache_fill.h) takes a run in where it lies only while the
// installed converter is this one and leaves every block of the run. Installed with the
// byte-order conversion.
struct BlockOrderKnowledge {
  BlockByteOrderConverter converter = nullptr;
  bool (*leaves)(const unsigned char* block) = nullptr;
};
extern BlockOrderKnowledge gBlocksLeftInOrder;

// The corruption alert: beeps (not headless), logs "[ERROR] text\n<standard advice>" and
// shows "Unrecoverable file system error", then ends the process unless debug mode is on,
// in which case the caller goes on.
void ReportFileSystemCorruption(const char* text);

// Every change made to a document's stored bytes (a cached block or index page made dirty,
// a record written or deleted, bytes written through) counts here, in any document.
void NoteStoredBytesChange();
std::uint64_t StoredBytesChanges();

// Runs an operation that reads the open document so that damage it meets fails it with an
// error rather than ending the process: true when it ran to the end; false, with the
// failure's text in failure, when it met damage (or a failed check) having changed nothing.
// Damage met after the operation changed stored bytes ends the process as before, so that
// the journal replays the whole command at the next open (or, inside StDamageFailsOpen,
// goes on to the caller's handler).
bool RunFailingOnDamage(const std::function<void()>& operation, std::string& failure);

// The block check: while a block file has one attached (blockCheck), every block written
// from the cache is stamped and every block read into the cache is verified. Owned by the
// file system, which attaches it at open and detaches it at close.
class CCRC : public CObject {
 public:
  explicit CCRC(CBlockFile* file) : blockFile(file) {}
  // Stamps the check value of the line's buffer for address; an address that is not the
  // line's own is reported as corruption ("Sanity check failure: Incorrect page home
  // address").
  void Stamp(std::uint32_t address, std::uint32_t line);
  // Stamp's check of the address alone, for a write that stamps the block as it copies it.
  void CheckHome(std::uint32_t address, std::uint32_t line);

  CBlockFile* blockFile = nullptr;
};

// Whether a block the cache reads in for one record read (GetBlockForOneRead) passes
// through a few lines of its own, reused first, instead of taking a line of the trial list:
// at a million records a keyed lookup or an ordered scan reads a data block for one record
// and seldom again, while the index pages' blocks are read again and again. The passing
// lines are reused so often that the processor's caches still hold them when the next
// block is copied in, so a read costs the block's bytes alone, not those of a line long
// unused as well. A passing block used again, or read again soon after it passed, is
// cached as any other. Which blocks stay changes, never their bytes: each block read is
// checked as before. On unless the environment says BV_PASSING_BLOCKS=0 when the process
// starts or its state is reset.
using StPassingBlocks = StPathSwitch<&SFastPaths::passingBlocks>;

// The cache chunks this process keeps for its next caches (given up to the kernel or on
// their way, not yet taken again).
std::size_t PooledCacheChunks();

// One document's block file. Belongs to the thread that runs the open document; nothing
// here takes a lock.
class CBlockFile : public CXDataFile {
 public:
  // blockSize: 4096 or 8192; growAhead for caches above kGrowAheadCacheBytes.
  CBlockFile(std::uint32_t blockSize, bool growAhead);

  // Frees the cache and the resource map, closes the file and releases the object.
  void Dispose() override;
  // A copy sharing the open file, without cache, map, block check or packed managers.
  CObject* Clone() override;
  ~CBlockFile() override;
  // Opens the existing file (GENERIC_READ, or GENERIC_READ | GENERIC_WRITE) with the
  // file layer's retries; in grow-ahead mode the length becomes logicalEOF and physicalEOF.
  // An open for writing with writes deferred of the file open for reading that a writing
  // open checked keeps its descriptor and mapping (CFile::KeepsReadingDescriptor): the
  // blocks the check took in are read on through them until the first write.
  OSErr Open(std::uint32_t access) override;
  // In grow-ahead mode cuts the file back to logicalEOF first, and frees the blocks reserved
  // beyond the end otherwise (Grow); flushes (a file open for writing that is not being
  // discarded) and closes. 0.
  OSErr Close() override;
  // Its next Close does not write the system's buffers to the device: the file is about to
  // be deleted unsaved (a discarded working copy), so nobody will read them, or to be put
  // back over the document (CopyTempToOrigAndDelete), which syncs it before it gets a
  // lasting name. Open clears it.
  void LeaveSyncAtClose() { syncAtClose = false; }
  // Grow-ahead: logicalEOF = length, the file lengthened 8 MiB ahead only when length
  // passes physicalEOF. Otherwise the data file's.
  OSErr SetLength(std::uint32_t length) override;
  // Grow-ahead: logicalEOF. Otherwise the data file's, which a file open for writing keeps
  // (see lengthKnown).
  OSErr GetEOF(std::uint32_t* length) override;
  // The encrypting write; in grow-ahead mode raises logicalEOF to the end written.
  OSErr WriteSome(const void* bytes, std::uint32_t count) override;
  // Takes in a run of whole blocks read by CopyTo at offset: with a block check attached,
  // every block must verify at its address (each failure logged; false and nothing taken
  // in). Then each block is converted to the current byte order (stamped again when
  // converted and checked) and, in newBlockMode, taken in (packed blocks build their
  // table's slot and free maps): given to the cache when the open fills it
  // (open_cache_fill.h) or the block is resident, taken in where it lies otherwise. The run
  // is converted in place, so the copy is written in the current byte order.
  bool CheckBlockCRC(std::uint32_t offset, const void* bytes, std::uint32_t count) override;
  // As the data file's, but a checked run of whole blocks copied in newBlockMode from a
  // plain file is read in one piece into the writer's buffer, or, when the open fills the
  // cache, straight into the cache lines that take it in, and handed to writer from there
  // (CheckBlockCRC's work done on the way), the blocks left as they are on disk for the
  // kernel to copy. A run that fails its check takes nothing in and is left in the writer's
  // buffer. A line is not reused while a write from it may be waiting.
  OSErr CopyRun(CCopyWriter& writer, std::uint32_t offset, std::uint32_t count, bool check) override;
  // Empties the map and reads it from the chain of map blocks named by the superblock.
  // The chain is bounded by the block count; a loop, a block of another kind or a used
  // length beyond the block is reported as corruption. 0, or the blob reader's error.
  OSErr ReadResourceMap(FourCharCode fileType) override;
  // Writes the map's blob over the chain (extended or made at the end of the file as
  // needed; blocks beyond the data keep their place with used bytes 0). 0, the list's
  // error or -108. The superblock is written by the caller.
  OSErr WriteResourceMap(FourCharCode fileType) override;

  // ---- Blocks ----

  // Appends a zero-filled block whose first 12 bytes are header (check value as given)
  // and gives its block number. A file that would pass 4 GiB is a fatal failure; a length
  // that cannot be set calls FileSystemFailure("The disk is full!"). 0, or that error when
  // the failure returns (debug mode).
  OSErr Alloc(const BlockHeader& header, std::uint32_t* blockNumber);
  // Makes the block holding address resident and returns its buffer (B bytes). dirty marks
  // it to be written back. given: a whole block to place in the cache when the block is not
  // resident (packed blocks given in are passed to their table's CPackMan).
  unsigned char* LoadBlockCached(std::uint32_t address, bool dirty, const unsigned char* given = nullptr,
                                 std::uint64_t* version = nullptr, std::int32_t* line = nullptr);
  // The buffer of the block holding address; the fatal failure "no cache" without cache.
  // The lines of the blocks it gave last are tried before the look-up (storage fast path).
  unsigned char* GetCacheBufferPtr(std::uint32_t address, bool dirty);
  // The block holding address for reading, with the version of its content: a number that
  // changes whenever the cache line is filled or handed out for writing and is never given
  // to other content of this file, so what was learnt of a block under one version (the
  // record offsets of a packed block) holds while the version does.
  // line, when given, receives the cache line that holds it (for LineHolds).
  const unsigned char* GetCachedBlock(std::uint32_t address, std::uint64_t* version, std::int32_t* line = nullptr);
  // GetCachedBlock of the block at blockAddress while cache line `line` (one an earlier read
  // was given) holds it, without the look-up: the line is used as a look-up that finds it
  // uses it. Null, with nothing changed, when the line holds another block or none.
  const unsigned char* CachedBlockInLine(std::int32_t line, std::uint32_t blockAddress, std::uint64_t* version);
  // The block holding address is to be read soon (a walk's record a few entries ahead):
  // when the cache does not hold it and the block would be copied out of the mapping, its
  // bytes there are asked for (CMappedBlocks::AskFor). Changes nothing in the cache; the
  // block is read and checked by its fill as ever. Nothing with BV_READ_AHEAD_BLOCKS=0.
  // True when it asked: the cache does not hold the block, so its read will fill a line.
  bool ReadAhead(std::uint32_t address);
  // GetCachedBlock for the read of one record: a block the cache reads in for it is held in
  // a passing line (gFastPaths.passingBlocks) until it is used again. Read in place as ViewBlock reads.
  const unsigned char* GetBlockForOneRead(std::uint32_t address, std::uint64_t* version, std::int32_t* line);
  // The line a block read in place is given as (ViewBlock): LineHolds answers for it while
  // the block stays as it was read, and nothing else takes it.
  static constexpr std::int32_t kInPlaceLine = -2;
  // GetCachedBlock, but a block no line holds that moves through the mapping of a plain file
  // open for writing (an index page or packed data block, in the current byte order) is
  // read where it lies there (gFastPaths.blocksInPlace), no line filled, once a fill of it found its
  // check sound: from then on until it is written or the mapping changes, each read given the
  // version of that content and line kInPlaceLine. The bytes are the file's and stay valid
  // while LineHolds says so; never written through. Any other block is filled as
  // GetCachedBlock fills it, its check verified (and a damaged block reported) as ever.
  const unsigned char* ViewBlock(std::uint32_t address, std::uint64_t* version = nullptr, std::int32_t* line = nullptr);
  // Blocks read or given into the cache since it was built (a count that only grows).
  std::uint32_t Fills() const { return fills; }
  // True while cache line `line` still holds the block at blockAddress under the version a
  // read was given: its buffer then holds what was read, and no look-up is needed to reach
  // it again (the line is not marked as used).
  bool LineHolds(std::int32_t line, std::uint32_t blockAddress, std::uint64_t version) const {
    if (std::uint32_t(line) < madeLines) return lines[line].version == version && lines[line].address == blockAddress;
    return line == kInPlaceLine && HoldsInPlace(blockAddress, version);
  }
  // Marks cache line `line` used, as a look-up that finds its block marks it: for a holder
  // that read the block through the line and found it held since (LineHolds).
  void NoteLineUsed(std::int32_t line);
  // The buffer of cache line `line`.
  unsigned char* GetBlockBuffer(std::uint32_t line);
  // The buffer of cache line `line` for writing, marked as LoadBlockCached marks a dirty
  // load: for a holder that read the block through the line and found it held since
  // (LineHolds), without a second look-up.
  unsigned char* EditLine(std::int32_t line);
  // The block at blockAddress copied into block (kPackedBlockSize bytes; a larger block size
  // is declined) with its check verified,
  // for a change of a few of its bytes made in the copy and put back by WriteUncached without
  // the block taking a cache line (nor another line's block being written back to make
  // room). Only where no line holds the block and it moves through the mapping with its
  // check taken in the copy (gFastPaths.editsInMapping); false otherwise, or when the copy fails its
  // check (the cache's read of the block then reports it), with nothing to use.
  // The caller that will read and change only the count bytes at from (and the header) gets
  // a partial copy of them alone, neither copied whole nor summed, where the block is known
  // (CMappedBlocks::ReadKnown: verified or stamped by this holder since the mapping was
  // made, its stored check unchanged; not with BV_STORAGE_FAST_PATHS=0).
  bool ReadUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from = 0,
                    std::uint32_t count = kPackedBlockSize);
  // Stamps the check of block, read by ReadUncached with nothing read or changed through the
  // cache since, and puts its count changed bytes at from and its check into the file: into
  // the mapping, or the whole block by call where that declines (a planned write fault).
  // The check is corrected from the copy's runs where fewer than half the block's bytes
  // changed (not counting the keptCount bytes at keptFrom among them, which the change left
  // as they were), or the copy is partial, or the change is a move down by shift (the count
  // bytes at from are those that followed them by shift: only the moved bytes' plain sum is
  // taken), else summed whole (a partial copy then completed from the file first). Failures
  // end the process as a write-back's do.
  void WriteUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from, std::uint32_t count,
                     std::uint32_t keptFrom = 0, std::uint32_t keptCount = 0, std::uint32_t shift = 0);
  // True when a line holds the block at address.
  bool IsResident(std::uint32_t address) const;
  // The buffer of the line holding the block at blockAddress, clean, for a change of a few
  // of its bytes put through into the file at once by PutLineThrough, so that the line
  // stays clean and is not written back whole when it leaves the cache; null (line
  // untouched) where no line holds the block, it is dirty or fresh, or the change could
  // not be put back through the mapping (as ReadUncached declines).
  unsigned char* CleanLineForEdit(std::uint32_t blockAddress, std::int32_t* line);
  // The line's block changed in its count bytes at from since CleanLineForEdit gave it: a
  // new version, its check stamped (corrected from the runs kept for the line, as
  // WriteUncached corrects a copy's) and the bytes and the check put into the mapping; where
  // the mapping declines (a planned write fault) the line is left dirty, to be written back.
  // A non-zero shift: the change was a move down by shift, as WriteUncached takes it.
  void PutLineThrough(std::int32_t line, std::uint32_t from, std::uint32_t count, std::uint32_t shift = 0);
  // Copy count bytes out of / into the block holding address, through the cache (the write
  // marks the block dirty) or straight through the file when there is no cache. The run
  // must stay within one block (else a fatal failure). 0 or the file's error.
  OSErr ReadBytes(std::uint32_t address, void* destination, std::uint32_t count);
  OSErr WriteBytes(std::uint32_t address, const void* source, std::uint32_t count);

  // ---- Cache ----

  // Builds the cache for about lineCount lines (rounded up to whole 4 MiB chunks, reduced
  // by 1/32 steps when memory is short). Made once, by the file system. The calling thread
  // becomes the cache's owner: using the cache from another thread is a fatal failure.
  void CacheInit(std::uint32_t lines);
  // Hands the cache to another thread while its owner waits for that thread (a test's
  // loopback server answering the owner's requests); answers the previous owner, to hand
  // it back with.
  std::thread::id HandCacheTo(std::thread::id owner) { return std::exchange(ownerThread, owner); }
  // Writes back every dirty line (stamped when a block check is attached), in line order,
  // (as any write-back) a run of blocks Alloc made one after another in one write call (not
  // with BV_STORAGE_FAST_PATHS=0); then the file is as long as the blocks in use
  // (SettleLength).
  OSErr FlushCache();
  // Frees the cache's memory; dirty lines are lost (the owner flushes first).
  void CacheDispose();
  bool HasCache() const { return lineCount != 0; }
  // The block size. SetBlockSize (superblock read) rebuilds a cache laid out for another
  // block size with the same memory.
  std::uint32_t BlockSize() const { return blockSize; }
  void SetBlockSize(std::uint32_t size);

  // The slot storage manager of packed table `table`, which takes in the packed blocks of
  // that table given to the cache (the record file registers it; null unregisters).
  void SetPackedTableManager(std::int16_t table, CPackMan* manager);
  CPackMan* PackedTableManager(std::int16_t table) const;

  std::uint32_t blockSize = kPackedBlockSize;
  CSuperBlock* superBlock = nullptr;  // not owned
  CFileSys* fileSys = nullptr;        // not owned
  CCRC* blockCheck = nullptr;         // not owned (the file system's)

  std::uint32_t lineCount = 0;    // 0: no cache
  std::uint32_t bucketCount = 0;

  bool newBlockMode = false;
  bool zeroFillMode = false;
  bool quietCheck = false;
  bool checkFailed = false;

  // Set when a block the open checked and took in was changed on the way (converted to
  // the current byte order, or marked): the file then no longer holds what the engine
  // reads, so its working copy must be written from the blocks read. The open clears it.
  bool blocksChangedOnTakeIn = false;

  bool growAhead = false;
  std::uint32_t logicalEOF = 0;
  std::uint32_t physicalEOF = 0;

 protected:
  CBlockFile(const CBlockFile&) = default;

 private:
  static constexpr std::int32_t kNoLine = -1;
  // The most blocks CopyRun reads straight into the cache at once (CopyTo's largest run).
  static constexpr std::uint32_t kMaxRunBlocks = 32;
  struct CacheLine {
    std::int32_t hashNext = kNoLine;
    std::int32_t hashPrev = kNoLine;
    std::int32_t lruNext = kNoLine;  // towards the most recent
    std::int32_t lruPrev = kNoLine;  // towards the least recent
    std::uint32_t bucket = 0;        // the hash chain the line is in
    bool dirty = false;
    bool kept = false;               // in the kept list (used again since it was filled, or
                                     // read in again soon after its eviction)
    bool passing = false;            // in the passing list (read in for one read, not used since)
    bool fresh = false;              // made by Alloc and not written back since
    bool runsKept = false;           // lineRuns holds the runs of its block's check as read
    std::uint32_t address = kFreeCacheLine;
    std::uint32_t filledAt = 0;      // fills counts when the line was last filled
    std::uint64_t usedAt = 0;        // uses counts when its block was last used
    std::uint64_t version = 0;       // of the content; see GetCachedBlock
  };
  // One least-recently-used list of lines.
  struct LineList {
    std::int32_t oldest = kNoLine;
    std::int32_t newest = kNoLine;
    std::uint32_t count = 0;
  };
  // The addresses of the last blocks evicted from the trial list (no content), a ring of
  // an entry for every two lines, found by a hash on the lines' buckets: a block read in
  // again while it is remembered came back too late for the trial list (a scan run again)
  // and is kept.
  struct EvictedBlock {
    std::uint32_t address = kFreeCacheLine;
    std::int32_t hashNext = kNoLine;
    std::int32_t hashPrev = kNoLine;
    std::uint64_t usedAt = 0;  // when the block was last used before its eviction
  };
  struct EvictedRing {
    EvictedBlock* entries = nullptr;  // size of them
    std::int32_t* buckets = nullptr;  // first entry of each hash chain, bucketCount of them
    std::uint32_t size = 0;
    std::uint32_t next = 0;           // the oldest entry, overwritten next
    std::uint32_t made = 0;           // entries below this are made; the ring fills in order
  };

  bool BuildCache(std::uint32_t lines);
  void FreeCacheMemory();
  // The cache's first huge page of lines on a huge page only for a file of at least one: a
  // smaller one fills part of it, and zeroing the whole costs its open more than the small
  // pages it fills (with BV_STORAGE_FAST_PATHS=0 every chunk stays on huge pages).
  void AdviseCacheFor(std::uint32_t fileLength);
  std::uint32_t BucketOf(std::uint32_t address) const;
  std::int32_t FindLine(std::uint32_t address, std::uint32_t bucket) const;
  void UnlinkHash(std::int32_t line);
  void LinkHash(std::int32_t line, std::uint32_t bucket);
  void Unlink(LineList& list, std::int32_t line);
  void Append(LineList& list, std::int32_t line);
  std::int32_t TakeOldestLine();
  // Makes line madeLines, empty and in no list or chain (the cache's memory of a line is
  // touched when the line is first taken, gFastPaths.linesAtFirstUse).
  std::int32_t MakeLine();
  void TouchLine(std::int32_t line);
  // Marks a line as changed by its holder: dirty, a new version, and what was learnt of the
  // stored bytes no longer holds.
  void MarkLineChanged(std::int32_t line);
  std::uint32_t KeptLimit() const { return lineCount - lineCount / 4; }
  // Moves a line to the kept list; its least recent line goes back on trial when it is full.
  void Keep(std::int32_t line);
  // A line just filled with the block at address joins the kept list when the block was
  // evicted from the trial list lately and last used after the kept list's least recent
  // block (or the kept list has room), the trial list otherwise.
  void PlaceFilledLine(std::int32_t line, std::uint32_t address);
  void RememberEvicted(std::uint32_t address, std::uint64_t usedAt);
  // True when address was among the blocks remembered as evicted (usedAt: when it was last
  // used); it is forgotten.
  bool ForgetEvicted(std::uint32_t address, std::uint64_t* usedAt);
  void UnlinkEvicted(std::int32_t entry);
  void WriteBackLine(std::int32_t line);
  void FillLine(std::int32_t line, std::uint32_t address, const unsigned char* given);
  // A line of its own for the block at blockAddress that no line holds (its hash chain
  // bucket), filled from given or the file and placed.
  std::int32_t FillMissingLine(std::uint32_t blockAddress, std::uint32_t bucket, const unsigned char* given);
  // The reads in place (ViewBlock): whether this file's blocks may be; the block filled into
  // the line, its check sound and its bytes the file's, noted as readable there under the
  // line's version; the block read there (null where declined or not noted); and whether the
  // entries were noted under the mapping there is now (else they are forgotten). By block
  // number, inPlaceVersions holds the version of the content noted, 0 for none (a block not
  // filled and found sound since it was last written), under the mapping inPlaceMaps.
  bool ReadsInPlace() const;
  // anyKind: a block of any plain kind, for a read that copies its bytes out at once.
  bool ReadableInPlace(const unsigned char* block, bool anyKind) const;
  void NoteVerified(std::int32_t line);
  void NoteInPlace(std::uint32_t blockAddress, std::uint64_t version);
  // The first read of a block where it lies, its check verified there
  // (gFastPaths.firstReadsInPlace): the block, or null for the fill to read it.
  const unsigned char* CheckInPlace(std::uint32_t blockAddress, std::uint64_t* version, bool anyKind);
  // ViewBlock, where anyKind lets a block of any plain kind be read in place (TransferBytes,
  // which copies the bytes out at once).
  const unsigned char* ViewBlockOf(std::uint32_t address, std::uint64_t* version, std::int32_t* holder, bool anyKind);
  const unsigned char* ReadInPlace(std::uint32_t blockAddress, std::uint64_t* version, bool anyKind);
  bool InPlaceEntriesHold();
  bool HoldsInPlace(std::uint32_t blockAddress, std::uint64_t version) const {
    const std::uint32_t number = blockAddress / blockSize;
    return number < inPlaceVersions.size() && inPlaceVersions[number] == version && inPlaceMaps == mappedBlocks.Maps();
  }
  // The block at blockAddress, or every block from `from` on, is to be verified anew before
  // it is read in place again: its bytes in the file change.
  void ForgetInPlace(std::uint32_t blockAddress) {
    const std::uint32_t number = blockAddress / blockSize;
    if (number < inPlaceVersions.size()) inPlaceVersions[number] = 0;
  }
  void ForgetInPlaceFrom(std::uint32_t from);
  // The end of a fill: the block read or given into the line's buffer is converted as the
  // mode asks and the line holds it under a new version, its runs not kept. True when the
  // block was converted.
  bool SettleLine(std::int32_t line, std::uint32_t address);
  // The open's fill (CopyRun): a line for the block at address to be read into, taken as
  // LoadBlockCached takes one and holding no block, or kNoLine when the block is resident.
  // SettleRunLine then makes it hold the block (read, checked and converted) as a fill
  // leaves a line; ReleaseRunLine gives it back empty.
  std::int32_t TakeLineForRun(std::uint32_t address);
  void SettleRunLine(std::int32_t line, std::uint32_t address);
  void ReleaseRunLine(std::int32_t line);
  // Checks the count blocks of a run copied from offset (block i at blocks[i]; each failure
  // logged, false and nothing taken in), converts them in place, settles the lines they were
  // read into (taken[i], or kNoLine: none; taken null: none at all) and, in newBlockMode,
  // takes them in: the others are given to the cache. With a writer, a run that fails is
  // logged only once the writes before it are done without error. changed, when given, is
  // set when a block's bytes were changed on the way (converted, or marked as damaged).
  bool TakeInRun(std::uint32_t offset, unsigned char* const* blocks, const std::int32_t* taken, std::uint32_t count,
                 CCopyWriter* writer = nullptr, bool* changed = nullptr);
  // TakeInRun's taking in of checked and converted blocks: true when a block was changed.
  bool TakeInBlocks(std::uint32_t offset, unsigned char* const* blocks, const std::int32_t* taken,
                    std::uint32_t count);
  // The open's check of the count blocks of a run at offset where they lie in the mapping
  // (gFastPaths.openChecksInPlace), for a whole-file read that copies nothing: true when every block
  // was verified and then taken in as TakeInRun takes it in. False where it declines, having
  // logged nothing and taken nothing in (but for a fault in the take-in: the file cut short
  // behind the open's back), for the caller to read the run by call as before.
  bool TakeInRunInPlace(std::uint32_t offset, std::uint32_t count);
  // Whether the count blocks of run, read in place at offset, may be taken in there: every
  // one sound, left as it is by the converter and not a packed block of no table (a resident
  // block is taken in from its line, as the read by call takes it in).
  bool RunTakesInInPlace(std::uint32_t offset, const unsigned char* run, std::uint32_t count) const;
  // True when the next line TakeOldestLine gives holds a block (so it may be waiting to be
  // written by a copy, or be dirty).
  bool OldestLineHoldsBlock() const;
  // Verifies a block just read at address (reports or notes a failure): true when it is sound.
  // Reports a block whose check does not match; computed, when a copy took it, is that check.
  bool VerifyBlock(const unsigned char* block, std::uint32_t address, const std::uint32_t* computed = nullptr);
  // Takes in a whole block handed in (a packed block's slots and free bytes; the offsets
  // of its records are noted by the first read of the block); true when it changed the
  // block (a packed block of no table is marked as an index page, to be left alone).
  bool TakeInGivenBlock(unsigned char* block, std::uint32_t address);
  // A packed block whose table number no table has (TakeInGivenBlock marks it).
  bool PackedBlockOfNoTable(const unsigned char* block) const;
  // Gives a packed block of a table to its table's manager (other blocks: nothing).
  void TakeInPackedBlock(const unsigned char* block, std::uint32_t address);
  OSErr TransferBytes(std::uint32_t address, void* bytes, std::uint32_t count, bool write);
  std::uint32_t MapChainLimit();
  // Alloc's growth to length: with the length known, into the disk's blocks reserved ahead
  // of its end (reservedEnd, kReserveAheadBytes at a time, where the file system reserves):
  // inside the reserve only the kept length moves (see physicalEOF), beyond it the file is
  // lengthened from the kept end (CFile::Lengthen: the mark stays); otherwise SetLength.
  OSErr Grow(std::uint32_t length);
  // The file is now length bytes long: kept when the open said so.
  void KnowLength(std::uint32_t length);
  // Brings the file's own length up to the kept one where the blocks made inside the
  // reserve have not all been written yet (one allocation for all of them, the mark left
  // where it is), before anything asks the kernel for the length. 0 or Lengthen's error.
  OSErr SettleLength();
  // Bytes were written by call up to end: the file's own length is at least end.
  void NoteWrittenTo(std::uint32_t end);
  // A write-back by call or through the mapping ended at end: the lengths follow it.
  void NoteWrittenBack(std::uint32_t end);
  // The lines of the blocks Alloc made at the address of `line`'s and after it, one after
  // another in the file, each dirty and not written back since (at most kMaxFreshRunBlocks,
  // into run; `line` first): one write puts them down. 0 where `line` holds no such block,
  // or with BV_STORAGE_FAST_PATHS=0 at the open (no line is fresh).
  std::uint32_t FreshRunFrom(std::int32_t line, std::int32_t* run) const;
  // A run ends here, far from the blocks still being filled: the line reused is the oldest.
  static constexpr std::uint32_t kMaxFreshRunBlocks = 128;
  // Writes back the count lines of run (FreshRunFrom's, or a single line the mapping does
  // not take), blocks one after another from the first one's address, in one write call,
  // each block's check stamped first when stamp is set; the mapping forgets what it held
  // of them. Each line stays in the cache, clean. Failures end the process.
  void WriteLinesByCall(const std::int32_t* run, std::uint32_t count, bool stamp);

  bool syncAtClose = true;
  // Outside grow-ahead mode, a file open for writing is shared for reading only, and one
  // open for reading under its read lock (HoldsReadLock) with nobody here writing it, so no
  // other holder changes its length: the length learnt once (at the open, by GetEOF) or set since is kept in
  // logicalEOF and physicalEOF, so that GetEOF and Alloc ask the kernel nothing. A write at
  // the mark (WriteSome), a write-back beyond it, a failed change of the length and a close
  // forget it; a copy (Clone) starts without it. Decided at open: not with
  // BV_STORAGE_FAST_PATHS=0.
  bool keepsLength = false;  // the open keeps the length
  // A block Alloc made is written back the first time by a write call, not through the
  // mapping: its pages are new to the kernel's cache, and a write call fills them without
  // the fault and page-table entry that a copy into the mapping takes for each page (most
  // blocks an import adds are written back once). Later write-backs go through the mapping
  // as any. The file's bytes are the same either way. Decided at open: not with
  // BV_STORAGE_FAST_PATHS=0.
  bool freshBlocksByCall = false;
  // With a cache, Alloc makes the new block in its line at once (one fill from zeros) and
  // writes its header there, instead of zeros written in pieces, each a look-up of the
  // line. The bytes are the same. Decided at open: not with BV_STORAGE_FAST_PATHS=0.
  bool newBlocksInLine = false;
  // logicalEOF is the file's length as the engine sees it and physicalEOF the kernel's,
  // which lags behind while blocks Alloc made inside the reserve wait in the cache to be
  // written back: each first write-back is a write call, which lengthens the file itself, so
  // a growth costs no call of its own. The disk's blocks are reserved, so those writes cannot
  // find the disk full, and only bytes the kernel's length holds move through the mapping.
  // The lag is closed before anything asks the kernel (SettleLength), and by the flush and
  // the close: what is synced and what another program opens is as long as the blocks in
  // use. Decided at open with keepsLength.
  bool lengthKnown = false;
  std::uint32_t reservedEnd = 0;  // the disk's blocks are reserved up to here (0: none)
  bool reserving = true;          // Grow reserves (till a reserve fails)
  CMappedBlocks mappedBlocks;      // the cache's reads and writes of a plain file
  MappedAccess MappingAccess() const;
  // MappingAccess for a write.
  MappedAccess WriteMappingAccess() const;
  // Whether a change of a few bytes of a block may be put back through the mapping at once
  // (ReadUncached, CleanLineForEdit): gFastPaths.editsInMapping, a cache, the check taken in the copy,
  // a plain file open for writing, no planned read fault, the owner's thread.
  bool EditsGoThroughMapping() const;
  std::vector<std::uint64_t> inPlaceVersions;
  std::uint64_t inPlaceMaps = 0;
  // WriteUncached's partial copy made whole, for a check summed whole.
  void CompleteUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from, std::uint32_t count);
  std::uint32_t takeInLength = 0;  // the file's length while CheckBlockCRC takes blocks in
  CacheLine* lines = nullptr;
  // Lines below this are made. The lines not yet made are empty and the least recent of the
  // trial list, taken in line order before any other, as a cache made whole would take
  // them: the order of eviction is the same. With BV_LINES_AT_FIRST_USE=0 every line is
  // made when the cache is built.
  std::uint32_t madeLines = 0;
  // The lines GetCacheBufferPtr gave last after a look-up, the oldest replaced next.
  static constexpr std::uint32_t kBufferLines = 4;
  std::int32_t bufferLines[kBufferLines] = {kNoLine, kNoLine, kNoLine, kNoLine};
  std::uint32_t nextBufferLine = 0;
  // By line, the runs of the check's sum of a block read out of the mapping and not changed
  // since but through PutLineThrough (CacheLine::runsKept), from which PutLineThrough corrects
  // its check; null with BV_STORAGE_FAST_PATHS=0 or blocks above kPackedBlockSize.
  SignedAdler32Runs* lineRuns = nullptr;
  std::int32_t* buckets = nullptr;  // first line of each hash chain
  unsigned char* chunks[kMaxCacheChunks] = {};
  std::uint32_t chunkCount = 0;
  std::uint32_t linesPerChunk = 0;
  // Lines filled and not used again since (a scan's blocks) wait in the trial list and are
  // reused first; a line used again after other blocks came in moves to the kept list,
  // which holds at most three quarters of the lines, so a pass over more blocks than the
  // cache holds cannot evict the blocks in steady use.
  // A block evicted from the trial list and read in again before lineCount / 2 evictions
  // goes straight to the kept list: a scan run again over more blocks than the trial list
  // holds stays in the cache, while a single pass still only evicts its own blocks.
  LineList trial;
  LineList keptLines;
  // Lines filled for one read (GetBlockForOneRead) and not used since; once it holds
  // kPassingLines, its least recent line is the next reused.
  static constexpr std::uint32_t kPassingLines = 16;
  LineList passingLines;
  bool fillPasses = false;  // the fill under way is for one read
  EvictedRing evicted;
  std::uint32_t fills = 0;  // blocks filled since the cache was built
  std::uint64_t uses = 0;   // blocks filled or used in the cache since it was built
  std::uint64_t lastVersion = 0;  // the last content version given to a line
  CPackMan* packedManagers[kMaxPackedTables] = {};
  std::thread::id ownerThread;

  friend class CCRC;
};
