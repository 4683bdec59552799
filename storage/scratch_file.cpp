// Scratch data files in the private temporary folder.
#include "storage/scratch_file.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

constexpr int kScratchAttempts = 4;
// Room for the caller's name in a path of at most 259 bytes.
constexpr std::size_t kMaxCallerName = 100;

}  // namespace

std::string ScratchFileExtension(FourCharCode fileType) {
  if (fileType == MakeFourCharCode("????")) return "tmp";
  return FileTypeExtension(fileType);
}

CXDataFile* MakeTempDataFile(const char* name, FourCharCode fileType) {
  // A null name counts as empty. Separators are replaced, so "../up" becomes "..-up" and the name
  // cannot lead out of the folder.
  std::string caller = PathComponentFromText(name ? name : "");
  if (caller.size() > kMaxCallerName) caller.resize(kMaxCallerName);
  char numbers[64];
  // The process id and the date stand together without a separator; 10 digits each at most, 8 hex
  // digits and 3 underscores fit well within 64 bytes.
  std::snprintf(numbers, sizeof numbers, "_%u%u_%x_", unsigned(getpid()), unsigned(DateTimeNow()), unsigned(Ticks()));
  std::string prefix = "bvtemp_" + caller + numbers;
  std::string suffix = "." + ScratchFileExtension(fileType);

  OSErr error = noErr;
  std::string path;
  for (int attempt = 1; attempt <= kScratchAttempts; ++attempt) {
    int fd = CreatePrivateTempFile(prefix.c_str(), suffix.c_str(), path, &error);
    if (fd < 0) continue;
    // The descriptor served only to create the file exclusively; CXDataFile opens it again by its
    // path.
    close(fd);
    auto* file = new CXDataFile;
    error = file->SetPath(path.c_str());
    if (!error) error = file->Open(GENERIC_READ | GENERIC_WRITE);
    if (!error) return file;
    file->Dispose();
    // A file that was created but could not be opened is removed before the next attempt creates
    // another.
    unlink(path.c_str());
  }
  LogMessage("[ERROR] failed to make temp file %s err %d path %s", caller.c_str(), int(error), path.c_str());
  return nullptr;
}
