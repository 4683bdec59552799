// Block encryption of data-file units: the tag maps, the per-unit OpenSSL EVP sequence and
// the encrypted read and write paths of CBlockEncryptedFile.
#include "storage/block_encryption.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <utility>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"

const unsigned char kBlockEncryptionIV[16] = {'5', '8', '2', '9', '1', '7', '3', '0',
                                              '4', '6', '2', '8', '1', '9', '3', '7'};

namespace {

// Plain tags in order and the encrypted tag of each.
constexpr std::uint16_t kPlainTags[] = {0xABC0, 0xABC1, 0xABC2, 0xABC3, 0xABC4, 0xABC5, 0xABC6};
constexpr std::uint16_t kEncryptedTags[] = {0xECEE, 0xECE1, 0xECE2, 0xECE3, 0xECE4, 0xECE5, 0xECE6};

std::uint16_t ReadTag(const unsigned char* unit) { return std::uint16_t(unit[0] | (unit[1] << 8)); }

void WriteTag(unsigned char* unit, std::uint16_t tag) {
  unit[0] = std::uint8_t(tag & 0xFF);
  unit[1] = std::uint8_t(tag >> 8);
}

// Runs the EVP sequence over bytes 16-8191 of one unit, output over input; returns the
// number of bytes the update and final steps produced. Every call must succeed.
int CipherUnit(unsigned char* unit, const unsigned char* key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (!context) AbortOnCipherFailure();
  unsigned char* data = unit + kEncryptionClearBytes;
  int produced = 0;
  int last = 0;
  bool ok = encrypt ? EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, kBlockEncryptionIV) == 1
                    : EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, kBlockEncryptionIV) == 1;
  ok = ok && EVP_CIPHER_CTX_set_padding(context, 0) == 1;
  ok = ok && (encrypt ? EVP_EncryptUpdate(context, data, &produced, data, int(kEncryptionCipherBytes))
                      : EVP_DecryptUpdate(context, data, &produced, data, int(kEncryptionCipherBytes))) == 1;
  ok = ok && (encrypt ? EVP_EncryptFinal_ex(context, data + produced, &last)
                      : EVP_DecryptFinal_ex(context, data + produced, &last)) == 1;
  EVP_CIPHER_CTX_free(context);
  if (!ok) AbortOnCipherFailure();
  return produced + last;
}

// Encrypts one unit's cipher bytes; the length check reports under this function's name.
void aes_encrypt_data(unsigned char* unit, const unsigned char* key) {
  if (CipherUnit(unit, key, true) != int(kEncryptionCipherBytes))
    FailAt("encryption length expansion", "aes_encrypt_data", __LINE__);
}

}  // namespace

std::uint16_t EncryptedTagFor(std::uint16_t plainTag) {
  for (std::size_t i = 0; i < std::size(kPlainTags); ++i) {
    if (kPlainTags[i] == plainTag) return kEncryptedTags[i];
  }
  return 0;
}

std::uint16_t PlainTagFor(std::uint16_t encryptedTag) {
  for (std::size_t i = 0; i < std::size(kEncryptedTags); ++i) {
    if (kEncryptedTags[i] == encryptedTag) return kPlainTags[i];
  }
  return 0;
}

void AbortOnCipherFailure() {
  ERR_print_errors_fp(stderr);
  EndProcess("cipher failure", EXIT_FAILURE);
}

// Key material is wiped with the C library's explicit_bzero (a wipe the compiler keeps, as
// OPENSSL_cleanse is), so that an open that decrypts nothing needs nothing of OpenSSL.
CBlockEncryptedFile::~CBlockEncryptedFile() { explicit_bzero(keyMaterial, sizeof keyMaterial); }

void CBlockEncryptedFile::SetKey(const unsigned char key[kBlockEncryptionKeySize]) {
  std::memcpy(keyMaterial, key, sizeof keyMaterial);
  hasKey = true;
}

OSErr CBlockEncryptedFile::SetKeyFromSetting() {
  unsigned char key[kBlockEncryptionKeySize];
  OSErr result = ReadBlockEncryptionKey(key);
  if (result == noErr) SetKey(key);
  explicit_bzero(key, sizeof key);
  return result;
}

// An encrypted read or write needs a key, a file mark on a unit boundary (for a read: the
// mark after it) and a count of whole units; anything else is a programming error,
// reported under site.
void CBlockEncryptedFile::CheckEncryptedRun(std::uint32_t count, const char* verb, const char* site) {
  std::uint32_t position = 0;
  GetMark(&position);
  char message[96];
  if (!hasKey) {
    std::snprintf(message, sizeof message, "no %s key specified for %s encrypted file",
                  verb[0] == 'r' ? "decryption" : "encryption", verb[0] == 'r' ? "reading" : "writing");
    FailAt(message, site, __LINE__);
  }
  for (auto [name, value] : {std::pair{"pos", position}, std::pair{"howMuch", count}}) {
    if (value % kEncryptionUnitSize == 0) continue;
    std::snprintf(message, sizeof message, "unaligned %s of encrypted file %s = %u", verb, name, value);
    FailAt(message, site, __LINE__);
  }
}

OSErr CBlockEncryptedFile::ReadSome(void* buffer, std::uint32_t count) {
  OSErr result = CDataFile::ReadSome(buffer, count);
  // A short or failed read holds partial units: never decrypt them.
  if (result != noErr || !decryptOnRead) return result;
  return BlockDecrypt(buffer, count);
}

OSErr CBlockEncryptedFile::WriteSome(const void* bytes, std::uint32_t count) {
  if (!encryptOnWrite) return CDataFile::WriteSome(bytes, count);
  CheckEncryptedRun(count, "write", "CBlockEncryptedFile::WriteSome");
  if (IsDefaultBlockEncryptionKey(keyMaterial)) {
    LogMessage("[ERROR] refused to encrypt %s with the default key", path);
    return wrPermErr;
  }
  // The copy is wiped and freed however the write ends (a failure report throws in tests).
  auto wipe = [count](Ptr p) {
    if (p) explicit_bzero(p, count);
    DisposePtr(p);
  };
  std::unique_ptr<char, decltype(wipe)> copy(NewPtr(count), wipe);
  if (!copy) BV_FAIL("encryptionBuffer");
  std::memcpy(copy.get(), bytes, count);
  BlockEncrypt(copy.get(), count);
  return CDataFile::WriteSome(copy.get(), count);
}

OSErr CBlockEncryptedFile::WriteCopyOf(const CFile& source, std::uint64_t offset, const void* bytes,
                                       std::uint32_t count) {
  if (encryptOnWrite) return WriteSome(bytes, count);
  return CDataFile::WriteCopyOf(source, offset, bytes, count);
}

OSErr CBlockEncryptedFile::BlockDecrypt(void* buffer, std::uint32_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::uint32_t offset = 0; offset < count; offset += kEncryptionUnitSize) {
    unsigned char* unit = bytes + offset;
    std::uint16_t tag = ReadTag(unit);
    if (EncryptedTagFor(tag) != 0) continue;  // plain: as read
    std::uint16_t plain = PlainTagFor(tag);
    if (plain == 0) {
      LogMessage("[ERROR] bad block for decryption in %s at unit %u", path, unsigned(offset / kEncryptionUnitSize));
      return kCorruptBlockErr;
    }
    CheckEncryptedRun(count, "read", "CBlockEncryptedFile::BlockDecrypt");
    CipherUnit(unit, keyMaterial, false);
    WriteTag(unit, plain);
  }
  return noErr;
}

void CBlockEncryptedFile::BlockEncrypt(void* buffer, std::uint32_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::uint32_t offset = 0; offset < count; offset += kEncryptionUnitSize) {
    unsigned char* unit = bytes + offset;
    std::uint16_t encrypted = EncryptedTagFor(ReadTag(unit));
    if (encrypted == 0) BV_FAIL("invalid block candidate for encryption");
    aes_encrypt_data(unit, keyMaterial);
    WriteTag(unit, encrypted);
  }
}
