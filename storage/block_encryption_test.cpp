#include "storage/block_encryption.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "storage/file_test_util.h"


namespace {

using Bytes = std::vector<unsigned char>;

const unsigned char kTestKey[kBlockEncryptionKeySize] = {
    0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
    0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};

// One unit: the tag little-endian, then a pattern that differs per seed.
Bytes Unit(std::uint16_t tag, int seed) {
  Bytes unit(kEncryptionUnitSize);
  for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = std::uint8_t(i * 7 + seed * 31 + (i >> 8));
  unit[0] = std::uint8_t(tag & 0xFF);
  unit[1] = std::uint8_t(tag >> 8);
  return unit;
}

Bytes Join(std::initializer_list<Bytes> units) {
  Bytes all;
  for (const Bytes& unit : units) all.insert(all.end(), unit.begin(), unit.end());
  return all;
}

std::uint16_t TagOf(const unsigned char* unit) { return std::uint16_t(unit[0] | unit[1] << 8); }

// The message a fatal failure carried, or "" when none happened.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalExit& failure) {
    return failure.what();
  }
  return "";
}

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

class EncryptedFile : public CBlockEncryptedFile {
 public:
  explicit EncryptedFile(const std::string& at) { SetPath(at.c_str()); }
};

class BlockEncryptionTest : public testing::Test {
 protected:
  void SetUp() override {
    mFolder = MakeScratchFolder();
    mPath = mFolder + "/blocks.dat";
  }

  // Writes bytes through a file with encryptOnWrite set (at offset, after creating it).
  OSErr WriteEncrypted(const Bytes& bytes, std::uint32_t offset = 0) {
    EncryptedFile file(mPath);
    file.CreateReplacing(0, 0, false);
    EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    file.SetKey(kTestKey);
    file.encryptOnWrite = true;
    file.SetMark(offset, kMarkFromStart);
    return file.WriteSome(bytes.data(), std::uint32_t(bytes.size()));
  }

  // Reads count bytes at offset with decryptOnRead set.
  OSErr ReadDecrypted(Bytes& into, std::uint32_t count, std::uint32_t offset = 0) {
    EncryptedFile file(mPath);
    EXPECT_EQ(file.Open(GENERIC_READ), noErr);
    file.SetKey(kTestKey);
    file.decryptOnRead = true;
    file.SetMark(offset, kMarkFromStart);
    into.assign(count, 0);
    return file.ReadSome(into.data(), count);
  }

  Bytes Stored() {
    std::string text = ReadTextFile(mPath);
    return Bytes(text.begin(), text.end());
  }

  void Store(const Bytes& bytes) { WriteTextFile(mPath, std::string(bytes.begin(), bytes.end())); }

  std::string mFolder;
  std::string mPath;
};

TEST(BlockTags, PlainAndEncryptedTagsMapBothWays) {
  const std::uint16_t pairs[][2] = {{0xABC0, 0xECEE}, {0xABC1, 0xECE1}, {0xABC2, 0xECE2}, {0xABC3, 0xECE3},
                                    {0xABC4, 0xECE4}, {0xABC5, 0xECE5}, {0xABC6, 0xECE6}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(EncryptedTagFor(pair[0]), pair[1]);
    EXPECT_EQ(PlainTagFor(pair[1]), pair[0]);
    EXPECT_EQ(PlainTagFor(pair[0]), 0);
    EXPECT_EQ(EncryptedTagFor(pair[1]), 0);
  }
  for (std::uint16_t other : {0x0000, 0xABC7, 0xECE0, 0xECE7, 0xFFFF}) {
    EXPECT_EQ(EncryptedTagFor(other), 0) << other;
    EXPECT_EQ(PlainTagFor(other), 0) << other;
  }
}

TEST_F(BlockEncryptionTest, WriteStoresEncryptedUnitsAndReadGivesThePlainBytesBack) {
  Bytes plain = Join({Unit(0xABC3, 1), Unit(0xABC0, 2)});
  Bytes original = plain;
  ASSERT_EQ(WriteEncrypted(plain), noErr);
  EXPECT_EQ(plain, original) << "the caller's bytes stay plain";

  Bytes stored = Stored();
  ASSERT_EQ(stored.size(), plain.size());
  EXPECT_EQ(TagOf(&stored[0]), 0xECE3);
  EXPECT_EQ(TagOf(&stored[kEncryptionUnitSize]), 0xECEE);
  for (std::uint32_t unit : {0u, kEncryptionUnitSize}) {
    EXPECT_TRUE(std::equal(&stored[unit + 2], &stored[unit + 16], &plain[unit + 2])) << "bytes 2-15 in the clear";
    EXPECT_FALSE(std::equal(&stored[unit + 16], &stored[unit + kEncryptionUnitSize], &plain[unit + 16]));
  }

  Bytes read;
  ASSERT_EQ(ReadDecrypted(read, std::uint32_t(plain.size())), noErr);
  EXPECT_EQ(read, plain);
}

// Bytes the kernel could copy from a plain file are encrypted on their way, as written.
TEST_F(BlockEncryptionTest, ACopyWrittenWithEncryptionIsEncrypted) {
  const Bytes plain = Join({Unit(0xABC3, 1), Unit(0xABC0, 2)});
  ASSERT_EQ(WriteEncrypted(plain), noErr);
  const Bytes encrypted = Stored();
  const std::string sourcePath = mFolder + "/plain.dat";
  WriteTextFile(sourcePath, std::string(plain.begin(), plain.end()));
  CDataFile source(sourcePath.c_str());
  ASSERT_EQ(source.Open(GENERIC_READ), noErr);
  EncryptedFile file(mPath);
  file.CreateReplacing(0, 0, false);
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  file.SetKey(kTestKey);
  file.encryptOnWrite = true;
  EXPECT_EQ(file.WriteCopyOf(source, 0, plain.data(), std::uint32_t(plain.size())), noErr);
  file.Close();
  EXPECT_EQ(Stored(), encrypted);
}

TEST_F(BlockEncryptionTest, EncryptedUnitDecryptsWithTheOpenSSLCommand) {
  Bytes plain = Unit(0xABC2, 5);
  ASSERT_EQ(WriteEncrypted(plain), noErr);
  Bytes stored = Stored();
  std::string cipherPath = mFolder + "/cipher.bin";
  std::string plainPath = mFolder + "/plain.bin";
  WriteTextFile(cipherPath, std::string(stored.begin() + 16, stored.end()));
  if (!HaveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
  ASSERT_TRUE(RunOracle({"openssl", "enc", "-d", "-aes-256-cbc", "-nopad", "-K", Hex(kTestKey, 32), "-iv",
                         Hex(kBlockEncryptionIV, 16), "-in", cipherPath, "-out", plainPath})
                  .has_value());
  EXPECT_EQ(ReadTextFile(plainPath), std::string(plain.begin() + 16, plain.end()));
}

TEST_F(BlockEncryptionTest, ReadDecryptsAUnitAndRestoresItsPlainTag) {
  Bytes plain = Unit(0xABC3, 3);
  ASSERT_EQ(WriteEncrypted(plain), noErr);
  Bytes stored = Stored();
  ASSERT_EQ(TagOf(&stored[0]), 0xECE3);
  Bytes read;
  ASSERT_EQ(ReadDecrypted(read, kEncryptionUnitSize), noErr);
  EXPECT_EQ(TagOf(&read[0]), 0xABC3);
  EXPECT_TRUE(std::equal(&read[2], &read[16], &stored[2]));
  EXPECT_EQ(read, plain);
}

TEST_F(BlockEncryptionTest, EveryUnitIsJudgedByItsOwnTag) {
  // A plain unit first does not hide the encrypted unit after it.
  Bytes encrypted = Unit(0xABC4, 8);
  ASSERT_EQ(WriteEncrypted(encrypted), noErr);
  Bytes mixed = Join({Unit(0xABC1, 7), Stored(), Unit(0xABC5, 9)});
  Store(mixed);
  Bytes read;
  ASSERT_EQ(ReadDecrypted(read, std::uint32_t(mixed.size())), noErr);
  EXPECT_EQ(read, Join({Unit(0xABC1, 7), encrypted, Unit(0xABC5, 9)}));
}

TEST_F(BlockEncryptionTest, AUnitWithAnUnknownTagIsDamageNotAnEndOfTheProcess) {
  Store(Join({Unit(0xABC1, 1), Unit(0x1234, 2)}));
  LogRecorder log;
  Bytes read;
  EXPECT_EQ(ReadDecrypted(read, 2 * kEncryptionUnitSize), kCorruptBlockErr);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BlockEncryptionTest, AShortReadIsReturnedWithoutDecrypting) {
  ASSERT_EQ(WriteEncrypted(Unit(0xABC2, 4)), noErr);
  Bytes stored = Stored();
  stored.resize(5000);
  Store(stored);
  Bytes read;
  EXPECT_EQ(ReadDecrypted(read, kEncryptionUnitSize), eofErr);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), read.begin())) << "left as read";
}

TEST_F(BlockEncryptionTest, ProgrammingErrorsEndTheProcessWithTheirReports) {
  // An encrypted unit stored at 4096: a read of it ends off a unit boundary.
  ASSERT_EQ(WriteEncrypted(Unit(0xABC1, 2)), noErr);
  Bytes stored = Stored();
  Store(Join({Bytes(4096, 0), stored}));
  Bytes read;
  EXPECT_EQ(FailureOf([&] { ReadDecrypted(read, kEncryptionUnitSize, 4096); }),
            "unaligned read of encrypted file pos = 12288");

  EncryptedFile keyless(mPath);
  ASSERT_EQ(keyless.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  keyless.decryptOnRead = true;
  keyless.SetMark(4096, kMarkFromStart);
  read.assign(kEncryptionUnitSize, 0);
  EXPECT_EQ(FailureOf([&] { keyless.ReadSome(read.data(), kEncryptionUnitSize); }),
            "no decryption key specified for reading encrypted file");
  keyless.encryptOnWrite = true;
  Bytes unit = Unit(0xABC1, 1);
  EXPECT_EQ(FailureOf([&] { keyless.WriteSome(unit.data(), kEncryptionUnitSize); }),
            "no encryption key specified for writing encrypted file");
  keyless.Close();

  Bytes candidate = Unit(0xECE1, 1);
  EXPECT_EQ(FailureOf([&] { WriteEncrypted(candidate); }), "invalid block candidate for encryption");
  Bytes half(4096, 0);
  half[1] = 0xAB;
  EXPECT_EQ(FailureOf([&] { WriteEncrypted(half, kEncryptionUnitSize); }),
            "unaligned write of encrypted file howMuch = 4096");
  EXPECT_EQ(FailureOf([&] { WriteEncrypted(Unit(0xABC1, 1), 100); }), "unaligned write of encrypted file pos = 100");
}

TEST_F(BlockEncryptionTest, WithTheSwitchClearAnyWriteIsOrdinary) {
  EncryptedFile file(mPath);
  file.CreateReplacing(0, 0, false);
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  Bytes half(4096, 0x5A);
  file.SetMark(kEncryptionUnitSize, kMarkFromStart);
  EXPECT_EQ(file.WriteSome(half.data(), 4096), noErr);
  file.Close();
  Bytes stored = Stored();
  ASSERT_EQ(stored.size(), kEncryptionUnitSize + 4096);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), stored.begin() + kEncryptionUnitSize));
}

TEST_F(BlockEncryptionTest, EncryptingTwiceIsRefusedAndEqualUnitsGiveEqualCiphertext) {
  EncryptedFile file(mPath);
  file.SetKey(kTestKey);
  Bytes units = Join({Unit(0xABC2, 6), Unit(0xABC2, 6)});
  file.BlockEncrypt(units.data(), std::uint32_t(units.size()));
  EXPECT_TRUE(std::equal(units.begin(), units.begin() + kEncryptionUnitSize, units.begin() + kEncryptionUnitSize));
  EXPECT_EQ(FailureOf([&] { file.BlockEncrypt(units.data(), kEncryptionUnitSize); }),
            "invalid block candidate for encryption");
}

TEST_F(BlockEncryptionTest, TheDefaultKeyNeverEncryptsAWrite) {
  EncryptedFile file(mPath);
  file.CreateReplacing(0, 0, false);
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  file.SetKey(kDefaultBlockEncryptionKey);
  file.encryptOnWrite = true;
  Bytes unit = Unit(0xABC1, 1);
  LogRecorder log;
  EXPECT_EQ(file.WriteSome(unit.data(), kEncryptionUnitSize), wrPermErr);
  file.Close();
  EXPECT_TRUE(Stored().empty());
}

TEST_F(BlockEncryptionTest, TheDefaultKeyStillReadsEncryptedDocuments) {
  Bytes plain = Unit(0xABC6, 2);
  Bytes stored = plain;
  EncryptedFile writer(mPath);
  writer.SetKey(kDefaultBlockEncryptionKey);
  writer.BlockEncrypt(stored.data(), kEncryptionUnitSize);
  Store(stored);

  EncryptedFile reader(mPath);
  ASSERT_EQ(reader.Open(GENERIC_READ), noErr);
  ASSERT_EQ(reader.SetKeyFromSetting(), noErr);  // unset: the default value
  reader.decryptOnRead = true;
  Bytes read(kEncryptionUnitSize);
  ASSERT_EQ(reader.ReadSome(read.data(), kEncryptionUnitSize), noErr);
  EXPECT_EQ(read, plain);
}

}  // namespace
