/*
 * Checks pointer blocks, handles and resource helpers through their public calls, and also looks
 * behind them at the size word stored in front of a block. A handle is treated as a small block of
 * its own whose content points to a second block with the data, so tests look at both levels.
 * MemError is read right after the call it reports on, before another allocation can replace it.
 * Requests that break a precondition are expected to throw FatalExit, while exhaustion is expected
 * as a null pointer with memFullErr.
 */
#include "foundation/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "foundation/failure.h"

namespace {

// Reads the 64-bit size kept in the eight bytes before the data; memcpy makes the read independent
// of alignment. p must be the start of a block: null or an inner pointer would read unrelated
// memory.
std::uint64_t SizeWordOf(Ptr p) {
  std::uint64_t size;
  std::memcpy(&size, p - 8, sizeof size);
  return size;
}

TEST(MemoryBlocks, NewPtrStoresTheRequestedSizeAndClearsMemError) {
  // Zero is a valid request that yields a real block, and 13 shows that the size word holds the
  // requested count, not one rounded up for alignment.
  for (std::uint64_t size : {0ULL, 1ULL, 13ULL, 4096ULL}) {
    Ptr p = NewPtr(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SizeWordOf(p), size);
    EXPECT_EQ(MemError(), noErr);
    DisposePtr(p);
  }
  // Two empty blocks are still distinct blocks.
  Ptr a = NewPtr(0);
  // Both blocks must be alive together, because after a disposal the second could get the first
  // one's address.
  Ptr b = NewPtr(0);
  EXPECT_NE(a, b);
  DisposePtr(a);
  DisposePtr(b);
}

TEST(MemoryBlocks, NewPtrClearZeroFills) {
  Ptr p = NewPtrClear(1000);
  ASSERT_NE(p, nullptr);
  // ASSERT stops at the first byte that is not zero instead of reporting up to 1000 failures.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;
  DisposePtr(p);
  DisposePtr(nullptr);  // ignored
}

TEST(MemoryBlocks, RequestLimitIsFourBillionBytes) {
  EXPECT_THROW(NewPtr(kMaxPtrRequest + 1), FatalExit);
  // Exactly the limit is attempted: it either succeeds or reports exhaustion.
  Ptr p = NewPtr(kMaxPtrRequest);
  // The memory of the machine decides which branch runs, so the test only demands that MemError
  // agrees with the returned pointer.
  if (p) {
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(SizeWordOf(p), kMaxPtrRequest);
    DisposePtr(p);
  } else {
    EXPECT_EQ(MemError(), memFullErr);
  }
}

TEST(MemoryHandles, NewHandleLayoutAndClear) {
  Handle h = NewHandleClear(64);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 64u);
  // Eight bytes hold one 64-bit pointer.
  EXPECT_EQ(SizeWordOf(reinterpret_cast<Ptr>(h)), 8u);  // the master-pointer block
  for (int i = 0; i < 64; ++i) ASSERT_EQ((*h)[i], 0);
  DisposeHandle(h);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), noErr);
}

TEST(MemoryHandles, SetHandleSizeKeepsBytesAndSkipsSameSize) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcd", 4);
  // The address is kept to show that a resize to the current size leaves the data block in place.
  Ptr before = *h;
  SetHandleSize(h, GetHandleSize(h));
  EXPECT_EQ(*h, before);

  // Growing may move the data, so *h is read again and an older copy of the pointer must not be
  // used. Only the first 4 bytes are compared; the added ones are not checked.
  SetHandleSize(h, 100000);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 100000u);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);

  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2u);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  DisposeHandle(h);
}

TEST(MemoryHandles, SetHandleSizeThatCannotBeMetLeavesNullMasterPointer) {
  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  testing::internal::CaptureStderr();
  // No allocator can meet the largest 64-bit size, so this reaches the failure path without using
  // up memory. The handle itself survives with size 0 and still has to be disposed.
  SetHandleSize(h, std::numeric_limits<std::uint64_t>::max());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ERROR] bad size"), std::string::npos);
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 0u);
  // A handle without data takes a new data block on the next resize.
  SetHandleSize(h, 8);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 8u);
  DisposeHandle(h);
}

TEST(MemoryHandles, SetHandleSizeWarnsAboveFourGiB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a 4 GiB block is beyond the sanitizer's budget";
#endif
  Handle h = NewHandle(1);
  ASSERT_NE(h, nullptr);
  testing::internal::CaptureStderr();
  // One byte over the warning limit: 4294967296 + 1 is the number looked for in the log. Whether
  // the resize succeeds is left open.
  SetHandleSize(h, kHandleSizeWarning + 1);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ERROR] bad size 4294967297"), std::string::npos) << log;
  DisposeHandle(h);
}

TEST(MemoryHandles, HandToHandCopiesIntoANewHandle) {
  // A null handle counts as success and stays null.
  Handle none = nullptr;
  EXPECT_EQ(HandToHand(&none), noErr);
  EXPECT_EQ(none, nullptr);

  Handle original = NewHandle(5);
  std::memcpy(*original, "hello", 5);
  // HandToHand replaces the handle in the variable it is given, so the original must be kept in
  // another one or it could no longer be disposed.
  Handle copy = original;
  EXPECT_EQ(HandToHand(&copy), noErr);
  ASSERT_NE(copy, original);
  EXPECT_NE(*copy, *original);
  EXPECT_EQ(GetHandleSize(copy), 5u);
  EXPECT_EQ(std::memcmp(*copy, "hello", 5), 0);
  DisposeHandle(original);
  DisposeHandle(copy);
}

TEST(MemoryHandles, PtrToHand) {
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand("xyz", &h, 3), noErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 3u);
  EXPECT_EQ(std::memcmp(*h, "xyz", 3), 0);
  DisposeHandle(h);

  // h still holds the disposed handle here and is simply overwritten. A null source is accepted
  // with count 0 and gives an empty handle, not a null one.
  EXPECT_EQ(PtrToHand(nullptr, &h, 0), noErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0u);
  DisposeHandle(h);

  EXPECT_THROW(PtrToHand("x", &h, -1), FatalExit);
}

TEST(ResourceTypes, ResTypeToTextMapsOnlyTheLastCharacter) {
  struct Case {
    FourCharCode code;
    std::u16string text;
  } cases[] = {
      {MakeFourCharCode("STR#"), u"STRx"},
      {MakeFourCharCode("A#B#"), u"A#Bx"},
      {MakeFourCharCode("COAT"), u"COAT"},
      {MakeFourCharCode("ab  "), u"ab _"},
      {MakeFourCharCode("#  #"), u"#  x"},
  };
  // In the table "A#B#" becomes "A#Bx": the '#' in second place stays. A last blank becomes '_',
  // while the blank before it is kept.
  for (const Case& c : cases) EXPECT_EQ(std::u16string(ResTypeToText(c.code)), c.text);
}

TEST(ResourceTypes, FindCOATResourceMapsDashesAndBlanks) {
  static const unsigned char kTemplate[] = "accounts";
  RegisterEmbeddedResource("COAT", "Retail_0_General", kTemplate, sizeof kTemplate);
  // The first byte is the length, 16. Blanks turn into '_' and the dash into '0', which gives the
  // registered name "Retail_0_General".
  const unsigned char name[] = "\x10Retail - General";
  HRSRC found = FindCOATResource(name);
  ASSERT_NE(found, nullptr);
  // Comparing addresses shows that the resource refers to the registered array itself, not to a
  // copy.
  EXPECT_EQ(found->data, kTemplate);
  const unsigned char missing[] = "\x07Missing";
  EXPECT_EQ(FindCOATResource(missing), nullptr);
  ReleaseResource(found);
}

TEST(ResourceTypes, ReleaseResourceRefusesBadHandles) {
  EXPECT_THROW(ReleaseResource(nullptr), FatalExit);
  // A handle with all bits set must be refused before it is dereferenced, just as null is.
  EXPECT_THROW(ReleaseResource(reinterpret_cast<HRSRC>(~std::uintptr_t{0})), FatalExit);
}

}  // namespace
