// CPackedRecordReader: reads the packed records of one table for a walk over many of them
// (scans, sorts, expression searches), keeping the block of the last record found so that
// records of one block are found without a cache lookup each: first where the last record
// found ends (a walk in slot order meets a block's records in the order they lie, so it
// needs no offset index, nor the walk of the whole block that notes one), then through the
// block's offset index.
// Records it cannot find this way (a fixed-slot table, a block not yet indexed under its
// version, a missing record) are left to the record file's own read, which reports them.
#pragma once

#include <cstdint>

class CBlockFile;
class CLFile;
class CPackMan;

// Borrows the table file. The block kept is valid only while nothing else uses the block
// cache: the holder calls Forget after any key lookup or record file read between finds.
class CPackedRecordReader {
 public:
  explicit CPackedRecordReader(CLFile* file);
  // The packed record (header and entries) at the record address, or null when this reader
  // cannot find it (the caller then reads through the record file).
  const unsigned char* Find(std::uint32_t recordAddress);
  // Drops the kept block.
  void Forget() { mBlockAddress = 0; }

 private:
  CPackMan* mPackMan = nullptr;  // null for a fixed-slot table
  CBlockFile* mBlockFile = nullptr;
  std::uint32_t mBlockAddress = 0;
  std::uint32_t mBlockSize = 0;
  std::uint64_t mVersion = 0;
  const unsigned char* mBlock = nullptr;
  std::uint32_t mNext = 0;  // where the last record found in the kept block ends
};
