#include "foundation/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VersionCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(CompareVersionsTest, OrdersByNumbersThenStageThenBuild) {
  const VersionCase cases[] = {
      {"8.1.4b35", "8.1.4b35", 0},
      {"8.1.4b35", "8.1.4b34", 1},
      {"8.1.4b35", "8.1.4", -1},   // a beta is older than the release
      {"7.3d03", "7.3.0d3", 0},    // missing patch is 0, build 03 is 3
      {"9.2.3", "9.2.3r1", -1},
      {"9.2.3x1", "9.2.3r9", 1},
      {"10.0", "9.9.9", 1},        // numbers, not texts
      {"", "0.0.1", -1},
      {"", "0.0.0", 0},
      {"9.2.3B7", "9.2.3b7", 1},   // a capital stage ranks like none, above a beta
      {"9.2.3B0", "9.2.3", 0},
      {"7.0d99", "7.0a1", -1},     // d < a < b
      {"7.0a5", "7.0b1", -1},
      {"9.2.3b2", "9.2.3b7", -1},
      {"7.1.8b3", "7.1.8", -1},
      {"7.1", "7.0.99", 1},
      {"1.2.3.4", "1.2.3", 0},     // a fourth number is not read
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(CompareVersionsTest, ReadsOddTextsWithoutOverflow) {
  VersionParts huge = ParseVersion("99999999999.1");
  EXPECT_EQ(huge.major, INT32_MAX);
  EXPECT_EQ(huge.minor, 1);
  EXPECT_EQ(CompareVersions("99999999999", "2147483646"), 1);

  VersionParts gap = ParseVersion("7..3b2");  // the scan stops at the empty minor
  EXPECT_EQ(gap.major, 7);
  EXPECT_EQ(gap.minor, 0);
  EXPECT_EQ(gap.patch, 0);
  EXPECT_EQ(gap.stage, 'b');
  EXPECT_EQ(gap.build, 2);

  EXPECT_EQ(CompareVersions(nullptr, "0.0.1"), -1);
  EXPECT_EQ(CompareVersions(std::string("9.1"), std::string("9.1")), 0);

  VersionParts spaced = ParseVersion("9.1 b7");
  EXPECT_EQ(spaced.stage, ' ');
  EXPECT_EQ(spaced.build, 0);  // strtol stops at the 'b'
}

}  // namespace
