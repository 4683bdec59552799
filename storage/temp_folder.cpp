// The private temporary folder and its temporary files.
#include "storage/temp_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/os_error.h"

namespace {

constexpr int kNameAttempts = 100;

std::string SystemTempRoot() {
  const char* root = std::getenv("TMPDIR");
  // A TMPDIR that is unset, empty or relative gives way to /tmp, so the folder never depends on
  // the current directory.
  std::string result = root && root[0] == '/' ? root : "/tmp";
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// True when the folder at path is a real folder of this user and nobody else may enter it.
bool MakePrivate(const std::string& path) {
  struct stat info {};
  // lstat looks at the name itself, so a link fails the S_ISDIR test below even when it points to
  // a suitable folder.
  if (lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
  if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string PrivateTempFolder() {
  std::string folder = SystemTempRoot() + "/Brantovale-" + std::to_string(getuid());
  // EEXIST is no failure here: MakePrivate decides whether what already bears the name will do.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    LogMessage("[ERROR] cannot make the temporary folder %s (%d)", folder.c_str(), errno);
    return std::string();
  }
  if (!MakePrivate(folder)) {
    LogMessage("[ERROR] the temporary folder %s is not a private folder of this user", folder.c_str());
    return std::string();
  }
  return folder + "/";
}

std::string RandomNameSuffix(int length) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string result;
  while (int(result.size()) < length) {
    unsigned char bytes[32];
    ssize_t count = getrandom(bytes, sizeof bytes, 0);
    if (count <= 0) {
      if (errno == EINTR) continue;
      break;
    }
    // 248 is 4 x 62, so the bytes 0 to 247 reach each letter four times: 247 % 62 is 61, the last
    // one. Skipped bytes make the outer loop draw again.
    for (ssize_t i = 0; i < count && int(result.size()) < length; ++i) {
      // 62 letters: bytes of 248 and above would favour the first letters; skip them.
      if (bytes[i] < 248) result += kAlphabet[bytes[i] % 62];
    }
  }
  return result;
}

int CreatePrivateTempFile(const char* prefix, const char* suffix, std::string& path, OSErr* error) {
  path.clear();
  std::string folder = PrivateTempFolder();
  if (folder.empty()) {
    if (error) *error = permErr;
    return -1;
  }
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = folder + (prefix ? prefix : "") + RandomNameSuffix() + (suffix ? suffix : "");
    // With O_CREAT, O_EXCL makes an existing name fail with EEXIST instead of opening it; that is
    // the one error the loop retries.
    int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      path = candidate;
      if (error) *error = noErr;
      return fd;
    }
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  OSErr translated = TranslateWindowsFsError(lastError, folder.c_str());
  if (error) *error = translated;
  return -1;
}

bool WriteAllAndClose(int fd, const std::string& path, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at data + 4
    // with 6 left.
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // close comes first in the test so that it runs even after a short write, and its own failure
  // counts too. With size 0 only close decides.
  if (close(fd) != 0 || done != size) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}
