// CFileSys: the database of one open local document. Owns the block file and its
// superblock, the index page cache, the shared index page store and one logical record
// file per table; sizes the caches, opens and checks the file, writes everything back on
// flush and close, and rebuilds free lists and indexes from the data blocks (ReIndex).
// The document lifecycle makes it and keeps it in gFileSys.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/schema.h"

class CBlockFile;
class CSuperBlock;
class CPageCache;
class CStorMan;
class CLFile;
class CKey;
class CFileSpec;
class CXDataFile;

// The smallest cache budget, and the smallest half of physical memory counted.
constexpr std::uint64_t kMinCacheBudget = 1000000;
constexpr std::uint64_t kMinHalfMemory = 100000;
// The progress messages of the index rebuild.
constexpr std::int16_t kFreeingIndexPagesMessage = 4;  // "Freeing Index Pages…"
constexpr std::int16_t kReindexingMessage = 5;         // "Reindexing…"

// The machine's physical memory in bytes; tests install a smaller machine.
using PhysicalMemoryProc = std::uint64_t (*)();
extern PhysicalMemoryProc gPhysicalMemorySize;
std::uint64_t SystemPhysicalMemory();

// The block cache lines of a cache request: the budget is max(request, 1,000,000) but at
// most half the physical memory (whole MiB, at least 100,000 bytes), in blocks of blockSize.
std::uint32_t CacheLinesForRequest(std::uint64_t cacheBytes, std::uint32_t blockSize, std::uint64_t physicalMemory);

// One table of the open database: its record file, which owns the table's keys (the
// primary key is its first, PrimaryKey).
struct CFileSysTable {
  CLFile* file = nullptr;
};

// Owns everything it names. Used from the thread that runs the open document; nothing is
// locked.
class CFileSys : public CObject {
 public:
  // Makes the block file (8192-byte blocks when packed, else 4096; an empty resource map;
  // the key of the key setting; grow-ahead above kGrowAheadCacheBytes), the superblock
  // (version 2) and the page cache, and sizes both caches. lastError is 0, or -108 when the
  // budget gives fewer than 16 block cache lines (no cache is then built). The schema must
  // outlive the file system. Installs the conversion of older blocks.
  CFileSys(const SchemaDescriptor* schema, bool packed, std::uint64_t cacheBytes);

  // Frees the block cache and disposes the block file, superblock and page cache (what is
  // still open is released without writing: the owner closes first). Clears gFileSys when
  // it names this file system.
  void Dispose() override;
  // Owns the open document's database: never copied (a fatal failure).
  CObject* Clone() override;
  ~CFileSys() override;

  // Opens the block file (read-only when readOnly), attaches the block check when
  // checkBlocks, reads the superblock and the resource map and sets up every table. The
  // outcome is in lastError (and returned); a failed open leaves the file closed. A
  // resource map that cannot be read is logged and dropped, so that no write replaces
  // the stored map with an empty one.
  OSErr Open(bool checkBlocks);
  // Opens the document named by the block file's path for editing through a working copy:
  // Open (read-only, checked), then the copy made by CXDataFile::BackupDataFile with the
  // cache taking every block in (which builds the slot maps of packed tables and converts
  // older blocks), then the block file works on the copy, open for reading and writing
  // (read-only when readOnly), and the storage managers recount their free slots. The
  // document is returned held open for reading and writing in *heldDocument (the caller's;
  // CopyTempToOrigAndDelete puts the copy back over it). 0, 1 when the copy was stopped,
  // or the error (also in lastError); on failure the file system is closed and no working
  // copy is left. With the deferred working copy on (deferred_working_copy.h) the open
  // only reads and checks the blocks, and the copy is made at the block file's first write.
  OSErr OpenWorkingCopy(bool reopening, CXDataFile** heldDocument);
  // Closes without writing anything back, deletes the working copy and releases the held
  // document (which stays as it was on disk). The receiver keeps only its closed state.
  void DiscardWorkingCopy(CXDataFile* heldDocument);
  // With save and not read-only, writes everything back (Flush) and disposes the resource
  // map; then releases the tables, the page store and the block check and closes the file.
  // 0 or the first write-back error.
  OSErr Close(bool save);
  // Writes back without closing, in order: the resource map (when there is one), the
  // superblock, the index pages, the dirty blocks. Nothing for a read-only or closed file
  // system. 0 or the first error.
  OSErr Flush();
  // Every table's storage manager recounts its free slots.
  void RecountFreeSlots();
  // The block file's path becomes the file spec's path.
  void SetFilePath(const CFileSpec& spec);
  // Rebuilds the free lists and every index from the data blocks; with renumber, also
  // renumbers each table's fixed-slot blocks 0, 1, 2, ... in file order. A block that
  // cannot be placed (a tag outside 0xABC1-0xABC6, a table outside the schema, a block kind
  // the file system does not store) is logged ("[ERROR] bad block type ..." or "[ERROR]
  // bad block hdr ...") and left out; the rest is rebuilt. Clears NeedsReindex. 0, or
  // kCorruptBlockErr when a block was left out.
  OSErr ReIndex(bool renumber);

  // The table's record file and primary key; null for a table outside the schema or a
  // closed file system.
  CLFile* Table(std::int16_t table) const;
  CKey* PrimaryKey(std::int16_t table) const;

  CBlockFile* blockFile = nullptr;
  OSErr lastError = 0;
  bool readOnly = false;
  bool packed = true;
  std::int16_t tableCount = 0;
  std::int16_t totalKeyCount = 0;
  const SchemaDescriptor* schema = nullptr;
  bool isOpen = false;
  CSuperBlock* superBlock = nullptr;
  CPageCache* pageCache = nullptr;
  CStorMan* pageStore = nullptr;
  std::vector<CFileSysTable> tables;

 private:
  enum class BlockKind { kOther, kFixedData, kIndexPages, kPackedData, kBad };
  BlockKind PlaceBlock(std::uint32_t blockNumber, bool report, std::int16_t* table);
  void ResetHeadersForReindex();
  void DropStaleKeyHeaders();
  void ReleaseTables();
  void CloseBlockFile();
  // OpenWorkingCopy's second half with the deferred working copy: the blocks read and
  // checked, then the block file on the document itself with its writes deferred; 2 when a
  // block was changed on its way in (the file system left open to read).
  OSErr OpenDeferringWorkingCopy(bool reopening, CXDataFile** heldDocument);
};

// The file system of the open local document; null when none is open (or the document is
// held on a server).
extern CFileSys* gFileSys;
// The document lifecycle installs the open document's file system (null: none).
void SetDocumentFileSystem(CFileSys* fileSys);
