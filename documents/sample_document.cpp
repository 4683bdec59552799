#include "documents/sample_document.h"

#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>

#include "documents/backup_restore.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/embedded_resources.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

// The top edition, whose name the sample's file name carries.
constexpr char kTopEditionName[] = "Zint";
constexpr char kSampleCompany[] = "Duvi Widgets";
constexpr FourCharCode kDocumentFileType = MakeFourCharCode("BVD8");

bool sFreshSampleCopy = false;
const ProcessStateReset kResetFreshSampleCopy([] { sFreshSampleCopy = false; });

// Sets the flag for the life of one open.
class StFreshSampleCopy {
 public:
  explicit StFreshSampleCopy(bool fresh) { sFreshSampleCopy = fresh; }
  ~StFreshSampleCopy() { sFreshSampleCopy = false; }
  StFreshSampleCopy(const StFreshSampleCopy&) = delete;
  StFreshSampleCopy& operator=(const StFreshSampleCopy&) = delete;
};

}  // namespace

std::string SampleDocumentName() {
  return std::string(kSampleCompany) + " " + kTopEditionName + "." + FileTypeExtension(kDocumentFileType);
}

std::string SampleDocumentPath(const std::string& name) {
  std::string folder = ProgramDataFolderSpec().GetPathString();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + (name.empty() ? SampleDocumentName() : name);
}

OSErr MakeSampleDocumentFile(const std::string& path) {
  HRSRC resource = FindEmbeddedResource(kSampleResourceType, kSampleResourceId);
  if (!resource) return kNoSampleResourceErr;
  // The resource's bytes become a temporary gzip file, which is expanded into the document.
  std::string archivePath;
  OSErr error = noErr;
  const int fd = CreatePrivateTempFile("Duvi ", ".gz", archivePath, &error);
  if (fd < 0) return error != noErr ? error : OSErr(-34);
  std::size_t done = 0;
  while (done < resource->size) {
    const ssize_t n = write(fd, resource->data + done, resource->size - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  if (close(fd) != 0 || done != resource->size) {
    std::remove(archivePath.c_str());
    return OSErr(-34);
  }
  CFileSpec archive;
  archive.SetPath(archivePath.c_str());
  CFileSpec destination;
  destination.SetPath(path.c_str());
  error = GunzipFile(archive, &destination, kCreatorCode, kDocumentFileType, false);
  std::remove(archivePath.c_str());
  return error;
}

bool FreshSampleCopy() { return sFreshSampleCopy; }

bool OpenSampleDocument(const std::string& parameter, const SampleOpener& open) {
  const std::string path = SampleDocumentPath(parameter);
  std::error_code ignored;
  bool fresh = false;
  if (!std::filesystem::exists(path, ignored)) {
    const OSErr error = MakeSampleDocumentFile(path);
    if (error != noErr) {
      LogMessage("[ERROR] could not make the sample document %s (error %d)", path.c_str(), int(error));
      return false;
    }
    fresh = true;
  }
  bool opened = false;
  {
    const StFreshSampleCopy flag(fresh);
    opened = open(path);
  }
  if (!opened) return false;
  if (fresh) {
    gGlobal->SetLong(kLongLastBackup, std::int32_t(MakeDate(31, 12, 2036)));
    gGlobal->SetLong(kLongFixedDateMarker, -1);
    SaveAndReopenWorkingCopy();
  }
  return true;
}
