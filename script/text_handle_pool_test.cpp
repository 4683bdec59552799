/*
 * Exercises the calling thread's handle pool through its kept count and the identity of reused
 * handles. The pool outlives each test, so counts are compared with one read beforehand.
 */
#include "script/text_handle_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/memory.h"
#include "script/fast_paths.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif

TEST(TextHandlePoolTest, AShortHandleGivenBackServesTheNextTextOfItsSize) {
  if (!kKeeps) GTEST_SKIP() << "nothing is kept under AddressSanitizer";
  StScriptFastPaths on(true);
  Handle first = TakeTextHandle(20);
  const std::uint32_t kept = KeptTextHandleCount();
  GiveBackTextHandle(first);
  EXPECT_EQ(KeptTextHandleCount(), kept + 1);
  // Classes span 16 bytes: 20 and 25 both fall in 17 to 32, so the kept block is resized and
  // returned.
  Handle again = TakeTextHandle(25);  // the same class of sizes
  EXPECT_EQ(again, first);
  EXPECT_EQ(GetHandleSize(again), 25u);
  EXPECT_EQ(KeptTextHandleCount(), kept);
  // Another class of sizes takes a new handle.
  GiveBackTextHandle(again);
  Handle other = TakeTextHandle(100);
  // The first handle is still held by the pool, so its address cannot be given out again.
  EXPECT_NE(other, first);
  EXPECT_EQ(GetHandleSize(other), 100u);
  DisposeHandle(other);
}

TEST(TextHandlePoolTest, LongHandlesAndTheGeneralWayKeepNothing) {
  const std::uint32_t kept = KeptTextHandleCount();
  {
    StScriptFastPaths on(true);
    // 4000 bytes is above the pool's limit of 256, so the handle is disposed at once.
    GiveBackTextHandle(TakeTextHandle(4000));
    GiveBackTextHandle(nullptr);
  }
  EXPECT_EQ(KeptTextHandleCount(), kept);
  StScriptFastPaths off(false);
  GiveBackTextHandle(TakeTextHandle(10));
  EXPECT_EQ(KeptTextHandleCount(), kept);
}

TEST(TextHandlePoolTest, EachClassKeepsAFewAndDisposesTheRest) {
  StScriptFastPaths on(true);
  std::vector<Handle> handles;
  for (int i = 0; i < 40; ++i) handles.push_back(TakeTextHandle(40));
  for (Handle h : handles) GiveBackTextHandle(h);
  const std::uint32_t kept = KeptTextHandleCount();
  EXPECT_LE(kept, 16u * 8u);
  // The kept ones are sound handles: each is taken and written whole again.
  for (int i = 0; i < 40; ++i) {
    // 33 is the smallest size in the class of 40 (33 to 48), so kept handles come first and new
    // ones follow.
    Handle h = TakeTextHandle(33);
    ASSERT_NE(*h, nullptr);
    for (int b = 0; b < 33; ++b) (*h)[b] = 'x';
    DisposeHandle(h);
  }
}

}  // namespace
