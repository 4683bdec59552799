/*
 * Checks the block-encryption key setting against real files: where it lives, its default when
 * unset, a write and read round trip, and the refusal of bad modes or bad text. SetUp deletes the
 * whole settings folder, so XDG_CONFIG_HOME must be set and point at a folder made for tests, or a
 * user's own setting is lost. Each test then starts unset and reads into the fixture's key buffer.
 */
#include "storage/settings_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

class SettingsKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(SettingsFolder());
    // A known fill lets a test tell a key left untouched from one that was read.
    std::memset(mKey, 0x11, sizeof mKey);
  }
  // A key left set would be the key of every later test's encrypted files.
  void TearDown() override {
    std::error_code ignored;
    fs::remove(BlockEncryptionKeyPath(), ignored);
  }
  void WriteSetting(const std::string& text, fs::perms mode) {
    fs::create_directories(SettingsFolder());
    WriteTextFile(BlockEncryptionKeyPath(), text);
    // The mode is set last: one without owner write, as some cases use, would block the writing
    // itself.
    fs::permissions(BlockEncryptionKeyPath(), mode);
  }
  unsigned char mKey[kBlockEncryptionKeySize];
};

TEST_F(SettingsKeyTest, TheSettingLivesInTheConfigFolder) {
  EXPECT_EQ(BlockEncryptionKeyPath(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/Brantovale/block_encryption_key");
}

TEST_F(SettingsKeyTest, UnsetGivesTheDefaultOf32DecimalDigits) {
  ASSERT_EQ(ReadBlockEncryptionKey(mKey), noErr);
  EXPECT_EQ(std::memcmp(mKey, kDefaultBlockEncryptionKey, kBlockEncryptionKeySize), 0);
  EXPECT_TRUE(IsDefaultBlockEncryptionKey(mKey));
  for (unsigned char digit : kDefaultBlockEncryptionKey) EXPECT_TRUE(digit >= '0' && digit <= '9');
}

TEST_F(SettingsKeyTest, AWrittenKeyReadsBackFromAPrivateFileReplacedWhole) {
  unsigned char key[kBlockEncryptionKeySize];
  // The bytes run from 240 down to 85 (0xF0 - 31 * 5), all above '9' (57), so the key can't equal
  // the default.
  for (std::size_t i = 0; i < sizeof key; ++i) key[i] = std::uint8_t(0xF0 - i * 5);
  ASSERT_EQ(WriteBlockEncryptionKey(key), noErr);
  // One changed bit tells the second write from the first when the key is read back.
  key[0] ^= 1;
  ASSERT_EQ(WriteBlockEncryptionKey(key), noErr);  // over an existing setting

  ASSERT_EQ(ReadBlockEncryptionKey(mKey), noErr);
  EXPECT_EQ(std::memcmp(mKey, key, sizeof key), 0);
  EXPECT_FALSE(IsDefaultBlockEncryptionKey(mKey));
  struct stat info {};
  ASSERT_EQ(stat(BlockEncryptionKeyPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(SettingsFolder())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

TEST_F(SettingsKeyTest, AnUnsafeOrMalformedSettingIsRefusedAndTheKeyLeftAlone) {
  const std::string digits(64, 'a');
  struct Case {
    std::string text;
    fs::perms mode;
    OSErr expected;
  } cases[] = {
      {digits, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, permErr},
      {digits, fs::perms::owner_read | fs::perms::others_write, permErr},
      {digits.substr(1), fs::perms::owner_read, -50},
      {digits.substr(2) + "zz", fs::perms::owner_read, -50},
      {digits + "\n\n", fs::perms::owner_read, -50},
  };
  for (const Case& each : cases) {
    WriteSetting(each.text, each.mode);
    LogRecorder log;
    std::memset(mKey, 0x11, sizeof mKey);
    EXPECT_EQ(ReadBlockEncryptionKey(mKey), each.expected) << each.text;
    EXPECT_EQ(mKey[0], 0x11);
    EXPECT_EQ(log.lines().size(), 1u);
    // The next case writes a new file; this one may lack the owner's write bit.
    fs::remove(BlockEncryptionKeyPath());
  }
  WriteSetting(digits + "\n", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(ReadBlockEncryptionKey(mKey), noErr);
  EXPECT_EQ(mKey[31], 0xAA);
}

}  // namespace
