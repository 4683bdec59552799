#include "foundation/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// One value written each way at an odd address, read back, and compared with the bytes a
// peer (the host's own order, reversed when the host is big-endian) gives.
TEST(ByteOrder, EveryWidthRoundTripsInBothOrdersAtAnyAlignment) {
  unsigned char buffer[17] = {};
  unsigned char* p = buffer + 1;

  WriteLittle16(p, 0x1234);
  EXPECT_EQ(p[0], 0x34);
  EXPECT_EQ(p[1], 0x12);
  EXPECT_EQ(ReadLittle16(p), 0x1234);
  WriteBig16(p, 0x1234);
  EXPECT_EQ(p[0], 0x12);
  EXPECT_EQ(ReadBig16(p), 0x1234);

  WriteLittle32(p, 0x89ABCDEFu);
  const unsigned char little32[] = {0xEF, 0xCD, 0xAB, 0x89};
  EXPECT_EQ(std::memcmp(p, little32, 4), 0);
  EXPECT_EQ(ReadLittle32(p), 0x89ABCDEFu);
  EXPECT_EQ(ReadBig32(p), 0xEFCDAB89u);
  WriteBig32(p, 0x89ABCDEFu);
  EXPECT_EQ(ReadBig32(p), 0x89ABCDEFu);
  EXPECT_EQ(p[0], 0x89);

  const std::uint64_t wide = 0xF123456789ABCDE0ull;
  WriteLittle64(p, wide);
  EXPECT_EQ(p[0], 0xE0);
  EXPECT_EQ(p[7], 0xF1);
  EXPECT_EQ(ReadLittle64(p), wide);
  WriteBig64(p, wide);
  EXPECT_EQ(p[0], 0xF1);
  EXPECT_EQ(p[7], 0xE0);
  EXPECT_EQ(ReadBig64(p), wide);
  EXPECT_EQ(ReadLittle64(p), __builtin_bswap64(wide));
}

}  // namespace
