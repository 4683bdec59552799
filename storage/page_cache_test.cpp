#include "storage/page_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "platform/ui_port.h"
#include "storage/block_file_test_util.h"

namespace {

constexpr std::uint32_t B = kFixedBlockSize;  // 4 pages a block

class PageCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    TheHeadlessUIPort().Reset();
    ASSERT_EQ(doc.Open(), noErr);
    cache = new CPageCache;
  }
  void TearDown() override {
    cache->Dispose();
    DebugMode = 0;
    TheHeadlessUIPort().Reset();
  }

  // Appends an index page block and gives the address of its page k.
  std::uint32_t AddIndexBlock() {
    std::uint32_t block = 0;
    EXPECT_EQ(doc.file->Alloc(BlockHeader{kIndexPageBlockTag, kIndexPageBlockMarker, 1, 0}, &block), noErr);
    return block * B;
  }
  static std::uint32_t PageAt(std::uint32_t block, int k) { return block + 12 + k * kIndexPageSize; }

  // n pages, each of a different block's first slot, each filled with its own byte.
  std::vector<std::uint32_t> FilledPages(int n) {
    std::vector<std::uint32_t> pages;
    for (int i = 0; i < n; ++i) {
      pages.push_back(PageAt(AddIndexBlock(), 0));
      std::vector<unsigned char> bytes(kIndexPageSize, static_cast<unsigned char>(i + 1));
      EXPECT_EQ(doc.file->WriteBytes(pages.back(), bytes.data(), kIndexPageSize), noErr);
    }
    return pages;
  }

  unsigned char* Get(std::uint32_t address) {
    unsigned char* buffer = nullptr;
    EXPECT_EQ(cache->Get(address, &buffer), noErr);
    return buffer;
  }

  // The cache emptied, then the first four pages read in order (the first the least recent).
  void Fresh4(const std::vector<std::uint32_t>& pages) {
    cache->Reset();
    for (int i = 0; i < 4; ++i) Get(pages[i]);
  }

  unsigned char StoredByte(std::uint32_t address) {
    unsigned char byte = 0;
    EXPECT_EQ(doc.file->ReadBytes(address, &byte, 1), noErr);
    return byte;
  }

  test_schema::StTestSchema schema;
  TestDocument doc{B};
  CPageCache* cache = nullptr;
};

TEST_F(PageCacheTest, SizesBucketsAboveThePageCount) {
  const struct {
    int pages, buckets;
  } cases[] = {{4, 8}, {7, 8}, {8, 16}, {100, 128}, {256, 512}};
  for (const auto& c : cases) {
    cache->IPageCache(c.pages, doc.file);
    EXPECT_EQ(cache->PageCount(), c.pages);
    EXPECT_EQ(cache->BucketCount(), c.buckets) << c.pages;
  }
  try {
    cache->IPageCache(3, doc.file);
    FAIL() << "three pages accepted";
  } catch (const FatalExit& exit) {
  }
}

TEST_F(PageCacheTest, ReadsPagesOutOfTheirBlocksAndWritesDirtyOnesBackAtAFlush) {
  cache->IPageCache(8, doc.file);
  const std::uint32_t block = AddIndexBlock();
  std::vector<unsigned char> bytes(kIndexPageSize);
  for (int i = 0; i < kIndexPageSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(doc.file->WriteBytes(PageAt(block, 3), bytes.data(), kIndexPageSize), noErr);

  unsigned char* page = Get(PageAt(block, 3));
  EXPECT_EQ(std::memcmp(page, bytes.data(), kIndexPageSize), 0);
  EXPECT_EQ(CPageCache::EntryOf(page)->address, PageAt(block, 3));

  page[0] = 0xEE;
  page[kIndexPageSize - 1] = 0xEF;
  EXPECT_EQ(StoredByte(PageAt(block, 3)), 0);  // not yet dirty: nothing goes back
  CPageCache::MarkDirty(page);
  cache->Flush();
  EXPECT_EQ(StoredByte(PageAt(block, 3)), 0xEE);
  EXPECT_EQ(StoredByte(PageAt(block, 3) + kIndexPageSize - 1), 0xEF);
  EXPECT_EQ(StoredByte(PageAt(block, 3) + kIndexPageSize), 0);  // the slack after the page
  EXPECT_FALSE(CPageCache::EntryOf(page)->flags & kPageDirty);
  EXPECT_EQ(Get(PageAt(block, 3)), page);  // still resident
}

TEST_F(PageCacheTest, ReusesTheLeastRecentUnpinnedEntryAndWritesItBackFirst) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(6);
  unsigned char* first = Get(pages[0]);
  unsigned char* second = Get(pages[1]);
  Get(pages[2]);
  Get(pages[3]);
  Get(pages[3]);  // the same page again changes nothing
  first[5] = 0x55;
  CPageCache::MarkDirty(first);
  Get(pages[0]);  // page 0 becomes the most recent: page 1 goes next

  unsigned char* fifth = Get(pages[4]);
  EXPECT_EQ(fifth, second);
  EXPECT_EQ(fifth[0], 5);
  EXPECT_EQ(StoredByte(pages[0] + 5), 1);  // page 0 stayed resident and unwritten

  // Page 2, pinned, becomes the least recent: the miss passes it over.
  unsigned char* third = Get(pages[2]);
  CPageCache::Pin(third);
  Get(pages[3]);
  Get(pages[0]);
  Get(pages[4]);
  Get(pages[1]);
  EXPECT_EQ(CPageCache::EntryOf(third)->address, pages[2]);
  CPageCache::Unpin(third);

  // The dirty page 0 goes back to its block when its entry is reused for page 5.
  Get(pages[2]);
  unsigned char* sixth = Get(pages[5]);
  EXPECT_EQ(sixth, first);
  EXPECT_EQ(sixth[0], 6);
  EXPECT_EQ(StoredByte(pages[0] + 5), 0x55);
}

// Peek reads a page that is not resident where it lies, taking no entry; a resident page
// (changed or not) is read from the cache's copy; bad addresses are reported as by Get.
TEST_F(PageCacheTest, PeekReadsAMissWhereItLiesAndTakesNoEntry) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(5);
  std::vector<unsigned char*> held;
  for (int i = 0; i < 4; ++i) held.push_back(Get(pages[i]));
  held[1][7] = 0x77;  // changed in the cache, not yet in the block
  CPageCache::MarkDirty(held[1]);

  const unsigned char* missed = cache->Peek(pages[4]);
  EXPECT_EQ(missed[0], 5);
  EXPECT_TRUE(missed < held[0] || missed >= held[0] + 4 * kPageBufferSize) << "read into a cache entry";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CPageCache::EntryOf(held[i])->address, pages[i]) << "entry " << i;

  EXPECT_EQ(cache->Peek(pages[1]), held[1]);
  EXPECT_EQ(cache->Peek(pages[1])[7], 0x77);
  // The peeked page 1 became the most recent: page 0 is the next one reused.
  EXPECT_EQ(Get(pages[4]), held[0]);

  DebugMode = 0;
  EXPECT_THROW(cache->Peek(pages[0] + 8), FatalExit);
}

// The edit of a page at the spot its view noted changes the bytes Edit would hand out,
// marked as Edit marks them, wherever the page was: the last page, another resident one,
// a page read where it lies in its block (which takes no entry).
TEST_F(PageCacheTest, AnEditAtThePeekedSpotChangesWhatEditWould) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(3);
  unsigned char* held0 = Get(pages[0]);
  unsigned char* held1 = Get(pages[1]);
  const struct {
    const char* where;
    std::uint32_t address;
    unsigned char* entryBuffer;  // null: read where it lies
  } cases[] = {
      {"the last page", pages[1], held1},
      {"a resident page", pages[0], held0},
      {"a page in its block", pages[2], nullptr},
  };
  unsigned char mark = 0xA0;
  for (const auto& c : cases) {
    std::uint64_t before = 0;
    doc.file->GetCachedBlock(c.address, &before);
    PageSpot spot;
    const unsigned char* view = cache->PeekSpot(c.address, &spot);
    unsigned char* page = cache->EditSpot(c.address, spot);
    ASSERT_EQ(page, view) << c.where;
    page[5] = ++mark;
    if (c.entryBuffer) {
      EXPECT_EQ(page, c.entryBuffer) << c.where;
      EXPECT_TRUE(CPageCache::EntryOf(page)->flags & kPageDirty) << c.where;
    } else {
      std::uint64_t after = 0;
      doc.file->GetCachedBlock(c.address, &after);
      EXPECT_NE(after, before) << c.where << ": the line was not handed out for writing";
      EXPECT_EQ(CPageCache::EntryOf(held0)->address, pages[0]) << c.where;
      EXPECT_EQ(CPageCache::EntryOf(held1)->address, pages[1]) << c.where;
    }
    EXPECT_EQ(cache->Edit(c.address), page) << c.where;
    cache->Flush();
    EXPECT_EQ(StoredByte(c.address + 5), mark) << c.where;
  }
}

// A spot that no longer holds the page is refused, with nothing marked: its entry given
// to no page (or another), its block's line handed out for writing since, or no spot at
// all for an address that is no page.
TEST_F(PageCacheTest, AnEditAtASpotThatNoLongerHoldsThePageIsRefused) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(2);
  Get(pages[0]);
  PageSpot resident;
  cache->PeekSpot(pages[0], &resident);
  cache->Drop(pages[0]);
  EXPECT_EQ(cache->EditSpot(pages[0], resident), nullptr);

  PageSpot inBlock;
  cache->PeekSpot(pages[1], &inBlock);
  const unsigned char byte = 9;
  ASSERT_EQ(doc.file->WriteBytes(pages[1] + 100, &byte, 1), noErr);
  EXPECT_EQ(cache->EditSpot(pages[1], inBlock), nullptr);

  DebugMode = kDebugModeOn;
  PageSpot none;
  cache->PeekSpot(pages[1] + 8, &none);
  EXPECT_EQ(cache->EditSpot(pages[1] + 8, none), nullptr);
  cache->Flush();
  EXPECT_EQ(StoredByte(pages[0]), 1);
}

// A hint is only tried: the view with any hint gives the bytes and the spot the look-up
// gives: a hint naming the page's entry, one whose entry has been given to another page
// since, one naming an empty entry or none in the cache, and a page that lies only in its
// block. The page a hint finds is made the most recent, as the look-up makes it.
TEST_F(PageCacheTest, AHintedViewFindsWhatTheLookUpFinds) {
  cache->IPageCache(4, doc.file);
  const std::vector<std::uint32_t> pages = FilledPages(7);
  const auto holding = [this](std::uint32_t address, std::int32_t hint = -1) {
    PageSpot spot;
    cache->PeekSpot(address, &spot, hint);
    return cache->EntryIndex(spot);
  };
  Fresh4(pages);
  const std::int32_t heldFirst = holding(pages[0]);
  ASSERT_GE(heldFirst, 0);
  Get(pages[4]);  // into pages[1]'s entry, the least recent
  Get(pages[5]);  // into pages[2]'s
  Get(pages[6]);  // into pages[3]'s: pages[0] is the least recent now
  Get(pages[1]);  // into pages[0]'s entry
  const std::int32_t heldSecond = holding(pages[1]);
  Get(pages[5]);  // pages[1] no longer the last page
  const struct {
    const char* what;
    std::uint32_t address;
    std::int32_t hint;
  } cases[] = {
      {"the page's entry", pages[1], heldSecond},
      {"an entry given to another page", pages[0], heldFirst},
      {"another page's entry", pages[3], heldSecond},
      {"no entry", pages[3], -1},
      {"beyond the entries", pages[3], 4},
      {"far beyond", pages[3], 1 << 30},
      {"a page in its block, the last page's entry", pages[0], holding(pages[5])},
  };
  for (const auto& c : cases) {
    PageSpot looked, hinted;
    Get(pages[2]);
    const unsigned char* byLookUp = cache->PeekSpot(c.address, &looked);
    Get(pages[2]);
    const unsigned char* byHint = cache->PeekSpot(c.address, &hinted, c.hint);
    EXPECT_EQ(byHint, byLookUp) << c.what;
    EXPECT_EQ(hinted.entry, looked.entry) << c.what;
    EXPECT_EQ(hinted.line, looked.line) << c.what;
    EXPECT_EQ(byHint[0], StoredByte(c.address)) << c.what;
  }

  // The three misses after the hinted view take the other three entries.
  Fresh4(pages);
  const std::int32_t least = holding(pages[0]);
  Fresh4(pages);
  ASSERT_EQ(holding(pages[0], least), least);
  for (int i = 4; i < 7; ++i) Get(pages[i]);
  EXPECT_EQ(holding(pages[0]), least);
}

// A line hint is only tried too: a page that lies only in its block is found in the line
// that held the block, with the bytes, spot and version the look-up gives; the look-up serves
// a hint whose line holds another block, one out of range and none; and a page read into an
// entry since is the entry's copy, not the block's.
TEST_F(PageCacheTest, ALineHintFindsWhatTheLookUpFinds) {
  cache->IPageCache(4, doc.file);
  const std::vector<std::uint32_t> pages = FilledPages(3);
  const auto lineOf = [this](std::uint32_t address) {
    PageSpot spot;
    cache->PeekSpot(address, &spot);
    return spot.line;
  };
  const std::int32_t line0 = lineOf(pages[0]);  // no page resident: each lies in its block's line
  const std::int32_t line1 = lineOf(pages[1]);
  ASSERT_GE(line0, 0);
  ASSERT_GE(line1, 0);
  ASSERT_NE(line0, line1);
  const struct {
    const char* what;
    std::uint32_t address;
    std::int32_t hint;
  } cases[] = {
      {"its block's line", pages[0], CPageCache::LineHint(line0)},
      {"another block's line", pages[0], CPageCache::LineHint(line1)},
      {"a line out of range", pages[2], CPageCache::LineHint(1 << 30)},
      {"the lowest hint", pages[2], INT32_MIN},
      {"none", pages[2], -1},
  };
  for (const auto& c : cases) {
    PageSpot looked, hinted;
    const unsigned char* byLookUp = cache->PeekSpot(c.address, &looked);
    const unsigned char* byHint = cache->PeekSpot(c.address, &hinted, c.hint);
    EXPECT_EQ(byHint, byLookUp) << c.what;
    EXPECT_EQ(hinted.entry, nullptr) << c.what;
    EXPECT_EQ(hinted.line, looked.line) << c.what;
    EXPECT_EQ(hinted.block, looked.block) << c.what;
    EXPECT_EQ(hinted.version, looked.version) << c.what;
    EXPECT_EQ(cache->Hint(hinted), CPageCache::LineHint(looked.line)) << c.what;
    EXPECT_EQ(byHint[0], StoredByte(c.address)) << c.what;
  }

  unsigned char* held = Get(pages[0]);
  held[0] = 0x77;  // the entry's copy, changed
  CPageCache::MarkDirty(held);
  Get(pages[1]);  // pages[0] no longer the last page
  PageSpot spot;
  EXPECT_EQ(cache->PeekSpot(pages[0], &spot, CPageCache::LineHint(line0)), held);
  EXPECT_EQ(spot.entry, CPageCache::EntryOf(held));
}

TEST_F(PageCacheTest, WithEveryEntryPinnedAMissStops) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(5);
  for (int i = 0; i < 4; ++i) CPageCache::Pin(Get(pages[i]));
  EXPECT_EQ(Get(pages[2])[0], 3);  // hits still work
  try {
    Get(pages[4]);
    FAIL() << "a pinned entry was reused";
  } catch (const FatalExit& exit) {
  }
}

TEST_F(PageCacheTest, AddressesThatDifferAboveBit23ShareABucketAndAreBothCached) {
  cache->IPageCache(100, doc.file);
  const std::uint32_t low = PageAt(AddIndexBlock(), 1);
  while (doc.superBlock->blockCount * B <= low + (1u << 24)) AddIndexBlock();
  const std::uint32_t high = low + (1u << 24);
  ASSERT_EQ(cache->BucketOf(low), cache->BucketOf(high));
  const unsigned char a = 0xA1, b = 0xB2;
  doc.file->WriteBytes(low, &a, 1);
  doc.file->WriteBytes(high, &b, 1);

  unsigned char* lowPage = Get(low);
  unsigned char* highPage = Get(high);
  EXPECT_NE(lowPage, highPage);
  EXPECT_EQ(Get(low), lowPage);
  EXPECT_EQ(lowPage[0], a);
  EXPECT_EQ(Get(high)[0], b);
}

TEST_F(PageCacheTest, ADroppedPageIsForgottenWithoutBeingWritten) {
  cache->IPageCache(4, doc.file);
  std::vector<std::uint32_t> pages = FilledPages(1);
  unsigned char* page = Get(pages[0]);
  page[0] = 0x77;
  CPageCache::MarkDirty(page);
  cache->Drop(pages[0]);
  cache->Flush();
  EXPECT_EQ(StoredByte(pages[0]), 1);
  EXPECT_EQ(Get(pages[0])[0], 1);  // read again from the block
}

// An address that names no page slot of an index page block in the file would have the
// cache copy bytes from outside the page's slot (or block).
TEST_F(PageCacheTest, AnAddressThatIsNoPageIsReportedAsCorruption) {
  cache->IPageCache(4, doc.file);
  const std::uint32_t block = AddIndexBlock();
  const struct {
    const char* what;
    std::uint32_t address;
  } cases[] = {
      {"zero", 0},
      {"inside the block header", block + 4},
      {"between slots", PageAt(block, 1) + 8},
      {"the slack at the block's end", block + B - 4},
      {"beyond the file", PageAt(block + 4 * B, 0)},
      {"in the application data block", PageAt(B, 0)},
  };
  for (const auto& c : cases) {
    DebugMode = 0;
    EXPECT_THROW(Get(c.address), FatalExit) << c.what;
    // In debug mode the report returns and the cache hands out an empty page.
    DebugMode = kDebugModeOn;
    unsigned char* page = Get(c.address);
    ASSERT_NE(page, nullptr) << c.what;
    EXPECT_EQ(page[0], 0) << c.what;
    EXPECT_EQ(page[kIndexPageSize - 1], 0) << c.what;
  }
}

}  // namespace
