// CBlockEncryptedFile: a data file whose 8,192-byte units may be stored encrypted with
// AES-256-CBC (OpenSSL EVP, padding off). The first 16 bytes of a unit stay readable, so a
// block's tag shows its kind without the key; encrypted units carry the encrypted tag.
//
// Unit layout: bytes 0-1 the tag (little-endian), bytes 2-15 in the clear, bytes 16-8191
// the ciphertext of the plain bytes 16-8191 under the key and the fixed IV, each unit on
// its own (equal plaintext gives equal ciphertext at any offset).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "storage/data_file.h"
#include "storage/settings_key.h"

constexpr std::uint32_t kEncryptionUnitSize = 8192;
constexpr std::uint32_t kEncryptionClearBytes = 16;
constexpr std::uint32_t kEncryptionCipherBytes = kEncryptionUnitSize - kEncryptionClearBytes;

// A run of bytes read from a file is damaged (a block tag that is neither plain nor
// encrypted, a block that fails its check).
constexpr OSErr kCorruptBlockErr = -8;

// The fixed initialisation vector: 16 ASCII decimal digits, used for every unit.
extern const unsigned char kBlockEncryptionIV[16];

// Tags: plain 0xABC0-0xABC6 and their encrypted forms. Each answers 0 when the tag is not
// of the kind asked.
std::uint16_t EncryptedTagFor(std::uint16_t plainTag);
std::uint16_t PlainTagFor(std::uint16_t encryptedTag);

// The switches and the key are set by the owner before the first read or write; all are
// clear in a new object. One thread at a time.
class CBlockEncryptedFile : public CDataFile {
 public:
  CBlockEncryptedFile() = default;
  ~CBlockEncryptedFile() override;

  // Reads as CFile does; when decryptOnRead is set and the whole count arrived, decrypts
  // the units read (BlockDecrypt). A read that failed or stopped short is returned as it
  // is (-39 and the like) and nothing is decrypted; a damaged unit gives -8.
  OSErr ReadSome(void* buffer, std::uint32_t count) override;
  // With encryptOnWrite clear, writes as CFile does. With it set: the position and count
  // must be whole units and a key must be held (else a failure report ending the process);
  // a key equal to the setting's default value is refused (-61, nothing written), since
  // such blocks would be readable by anyone. The bytes are encrypted in a copy, so the
  // caller's bytes stay plain.
  OSErr WriteSome(const void* bytes, std::uint32_t count) override;
  // With encryptOnWrite set the bytes are encrypted and written (WriteSome), never copied.
  OSErr WriteCopyOf(const CFile& source, std::uint64_t offset, const void* bytes, std::uint32_t count) override;

  // Decrypts in place the units of a buffer just read (count 0 does nothing). Each unit is
  // judged by its own tag: a plain unit is left as read, an encrypted one is decrypted and
  // gets its plain tag back, any other tag is damage (-8; the units before it are already
  // decrypted). An encrypted unit with no key, at a file mark that is not a unit boundary,
  // or in a count that is not whole units is a failure report that ends the process.
  OSErr BlockDecrypt(void* buffer, std::uint32_t count);
  // Encrypts in place every unit of a buffer about to be written (count 0 does nothing).
  // A unit whose tag is not plain is a failure report ("invalid block candidate for
  // encryption"). count must be whole units.
  void BlockEncrypt(void* buffer, std::uint32_t count);

  // Copies the key into keyMaterial and sets hasKey.
  void SetKey(const unsigned char key[kBlockEncryptionKeySize]);
  // SetKey with the key setting (its default value when unset); a setting that is
  // refused leaves the file without a key and returns its error.
  OSErr SetKeyFromSetting();

  bool decryptOnRead = false;
  bool encryptOnWrite = false;
  unsigned char keyMaterial[kBlockEncryptionKeySize] = {};
  bool hasKey = false;

 protected:
  CBlockEncryptedFile(const CBlockEncryptedFile&) = default;
  CBlockEncryptedFile& operator=(const CBlockEncryptedFile&) = default;

 private:
  void CheckEncryptedRun(std::uint32_t count, const char* verb, const char* site);
};

// Writes OpenSSL's error queue to standard error and ends the process (non-zero).
[[noreturn]] void AbortOnCipherFailure();
