/*
 * Tests the resource cursor, cloning, embedded resources and the string-list text by comparing
 * whole byte vectors, so a wrong byte order or a stray byte shows up. HandleOf and Bytes convert
 * between vectors and handles, ScopedResource ties a resource to a scope, and the StringListText
 * fixture gives its tests a fresh list. Handles a test obtains directly are disposed by that test.
 * The last test feeds randomly damaged texts to the list reader.
 */
#include "foundation/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/string_list.h"

namespace {

std::vector<unsigned char> Bytes(Handle h) {
  // A null handle and an empty block both come back as an empty vector, so this helper cannot tell
  // them apart.
  if (!h || !*h) return {};
  auto* p = reinterpret_cast<unsigned char*>(*h);
  return std::vector<unsigned char>(p, p + GetHandleSize(h));
}

Handle HandleOf(const std::vector<unsigned char>& bytes) {
  Handle h = nullptr;
  PtrToHand(bytes.data(), &h, std::int32_t(bytes.size()));
  return h;
}

// A resource that disposes itself at the end of a test.
struct ScopedResource {
  // The resource lives on the heap because Dispose deletes it. A copy of this struct would dispose
  // the same resource again, so tests pass the inner pointer on instead.
  CResource* resource;
  explicit ScopedResource(std::vector<unsigned char> bytes)
      : resource(new CResource(MakeFourCharCode("TEST"), 1, HandleOf(bytes))) {}
  ScopedResource() : resource(new CResource()) {}
  ~ScopedResource() { resource->Dispose(); }
  CResource* operator->() { return resource; }
};

// Builds the string from the length byte, since a Pascal string has no terminating zero to stop
// at.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(ResourceWriters, AppendBigEndianValuesFromAnEmptyResource) {
  ScopedResource r;
  r->PutShort(0x1234);
  r->PutLong(1);
  unsigned char ab[] = {2, 'a', 'b'};
  EXPECT_EQ(r->PutPString(ab), 3);
  r->PutByte(0xFE);
  r->PutBytes("xy", 2);
  r->PutLong(-2);
  // The values take 2 + 4 + 3 + 1 + 2 + 4 = 16 bytes, which is also the final cursor. The -2 ends
  // in FF FF FF FE, showing that the sign survives.
  EXPECT_EQ(Bytes(r->data), (std::vector<unsigned char>{0x12, 0x34, 0, 0, 0, 1, 2, 'a', 'b', 0xFE, 'x', 'y', 0xFF,
                                                        0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(r->cursor, 16);
}

TEST(ResourceWriters, WriteAtTheCursorAndGrowAtTheEnd) {
  ScopedResource r({1, 2, 3, 4});
  r->cursor = 1;
  r->PutShort(0x0A0B);
  // The bytes 2 and 3 are overwritten in place, the 4 stays, and the two bytes of growth appear as
  // zeros at the end.
  EXPECT_EQ(Bytes(r->data), (std::vector<unsigned char>{1, 0x0A, 0x0B, 4, 0, 0}));
  EXPECT_EQ(r->cursor, 3);
}

TEST(ResourceReaders, ReadValuesAndAdvance) {
  ScopedResource r({0x12, 0x34, 0x80, 0, 0, 1, 3, 'a', 'b', 'c', 0, 0x10, 0x20, 0x30, 0xFF});
  EXPECT_EQ(r->GetShort(), 0x1234);
  // A value with the top bit set checks that the four bytes are joined without losing the sign.
  EXPECT_EQ(r->GetLong(), std::int32_t(0x80000001));
  Str255 s;
  r->GetPString(s);
  EXPECT_EQ(Text(s), "abc");
  r->GetPString(s);  // a zero length byte: empty, advances by 1
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(r->cursor, 11);
  EXPECT_EQ(r->GetRGB(), 0x302010u);
  EXPECT_EQ(r->GetByte(), 0xFF);
  // The cursor passes 2, 6, 10, 11 and 14 on its way to 15, the size of the data.
  EXPECT_EQ(r->cursor, 15);
}

TEST(ResourceReaders, PastTheEndGiveZeroAndLeaveTheCursor) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    // The readers have different result types, so captureless lambdas bring them to one signature
    // for the table. The colour case is the one that moves the cursor: its two present bytes are
    // read singly and give 0x2211, while a short or long with too few bytes takes none.
    std::int32_t (*read)(CResource*);
    std::int32_t expected;
    std::int32_t cursorAfter;
  };
  const Case cases[] = {
      {"short with one byte left", {7}, [](CResource* r) { return std::int32_t(r->GetShort()); }, 0, 0},
      {"long with three bytes left", {1, 2, 3}, [](CResource* r) { return r->GetLong(); }, 0, 0},
      {"byte of empty data", {}, [](CResource* r) { return std::int32_t(r->GetByte()); }, 0, 0},
      {"rgb with two bytes left: blue 0", {0x11, 0x22}, [](CResource* r) { return std::int32_t(r->GetRGB()); },
       0x2211, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedResource r(c.bytes);
    EXPECT_EQ(c.read(r.resource), c.expected);
    EXPECT_EQ(r->cursor, c.cursorAfter);
  }
}

TEST(ResourceReaders, StringRunningPastTheEndReadsNothing) {
  ScopedResource r({5, 'a', 'b'});
  // The buffer starts with length 9, so a zero afterwards proves that the call wrote it. Length 5
  // would need 6 bytes and there are 3.
  Str255 s = {9, 'x'};
  r->GetPString(s);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(r->cursor, 0);
}

TEST(ResourceReaders, NullDataReadsZero) {
  ScopedResource r;
  EXPECT_EQ(r->GetLong(), 0);
  Str255 s;
  r->GetPString(s);
  EXPECT_EQ(s[0], 0);
}

TEST(ResourceReaders, DataPastThirtyTwoKilobytesStaysReachable) {
  std::vector<unsigned char> bytes(40000, 0);
  bytes[39998] = 0xAB;
  bytes[39999] = 0xCD;
  ScopedResource r(bytes);
  // The offset lies beyond 32,767, the limit of a signed 16-bit cursor. Reading two bytes brings
  // it to 40,000, exactly the end, so the following write appends and the size becomes 40,002.
  r->cursor = 39998;
  EXPECT_EQ(std::uint16_t(r->GetShort()), 0xABCD);
  r->PutShort(0x0102);
  EXPECT_EQ(Bytes(r->data).size(), 40002u);
  EXPECT_EQ(Bytes(r->data)[40001], 0x02);
}

TEST(Resource, CloneCopiesTheData) {
  ScopedResource r({1, 2, 3});
  auto* copy = static_cast<CResource*>(r->Clone());
  EXPECT_NE(copy->data, r->data);
  EXPECT_EQ(Bytes(copy->data), Bytes(r->data));
  // Writing to the copy grows it to 4 bytes; the original staying at 3 shows that the two do not
  // share a block.
  copy->PutByte(9);
  EXPECT_EQ(Bytes(r->data).size(), 3u);
  copy->Dispose();
}

TEST(Resource, GetResourceHandleCopiesAnEmbeddedResource) {
  static const unsigned char kBytes[] = {'h', 'i', '!'};
  RegisterEmbeddedResource("TEST", 4711, kBytes, sizeof kBytes);
  Handle h = GetResourceHandle(FindEmbeddedResource("TEST", 4711));
  EXPECT_EQ(Bytes(h), (std::vector<unsigned char>{'h', 'i', '!'}));
  // The handle must hold its own block, because it is disposed below while the static array cannot
  // be freed.
  EXPECT_NE(reinterpret_cast<const unsigned char*>(*h), kBytes);
  DisposeHandle(h);
  EXPECT_EQ(GetResourceHandle(nullptr), nullptr);
}

// String lists kept as resource data.
class StringListText : public testing::Test {
 protected:
  void TearDown() override { mList->DisposeAll(); }
  void Add(const char* text) {
    Str255 p;
    // The length is cut to 8 bits, so text must not exceed 255 bytes. The longest one used here
    // has 221.
    p[0] = std::uint8_t(std::strlen(text));
    std::memcpy(p + 1, text, p[0]);
    mList->AppendText(p);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (std::int32_t i = 1; i <= mList->Count(); ++i) texts.push_back(Text(mList->StringAt(i)->Text()));
    return texts;
  }
  CStringList* mList = new CStringList();
};

TEST_F(StringListText, WritesCountDigitsThenLengthPrefixedStrings) {
  Add("ab");
  Add("");
  Add("c");
  mList->Append(new CBCString());  // an item without text is written empty
  Handle h = nullptr;
  ASSERT_TRUE(StringListWriteTo(mList, &h));
  // The count is 4 and includes both items that are written as a bare zero length byte.
  EXPECT_EQ(Bytes(h), (std::vector<unsigned char>{'4', 0, 2, 'a', 'b', 0, 1, 'c', 0}));
  mList->DisposeItems();
  ASSERT_TRUE(StringListReadFrom(h, mList));  // reading stops at the first empty string
  // "c" does not come back, although it was written: it follows the empty string at which reading
  // ends.
  EXPECT_EQ(Texts(), std::vector<std::string>{"ab"});
  DisposeHandle(h);
}

TEST_F(StringListText, RoundTripsManyStrings) {
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) {
    // Lengths run from 1 to 221 in steps of 20. Twelve items also make the count two digits long.
    texts.push_back(std::string(std::size_t(i * 20 + 1), char('a' + i)));
    Add(texts.back().c_str());
  }
  Handle h = nullptr;
  ASSERT_TRUE(StringListWriteTo(mList, &h));
  // Both strings are built with an explicit length of 3, because the zero byte after the digits
  // would otherwise end the literal.
  EXPECT_EQ(std::string(*h, 3), std::string("12\0", 3));
  mList->DisposeItems();
  ASSERT_TRUE(StringListReadFrom(h, mList));
  EXPECT_EQ(Texts(), texts);
  DisposeHandle(h);
}

TEST_F(StringListText, MalformedTextAddsNothing) {
  const std::vector<unsigned char> cases[] = {
      {'2', 0, 1, 'a', 5, 'b'},  // the second string runs past the end
      {'3', 0, 1, 'a'},          // fewer strings than the count says
      {'2'},                     // no zero byte after the digits
      {0, 1, 'a'},               // no digits
      {'9', '9', '9', '9', '9', '9', 0},
  };
  for (const auto& bytes : cases) {
    // In the first two cases the string "a" is valid by itself, so a count of 0 shows that nothing
    // is added until the whole text has passed. Six nines fail because the sixth stands where the
    // zero byte is expected.
    Handle h = HandleOf(bytes);
    EXPECT_FALSE(StringListReadFrom(h, mList));
    EXPECT_EQ(mList->Count(), 0);
    DisposeHandle(h);
  }
  EXPECT_TRUE(StringListReadFrom(nullptr, mList));
  EXPECT_EQ(mList->Count(), 0);
}

// Random damage to a valid text never reads outside it: a refused text adds nothing.
// BV_LONG=1 runs many more rounds.
TEST_F(StringListText, MutatedTextsAreReadSafely) {
  const std::vector<unsigned char> base = {'3', 0, 2, 'a', 'b', 1, 'c', 3, 'd', 'e', 'f'};
  // The fixed seed gives the same sequence on each run, so a reported round number can be
  // reproduced.
  std::mt19937 random(1213);
  const int rounds = std::getenv("BV_LONG") ? 2000000 : 20000;
  for (int round = 0; round < rounds; ++round) {
    std::vector<unsigned char> bytes = base;
    // One to three edits are made per round, each overwriting a random byte or cutting the text to
    // a random length up to its present one. The loop ends early once the text is empty, as the
    // modulo by its size would then divide by zero.
    for (int e = 1 + int(random() % 3); e > 0 && !bytes.empty(); --e) {
      if (random() % 2) bytes[random() % bytes.size()] = std::uint8_t(random());
      else bytes.resize(random() % (bytes.size() + 1));
    }
    Handle h = HandleOf(bytes);
    bool read = StringListReadFrom(h, mList);
    if (!read) {
      ASSERT_EQ(mList->Count(), 0) << "round " << round;
    }
    ASSERT_LE(mList->Count(), 3);
    // Emptied after each round, so that the counts checked above belong to one text.
    mList->DisposeItems();
    DisposeHandle(h);
  }
}

}  // namespace
