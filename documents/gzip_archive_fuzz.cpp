// Fuzz target of the archive reader: any bytes extract into a fresh folder or are refused.
// Nothing is ever written beside that folder (its parent holds only it and the archive),
// and a refused archive leaves the folder empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "documents/gzip_archive.h"
#include "storage/data_file.h"
#include "storage/x_data_file.h"

namespace {

int EntryCount(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    closedir(dir);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string sandbox = std::string(tmp ? tmp : "/tmp") + "/archive-fuzz-XXXXXX";
  if (!mkdtemp(sandbox.data())) std::abort();
  const std::string archivePath = sandbox + "/in.bvgz";
  const std::string dest = sandbox + "/dest";
  std::filesystem::create_directory(dest);
  std::ofstream(archivePath, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

  CDataFile archive(archivePath.c_str());
  if (archive.Open(GENERIC_READ) != noErr) std::abort();
  CXDataFile target(dest.c_str());
  ArchiveLimits limits;
  limits.maxMemberBytes = 1 << 20;
  const OSErr error = ExtractGzipArchive(&archive, &target, 0, false, false, limits);
  archive.Close();

  if (EntryCount(sandbox) != 2) std::abort();
  if (error != noErr && EntryCount(dest) != 0) std::abort();
  std::filesystem::remove_all(sandbox);
  return 0;
}
