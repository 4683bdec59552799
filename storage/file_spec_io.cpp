// Renaming through the file layer and the whole-file helpers.
#include "storage/file_spec_io.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "storage/data_file.h"
#include "storage/destination_file.h"

namespace {

// A data file bound to the file spec's path; false when the path does not fit.
bool Bind(CDataFile& file, const char* path) { return path[0] && file.SetPath(path) == noErr; }

}  // namespace

OSErr CFileSpec::MoveTo(const char* newName) {
  // A Str255 keeps its length in one byte, so a name over 255 bytes is refused here, before the
  // disk is touched.
  if (!newName || std::strlen(newName) > 255) return -37;
  Str255 name;
  CToPStr(newName, name);
  CDataFile file;
  if (!Bind(file, path)) return -37;
  OSErr error = file.Rename(name);
  if (error != noErr) return error;
  // Going through SetPath splits the new path again, so the name and extension offsets follow the
  // new name.
  if (!SetPath(file.GetPath())) return -37;
  return noErr;
}

Handle ReadFileToHandle(const CFileSpec& spec) {
  CDataFile file;
  if (!Bind(file, spec.path) || file.Open(GENERIC_READ) != noErr) return nullptr;
  Handle data = nullptr;
  OSErr error = file.ReadAll(&data);
  if (error != noErr) {
    LogMessage("[ERROR] error reading file %s (%d)", spec.path, int(error));
    // A failed read can still leave a handle; releasing it here means callers get a complete file
    // or null.
    if (data) DisposeHandle(data);
    return nullptr;
  }
  return data;
}

std::string ReadFileToString(const CFileSpec& spec) {
  Handle data = ReadFileToHandle(spec);
  if (!data) return std::string();
  // The length comes from the handle, so zero bytes inside the file are kept.
  std::string text(*data, GetHandleSize(data));
  DisposeHandle(data);
  return text;
}

std::string ReadFileToStringAtPath(const std::string& path) {
  CFileSpec spec;
  if (!spec.SetPath(path.c_str())) return std::string();
  return ReadFileToString(spec);
}

OSErr WriteStringToFile(const std::string& text, const CFileSpec& spec) {
  if (!spec.path[0]) return -37;
  return WriteWholeDestination(spec.path, text);
}

Date1904 GetFileModificationDate(const CFileSpec& spec) {
  CDataFile file;
  if (!Bind(file, spec.path) || file.Open(GENERIC_READ) != noErr) return 0;
  return FileModificationDateOfHandle(file.GetHandle());
}

Date1904 FileModificationDateOfHandle(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return 0;
  // Half a second or more counts up: 30.6 seconds becomes 31, while 30.4 stays 30.
  std::time_t seconds = info.st_mtim.tv_sec + (info.st_mtim.tv_nsec >= 500000000 ? 1 : 0);
  std::tm local {};
  if (!localtime_r(&seconds, &local)) return 0;
  // The local wall clock counted from 1904, as every Date1904 is.
  std::int64_t date = std::int64_t(seconds) + local.tm_gmtoff + std::int64_t(kUnixEpochIn1904);
  // A moment outside 1 to UINT32_MAX becomes 0, the same answer as a failure.
  return date > 0 && date <= std::int64_t(UINT32_MAX) ? Date1904(date) : 0;
}

OSErr SetFileModificationDateOfHandle(int fd, Date1904 date) {
  // The wall clock back to a time_t through the local zone of that moment.
  std::tm local {};
  // Read as UTC, this count yields the wall-clock fields unchanged: kUnixEpochIn1904 + 3600 gives
  // 01:00 on 1 January 1970, which mktime then takes as local time.
  const std::time_t wall = std::time_t(date) - std::time_t(kUnixEpochIn1904);
  if (!gmtime_r(&wall, &local)) return -50;
  // gmtime_r has set this to 0, which would make mktime read a summer time as standard time, an
  // hour off; -1 lets the zone decide.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == std::time_t(-1)) return -50;
  // The first entry is the access time, which stays as it is.
  const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  if (futimens(fd, times) != 0) return TranslateWindowsFsError(errno, nullptr);
  return noErr;
}
