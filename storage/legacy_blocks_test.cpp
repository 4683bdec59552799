/*
 * Builds big-endian blocks number by number, passes them to the converter and reads the results
 * back as little-endian. Setters and getters use opposite orders, so a value with distinct bytes
 * reads back unchanged only if its bytes were reversed at its exact width. Copies taken before a
 * call show which bytes had to stay put. Bounded damage is tried in both modes: outside debug mode
 * the report throws, while in debug mode it returns and the partly converted block can be
 * examined. The last test takes a whole document through opening, reindexing, closing and copying
 * back, then checks the stored bytes.
 */
#include "storage/legacy_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "platform/ui_port.h"
#include "storage/block_encryption.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"

using namespace test_schema;

namespace {

// A block written the way older versions wrote it: every number big-endian.
struct OldBlock {
  // A tag of 0 writes nothing, which suits a bare record image or a block whose tag is written
  // later in little-endian order.
  explicit OldBlock(std::uint32_t size, std::uint16_t tag = 0) : bytes(size, 0) {
    if (tag) Put16(0, tag);
  }
  // The high byte goes first, so 0xABC1 is stored as AB C1 and BlockTag reads it as 0xC1AB, the
  // value the converter's switch expects. The at() calls throw when a test writes past the block.
  void Put16(std::size_t at, std::uint16_t value) {
    bytes.at(at) = std::uint8_t(value >> 8);
    bytes.at(at + 1) = std::uint8_t(value);
  }
  void Put32(std::size_t at, std::uint32_t value) {
    Put16(at, std::uint16_t(value >> 16));
    Put16(at + 2, std::uint16_t(value));
  }
  // The pattern depends on the absolute position and neighbours differ by 7 modulo 256, so a
  // reversed 2, 4 or 8 byte value inside a filled area cannot compare equal to the original. The
  // range is half open and, unlike in Put16, not bounds checked.
  void Fill(std::size_t from, std::size_t to, unsigned char seed) {
    for (std::size_t i = from; i < to; ++i) bytes[i] = std::uint8_t(seed + i * 7);
  }
  unsigned char* data() { return bytes.data(); }
  // Reads in the current order: before conversion it yields the swapped value, afterwards the one
  // given to Put16.
  std::uint16_t Get16(std::size_t at) const { return ReadLittle16(bytes.data() + at); }
  std::uint32_t Get32(std::size_t at) const { return ReadLittle32(bytes.data() + at); }

  std::vector<unsigned char> bytes;
};

class LegacyBlocksTest : public testing::Test {
 protected:
  // DebugMode is global and decides whether a damage report throws or returns and whether an
  // unknown tag is retagged, so each test starts with it off. Alerts are cleared because some
  // tests count them.
  void SetUp() override {
    DebugMode = 0;
    TheHeadlessUIPort().Reset();
    file = new CBlockFile(kFixedBlockSize, false);
    file->Init();
  }
  // Debug mode is switched off again here too, so that a test that turned it on does not change
  // how later tests in the process behave. The file is released through Dispose, not delete.
  void TearDown() override {
    DebugMode = 0;
    file->Dispose();
  }

  CBlockFile* file = nullptr;
  // As a member it outlives TearDown, so it is still there while the file is disposed of.
  StTestSchema schema;
};

TEST_F(LegacyBlocksTest, BlocksInTheCurrentOrderAreLeftAloneEveryTime) {
  std::vector<std::uint16_t> tags;
  // Relies on the plain tags being consecutive numbers from the superblock's to the packed
  // block's.
  for (std::uint16_t tag = kSuperBlockTag; tag <= kPackedDataBlockTag; ++tag) tags.push_back(tag);
  // Encrypted blocks are not of the older order either, in debug mode too.
  tags.push_back(EncryptedTagFor(kIndexPageBlockTag));
  // The same encrypted tag with its bytes exchanged must be recognised too; otherwise it would
  // reach the switch's default case, where debug mode would overwrite it with the index page tag.
  tags.push_back(SwapBytes16(EncryptedTagFor(kIndexPageBlockTag)));
  for (std::uint32_t debug : {0u, std::uint32_t(kDebugModeOn)}) {
    DebugMode = debug;
    for (std::uint16_t tag : tags) {
      OldBlock block(kFixedBlockSize);
      block.Fill(0, kFixedBlockSize, 3);
      // Written after Fill, which also covers the first two bytes, and in little-endian order,
      // since these blocks stand for ones that need no conversion.
      WriteLittle16(block.data(), tag);
      const std::vector<unsigned char> before = block.bytes;
      for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(SwapBlockByteOrder(file, block.data())) << std::hex << tag;
      EXPECT_EQ(block.bytes, before) << std::hex << tag;
    }
  }
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

TEST_F(LegacyBlocksTest, RecordFieldsAreConvertedByTheirType) {
  const TableDescriptor& table = TestSchema().tables[kAllTypes];
  // Type numbers start at 1 and the table holds its typed fields in that order from
  // kAllTypesFirst, so type 1 is the field at kAllTypesFirst itself.
  auto at = [&](int type) { return std::size_t(table.fields[kAllTypesFirst + type - 1].offset); };
  OldBlock record(std::uint32_t(table.RecordLength()));
  record.Fill(0, record.bytes.size(), 11);
  record.Put32(0, 7);  // Slot
  record.Put32(4, 9);  // SequenceNumber
  for (int type : {kLongField, kDateField, kDateTimeField, kFourCharField, kFloatField}) record.Put32(at(type), 0x01020304);
  for (int type : {kShortField, kTwoCharField, kBooleanField}) record.Put16(at(type), 0x0506);
  // Money is a 16-bit high part followed by a 32-bit low part, here 1 and 2. Each part is reversed
  // on its own; reversing all six bytes together would exchange the parts and make the first one
  // read as 2.
  const unsigned char money[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
  std::memcpy(record.data() + at(kMoneyField), money, 6);
  for (int i = 0; i < 8; ++i) record.bytes[at(kDoubleField) + i] = std::uint8_t(i + 1);
  const OldBlock old = record;

  // The header fields and the others in two calls, as the server proxy does, or in one.
  OldBlock split = record;
  // Converts fields 0 to 3 only. Reversing is its own inverse, so the two calls must not overlap:
  // a header field converted by both would be back in big-endian order.
  SwapRecordByteOrder(table, split.data(), true, false);
  EXPECT_EQ(split.Get32(0), 7u);
  EXPECT_EQ(split.Get32(at(kLongField)), old.Get32(at(kLongField))) << "fields from 4 on wait for the second call";
  SwapRecordByteOrder(table, split.data(), false, true);
  EXPECT_EQ(split.Get32(0), 7u) << "the second call leaves the header alone";
  SwapRecordByteOrder(table, record.data(), true, true);
  EXPECT_EQ(split.bytes, record.bytes);

  EXPECT_EQ(record.Get32(4), 9u);
  for (int type : {kLongField, kDateField, kDateTimeField, kFourCharField, kFloatField}) {
    EXPECT_EQ(record.Get32(at(type)), 0x01020304u) << type;
  }
  for (int type : {kShortField, kTwoCharField, kBooleanField}) EXPECT_EQ(record.Get16(at(type)), 0x0506) << type;
  EXPECT_EQ(record.Get16(at(kMoneyField)), 1);
  EXPECT_EQ(record.Get32(at(kMoneyField) + 2), 2u);
  // The double was stored as bytes 1 to 8 and is reversed as one 8-byte unit, giving 8 down to 1.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(record.bytes[at(kDoubleField) + i], 8 - i);
  // These types have no reversal width, so their bytes must match the image from before the call,
  // whatever the field's length.
  for (int type : {kCharField, kTextField, kByteField, kBinaryField}) {
    const FieldDescriptor& field = table.fields[kAllTypesFirst + type - 1];
    EXPECT_EQ(0, std::memcmp(record.data() + field.offset, old.bytes.data() + field.offset, std::size_t(field.length)))
        << type;
  }
}

TEST_F(LegacyBlocksTest, AFixedSlotBlockConvertsItsWholeRecordsOnly) {
  const TableDescriptor& things = TestSchema().tables[kThings];
  const std::uint32_t R = std::uint32_t(things.RecordLength());
  const std::uint32_t slots = (kFixedBlockSize - 12) / R;
  // Without a remainder after the last whole record there would be no tail bytes, and the check
  // that they stay unconverted would compare nothing.
  ASSERT_NE((kFixedBlockSize - 12) % R, 0u);
  OldBlock block(kFixedBlockSize, 0xABC1);
  // The table number is in the block header, which is converted first; the record conversion needs
  // it in the current order to find the field layout.
  block.Put16(2, kThings);
  block.Put32(4, 5);
  block.Fill(12 + slots * R, kFixedBlockSize, 40);
  const std::uint32_t number = std::uint32_t(things.fields[kThingNumber].offset);
  for (std::uint32_t i = 0; i < slots; ++i) block.Put32(12 + i * R + number, 1000 + i);
  const OldBlock old = block;

  EXPECT_TRUE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(BlockTag(block.data()), kFixedDataBlockTag);
  EXPECT_EQ(block.Get16(2), kThings);
  EXPECT_EQ(block.Get32(4), 5u);
  for (std::uint32_t i = 0; i < slots; ++i) EXPECT_EQ(block.Get32(12 + i * R + number), 1000 + i);
  EXPECT_TRUE(std::equal(block.bytes.begin() + 12 + slots * R, block.bytes.end(), old.bytes.begin() + 12 + slots * R));
  // The first call also converted the tag, so the block now counts as current. This is what keeps
  // a second call from reversing the records back.
  EXPECT_FALSE(SwapBlockByteOrder(file, block.data())) << "converted once only";

  OldBlock unknown(kFixedBlockSize, 0xABC1);
  // The table count is one past the last valid table number, the smallest value the range check
  // refuses. With debug mode off the resulting report throws.
  unknown.Put16(2, kTableCount);  // no such table
  EXPECT_THROW(SwapBlockByteOrder(file, unknown.data()), FatalExit);
}

TEST_F(LegacyBlocksTest, IndexPagesSwapCountAndDescriptorAndConvertKeysByType) {
  OldBlock block(kFixedBlockSize, 0xABC2);
  block.Put16(2, 0xFFFF);
  // Pages of 1020 bytes follow the 12-byte block header without gaps, so page 1 starts at 1032.
  auto page = [](int k) { return std::size_t(12 + k * 1020); };
  // Page 0: three entries of a long key (descriptor: length 4 / 2 in the high nibble, type 1).
  block.bytes[page(0)] = 0x21;
  block.bytes[page(0) + 1] = 3;
  // The three links lie at 2, 6 and 10. The one at 6 shares its place with the free page mark, so
  // a page in use must not have 0xFFFFFFFF there.
  block.Put32(page(0) + 2, 0x11), block.Put32(page(0) + 6, 0x22), block.Put32(page(0) + 10, 0x33);
  for (int j = 0; j < 3; ++j) {
    // An entry is two 32-bit numbers and then the key. With a 4-byte key the stride is 4 + 8 = 12,
    // so entry 1 starts at 26 and its key at 34.
    block.Put32(page(0) + 14 + j * 12, 0x100 + j);
    block.Put32(page(0) + 18 + j * 12, 0x200 + j);
    block.Put32(page(0) + 22 + j * 12, 0x300 + j);
  }
  // Page 1: free, with its link first; the rest of it is left as it is.
  block.Fill(page(1), page(2), 9);
  block.Put32(page(1), 0x1234);
  // The mark has the same bytes in both orders, so the converter can test it before converting
  // anything in the page.
  block.Put32(page(1) + 6, 0xFFFFFFFF);
  // Page 2: one entry of a text key of 8 bytes (type 12): the key bytes stay.
  block.bytes[page(2)] = 0x4C;
  // Descriptor 0x4C gives a key length of 4 * 2 = 8 and type 12, which has no reversal width. The
  // entry's two numbers are converted while its key is not.
  block.bytes[page(2) + 1] = 1;
  block.Put32(page(2) + 14, 0x400), block.Put32(page(2) + 18, 0x500);
  // The literal is split because A to E are hex digits and would otherwise be taken into the \x05
  // escape. The key is a length byte of 5, five letters and two zero bytes of padding.
  std::memcpy(block.data() + page(2) + 22, "\x05" "ABCDE\0\0", 8);
  const OldBlock old = block;

  EXPECT_TRUE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(block.Get16(2), 0xFFFF);
  // The older layout has the descriptor first and the count second; the current one has them the
  // other way round. Both are single bytes, so they change places instead of being reversed as
  // numbers.
  EXPECT_EQ(block.bytes[page(0)], 3);
  EXPECT_EQ(block.bytes[page(0) + 1], 0x21);
  EXPECT_EQ(block.Get32(page(0) + 2), 0x11u);
  EXPECT_EQ(block.Get32(page(0) + 10), 0x33u);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(block.Get32(page(0) + 14 + j * 12), 0x100u + j);
    EXPECT_EQ(block.Get32(page(0) + 18 + j * 12), 0x200u + j);
    EXPECT_EQ(block.Get32(page(0) + 22 + j * 12), 0x300u + j);
  }
  EXPECT_EQ(block.Get32(page(1)), 0x1234u);
  EXPECT_TRUE(std::equal(old.bytes.begin() + page(1) + 4, old.bytes.begin() + page(2), block.bytes.begin() + page(1) + 4));
  EXPECT_EQ(block.Get32(page(2) + 18), 0x500u);
  EXPECT_EQ(0, std::memcmp(block.data() + page(2) + 22, "\x05" "ABCDE\0\0", 8));
}

TEST_F(LegacyBlocksTest, AnIndexPageCountBeyondThePageIsBoundedAndReported) {
  // The last page of the block claims 200 entries of 12 bytes (83 fit); the others are free.
  OldBlock block(kFixedBlockSize, 0xABC2);
  // Marking the first three pages free limits their conversion to the link, so only the last page
  // can cause the report.
  for (std::size_t page = 12; page < 12 + 3 * 1020; page += 1020) block.Put32(page + 6, 0xFFFFFFFF);
  const std::size_t last = 12 + 3 * 1020;
  block.bytes[last] = 0x21;
  block.bytes[last + 1] = 200;
  // Entries start at 14, leaving 1006 bytes, and 1006 / 12 gives 83 whole entries. The last one,
  // number 82, starts at 998 and its key at 1006, so this checks that bounding the count does not
  // drop an entry that fits.
  block.Put32(last + 14 + 82 * 12 + 8, 0x0102);  // the key of the last entry inside the page
  block.Fill(last + 1020, kFixedBlockSize, 5);
  // Conversion is done in place before the damage is reported, so the block that throws is already
  // altered. The debug mode run needs an untouched one.
  OldBlock copy = block;
  EXPECT_THROW(SwapBlockByteOrder(file, copy.data()), FatalExit);

  DebugMode = kDebugModeOn;  // the report returns: only the page's own entries change
  const OldBlock old = block;
  EXPECT_TRUE(SwapBlockByteOrder(file, block.data()));
  // The excessive count itself is kept and only moved to byte 0; bounding limits the loop, not the
  // stored value.
  EXPECT_EQ(block.bytes[last], 200);
  EXPECT_EQ(block.Get32(last + 14 + 82 * 12 + 8), 0x0102u);
  EXPECT_TRUE(std::equal(old.bytes.begin() + long(last) + 1020, old.bytes.end(), block.bytes.begin() + long(last) + 1020));
}

TEST_F(LegacyBlocksTest, ASuperBlockConvertsEveryHeaderAndNothingAfterThem) {
  OldBlock block(kFixedBlockSize, 0xABC0);
  block.bytes[12] = 1;  // version and size code are single bytes
  block.Put32(14, 0x0A0B0C0D), block.Put32(18, 0x1000), block.Put32(26, 0x2000), block.Put32(30, 77);
  // 35 and 120 are the largest counts accepted, so every header the limits allow is converted
  // here.
  block.Put16(22, 35);
  block.Put16(24, 120);
  std::size_t at = 34;
  // A file header is 2 + 5 * 4 = 22 bytes, so 35 of them run from 34 to 804.
  for (int i = 0; i < 35; ++i, at += 22) {
    block.Put16(at, std::uint16_t(i));
    for (int w = 0; w < 5; ++w) block.Put32(at + 2 + 4 * w, std::uint32_t(i * 10 + w));
  }
  // Key headers follow directly: 2 + 2 + 4 + 2 = 10 bytes each, so 120 of them end at 2004, where
  // the bytes that must stay unchanged begin.
  for (int i = 0; i < 120; ++i, at += 10) {
    block.Put16(at, std::uint16_t(i % 35)), block.Put16(at + 2, std::uint16_t(i)), block.Put32(at + 4, 0x5000u + i);
    block.Put16(at + 8, std::uint16_t(i % 4));
  }
  block.Fill(at, kFixedBlockSize, 21);  // the schema signature and what follows
  const OldBlock old = block;

  ASSERT_TRUE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(block.bytes[12], 1);
  EXPECT_EQ(block.Get32(14), 0x0A0B0C0Du);
  EXPECT_EQ(block.Get32(30), 77u);
  EXPECT_EQ(block.Get16(22), 35);
  EXPECT_EQ(block.Get16(24), 120);
  at = 34;
  for (int i = 0; i < 35; ++i, at += 22) {
    EXPECT_EQ(block.Get16(at), i);
    for (int w = 0; w < 5; ++w) EXPECT_EQ(block.Get32(at + 2 + 4 * w), std::uint32_t(i * 10 + w));
  }
  for (int i = 0; i < 120; ++i, at += 10) {
    EXPECT_EQ(block.Get16(at + 2), i);
    EXPECT_EQ(block.Get32(at + 4), 0x5000u + i);
    EXPECT_EQ(block.Get16(at + 8), i % 4);
  }
  EXPECT_TRUE(std::equal(block.bytes.begin() + long(at), block.bytes.end(), old.bytes.begin() + long(at)));
}

// An application data block whose directory names the sections below.
OldBlock ApplDataBlock(std::uint16_t d7) {
  // Positions count from the payload, 12 bytes into the block, and the directory takes the first
  // 20. So 20 to 28 holds two 4-byte values, 28 to 32 two 2-byte values and 32 to 48 two 8-byte
  // values; d7 places the tables.
  OldBlock block(kFixedBlockSize, 0xABC4);
  const std::uint16_t d[10] = {20, 28, 32, 48, 48, 48, 48, d7, 3000, 3100};
  for (int i = 0; i < 10; ++i) block.Put16(12 + 2 * i, d[i]);
  block.Fill(32, kFixedBlockSize, 1);
  block.Put32(12 + 20, 0x01020304), block.Put32(12 + 24, 0x05060708);  // two longs
  block.Put16(12 + 28, 0x0102), block.Put16(12 + 30, 0x0304);           // two shorts
  return block;
}

TEST_F(LegacyBlocksTest, ApplicationDataFollowsItsDirectoryInsideThePayload) {
  OldBlock block = ApplDataBlock(100);
  block.Put16(12 + 100, 0x0A0B);
  // The four runs start at 82, 450, 818 and 1186 from d7, each 92 * 4 = 368 bytes. With d7 at 100
  // the last value is at 100 + 1186 + 364 = 1650 of the payload, well before d8.
  block.Put32(12 + 100 + 1186 + 91 * 4, 0x0C0D0E0F);  // the last value of the last run
  const OldBlock old = block;
  ASSERT_TRUE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(block.Get16(12), 20);
  EXPECT_EQ(block.Get16(12 + 14), 100);
  EXPECT_EQ(block.Get32(12 + 20), 0x01020304u);
  EXPECT_EQ(block.Get32(12 + 24), 0x05060708u);
  EXPECT_EQ(block.Get16(12 + 28), 0x0102);
  EXPECT_EQ(block.Get16(12 + 30), 0x0304);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block.bytes[12 + 32 + i], old.bytes[12 + 39 - i]);  // a double
  EXPECT_EQ(block.Get16(12 + 100), 0x0A0B);
  EXPECT_EQ(block.Get32(12 + 100 + 1186 + 91 * 4), 0x0C0D0E0Fu);
  // Bytes sections: d3 to d7 (past the doubles) and from d8 on.
  EXPECT_TRUE(std::equal(old.bytes.begin() + 12 + 48, old.bytes.begin() + 12 + 100, block.bytes.begin() + 12 + 48));
  EXPECT_TRUE(std::equal(old.bytes.begin() + 12 + 3000, old.bytes.end(), block.bytes.begin() + 12 + 3000));

  // Positions out of order convert nothing of their section.
  OldBlock reversed(kFixedBlockSize, 0xABC4);
  // The first section would run from 28 to 20, a count of (20 - 28) / 4 = -2. A count of zero or
  // less is treated as an empty section and not as damage, so nothing is reported.
  const std::uint16_t d[10] = {28, 20, 20, 20, 20, 20, 20, 200, 3000, 3000};
  for (int i = 0; i < 10; ++i) reversed.Put16(12 + 2 * i, d[i]);
  reversed.Put32(12 + 28, 0x01020304);
  ASSERT_TRUE(SwapBlockByteOrder(file, reversed.data()));
  // The bytes are still big-endian, so the little-endian read shows them reversed.
  EXPECT_EQ(reversed.Get32(12 + 28), 0x04030201u);
}

TEST_F(LegacyBlocksTest, ApplicationDataRunsPastThePayloadAreClampedAndReported) {
  // d7 near the end: the table runs would pass the end of the block.
  const std::uint16_t d7 = kFixedBlockSize - 12 - 100;
  // Only 100 payload bytes remain from d7. The first run starts at 82 and is cut to 18 / 4 = 4
  // whole values; the other three start beyond the payload, and these cause the report.
  OldBlock copy = ApplDataBlock(d7);
  EXPECT_THROW(SwapBlockByteOrder(file, copy.data()), FatalExit);

  DebugMode = kDebugModeOn;
  OldBlock block = ApplDataBlock(d7);
  block.Put32(12 + d7 + 82, 0x01020304);
  block.Put32(12 + d7 + 82 + 12, 0x05060708);  // the last whole value of the clamped run
  EXPECT_TRUE(SwapBlockByteOrder(file, block.data()));  // the sanitizers see no access past the block
  EXPECT_EQ(block.Get32(12 + d7 + 82), 0x01020304u);
  EXPECT_EQ(block.Get32(12 + d7 + 82 + 12), 0x05060708u);
}

TEST_F(LegacyBlocksTest, AnUnknownOlderKindIsLeftAloneOrInDebugModeMarkedAsIndex) {
  OldBlock block(kFixedBlockSize, 0xABC6);  // packed blocks never were big-endian
  // Starts at 2 to keep the tag.
  block.Fill(2, kFixedBlockSize, 4);
  const OldBlock old = block;
  EXPECT_FALSE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(block.bytes, old.bytes);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());

  DebugMode = kDebugModeOn;
  EXPECT_TRUE(SwapBlockByteOrder(file, block.data()));
  EXPECT_EQ(BlockTag(block.data()), kIndexPageBlockTag);
  // Only the tag is rewritten: the rest of the header and the payload are neither reversed nor
  // cleared.
  EXPECT_TRUE(std::equal(block.bytes.begin() + 2, block.bytes.end(), old.bytes.begin() + 2));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Bad block type");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "Block will be marked as index");
}

// A whole document of an older version, written big-endian block by block: superblock,
// application data and one block of Things records. It opens through the working copy,
// reindexes, and is stored in the current order.
TEST_F(LegacyBlocksTest, AnOlderDocumentOpensConvertedAndIsSavedInTheCurrentOrder) {
  const std::uint32_t B = kFixedBlockSize;
  const SchemaDescriptor& tables = TestSchema();
  OldBlock super(B, 0xABC0);
  super.bytes[12] = 1;  // version 1: no schema signature
  super.Put16(22, std::uint16_t(tables.tableCount));
  super.Put16(24, std::uint16_t(tables.keyCount));
  super.Put32(30, 3);
  std::size_t at = 34;
  for (int t = 0; t < tables.tableCount; ++t, at += 22) {
    super.Put16(at, std::uint16_t(t));
    super.Put32(at + 2, t == kThings ? 1 : 0);   // data blocks
    super.Put32(at + 10, t == kThings ? 4 : 1);  // last SequenceNumber
    super.Put32(at + 14, t == kThings ? 3 : 0);  // records
  }
  for (int t = 0; t < tables.tableCount; ++t) {
    for (int f = 0; f < tables.tables[t].fieldCount; ++f, at += tables.tables[t].fields[f].IsIndexed() ? 10 : 0) {
      if (!tables.tables[t].fields[f].IsIndexed()) continue;
      super.Put16(at, std::uint16_t(t));
      super.Put16(at + 2, std::uint16_t(f));
    }
  }
  // Apart from its tag the block stays zero, so its first three sections are empty and the tables
  // at d7 = 0 reverse only zeros, without a report.
  OldBlock appl(B, 0xABC4);
  OldBlock data(B, 0xABC1);
  data.Put16(2, kThings);
  const TableDescriptor& things = tables.tables[kThings];
  const std::uint32_t R = std::uint32_t(things.RecordLength());
  // Stored out of key order and with a negative number, so the later walk gives the right sequence
  // only if the values were converted before the index was built.
  const std::int32_t numbers[] = {30, -10, 20};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::size_t record = 12 + i * R;
    data.Put32(record + kSlotOffset, i);
    data.Put32(record + kSequenceNumberOffset, i + 1);
    data.Put32(record + kFreeOffset, kRecordInUse);
    data.Put32(record + std::size_t(things.fields[kThingNumber].offset), std::uint32_t(numbers[i]));
    data.bytes[record + std::size_t(things.fields[kThingName].offset)] = 1;
    data.bytes[record + std::size_t(things.fields[kThingName].offset) + 1] = std::uint8_t('a' + i);
    // A high part of 0 and a low part of 100, 200 or 300, each written as a number of its own
    // width.
    data.Put16(record + std::size_t(things.fields[kThingAmount].offset), 0);
    data.Put32(record + std::size_t(things.fields[kThingAmount].offset) + 2, 100 * (i + 1));
  }
  std::string document;
  std::uint32_t address = 0;
  // The order fixes the addresses: superblock at 0, application data at B, records at 2 * B. The
  // checks on the saved file rely on it.
  for (OldBlock* block : {&super, &appl, &data}) {
    // Stamped when the block's contents are complete, with its byte position in the document as
    // the address.
    StampBlockCheck(block->data(), B, address);
    document.append(reinterpret_cast<const char*>(block->data()), B);
    address += B;
  }
  const std::string path = MakeScratchFolder() + "/old.brantovale";
  WriteTextFile(path, document);

  NeedsReindex = false;
  auto* fs = new CFileSys(&tables, false, 0);
  CFileSpec spec;
  spec.SetPath(path.c_str());
  fs->SetFilePath(spec);
  CXDataFile* held = nullptr;
  ASSERT_EQ(fs->OpenWorkingCopy(false, &held), noErr);
  // The document was written without index pages, so the keys must be built from the converted
  // records before they can be walked.
  ASSERT_EQ(fs->ReIndex(false), noErr);
  CLFile* table = fs->Table(kThings);
  EXPECT_EQ(table->FileHdr()->recordCount, 3u);
  std::vector<std::int32_t> inKeyOrder;
  std::vector<std::int64_t> amounts;
  // Holds the record's data without its header, hence the shorter length.
  std::vector<unsigned char> record(R - kRecordHeaderBytes);
  for (std::uint32_t found : record_test::WalkKey(table->Key(1))) {
    table->SetCurrentSlot(found);
    ASSERT_EQ(table->ReadRecord(record.data()), noErr);
    const record_test::Thing thing = record_test::ThingFromData(record.data());
    inKeyOrder.push_back(thing.number);
    amounts.push_back(thing.cents);
  }
  EXPECT_EQ(inKeyOrder, (std::vector<std::int32_t>{-10, 20, 30}));
  // Amounts follow their records into key order: -10 was the second record written, 20 the third
  // and 30 the first.
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{200, 300, 100}));

  // Closing comes before the copy back, and both files stay allocated until the copy is done
  // because it uses them.
  ASSERT_EQ(fs->Close(true), noErr);
  ASSERT_EQ(CopyTempToOrigAndDelete(held, fs->blockFile), noErr);
  held->Dispose();
  fs->Dispose();
  const std::string saved = ReadTextFile(path);
  const auto* bytes = reinterpret_cast<const unsigned char*>(saved.data());
  EXPECT_EQ(ReadLittle16(bytes), kSuperBlockTag);
  EXPECT_EQ(ReadLittle16(bytes + B), kApplDataBlockTag);
  EXPECT_EQ(ReadLittle16(bytes + 2 * B), kFixedDataBlockTag);
  // The first slot still holds 30: the index supplies the key order, and the records stay where
  // they were.
  EXPECT_EQ(ReadLittle32(bytes + 2 * B + 12 + things.fields[kThingNumber].offset), 30u);
  for (std::uint32_t b = 0; b < saved.size() / B; ++b) EXPECT_TRUE(VerifyBlockCheck(bytes + b * B, B, b * B)) << b;
}

}  // namespace
