/*
 * Checks the superblock by making small documents, reading their bytes back from disk and
 * comparing them at fixed offsets, then patching those bytes and opening the file again. The
 * offsets are written out as numbers, so a change to the layout fails here even when reading and
 * writing still agree with each other. NeedsReindex is shared by the whole process, so the fixture
 * clears it before each test and some tests clear it between steps. Encryption and the older byte
 * order have tests of their own, with helpers that build such files.
 */
#include "storage/superblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/failure.h"
#include "platform/ui_port.h"
#include "storage/block_file_test_util.h"

namespace {

using namespace test_schema;

// 8,192 bytes, so a new document of two blocks is 16,384 bytes long.
constexpr std::uint32_t B = kPackedBlockSize;

// Each char goes through an unsigned byte first. Where char is signed, a byte such as 0xC0 would
// otherwise be extended and spoil the upper half.
std::uint16_t Little16(const std::string& bytes, std::size_t at) {
  return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  return Little16(bytes, at) | std::uint32_t(Little16(bytes, at + 2)) << 16;
}

// Overwrites width bytes in place, lowest first: 0x1234 with width 2 becomes 34 12. The string
// must already reach that far.
void PutLittle(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = char(value >> (8 * i));
}

class SuperBlockTest : public testing::Test {
 protected:
  void SetUp() override {
    // Read never clears the flag, so one left by an earlier test would make the EXPECT_FALSE
    // checks fail.
    NeedsReindex = false;
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override { TheHeadlessUIPort().Reset(); }

  // A made and closed document; its bytes.
  std::string MakeDocument() {
    EXPECT_EQ(doc.Open(), noErr);
    // The document is closed before its bytes are read, so that they include what closing writes.
    doc.Close();
    return ReadTextFile(doc.path);
  }
  // Replaces the file's bytes and reads the superblock without the block check (the
  // patched blocks no longer verify).
  OSErr ReadPatched(const std::string& bytes) {
    WriteTextFile(doc.path, bytes);
    return doc.Open(false);
  }

  StTestSchema schema;
  TestDocument doc;
};

TEST_F(SuperBlockTest, AnEmptyFileBecomesBlocksZeroAndOne) {
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->blockCount, 2u);
  EXPECT_EQ(doc.superBlock->version, 2);
  doc.Close();

  std::string bytes = ReadTextFile(doc.path);
  ASSERT_EQ(bytes.size(), 2 * B);
  EXPECT_EQ(Little16(bytes, 0), kSuperBlockTag);
  EXPECT_EQ(Little16(bytes, B), kApplDataBlockTag);
  EXPECT_EQ(bytes[12], 2);                            // version
  EXPECT_EQ(bytes[13], 1);                            // size code of 8192
  EXPECT_EQ(Little32(bytes, 30), 2u);                 // block count
  EXPECT_EQ(Little16(bytes, 22), kTableCount);        // a file header per table...
  EXPECT_EQ(Little16(bytes, 24), TestSchema().keyCount);  // ...and a key header per index
  // With 4 tables and 10 indexes this is 34 + 88 + 100 = 222.
  std::size_t signatureAt = 34 + kTableCount * 22 + TestSchema().keyCount * 10;
  EXPECT_EQ(Little32(bytes, signatureAt), SchemaSignature(TestSchema()));

  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_FALSE(NeedsReindex);
  CFileHdr* header = doc.superBlock->GetFileHdr(kParents);
  // The sequence number is the one value of a new file header that does not start at 0.
  EXPECT_EQ(header->lastSequenceNumber, 1u);
  EXPECT_EQ(header->recordCount + header->dataBlockCount + header->slotCount + header->freeSlotHead, 0u);
}

TEST_F(SuperBlockTest, HeadersSurviveAWriteAndARead) {
  ASSERT_EQ(doc.Open(), noErr);
  CFileHdr* file = doc.superBlock->GetFileHdr(kThings);
  // Not a real slot address. Its four different bytes show up a wrong byte order or a shifted
  // field.
  file->freeSlotHead = 0x12345678;
  file->lastSequenceNumber = 41;
  file->recordCount = 40;
  file->dataBlockCount = 3;
  file->slotCount = 45;
  CKeyHdr* key = doc.superBlock->GetKeyHdr(kThings, kThingName);
  key->root = 5 * B + 12;
  key->levels = 2;
  doc.superBlock->freeSlotHead = 7 * B + 12;
  doc.superBlock->resourceMapBlock = 0;
  doc.Close();

  // The offsets below are 34, where the file headers begin, plus each field's place: the free slot
  // head at 34 + 6 = 40 and the slot count at 34 + 18 = 52.
  std::string bytes = ReadTextFile(doc.path);
  // Things is the first file header: table, data blocks, free head, last number, records, slots.
  EXPECT_EQ(Little16(bytes, 34), kThings);
  EXPECT_EQ(Little32(bytes, 36), 3u);
  EXPECT_EQ(Little32(bytes, 40), 0x12345678u);
  EXPECT_EQ(Little32(bytes, 44), 41u);
  EXPECT_EQ(Little32(bytes, 48), 40u);
  EXPECT_EQ(Little32(bytes, 52), 45u);
  EXPECT_EQ(Little32(bytes, 18), 7 * B + 12);

  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->GetFileHdr(kThings)->slotCount, 45u);
  CKeyHdr* back = doc.superBlock->GetKeyHdr(kThings, kThingName);
  EXPECT_EQ(back->root, 5 * B + 12);
  EXPECT_EQ(back->levels, 2);
  EXPECT_EQ(doc.superBlock->freeSlotHead, 7 * B + 12);
}

// Each case spoils one thing in a document that otherwise opens, so the result names the check
// that caught it.
TEST_F(SuperBlockTest, ReadRefusesFilesThatAreNotUsableDocuments) {
  const std::string good = MakeDocument();
  struct Case {
    const char* what;
    void (*patch)(std::string& bytes);
    OSErr expected;
  };
  const Case cases[] = {
      {"begins with RD", [](std::string& b) { b[0] = 'R', b[1] = 'D'; }, kForeignFileErr},
      {"unknown tag", [](std::string& b) { PutLittle(b, 0, 0x1234, 2); }, kNotSuperBlockErr},
      {"shorter than the header", [](std::string& b) { b.resize(20); }, kNotSuperBlockErr},
      {"36 file headers", [](std::string& b) { PutLittle(b, 22, 36, 2); }, kTooManyHeadersErr},
      {"121 key headers", [](std::string& b) { PutLittle(b, 24, 121, 2); }, kTooManyHeadersErr},
      {"negative header count", [](std::string& b) { PutLittle(b, 24, 0xFFFF, 2); }, kTooManyHeadersErr},
      {"version 3", [](std::string& b) { b[12] = 3; }, kVersionTooNewErr},
      {"more blocks than the file holds", [](std::string& b) { PutLittle(b, 30, 3, 4); }, kFileTooShortErr},
      // Counts of the first file header that the file cannot hold are refused before
      // anything is sized by them (a slot map of 0x7fffffff entries would take 8 GiB).
      {"slot count 0x7fffffff", [](std::string& b) { PutLittle(b, 52, 0x7fffffff, 4); }, kFileTooShortErr},
      {"slot count one past the file", [](std::string& b) { PutLittle(b, 52, 2 * B / 16 + 1, 4); }, kFileTooShortErr},
      {"record count 0xffffffff", [](std::string& b) { PutLittle(b, 48, 0xffffffff, 4); }, kFileTooShortErr},
      {"encrypted without a key", [](std::string& b) { PutLittle(b, 0, kEncryptedSuperBlockTag, 2); },
       kNoKeyMaterialErr},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case keeps one patch from adding to the next.
    std::string bytes = good;
    c.patch(bytes);
    EXPECT_EQ(ReadPatched(bytes), c.expected) << c.what;
  }
  // A partial last block is fine while the whole blocks cover the count.
  EXPECT_EQ(ReadPatched(good + std::string(100, '\0')), noErr);
  // The most slots a file of two blocks can have held is fine.
  std::string most = good;
  // The limit itself, 16,384 / 16 = 1,024 slots. The case above with 1,025 is refused, so the two
  // hold the boundary from both sides.
  PutLittle(most, 52, 2 * B / 16, 4);
  EXPECT_EQ(ReadPatched(most), noErr);
}

// Opens the same plain file twice, with encryption on both times, and changes only the answer to
// the question.
TEST_F(SuperBlockTest, APlainFileOpenedWithEncryptionOnAsksFirst) {
  const std::string good = MakeDocument();
  WriteTextFile(doc.path, good);
  auto openWithEncryption = [&] {
    doc.Discard();
    doc.file = new CBlockFile(B, false);
    doc.file->Init();
    doc.file->SetPath(doc.path.c_str());
    doc.file->CacheInit(16);
    EXPECT_EQ(doc.file->Open(GENERIC_READ), noErr);
    // Set before Read, which asks its question only when this is on.
    doc.file->encryptOnWrite = true;
    doc.superBlock = new CSuperBlock(doc.file, &TestSchema());
    doc.file->superBlock = doc.superBlock;
    return doc.superBlock->Read();
  };
  EXPECT_EQ(openWithEncryption(), kEncryptionDeclinedErr);  // headless: no "Encrypt"
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Encrypt this file?");
  // Answer 1 is the "Encrypt" button, the one value that lets Read go on.
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_EQ(openWithEncryption(), noErr);
  doc.Discard();
}

// Block 0 with the given file headers (tables) and key headers (pairs), stored signature.
std::string WithHeaders(std::string bytes, int fileHeaders, int keyHeaders, std::uint32_t signature) {
  PutLittle(bytes, 22, fileHeaders, 2);
  PutLittle(bytes, 24, keyHeaders, 2);
  std::size_t at = 34;
  for (int t = 0; t < fileHeaders; ++t, at += 22) {
    // Zeroed headers have slot and record counts of 0, so they pass the test against the file's
    // size whatever the header count.
    std::memset(&bytes[at], 0, 22);
    PutLittle(bytes, at, t, 2);
  }
  // The schema's own indexes first, then made-up ones.
  int made = 0;
  for (std::int16_t t = 0; t < kTableCount; ++t) {
    for (std::int16_t f = 0; f < TestSchema().tables[t].fieldCount; ++f) {
      // Once enough key headers are made the remaining fields are passed over, so asking for one
      // fewer than the schema has leaves out its last index.
      if (!TestSchema().tables[t].fields[f].IsIndexed() || made == keyHeaders) continue;
      std::memset(&bytes[at], 0, 10);
      PutLittle(bytes, at, t, 2);
      PutLittle(bytes, at + 2, f, 2);
      at += 10;
      ++made;
    }
  }
  for (; made < keyHeaders; ++made, at += 10) {
    std::memset(&bytes[at], 0, 10);
    // Table 30 is not in the schema, so these headers match none of its indexes and only raise the
    // count.
    PutLittle(bytes, at, 30, 2);
    PutLittle(bytes, at + 2, made, 2);
  }
  // at has moved past both tables, which is where Read looks for the signature.
  PutLittle(bytes, at, signature, 4);
  return bytes;
}

TEST_F(SuperBlockTest, TheLargestHeaderCountsOpenAndAskForAReindex) {
  const std::string good = MakeDocument();
  const std::uint32_t signature = SchemaSignature(TestSchema());
  // No panic here, although 35 headers are more than the schema's 4 tables: tables 0 to 3 are
  // among them, so none has to be added.
  ASSERT_EQ(ReadPatched(WithHeaders(good, 35, 120, signature)), noErr);
  EXPECT_EQ(doc.superBlock->fileHdrCount, 35);
  EXPECT_EQ(doc.superBlock->keyHdrCount, 120);
  EXPECT_TRUE(NeedsReindex);  // 120 key headers for a schema of 10 indexes
  EXPECT_EQ(ReadPatched(WithHeaders(good, 36, 10, signature)), kTooManyHeadersErr);
  EXPECT_EQ(ReadPatched(WithHeaders(good, 4, 121, signature)), kTooManyHeadersErr);
}

// The header counts are right in the first three readings, so there only the signature and the
// version decide the flag.
TEST_F(SuperBlockTest, ASignatureMismatchAsksForAReindexFromVersionTwo) {
  const std::string good = MakeDocument();
  const std::uint32_t signature = SchemaSignature(TestSchema());
  ASSERT_EQ(ReadPatched(WithHeaders(good, kTableCount, TestSchema().keyCount, signature)), noErr);
  EXPECT_FALSE(NeedsReindex);
  ASSERT_EQ(ReadPatched(WithHeaders(good, kTableCount, TestSchema().keyCount, signature + 1)), noErr);
  EXPECT_TRUE(NeedsReindex);
  // Cleared by hand, or the mismatch just read would still show after the version 1 file.
  NeedsReindex = false;
  std::string version1 = WithHeaders(good, kTableCount, TestSchema().keyCount, signature + 1);
  version1[12] = 1;
  ASSERT_EQ(ReadPatched(version1), noErr);
  EXPECT_FALSE(NeedsReindex);
  // A missing index header is made, and asks for a reindex.
  ASSERT_EQ(ReadPatched(WithHeaders(good, kTableCount, TestSchema().keyCount - 1, signature)), noErr);
  EXPECT_TRUE(NeedsReindex);
  // The missing header has been added by the time Read returns, so the count looks right and the
  // flag is the only sign left.
  EXPECT_EQ(doc.superBlock->keyHdrCount, TestSchema().keyCount);
}

// The file brings 5 headers, within the limit of 35, and the schema has 4 tables. Looking for
// table 0 finds none, and 5 being more than 4 is fatal.
TEST_F(SuperBlockTest, MoreFileHeadersThanTablesIsAPanic) {
  const std::string good = MakeDocument();
  std::string bytes = WithHeaders(good, kTableCount + 1, TestSchema().keyCount, 0);
  // File headers for tables 10 to 14: none of the schema's tables has one yet.
  for (int i = 0; i <= kTableCount; ++i) PutLittle(bytes, 34 + i * 22, 10 + i, 2);
  try {
    // The stored signature of 0 plays no part, because the failure comes before it is compared.
    ReadPatched(bytes);
    ADD_FAILURE() << "no panic";
  } catch (const FatalExit& exit) {
    EXPECT_NE(std::string(exit.what()).find("panic: too many fHdrs"), std::string::npos) << exit.what();
  }
}

TEST_F(SuperBlockTest, AFileKeepsTheBlockSizeItsSuperblockNames) {
  TestDocument large(16384);
  ASSERT_EQ(large.Open(), noErr);
  large.Close();
  // Opened by a file system made for 4 KiB blocks: the cache is laid out again.
  TestDocument small(4096, 2048);
  small.path = large.path;
  ASSERT_EQ(small.Open(), noErr);
  EXPECT_EQ(small.file->BlockSize(), 16384u);
  // The cache keeps its total size: 2,048 lines of 4 KiB take as much memory as 512 of 16 KiB.
  EXPECT_EQ(small.file->lineCount, 2048u / 4);
  EXPECT_EQ(small.superBlock->blockCount, 2u);
  unsigned char tag[2];
  // Block 1 starts at 16,384 only if the larger block size is really in use. With blocks of 4 KiB
  // this address would be block 4.
  ASSERT_EQ(small.file->ReadBytes(16384, tag, 2), noErr);
  EXPECT_EQ(ReadLittle16(tag), kApplDataBlockTag);
}

// Writes the document again with every 8,192-byte unit encrypted under key.
void EncryptDocument(const std::string& path, const std::string& plain, const unsigned char* key) {
  auto* writer = new CBlockFile(B, false);
  writer->Init();
  writer->SetPath(path.c_str());
  ASSERT_EQ(writer->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  // The key and the flag are set before anything is written, and the whole document then goes out
  // in one write from the start of the file.
  writer->SetKey(key);
  writer->encryptOnWrite = true;
  ASSERT_EQ(writer->SetMark(0, kMarkFromStart), noErr);
  ASSERT_EQ(writer->WriteSome(plain.data(), std::uint32_t(plain.size())), noErr);
  writer->Dispose();
}

TEST_F(SuperBlockTest, AnEncryptedDocumentOpensOnlyWithItsKey) {
  const std::string plain = MakeDocument();
  unsigned char key[kBlockEncryptionKeySize];
  unsigned char wrongKey[kBlockEncryptionKeySize];
  for (std::size_t i = 0; i < sizeof key; ++i) {
    // The two keys differ by one in every byte, wrapping at 256.
    key[i] = static_cast<unsigned char>(i * 7 + 1);
    wrongKey[i] = static_cast<unsigned char>(i * 7 + 2);
  }
  EncryptDocument(doc.path, plain, key);
  ASSERT_EQ(Little16(ReadTextFile(doc.path), 0), kEncryptedSuperBlockTag);

  doc.key = wrongKey;
  // The tag alone shows that the file is encrypted. That the key is wrong appears only when block
  // 0 fails its check.
  EXPECT_EQ(doc.Open(), kBadEncryptedSuperBlockErr);  // never opened half-read
  doc.key = key;
  ASSERT_EQ(doc.Open(), noErr);
  // Read turns this on from the tag. The later reads of other blocks depend on it staying on.
  EXPECT_TRUE(doc.file->decryptOnRead);
  EXPECT_EQ(doc.superBlock->blockCount, 2u);
  EXPECT_EQ(doc.superBlock->fileHdrCount, kTableCount);
  unsigned char tag[2];
  ASSERT_EQ(doc.file->ReadBytes(B, tag, 2), noErr);  // block 1, decrypted on its way in
  EXPECT_EQ(ReadLittle16(tag), kApplDataBlockTag);
}

// A stand-in for the byte-order conversion of older documents that knows only the header
// fields of a superblock without file or key headers.
bool SwapBareSuperBlock(CBlockFile*, unsigned char* block) {
  // The swapped tag marks a block in the other byte order. Any other block is left untouched and
  // reported as not converted.
  if (ReadLittle16(block) != SwapBytes16(kSuperBlockTag)) return false;
  auto reverse = [&](std::size_t at, int width) { std::reverse(block + at, block + at + width); };
  reverse(0, 2), reverse(2, 2), reverse(4, 4), reverse(8, 4);
  // The version and the size code at 12 and 13 are single bytes and need no reversal.
  for (std::size_t at : {14u, 18u, 26u, 30u}) reverse(at, 4);
  reverse(22, 2), reverse(24, 2);
  return true;
}

// The document is built by hand in big-endian order, with no file or key headers, so that the
// small converter above is enough for it.
TEST_F(SuperBlockTest, ABigEndianDocumentIsConvertedOnReadAndWrittenInTheCurrentOrder) {
  std::string bytes(2 * B, '\0');
  // Version 2 and size code 1 stand at 12 and 13, both header counts are 0, and the last four
  // bytes give a block count of 2.
  const unsigned char header[] = {0xAB, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  std::memcpy(bytes.data(), header, sizeof header);
  bytes[B] = char(0xAB), bytes[B + 1] = char(0xC4);
  for (std::uint32_t block : {0u, 1u}) {
    // Stamped after all the contents are in place, since later changes would make the check fail.
    // The block's address goes into the call too, so each block needs its own.
    StampBlockCheck(reinterpret_cast<unsigned char*>(bytes.data()) + block * B, B, block * B);
  }
  WriteTextFile(doc.path, bytes);

  // The converter is a global, so the earlier one is kept and put back for other tests.
  BlockByteOrderConverter saved = gSwapBlockByteOrder;
  gSwapBlockByteOrder = nullptr;
  EXPECT_EQ(doc.Open(), kNotSuperBlockErr);  // no converter: not a superblock
  gSwapBlockByteOrder = SwapBareSuperBlock;
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->blockCount, 2u);
  doc.Close();
  gSwapBlockByteOrder = saved;
  std::string written = ReadTextFile(doc.path);
  // Write puts out little-endian values whatever order was read, so opening and closing is enough
  // to convert block 0.
  EXPECT_EQ(Little16(written, 0), kSuperBlockTag);
  EXPECT_EQ(Little32(written, 30), 2u);
  EXPECT_TRUE(VerifyBlockCheck(reinterpret_cast<const unsigned char*>(written.data()), B, 0));
}

TEST_F(SuperBlockTest, ApplicationDataMapsToBlockOneAndTheAuxiliaryBlock) {
  ASSERT_EQ(doc.Open(), noErr);
  CSuperBlock* sb = doc.superBlock;
  EXPECT_EQ(sb->ApplDataAddress(0), B + 12);
  // The last usable position in block 1: B + 12 + (B - 13) = 2B - 1, the block's last byte.
  EXPECT_EQ(sb->ApplDataAddress(B - 13), 2 * B - 1);
  EXPECT_EQ(sb->auxBlock, 0u);

  const std::string first = "general data";
  const std::string second = "period data";
  ASSERT_EQ(sb->WriteApplData(first.data(), 0, std::uint32_t(first.size())), noErr);
  // One byte at the very end of the payload, to show that the boundary itself does not call for an
  // auxiliary block.
  ASSERT_EQ(sb->WriteApplData("z", B - 13, 1), noErr);
  EXPECT_EQ(sb->auxBlock, 0u);  // still inside block 1
  ASSERT_EQ(sb->WriteApplData(second.data(), B + 100, std::uint32_t(second.size())), noErr);
  // Blocks 0 and 1 exist already, so the new one is block 2 and its byte address is 2B.
  EXPECT_EQ(sb->auxBlock, 2 * B);
  EXPECT_EQ(sb->ApplDataAddress(B + 100), 2 * B + 12 + 100);
  // The run would end at B - 11, one past the payload of B - 12 bytes, and it begins too early for
  // the auxiliary block.
  EXPECT_THROW(sb->WriteApplData("xx", B - 13, 2), FatalExit);  // crosses into the unused bytes
  doc.Close();

  std::string bytes = ReadTextFile(doc.path);
  ASSERT_EQ(bytes.size(), 3 * B);
  EXPECT_EQ(Little32(bytes, 14), 2 * B);  // the auxiliary block's address
  EXPECT_EQ(Little16(bytes, 2 * B), kAuxApplDataBlockTag);
  EXPECT_EQ(bytes.substr(B + 12, first.size()), first);
  EXPECT_EQ(bytes[2 * B - 1], 'z');
  // Position B + 100 is 100 bytes into the auxiliary payload, which begins 12 bytes after 2B.
  EXPECT_EQ(bytes.substr(2 * B + 112, second.size()), second);

  // Opened again so that the auxiliary block's address must come from block 0 and not from memory.
  ASSERT_EQ(doc.Open(), noErr);
  std::string back(second.size(), '\0');
  ASSERT_EQ(doc.superBlock->ReadApplData(back.data(), B + 100, std::uint32_t(back.size())), noErr);
  EXPECT_EQ(back, second);
}

}  // namespace
