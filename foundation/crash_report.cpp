/*
 * Builds a crash report as a new private folder, then puts the attachment and the reason text into
 * it. Only a failure to make the folder gives an empty result; errors while filling it are
 * dropped, so the returned folder may lack a file.
 */
#include "foundation/crash_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "foundation/app_flags.h"

namespace {

// Writes the bytes to a new file of mode 0600 (logs may name customers); false on error.
bool WriteNewFile(const std::string& path, const char* data, std::size_t size) {
  // O_EXCL refuses a name that already exists, symbolic links included, so nothing already there
  // is overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    data += written;
    size -= std::size_t(written);
  }
  // close comes first in the test so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && ok;
}

// Copies the file byte for byte: the report carries the log exactly as written.
void CopyAttachment(const std::string& source, const std::string& destination) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out >= 0) {
    char buffer[65536];
    for (;;) {
      ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      if (::write(out, buffer, std::size_t(got)) != got) break;
    }
    ::close(out);
  }
  ::close(in);
}

// "<ProgramDataFolder>Crash Reports/<yyyymmdd-hhmmss>-<pid>[-n]/", made with mode 0700.
std::string MakeReportFolder() {
  std::string parent = CrashReportsFolder();
  std::error_code ignored;
  // mkdir below makes only the last level, so the parent must exist by then. An error here needs
  // no test, because mkdir then fails too.
  std::filesystem::create_directories(parent, ignored);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = parent + stamp + "-" + std::to_string(getpid());
  // Tries the plain name, then "-1" to "-99". Only a name already taken leads to another try; any
  // other error gives up at once.
  for (int n = 0; n < 100; ++n) {
    std::string folder = n == 0 ? base : base + "-" + std::to_string(n);
    if (::mkdir(folder.c_str(), 0700) == 0) return folder + "/";
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

std::string CrashReportsFolder() { return ProgramDataFolder() + "Crash Reports/"; }

std::string SendCrashReport(const char* path, const char* reason) {
  std::string folder = MakeReportFolder();
  if (folder.empty()) return {};
  if (path && *path) {
    // Only the last part of the path is kept, so "/a/b/x.log" is copied to "x.log" in the report
    // folder.
    CopyAttachment(path, folder + std::filesystem::path(path).filename().string());
  }
  std::string text = reason ? std::string(reason) + "\n" : std::string();
  WriteNewFile(folder + "reason.txt", text.data(), text.size());
  return folder;
}
