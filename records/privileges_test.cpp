// The privilege table as scripts and report settings reach it: names by number and
// numbers by name pattern.
#include "records/privileges.h"

#include <gtest/gtest.h>

#include <set>

TEST(PrivilegeTable, EveryNumberOnceInDisplayOrder) {
  ASSERT_EQ(PrivilegeCount(), 115u);
  std::set<int> numbers;
  for (std::size_t row = 0; row < PrivilegeCount(); ++row) numbers.insert(PrivilegeNumberAt(row));
  EXPECT_EQ(numbers.size(), 115u);
  EXPECT_EQ(*numbers.begin(), 32);
  EXPECT_EQ(*numbers.rbegin(), 146);
  EXPECT_EQ(PrivilegeNameAt(0), "Write Access");
  EXPECT_EQ(PrivilegeNameAt(PrivilegeCount() - 1), "User Privilege 6");
}

TEST(PrivilegeTable, NamesByNumber) {
  EXPECT_EQ(PrivilegeName(45), "    Exporting");
  EXPECT_EQ(PrivilegeName(33), "Administration");
  EXPECT_EQ(PrivilegeName(68), "    Bank Reconcilation");
  EXPECT_EQ(PrivilegeName(147), "");
  EXPECT_EQ(PrivilegeName(-1), "");
}

TEST(PrivilegeTable, NumbersByNamePattern) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"Write Access", 32},
      {"write access", 32},
      {"Sharing", 34},
      {"sharing anything", 34},
      {"Backup", -1},  // an item's stored name begins with four blanks
      {"    Backup", 41},
      {"@Backup@", 41},
      {"@Exporting@", 45},
      {"Enter@", -1},  // items never begin with a letter
      {"    Enter@", 50},
      {"User Privilege 3", 132},
      {"", -1},
      {"Nothing of the kind", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PrivilegeNumberForName(std::string(c.name)), c.number) << c.name;
}

TEST(PrivilegeTable, StoredTexts) {
  const struct {
    const char* text;
    int number;
    bool held;
  } cases[] = {
      {"00000080" "00000000000000000000000000000000000000000000000000000000", 32, true},
      {"00000080" "00000000000000000000000000000000000000000000000000000000", 33, false},
      {"000000c0", 33, true},     // a short bitmap holds what its digits hold
      {"000000c0", 146, false},   // and nothing past them
      {"sparse 0000000d", 45, true},
      {"sparse", 32, false},      // damaged: nothing, and no throw
      {"zz000080", 32, false},
      {"all 256", 287, true},
      {"all 256", 288, false},
      {"all 256", 31, false},
      // A member past the set's 256 names no privilege: the text is damaged, and is refused
      // before the set grows a bitmap up to it.
      {"sparse 0000000d000000ff", 287, true},
      {"sparse 0000000d00000100", 45, false},
      {"sparse 0000000d666666660000000e", 45, false},
      {"one 255", 287, true},
      {"one 256", 288, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrivilegeTextHolds(c.text, std::int16_t(c.number)), c.held) << c.text << " " << c.number;
}

// The older format's privilege characters become the bitmap text, and read back.
TEST(PrivilegeTable, OlderPrivilegeCharactersBecomeTheText) {
  const std::string zeros56(56, '0');
  EXPECT_EQ(PrivilegeTextFromCharacters(" !"), "000000c0" + zeros56);
  EXPECT_EQ(PrivilegeTextFromCharacters(""), std::string(64, '0'));
  EXPECT_EQ(PrivilegeTextFromCharacters(std::string("\x05 ", 2)), "00000080" + zeros56) << "control bytes name nothing";
  const std::string high = PrivilegeTextFromCharacters("\x92\xff");  // 146 and 255
  ASSERT_EQ(high.size(), 64u);
  EXPECT_TRUE(PrivilegeTextHolds(high, 146));
  EXPECT_TRUE(PrivilegeTextHolds(high, 255));
  EXPECT_FALSE(PrivilegeTextHolds(high, 32));
}

TEST(PrivilegeTable, RecordTestWithoutAnInstalledCheckAllows) {
  EXPECT_TRUE(RecordPrivilegeCheck(45, false));
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 45; });
  EXPECT_FALSE(RecordPrivilegeCheck(45, true));
  EXPECT_TRUE(RecordPrivilegeCheck(46, true));
}
