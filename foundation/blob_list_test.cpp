/*
 * Checks the blob list against blobs built by hand: Header and Record assemble the expected bytes,
 * which are compared with what the list writes or fed to ReadFrom. The fixture owns one list per
 * test, and Read and Write carry bytes in and out of it through temporary handles. Damaged input
 * is tried both from a table of named cases and by random edits, and each refusal is judged by
 * writing the list again and comparing it with an earlier blob. A Python script serves as a second
 * implementation, so that a mistake shared by our reader and writer still shows.
 */
#include "foundation/blob_list.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "foundation/checksum.h"
#include "foundation/memory.h"

namespace {

using ByteVector = std::vector<unsigned char>;

constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kPict = MakeFourCharCode("PICT");

// A null handle gives an empty vector, so a missing handle shows up as a failed comparison instead
// of a crash. Missing data and empty data look the same here.
ByteVector Bytes(Handle h) {
  if (!h || !*h) return {};
  auto* p = reinterpret_cast<unsigned char*>(*h);
  return ByteVector(p, p + GetHandleSize(h));
}

// The new handle belongs to the caller, who disposes it or passes it on to a call that takes it
// over, such as PutResource.
Handle HandleOf(const ByteVector& bytes) {
  Handle h = nullptr;
  PtrToHand(bytes.data(), &h, std::int32_t(bytes.size()));
  return h;
}

// Highest byte first: 80000001 becomes 04 C4 B4 01.
void Put32(ByteVector& v, std::uint32_t x) {
  for (int shift = 24; shift >= 0; shift -= 8) v.push_back(std::uint8_t(x >> shift));
}

// The count is written as given and not tied to the records that follow, so a test can announce
// more records than it adds. In the blob the count comes last of the four words, although it is
// the first parameter.
ByteVector Header(std::uint32_t count, std::uint32_t version = 1, std::uint32_t reserved = 0) {
  ByteVector v = {'M', 'o', 'o', 'M'};
  Put32(v, version);
  Put32(v, reserved);
  Put32(v, count);
  return v;
}

// Appends 12 header bytes and the data. The id is shifted as an unsigned value, so -2 becomes FF
// FE. The length here matches the data; cases with a false length write their words with Put32 or
// cut the blob afterwards.
void Record(ByteVector& v, FourCharCode type, std::int16_t id, const ByteVector& data) {
  Put32(v, std::uint32_t(data.size()));
  Put32(v, type);
  v.push_back(std::uint8_t(std::uint16_t(id) >> 8));
  v.push_back(std::uint8_t(id));
  v.push_back(0);
  v.push_back(0);
  v.insert(v.end(), data.begin(), data.end());
}

class BlobListTest : public testing::Test {
 protected:
  // The resources must go before the list's storage, since Dispose does not free them.
  void TearDown() override { Release(mList); }
  static void Release(CBlobList* list) {
    list->DisposeItems();
    list->Dispose();
  }
  // The blob is disposed whatever the result, so later checks on the list hold only if its
  // resources do not depend on the blob's memory.
  OSErr Read(const ByteVector& blob) {
    Handle h = HandleOf(blob);
    OSErr result = mList->ReadFrom(h);
    DisposeHandle(h);
    return result;
  }
  // An empty result means the write failed: even an empty list gives the 16 header bytes.
  ByteVector Write(std::uint32_t version) {
    Handle h = mList->WriteTo(version);
    ByteVector bytes = Bytes(h);
    DisposeHandle(h);
    return bytes;
  }
  // The single byte 0xEE stands for a missing resource, to tell it from one whose data is empty.
  ByteVector DataOf(FourCharCode type, std::int16_t id) {
    CResource* r = mList->FindResource(type, id);
    return r ? Bytes(r->data) : ByteVector{0xEE};
  }
  CBlobList* mList = new CBlobList();
};

// The data is 2 + 4 + 3 = 9 bytes: a short, a long and a string with its length byte. The blob is
// therefore 16 + 12 + 9 = 37 bytes, of which the literal check spells out the first 28.
TEST_F(BlobListTest, ExampleIsWrittenByteForByteAndRoundTrips) {
  CResource* r = NewResource(mList, kText, 128);
  r->PutShort(0x1234);
  r->PutLong(1);
  const unsigned char ab[] = {2, 'a', 'b'};
  r->PutPString(ab);
  EXPECT_EQ(Bytes(r->data), (ByteVector{0x12, 0x34, 0, 0, 0, 1, 2, 'a', 'b'}));

  ByteVector expected = Header(1, 5);
  Record(expected, kText, 128, {0x12, 0x34, 0, 0, 0, 1, 2, 'a', 'b'});
  ByteVector blob = Write(5);
  EXPECT_EQ(blob, expected);
  // Spelled out once, so the helpers above cannot hide a fault.
  EXPECT_EQ(ByteVector(blob.begin(), blob.begin() + 28),
            (ByteVector{'M', 'o', 'o', 'M', 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1,  // header
                        0, 0, 0, 9, 'T', 'E', 'X', 'T', 0, 0x80, 0, 0}));          // record

  // A second list reads the blob, so nothing left in the first one can help. Writing it with the
  // same version must give the same bytes.
  CBlobList* copy = new CBlobList();
  Handle h = HandleOf(blob);
  EXPECT_EQ(copy->ReadFrom(h), noErr);
  DisposeHandle(h);
  EXPECT_TRUE(copy->loaded);
  EXPECT_EQ(copy->magicRead, MakeFourCharCode("MooM"));
  EXPECT_EQ(copy->versionRead, 5);
  Handle again = copy->WriteTo(5);
  EXPECT_EQ(Bytes(again), blob);
  DisposeHandle(again);
  Release(copy);
}

TEST_F(BlobListTest, EmptyListWritesTheHeaderOnly) {
  EXPECT_EQ(Write(MakeFourCharCode("form")), Header(0, MakeFourCharCode("form")));
}

// Four records leave three resources. The second 'TEXT' 1 replaces the first and stands at its own
// place in the order, so 'PICT' moves up to position 1. The 'PARM' record must also become an
// object of its own class, chosen by type.
TEST_F(BlobListTest, ReadKeepsListOrderAndTheLastOfDuplicates) {
  ByteVector blob = Header(4);
  Record(blob, kText, 1, {'a'});
  Record(blob, kPict, -2, {});
  Record(blob, kText, 1, {'b', 'c'});
  Record(blob, MakeFourCharCode("PARM"), 7, {9});
  ASSERT_EQ(Read(blob), noErr);
  ASSERT_EQ(mList->Count(), 3);
  EXPECT_EQ(mList->ResourceAt(1)->type, kPict);
  EXPECT_EQ(mList->ResourceAt(1)->id, -2);
  EXPECT_EQ(DataOf(kText, 1), (ByteVector{'b', 'c'}));
  EXPECT_NE(dynamic_cast<CParamsResource*>(mList->FindResource(MakeFourCharCode("PARM"), 7)), nullptr);
  EXPECT_EQ(mList->FindResource(kText, 1)->owner, mList);
}

// These 15 bytes are one short of a header, which counts as nothing to read: the result is noErr,
// and only loaded tells that no blob was taken in.
TEST_F(BlobListTest, ShortBlobChangesNothing) {
  EXPECT_EQ(Read({'M', 'o', 'o', 'M', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), noErr);
  EXPECT_FALSE(mList->loaded);
  EXPECT_EQ(mList->ReadFrom(nullptr), noErr);
}

TEST_F(BlobListTest, RecordCountLimit) {
  // 10,000 empty records are read; one more is refused before any record is looked at.
  ByteVector blob = Header(10000);
  // The ids 0 to 9999 all differ, so no record replaces another and the count stays exact.
  for (int i = 0; i < 10000; ++i) Record(blob, kText, std::int16_t(i), {});
  EXPECT_EQ(Read(blob), noErr);
  EXPECT_EQ(mList->Count(), 10000);
  mList->DisposeItems();
  // This blob has a header and no records. Getting the count error and not kBlobBadRecord shows
  // that the count is tested first.
  EXPECT_EQ(Read(Header(10001)), kBlobTooManyRecords);
  EXPECT_EQ(mList->Count(), 0);
}

// Every damaged blob is refused and leaves the list, and what it held, as it was.
TEST_F(BlobListTest, DamagedBlobsAreRefusedAndLeaveTheListAlone) {
  // Only the record, without a header, so that it can follow different headers below.
  ByteVector good;
  Record(good, kText, 1, {'x', 'y'});
  struct Case {
    const char* name;
    ByteVector blob;
    OSErr expected;
  };
  // This blob and the next start with a valid 'PICT' record. A reader that added records as it
  // went would leave that one behind when it refuses the second.
  ByteVector typeZero = Header(2);
  Record(typeZero, kPict, 5, {1});
  Record(typeZero, 0, 1, {});
  ByteVector tooLong = Header(2);
  Record(tooLong, kPict, 5, {1});
  // One byte over kBlobMaxRecordBytes.
  Put32(tooLong, 80000001);
  Put32(tooLong, kText);
  Put32(tooLong, 0);
  ByteVector pastEnd = Header(1);
  Record(pastEnd, kText, 1, {'a', 'b', 'c'});
  // The record still announces 3 bytes, but only 2 are left.
  pastEnd.pop_back();
  ByteVector missingRecord = Header(2);
  missingRecord.insert(missingRecord.end(), good.begin(), good.end());
  ByteVector cutHeader = Header(1);
  // Six of the 12 bytes of a record header.
  cutHeader.insert(cutHeader.end(), {0, 0, 0, 0, 'T', 'E'});
  ByteVector lengthWraps = Header(1);
  // An end check done in 32 bits would see a record of 0 bytes and let it through.
  Put32(lengthWraps, 0xFFFFFFF4u);  // 12 + n wraps to 0 in 32 bits
  Put32(lengthWraps, kText);
  Put32(lengthWraps, 0);
  const Case cases[] = {
      {"reserved word 1", Header(0, 1, 1), kBlobBadHeader},
      {"type 0 record", typeZero, kBlobBadRecord},
      {"record over 80,000,000 bytes", tooLong, kBlobBadRecord},
      {"data runs past the end", pastEnd, kBlobBadRecord},
      {"fewer records than counted", missingRecord, kBlobBadRecord},
      {"record header cut short", cutHeader, kBlobBadRecord},
      {"length that wraps", lengthWraps, kBlobBadRecord},
      {"count 0xFFFFFFFF", Header(0xFFFFFFFFu), kBlobTooManyRecords},
  };
  ByteVector before = Header(1);
  before.insert(before.end(), good.begin(), good.end());
  ASSERT_EQ(Read(before), noErr);
  // Reading the good blob has set the flag; it is cleared so that a refused read that sets it is
  // noticed.
  mList->loaded = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.blob), c.expected);
    // Writing the whole list again compares order, ids and data in one step.
    EXPECT_EQ(Write(1), before);
    EXPECT_FALSE(mList->loaded);
  }
}

TEST_F(BlobListTest, PrintRecordIsServedByDocumentInfo) {
  constexpr FourCharCode kPrec = MakeFourCharCode("PREC");
  constexpr FourCharCode kDoci = MakeFourCharCode("DOCI");
  CResource* r = NewResource(mList, kPrec, 3);
  EXPECT_EQ(r->type, kDoci);
  EXPECT_EQ(mList->FindResource(kPrec, 3), r);
  // The lookup type is mapped before the old resource is replaced, so the count stays at 1.
  EXPECT_EQ(AddResourceHandle(mList, HandleOf({1}), kPrec, 3)->type, kDoci);
  EXPECT_EQ(mList->Count(), 1);
  // AddResourceObject keeps the type it is given.
  AddResourceObject(mList, new CResource(), kPrec, 3);
  // 'DOCI' 3 and 'PREC' 3 now stand side by side. The second is fetched by position, because
  // FindResource would answer 'PREC' with the 'DOCI' resource.
  EXPECT_EQ(mList->Count(), 2);
  EXPECT_EQ(mList->ResourceAt(2)->type, kPrec);
}

TEST_F(BlobListTest, ModifiedFlag) {
  mList->Init();
  mList->FindResource(kText, 1);
  NewResource(mList, kText, 1);
  EXPECT_FALSE(mList->modified);  // finding and making resources are not storing data
  mList->RemoveAllOfType(kPict);
  EXPECT_FALSE(mList->modified);
  PutResource(mList, kText, 1, HandleOf({1, 2}));
  EXPECT_TRUE(mList->modified);
  mList->DisposeItems();
  mList->Init();
  EXPECT_FALSE(mList->modified);
  SetResourceByte(mList, kPict, 2, 7);
  EXPECT_TRUE(mList->modified);
  // Cleared by hand, so that only the removal on the next line can set it again.
  mList->modified = false;
  mList->RemoveAllOfType(kPict);
  EXPECT_TRUE(mList->modified);
}

TEST_F(BlobListTest, ListOperations) {
  PutResource(mList, kText, 1, HandleOf({0xAB, 0xCD, 0xEF}));
  // The list keeps a single 'TEXT' 1, which is why the count below is 3 after four calls.
  PutResource(mList, kText, 1, HandleOf({0x01, 0x02}));  // replaces the data
  AddResourceBytes(mList, "\x05", 1, kText, 2);
  AddResourceBytes(mList, "z", 1, kPict, 1);
  EXPECT_EQ(mList->Count(), 3);
  EXPECT_EQ(GetResourceShort(mList, kText, 1), 0x0102);
  EXPECT_EQ(mList->FindResource(kText, 1)->cursor, 0);  // finding resets the cursor
  EXPECT_EQ(GetResourceShort(mList, kText, 2), 0);       // shorter than 2 bytes
  EXPECT_EQ(GetResourceShort(mList, kText, 9), 0);

  unsigned char buffer[4] = {};
  // Capacity on the way in, data size on the way out: 4 becomes 2.
  std::int32_t length = sizeof buffer;
  EXPECT_TRUE(CopyResourceData(mList, buffer, &length, kText, 1));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(buffer[1], 0x02);
  length = 1;
  EXPECT_FALSE(CopyResourceData(mList, buffer, &length, kText, 1));  // does not fit
  EXPECT_FALSE(CopyResourceData(mList, buffer, &length, kText, 9));

  EXPECT_EQ(AddResourceHandle(mList, nullptr, kText, 2), nullptr);  // removes the old one
  EXPECT_EQ(mList->FindResource(kText, 2), nullptr);
  mList->RemoveAllOfType(kText);
  // 'TEXT' 2 went with the null handle and 'TEXT' 1 with its type, which leaves 'PICT' 1.
  EXPECT_EQ(mList->Count(), 1);
}

TEST_F(BlobListTest, SettingsFormWritesListedTypesOnly) {
  AddResourceBytes(mList, "a", 1, kText, 1);
  AddResourceBytes(mList, "b", 1, kPict, 2);
  AddResourceBytes(mList, "c", 1, kText, 3);
  const FourCharCode types[] = {kText, 0};
  Handle h = mList->WriteSettingsTo(types);
  // The header must count the 2 records written, not the 3 resources in the list.
  ByteVector expected = Header(2, MakeFourCharCode("BVD8"));
  Record(expected, kText, 1, {'a'});
  Record(expected, kText, 3, {'c'});
  EXPECT_EQ(Bytes(h), expected);
  DisposeHandle(h);
}

// A resource that never got a data handle must not make the write fail; its record has length 0.
TEST_F(BlobListTest, ResourceWithoutDataIsWrittenAsAnEmptyRecord) {
  AddResourceObject(mList, new CResource(), kText, 4);
  ByteVector expected = Header(1);
  Record(expected, kText, 4, {});
  EXPECT_EQ(Write(1), expected);
}

TEST_F(BlobListTest, CloneCopiesEveryResource) {
  AddResourceBytes(mList, "ab", 2, kText, 1);
  auto* copy = static_cast<CBlobList*>(mList->Clone());
  CResource* original = mList->ResourceAt(1);
  CResource* cloned = copy->ResourceAt(1);
  EXPECT_NE(cloned, original);
  // Each list disposes its own resources, so a shared data handle would be freed twice.
  EXPECT_NE(cloned->data, original->data);
  EXPECT_EQ(cloned->owner, copy);
  EXPECT_EQ(Bytes(cloned->data), Bytes(original->data));
  Release(copy);
}

TEST_F(BlobListTest, LegacyContentChecksum) {
  const FourCharCode skipped[] = {MakeFourCharCode("PNAM"), MakeFourCharCode("PREC"), MakeFourCharCode("STR#"),
                                  MakeFourCharCode("PDF "), MakeFourCharCode("DOCI"), MakeFourCharCode("Atch"),
                                  MakeFourCharCode("PARM")};
  // AddResourceObject keeps 'PREC' as it is, where the other calls would store 'DOCI'. The data is
  // not empty, so a type that was not skipped would change the sum.
  for (FourCharCode type : skipped) AddResourceObject(mList, new CResource(type, 1, HandleOf({1, 2, 3})), type, 1);
  EXPECT_EQ(mList->ContentChecksum(), 0u);
  AddResourceBytes(mList, "\x00\x08zz", 4, MakeFourCharCode("CCtD"), 1);  // kind 8: left out
  EXPECT_EQ(mList->ContentChecksum(), 0u);
  AddResourceBytes(mList, "\x00\x09", 2, MakeFourCharCode("CCtD"), 2);
  // Both halves start at 0. The byte 00 leaves them there, and 09 makes the low half 9 and the
  // high half 0 + 9 = 9.
  EXPECT_EQ(mList->ContentChecksum(), 0x00090009u);  // from 0 over 00 09
  EXPECT_EQ(mList->ResourceAt(mList->Count())->cursor, 2);  // the kind was read at the cursor
  // Resources count from the last to the first; one of 65,536 bytes or more contributes
  // only its first (size mod 65,536) bytes.
  ByteVector big(65538, 0x7F);
  // 65538 mod 65536 = 2, so only these two bytes count; the 0x7F bytes after them must not.
  big[0] = 'a';
  big[1] = 'b';
  PutResource(mList, kText, 1, HandleOf(big));
  // 'TEXT' was added last and is summed first; its result is the start value for the 'CCtD'
  // resource of kind 9.
  std::uint32_t expected = SignedAdler32(SignedAdler32(0, "ab", 2), "\x00\x09", 2);
  EXPECT_EQ(mList->ContentChecksum(), expected);
}

// An independent reader and writer of the format: python3 parses the blob we write, checks
// its header and writes the records back in reverse order, which we read.
TEST_F(BlobListTest, PythonOracleReadsAndWritesTheFormat) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
  AddResourceBytes(mList, "hello", 5, kText, 128);
  AddResourceBytes(mList, "\xff\x00", 2, kPict, -1);
  AddResourceObject(mList, new CResource(), MakeFourCharCode("PDF "), 7);
  ByteVector blob = Write(MakeFourCharCode("BVD8"));
  std::string path = std::string(std::getenv("TMPDIR")) + "/blob.bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(blob.data(), 1, blob.size(), file);
  std::fclose(file);

  // The final assert on the position catches surplus bytes after the last record. The answer is
  // printed as hex, so zero bytes and line ends in the blob pass through text output unchanged.
  static const char kScript[] = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, version, reserved, count = struct.unpack('>4sIII', data[:16])
assert magic == b'MooM' and version == int.from_bytes(b'BVD8', 'big') and reserved == 0, data[:16]
records, at = [], 16
for _ in range(count):
    n, kind, rid, zero = struct.unpack('>I4shH', data[at:at + 12])
    assert zero == 0
    records.append((kind, rid, data[at + 12:at + 12 + n]))
    at += 12 + n
assert at == len(data)
out = struct.pack('>4sIII', b'MooM', 9, 0, len(records))
for kind, rid, body in reversed(records):
    out += struct.pack('>I4shH', len(body), kind, rid, 0) + body
sys.stdout.write(out.hex())
)PY";
  std::string scriptPath = std::string(std::getenv("TMPDIR")) + "/blob_oracle.py";
  file = std::fopen(scriptPath.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(kScript, file);
  std::fclose(file);
  std::optional<std::string> output = RunOracle({"python3", scriptPath, path});
  ASSERT_TRUE(output.has_value());
  const std::string& hex = *output;

  ByteVector reversed;
  // Two hex digits make one byte; a single character left at the end is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    reversed.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  CBlobList* copy = new CBlobList();
  Handle h = HandleOf(reversed);
  EXPECT_EQ(copy->ReadFrom(h), noErr);
  DisposeHandle(h);
  EXPECT_EQ(copy->versionRead, 9);
  // The script reversed the order: 'PDF ', then 'PICT' -1, then 'TEXT' 128.
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->ResourceAt(1)->type, MakeFourCharCode("PDF "));
  EXPECT_EQ(copy->ResourceAt(2)->id, -1);
  EXPECT_EQ(Bytes(copy->ResourceAt(2)->data), (ByteVector{0xFF, 0x00}));
  EXPECT_EQ(Bytes(copy->FindResource(kText, 128)->data), (ByteVector{'h', 'e', 'l', 'l', 'o'}));
  Release(copy);
}

// Random damage to a valid blob: every result is either a clean read or a refusal that
// leaves the list as it was. BV_LONG=1 runs many more rounds.
TEST_F(BlobListTest, MutatedBlobsNeverCorruptTheList) {
  ByteVector base = Header(3);
  Record(base, kText, 1, {'h', 'e', 'l', 'l', 'o'});
  Record(base, kPict, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  Record(base, MakeFourCharCode("PARM"), 3, {});
  // This resource is not in the base blob, so it shows whether the list's earlier content survives
  // a read.
  AddResourceBytes(mList, "keep", 4, MakeFourCharCode("KEEP"), 1);
  ByteVector before = Write(1);
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(20261213);
  const int rounds = std::getenv("BV_LONG") ? 2000000 : 20000;
  for (int round = 0; round < rounds; ++round) {
    ByteVector blob = base;
    int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (random() % 3) {
        case 0: blob[random() % blob.size()] = std::uint8_t(random()); break;
        // Cuts the blob to between 0 bytes and its present size.
        case 1: blob.resize(random() % (blob.size() + 1)); break;
        default: blob.insert(blob.begin() + std::ptrdiff_t(random() % (blob.size() + 1)), std::uint8_t(random()));
      }
      // Leaves the edit loop: with an empty blob the next edit could take a remainder by 0.
      if (blob.empty()) break;
    }
    OSErr result = Read(blob);
    if (result != noErr) {
      ASSERT_EQ(Write(1), before) << "round " << round;
      continue;
    }
    // A clean read adds to what the list held and writes back.
    ASSERT_NE(mList->FindResource(MakeFourCharCode("KEEP"), 1), nullptr);
    Handle h = mList->WriteTo(1);
    ASSERT_NE(h, nullptr);
    DisposeHandle(h);
    // Back to the single 'KEEP' resource, since later refusals are compared with the blob written
    // before the loop.
    mList->DisposeItems();
    AddResourceBytes(mList, "keep", 4, MakeFourCharCode("KEEP"), 1);
  }
}

}  // namespace
