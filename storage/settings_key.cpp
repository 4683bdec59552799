// The block-encryption key setting: a 0600 file of 64 hexadecimal digits in the settings
// folder, replaced atomically.
#include "storage/settings_key.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/os_error.h"
#include "storage/data_file.h"

const unsigned char kDefaultBlockEncryptionKey[kBlockEncryptionKeySize] = {
    '4', '1', '7', '3', '0', '9', '2', '6', '5', '8', '1', '7', '3', '0', '4', '9',
    '2', '6', '5', '8', '7', '1', '3', '0', '9', '4', '2', '6', '8', '5', '1', '3'};

namespace {

constexpr OSErr kParamErr = -50;
constexpr std::size_t kDigits = 2 * kBlockEncryptionKeySize;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of text (a trailing newline allowed) into key; false when malformed.
bool ParseKey(const char* text, std::size_t length, unsigned char* key) {
  if (length == kDigits + 1 && text[kDigits] == '\n') --length;
  if (length != kDigits) return false;
  for (std::size_t i = 0; i < kBlockEncryptionKeySize; ++i) {
    int high = HexValue(text[2 * i]);
    int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = std::uint8_t(high << 4 | low);
  }
  return true;
}

}  // namespace

std::string SettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config";
  }
  if (folder.back() != '/') folder += '/';
  return folder + "Brantovale/";
}

std::string BlockEncryptionKeyPath() { return SettingsFolder() + kBlockEncryptionKeyFileName; }

OSErr ReadBlockEncryptionKey(unsigned char key[kBlockEncryptionKeySize]) {
  std::string path = BlockEncryptionKeyPath();
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      std::memcpy(key, kDefaultBlockEncryptionKey, kBlockEncryptionKeySize);
      return noErr;
    }
    OSErr error = TranslateWindowsFsError(errno, path.c_str());
    LogMessage("[ERROR] cannot read the encryption key setting %s (%d)", path.c_str(), int(error));
    return error;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    close(fd);
    LogMessage("[ERROR] the encryption key setting %s must be a file of this user with mode 0600", path.c_str());
    return permErr;
  }
  char text[kDigits + 2];
  ssize_t got = read(fd, text, sizeof text);
  close(fd);
  unsigned char parsed[kBlockEncryptionKeySize];
  bool ok = got > 0 && ParseKey(text, std::size_t(got), parsed);
  explicit_bzero(text, sizeof text);
  if (!ok) {
    LogMessage("[ERROR] the encryption key setting %s does not hold 64 hexadecimal digits", path.c_str());
    return kParamErr;
  }
  std::memcpy(key, parsed, kBlockEncryptionKeySize);
  explicit_bzero(parsed, sizeof parsed);
  return noErr;
}

OSErr WriteBlockEncryptionKey(const unsigned char key[kBlockEncryptionKeySize]) {
  std::string folder = SettingsFolder();
  std::string parent = folder.substr(0, folder.size() - 1);
  parent.resize(parent.rfind('/'));
  if (!parent.empty()) mkdir(parent.c_str(), 0700);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return TranslateWindowsFsError(errno, folder.c_str());

  static const char kHex[] = "0123456789abcdef";
  char text[kDigits + 1];
  for (std::size_t i = 0; i < kBlockEncryptionKeySize; ++i) {
    text[2 * i] = kHex[key[i] >> 4];
    text[2 * i + 1] = kHex[key[i] & 0xF];
  }
  text[kDigits] = '\n';
  OSErr result = ReplaceFileAtomically(BlockEncryptionKeyPath().c_str(), 0600, [&](int fd) -> OSErr {
    std::size_t done = 0;
    while (done < sizeof text) {
      ssize_t put = write(fd, text + done, sizeof text - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? TranslateWindowsFsError(errno, nullptr) : dskFulErr;
      done += std::size_t(put);
    }
    return noErr;
  });
  explicit_bzero(text, sizeof text);
  return result;
}

bool IsDefaultBlockEncryptionKey(const unsigned char key[kBlockEncryptionKeySize]) {
  return CRYPTO_memcmp(key, kDefaultBlockEncryptionKey, kBlockEncryptionKeySize) == 0;
}
