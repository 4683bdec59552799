// Test support for the block file: a document file in a scratch folder with its block
// file, block check and superblock, made, closed and reopened the way the file system does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "storage/block_file.h"
#include "storage/file_test_util.h"
#include "storage/superblock.h"
#include "storage/test_schema.h"

class TestDocument {
 public:
  // A new empty file; Open makes blocks 0 and 1.
  explicit TestDocument(std::uint32_t blockSize = kPackedBlockSize, std::uint32_t lines = 64, bool growAhead = false)
      : mBlockSize(blockSize), mLines(lines), mGrowAhead(growAhead) {
    path = MakeScratchFolder() + "/books.brantovale";
    WriteTextFile(path, "");
  }
  ~TestDocument() { Discard(); }

  // Opens the file as the file system does (cache, block check, superblock); the
  // superblock read's result.
  OSErr Open(bool checked = true) {
    Discard();
    file = new CBlockFile(mBlockSize, mGrowAhead);
    file->Init();
    file->SetPath(path.c_str());
    file->CacheInit(mLines);
    OSErr result = file->Open(GENERIC_READ | GENERIC_WRITE);
    if (result != noErr) return result;
    if (checked) file->blockCheck = check = new CCRC(file);
    if (key) file->SetKey(key);
    superBlock = new CSuperBlock(file, &test_schema::TestSchema());
    file->superBlock = superBlock;
    return superBlock->Read();
  }

  // Writes back as the file system's flush does: map, superblock, dirty blocks.
  void Flush() {
    ASSERT_EQ(file->WriteResourceMap(MakeFourCharCode("BVD8")), noErr);
    ASSERT_EQ(superBlock->Write(), noErr);
    ASSERT_EQ(file->FlushCache(), noErr);
  }

  // Flush, then close and release everything.
  void Close() {
    Flush();
    Discard();
  }

  // Releases everything without writing.
  void Discard() {
    if (check) check->Dispose();
    if (superBlock) superBlock->Dispose();
    if (file) file->Dispose();
    check = nullptr;
    superBlock = nullptr;
    file = nullptr;
  }

  std::string path;
  CBlockFile* file = nullptr;
  CSuperBlock* superBlock = nullptr;
  CCRC* check = nullptr;
  const unsigned char* key = nullptr;  // the block encryption key given at open, if any

 private:
  std::uint32_t mBlockSize;
  std::uint32_t mLines;
  bool mGrowAhead;
};
