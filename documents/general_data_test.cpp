/*
 * Checks loading, saving, decoding and byte swapping of the general data along three paths: a real
 * document file, hand-built area bytes, and a fake server that records requests. The tests share
 * the one gGlobal, so they put its defaults back when they finish. The usual pattern is to
 * snapshot the stored bytes, act, and compare: a round trip must give the same bytes back, and a
 * refusal must leave them untouched. Layout numbers are mostly written out as literals, so a
 * change of the stored format fails here.
 */
#include "documents/general_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "documents/global.h"
#include "foundation/base64.h"
#include "foundation/document_settings.h"
#include "storage/block_header.h"
#include "storage/session_restore_test_util.h"
#include "storage/superblock.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A snapshot of the raw bytes only; the decoded period table and the preferences are not part of
// the comparison.
Bytes StoredCopy() { return Bytes(gGlobal->Stored(), gGlobal->Stored() + kGlobalStoredSize); }

// '!' plus 0 to 89 gives the characters 33 to 122, so the text has no control characters and
// passes the load's check of texts.
std::string RandomText(std::mt19937& rng, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += char('!' + rng() % 90);
  return text;
}

// Random bytes everywhere, with the slots and fields that loading repairs made valid, so
// that a load gives back exactly what was saved.
void FillLoadable(unsigned seed) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < kGlobalStoredSize; ++i) gGlobal->Stored()[i] = std::uint8_t(rng());
  // A slot of 10 bytes gets 1 to 9 characters, the length byte taking the tenth, so nothing is cut
  // and no checked slot is left empty.
  for (const GlobalTextSlot& slot : GlobalTextSlots())
    if (slot.loadCheck != GlobalTextSlot::LoadCheck::kNone)
      gGlobal->SetText(slot.name, RandomText(rng, 1 + rng() % (slot.capacity - 1)));
  // Loading keeps these two only at exactly 29 and 36 characters; at another length it makes new
  // ones and the round trip would differ.
  gGlobal->SetText("guid", RandomText(rng, 29));
  gGlobal->SetText("documentUUID", RandomText(rng, 36));
  // A random byte could be 'c', which loading turns into 'C'.
  gGlobal->SetChar(kCharCountryLetter, 'U');
  // The bytes that belong to no area are never stored.
  std::memset(gGlobal->Stored() + 369, 0, 7);
  // Chars end at 334 + 35 = 369 and doubles start at 376; texts end at 392 + 2702 = 3094 and the
  // company block starts at 3096. Random bytes left in these gaps would not come back from a load.
  std::memset(gGlobal->Stored() + 3094, 0, 2);
  // Random bytes make no usable period table, so the decoded table is set to its defaults and
  // encoded over them. EncodePeriods leaves the one meaningless byte of the block random.
  CPeriods periods(gGlobal->Periods());
  periods.SetDefaults();
  gGlobal->EncodePeriods();
}

// A real document of the test schema, opened in place (no working copy) for the general
// data to be written and read back.
class GeneralDataTest : public session_test::SessionDocumentTest {
 protected:
  // fs is still set when a test stopped between opening and closing, so the file is closed here,
  // before the base class cleans up.
  void TearDown() override {
    if (fs) CloseInPlace();
    SetGeneralDataServer(nullptr);
    gGlobal->SetDefaults();
    SessionDocumentTest::TearDown();
  }
  void OpenInPlace() {
    Make();
    ASSERT_EQ(fs->Open(true), noErr);
  }
  // Setting fs to null is what tells TearDown that nothing is left open.
  void CloseInPlace() {
    ASSERT_EQ(fs->Close(true), noErr);
    fs->Dispose();
    fs = nullptr;
  }
  void SaveAndClose() {
    OpenInPlace();
    ASSERT_EQ(SaveGeneralData(fs), noErr);
    CloseInPlace();
  }
  // Hands back the load's own result, so that a test can expect a refusal; the file is closed
  // either way.
  OSErr Load() {
    OpenInPlace();
    const OSErr error = LoadGeneralData(*gGlobal, fs);
    CloseInPlace();
    return error;
  }
  // Reads the file directly, past the storage code, so it is called after the document is closed.
  // Bytes beyond the file's end stay zero.
  Bytes FileBytes(std::size_t at, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    Bytes bytes(count);
    file.seekg(std::streamoff(at));
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    return bytes;
  }
};

// ---- The document file ----

TEST_F(GeneralDataTest, TheStoredPartRoundTripsThroughTheDocumentFile) {
  FillLoadable(7);
  // These two are set after the random fill because loading copies them into RoundingMode and
  // gSampleDocumentMarker. The negative value also shows that the sign survives.
  gGlobal->SetChar(kCharRoundingMode, 1);
  gGlobal->SetLong(kLongFixedDateMarker, -5);
  const Bytes saved = StoredCopy();
  SaveAndClose();

  // Block 1's application data on disk: the header, then the longs.
  const Bytes header = FileBytes(8192 + 12, 20);
  const std::uint16_t expected[] = {20, 100, 172, 188, 370, 405, 3107, 3107, 4663, 4663};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ReadLittle16(&header[2 * std::size_t(i)]), expected[i]) << i;
  // The longs come first both in the file, right after the 20-byte header, and in the stored part:
  // 20 longs of 4 bytes.
  EXPECT_EQ(FileBytes(8192 + 12 + 20, 80), Bytes(saved.begin(), saved.begin() + 80));

  // Wipes the globals, so that the equality below can only come from the load.
  gGlobal->SetDefaults();
  ASSERT_EQ(Load(), noErr);
  EXPECT_EQ(StoredCopy(), saved);
  EXPECT_EQ(RoundingMode, 1);
  EXPECT_EQ(gSampleDocumentMarker, -5);
  // The period table CPeriods works on agrees with the loaded bytes.
  unsigned char encoded[kPeriodBlockSize];
  EncodePeriodBlock(gGlobal->Periods(), encoded);
  // Byte 81 of the period block has no meaning and no place in the decoded table, so it is taken
  // from the saved bytes before comparing.
  encoded[81] = saved[kPeriodBlockOffset + 81];
  EXPECT_EQ(std::memcmp(encoded, saved.data() + kPeriodBlockOffset, kPeriodBlockSize), 0);
}

TEST_F(GeneralDataTest, LoadingRepairsWhatOlderDocumentsLack) {
  gGlobal->SetDefaults();
  gGlobal->SetText("guid", "short");
  gGlobal->SetText("documentUUID", "");
  gGlobal->SetChar(kCharCountryLetter, 'c');
  // The length byte is written through the raw slot, since SetText would have cut the text to fit.
  gGlobal->TextSlot("name_colour1")[0] = 12;     // longer than its 10-byte slot
  gGlobal->SetText("user4Name", "bad\x01");       // a control character in a checked slot
  gGlobal->SetText("colour1", "\x01old");         // an older slot: not checked
  gGlobal->SetText("defaultUser8", "Taken");
  SaveAndClose();
  gGlobal->SetDefaults();
  ASSERT_EQ(Load(), noErr);

  EXPECT_EQ(gGlobal->Text("guid").size(), 29u);
  // The fixed 4 and the 8, 9, A or B are the version and variant digits of a random UUID.
  EXPECT_TRUE(std::regex_match(gGlobal->Text("documentUUID"),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
  EXPECT_EQ(gGlobal->CountryLetter(), 'C');
  EXPECT_EQ(gGlobal->Text("documentSublocale"), "NS");
  EXPECT_EQ(gGlobal->Text("contactRoles"), kDefaultContactRoles);
  // Goes with the default roles: a document that has its own roles keeps 0 here, as the next test
  // shows.
  EXPECT_EQ(gGlobal->Long(kLongPreferredContactRole), 0x10000);
  EXPECT_EQ(gGlobal->TextSlot("name_colour1")[0], 0);
  EXPECT_EQ(gGlobal->Text("user4Name"), "");
  EXPECT_EQ(gGlobal->Text("colour1"), "\x01old");
  EXPECT_EQ(gGlobal->Text("defaultUser8"), "Taken");
}

TEST_F(GeneralDataTest, ContactRolesKeepPrintableTextAndLoseControlCharacters) {
  struct Case {
    std::string stored, loaded;
  };
  // 255 is the longest text one length byte can describe. The tab is a control character, so the
  // third text comes back empty and is not replaced by the default roles.
  const Case cases[] = {{std::string(255, 'R'), std::string(255, 'R')},
                        {"Payables;Sales", "Payables;Sales"},
                        {"Pay\tables", ""}};
  for (const Case& c : cases) {
    gGlobal->SetDefaults();
    gGlobal->SetText("contactRoles", c.stored);
    SaveAndClose();
    ASSERT_EQ(Load(), noErr);
    EXPECT_EQ(gGlobal->Text("contactRoles"), c.loaded) << c.stored;
    EXPECT_EQ(gGlobal->Long(kLongPreferredContactRole), 0) << c.stored;
  }
}

TEST_F(GeneralDataTest, ADocumentWithoutASecondBlockHasAnEmptyCompanyBlock) {
  OpenInPlace();
  unsigned char header[20];
  for (int i = 0; i < 10; ++i) WriteLittle16(header + 2 * i, kGeneralDataHeader[i]);
  ASSERT_EQ(fs->superBlock->WriteApplData(header, 0, 20), noErr);
  // Confirms the premise: without a second block there is nowhere to read a company block from.
  ASSERT_EQ(fs->superBlock->auxBlock, 0u);
  CloseInPlace();
  // The load must overwrite this with zeros, else one document would show the company of the one
  // before it.
  gGlobal->SetText("Company_Name", "Left over");
  ASSERT_EQ(Load(), noErr);
  for (std::size_t i = 0; i < kCompanyBlockSize; ++i) ASSERT_EQ(gGlobal->Area(kCompanyBlockArea)[i], 0) << i;
}

TEST_F(GeneralDataTest, ACorruptHeaderInTheFileIsRefusedAndChangesNothing) {
  OpenInPlace();
  unsigned char header[20];
  // 0xFFF0 is 65,520, far past the 8,180 bytes of the area.
  for (int i = 0; i < 10; ++i) WriteLittle16(header + 2 * i, 0xFFF0);
  ASSERT_EQ(fs->superBlock->WriteApplData(header, 0, 20), noErr);
  CloseInPlace();
  FillLoadable(3);
  const Bytes before = StoredCopy();
  EXPECT_EQ(Load(), kBadGeneralDataErr);
  EXPECT_EQ(StoredCopy(), before);
}

// ---- The area's bytes ----

// Block 1's application data area with the standard header and every area byte set to
// its area's number (longs 3, shorts 4 ...), the period block 2.
Bytes StandardArea() {
  Bytes area(8192 - 12, 0);
  for (int i = 0; i < 10; ++i) WriteLittle16(&area[2 * std::size_t(i)], kGeneralDataHeader[i]);
  // The file's order, which is not that of the stored part: doubles precede booleans here, but
  // follow the chars there. Booleans, for example, fill 188 up to 370, which is 182 bytes.
  const int order[] = {kLongsArea, kShortsArea, kDoublesArea, kBooleansArea, kCharsArea, kTextsArea};
  for (int i = 0; i < 6; ++i)
    std::memset(&area[kGeneralDataHeader[i]], order[i], kGeneralDataHeader[i + 1] - kGeneralDataHeader[i]);
  std::memset(&area[3107], kPeriodBlockArea, 1556);
  return area;
}

// The range excludes to, so 0 to 72 covers all 36 shorts.
bool AreaFilledWith(int area, std::size_t from, std::size_t to, unsigned char value) {
  for (std::size_t i = from; i < to; ++i)
    if (gGlobal->Area(area)[i] != value) return false;
  return true;
}

TEST(GeneralDataArea, AreasStoredShorterReadAsZerosAndLongerOnesAreCut) {
  Bytes area = StandardArea();
  // Texts stored 2,000 bytes long: the period block's offsets move down with them.
  const std::uint16_t shortTexts[] = {20, 100, 172, 188, 370, 405, 2405, 2405, 3961, 3961};
  // 405 + 2000 = 2405 and 2405 + 1556 = 3961. The last 2702 - 2000 = 702 bytes of the texts must
  // then read as zeros.
  for (int i = 0; i < 10; ++i) WriteLittle16(&area[2 * std::size_t(i)], shortTexts[i]);
  ASSERT_EQ(DecodeGeneralDataArea(area.data(), area.size(), *gGlobal), noErr);
  EXPECT_TRUE(AreaFilledWith(kTextsArea, 0, 2000, kTextsArea));
  EXPECT_TRUE(AreaFilledWith(kTextsArea, 2000, 2702, 0));

  // Shorts stored 3,000 bytes long: only 72 are taken.
  area = StandardArea();
  // The shorts grow from 72 to 3,000 bytes, so every later offset moves up by 2,928: 172 becomes
  // 3100 and 4663 becomes 7591.
  const std::uint16_t longShorts[] = {20, 100, 3100, 3116, 3298, 3333, 6035, 6035, 7591, 7591};
  for (int i = 0; i < 10; ++i) WriteLittle16(&area[2 * std::size_t(i)], longShorts[i]);
  std::memset(&area[100], 0x77, 3000);
  ASSERT_EQ(DecodeGeneralDataArea(area.data(), area.size(), *gGlobal), noErr);
  EXPECT_TRUE(AreaFilledWith(kShortsArea, 0, 72, 0x77));
  // The booleans come from their own stored place (in the period fill), not the shorts'.
  EXPECT_TRUE(AreaFilledWith(kBooleansArea, 0, 182, kPeriodBlockArea));
  gGlobal->SetDefaults();
}

TEST(GeneralDataArea, OffsetsThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    std::uint16_t offsets[10];
    std::size_t length;
  };
  // Each case breaks one rule. In the fourth the header itself is the standard one, but the area
  // ends at 4,000, before the period block's end at 4663.
  const Case cases[] = {
      {"out of order", {20, 100, 90, 188, 370, 405, 3107, 3107, 4663, 4663}, 8180},
      {"inside the header", {0, 100, 172, 188, 370, 405, 3107, 3107, 4663, 4663}, 8180},
      {"past the area", {20, 100, 172, 188, 370, 405, 3107, 3107, 9000, 9000}, 8180},
      {"past a short area", {20, 100, 172, 188, 370, 405, 3107, 3107, 4663, 4663}, 4000},
      {"period end before start", {20, 100, 172, 188, 370, 405, 3107, 3200, 3100, 4663}, 8180},
  };
  gGlobal->SetDefaults();
  std::memset(gGlobal->Stored(), 0x5A, kGlobalStoredSize);
  const Bytes before = StoredCopy();
  for (const Case& c : cases) {
    // Built anew for each case, so the offsets of one do not carry over to the next.
    Bytes area = StandardArea();
    for (int i = 0; i < 10; ++i) WriteLittle16(&area[2 * std::size_t(i)], c.offsets[i]);
    EXPECT_EQ(DecodeGeneralDataArea(area.data(), c.length, *gGlobal), kBadGeneralDataErr) << c.what;
    EXPECT_EQ(StoredCopy(), before) << c.what;
  }
  // One byte less than the header. The temporary area lives until the end of the statement, so its
  // pointer stays valid during the call.
  EXPECT_EQ(DecodeGeneralDataArea(StandardArea().data(), 19, *gGlobal), kBadGeneralDataErr);
  gGlobal->SetDefaults();
}

TEST(GeneralDataArea, SwappingReversesTheNumbersOnlyAndTwiceRestores) {
  std::mt19937 rng(11);
  for (std::size_t i = 0; i < kGlobalStoredSize; ++i) gGlobal->Stored()[i] = std::uint8_t(rng());
  const Bytes before = StoredCopy();
  SwapGeneralDataBytes(*gGlobal);
  const Bytes after = StoredCopy();
  // True when the width bytes at at are those from before in reverse order.
  auto reversed = [&](std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      if (after[at + i] != before[at + width - 1 - i]) return false;
    return true;
  };
  // Mostly the first and last members of an area are checked, where a loop one step too short or
  // too long would show: long 19 and short 35 are the last of theirs.
  EXPECT_TRUE(reversed(0, 4));            // longs 0
  EXPECT_TRUE(reversed(76, 4));           // longs 19
  EXPECT_TRUE(reversed(80 + 70, 2));      // shorts 35
  EXPECT_TRUE(reversed(376 + 8, 8));      // doubles 1
  EXPECT_TRUE(reversed(3862, 2));         // numPeriods
  EXPECT_TRUE(reversed(3862 + 2, 2));     // currPeriod
  EXPECT_TRUE(reversed(3862 + 82, 4));    // the first opened date
  EXPECT_TRUE(reversed(3862 + 1550, 4));  // the last end date
  // Bytes and texts stay: booleans, chars, texts, company, period counts and names.
  for (const std::size_t at : {152u, 334u, 392u, 3096u, 3862u + 4u, 3862u + 6u, 3862u + 1554u})
    EXPECT_EQ(after[at], before[at]) << at;
  // Reversing is its own inverse, which lets one function serve both loading and saving.
  SwapGeneralDataBytes(*gGlobal);
  EXPECT_EQ(StoredCopy(), before);
  gGlobal->SetDefaults();
}

// ---- A server document ----

class FakeServer : public MGeneralDataServer {
 public:
  // With no file system passed, this answer is what sends loading and saving to Request.
  bool IsServerDocument() override { return true; }
  bool ByteSwap() override { return swap; }
  // Keeps a copy of the items, of the last request only, for the test to look at afterwards. A
  // caller that wants no reply may pass null.
  void Request(std::int32_t op, const GeneralDataItems& items, std::map<std::string, std::string>* out) override {
    ops.push_back(op);
    sent = items;
    if (out) *out = reply;
  }
  bool swap = false;
  std::vector<std::int32_t> ops;
  GeneralDataItems sent;
  std::map<std::string, std::string> reply;
};

class ServerGeneralDataTest : public testing::Test {
 protected:
  void SetUp() override {
    gGlobal->SetDefaults();
    SetGeneralDataServer(&server);
  }
  // The fake belongs to the fixture and dies with it, so the global connection must let go of it
  // first.
  void TearDown() override {
    SetGeneralDataServer(nullptr);
    gGlobal->SetDefaults();
  }
  FakeServer server;
};

TEST_F(ServerGeneralDataTest, ItemsAreDecodedIntoTheirAreasAndSwappedWhenAsked) {
  // The literal is split because "\x04D" would read the D as a further hexadecimal digit. The 5
  // bytes are the length byte and the name.
  server.reply = {{"gen_data.l", "01020304"}, {"company_data", HexEncodeBytes("\x04" "Duvi", 5)}};
  ASSERT_EQ(LoadGeneralData(*gGlobal, nullptr), noErr);
  EXPECT_EQ(server.ops, std::vector<std::int32_t>{59});
  // The bytes 01 02 03 04 read little-endian; with the swap below the same bytes read the other
  // way round.
  EXPECT_EQ(gGlobal->Long(0), 0x04030201);
  EXPECT_EQ(gGlobal->Text("Company_Name"), "Duvi");
  EXPECT_EQ(gGlobal->Text("contactRoles"), kDefaultContactRoles);

  server.swap = true;
  ASSERT_EQ(LoadGeneralData(*gGlobal, nullptr), noErr);
  EXPECT_EQ(gGlobal->Long(0), 0x01020304);
}

TEST_F(ServerGeneralDataTest, ItemsThatDoNotFitAreRefused) {
  // The longs take 80 bytes, so 160 digits would just fit and 162 are refused.
  const std::pair<const char*, std::string> cases[] = {
      {"gen_data.l", std::string(2 * 80 + 2, '0')},  // one byte more than the area
      {"gen_data.c", "0g"},                          // not hexadecimal
      {"gen_data.s", "123"},                         // half a byte
  };
  std::memset(gGlobal->Stored(), 0x5A, kGlobalStoredSize);
  const Bytes before = StoredCopy();
  for (const auto& [item, value] : cases) {
    // Each reply also holds a good item, so the comparison below fails if that one was applied
    // before the bad one was found.
    server.reply = {{"gen_data.t", "00"}, {item, value}};
    EXPECT_EQ(LoadGeneralData(*gGlobal, nullptr), kBadGeneralDataErr) << item;
    EXPECT_EQ(StoredCopy(), before) << item;
  }
}

TEST_F(ServerGeneralDataTest, SavingSendsTheEightItemsInOrderInTheServersByteOrder) {
  server.swap = true;
  // Stored as 04 03 02 01 and therefore sent swapped as 01 02 03 04.
  gGlobal->SetLong(0, 0x01020304);
  const Bytes before = StoredCopy();
  ASSERT_EQ(SaveGeneralData(nullptr), noErr);
  EXPECT_EQ(server.ops, std::vector<std::int32_t>{62});
  const char* names[] = {"gen_data.l", "gen_data.s",  "gen_data.d",   "gen_data.b",
                         "gen_data.c", "gen_data.t", "company_data", "period_data"};
  const std::size_t sizes[] = {80, 72, 16, 182, 35, 2702, 766, 1556};
  ASSERT_EQ(server.sent.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(server.sent[i].first, names[i]);
    // Two digits a byte: areas go out at full length, zeros included.
    EXPECT_EQ(server.sent[i].second.size(), 2 * sizes[i]) << names[i];
  }
  EXPECT_EQ(server.sent[0].second.substr(0, 8), "01020304");
  // The swap made for sending must not stay in the globals, which the program goes on using.
  EXPECT_EQ(StoredCopy(), before);
}

}  // namespace
