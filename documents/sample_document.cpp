/*
 * Unpacks an embedded document into the data folder, opens it through a function the caller
 * supplies, and finishes a newly made copy. OpenSampleDocument drives the sequence: find the path,
 * make the file if none is there, open it, then set globals, save and install reports. Those last
 * steps act on whichever document is current, so they must follow a successful open. While the
 * opener runs, a process-wide flag tells the code it calls whether the copy is new.
 */
#include "documents/sample_document.h"

#include <fcntl.h>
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
#include "storage/plugin_folders.h"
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
  // Clears the flag instead of restoring an earlier value, so these scopes are not meant to nest.
  // Being a destructor, it also runs when the opener throws.
  ~StFreshSampleCopy() { sFreshSampleCopy = false; }
  StFreshSampleCopy(const StFreshSampleCopy&) = delete;
  StFreshSampleCopy& operator=(const StFreshSampleCopy&) = delete;
};

// Writes the bytes into a new file at path; false when a file is there already or the
// new one could not be written.
bool WriteNewFile(const std::string& path, const unsigned char* data, std::size_t size) {
  // O_EXCL makes the check for an existing file and the creation one step, so a user's file is
  // never opened or truncated.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd >= 0 && WriteAllAndClose(fd, path, data, size);
}

}  // namespace

std::string SampleDocumentName() {
  return std::string(kSampleCompany) + " " + kTopEditionName + "." + FileTypeExtension(kDocumentFileType);
}

std::string SampleDocumentPath(const std::string& name) {
  std::string folder = ProgramDataFolderSpec().GetPathString();
  // Adds a slash only where one is needed: "/data" and "/data/" both lead to "/data/name". An
  // empty folder gets none, which would turn the name into a path at the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + (name.empty() ? SampleDocumentName() : name);
}

OSErr MakeSampleDocumentFile(const std::string& path) {
  HRSRC resource = FindEmbeddedResource(kSampleResourceType, kSampleResourceId);
  // Returns before the destination is touched, so a file already at path survives when there is no
  // resource.
  if (!resource) return kNoSampleResourceErr;
  CFileSpec destination;
  destination.SetPath(path.c_str());
  return GunzipBytes(resource->data, resource->size, &destination, kCreatorCode, kDocumentFileType);
}

int InstallSampleReports() {
  if (!EnsureCustomPluginsFolder()) return -1;
  const CFileSpec& folder = PlugInFolderSpec(PlugInFolder::CustomReports);
  std::error_code error;
  if (!std::filesystem::is_directory(folder.GetPathString(), error)) return -1;
  int written = 0;
  for (HRSRC report : EmbeddedResourcesOfType(kSampleReportResourceType)) {
    // The name is the build's own file name; one that would leave the folder is not written.
    if (report->name.empty() || report->name.find('/') != std::string::npos || report->name[0] == '.') continue;
    // A file that exists or cannot be written is just not counted and the loop goes on, so 0 can
    // mean that every report was already there.
    if (WriteNewFile(folder.GetPathString() + "/" + report->name, report->data, report->size)) ++written;
  }
  return written;
}

bool FreshSampleCopy() { return sFreshSampleCopy; }

bool OpenSampleDocument(const std::string& parameter, const SampleOpener& open) {
  const std::string path = SampleDocumentPath(parameter);
  std::error_code ignored;
  bool fresh = false;
  if (!std::filesystem::exists(path, ignored)) {
    // Making the file replaces whatever is at path, so this call has to stay inside the check that
    // nothing exists there.
    const OSErr error = MakeSampleDocumentFile(path);
    if (error != noErr) {
      LogMessage("[ERROR] could not make the sample document %s (error %d)", path.c_str(), int(error));
      return false;
    }
    fresh = true;
  }
  bool opened = false;
  {
    // The inner block ends the flag as soon as the opener returns, so the steps below already run
    // with FreshSampleCopy() false.
    const StFreshSampleCopy flag(fresh);
    opened = open(path);
  }
  if (!opened) return false;
  if (fresh) {
    gGlobal->SetLong(kLongLastBackup, std::int32_t(MakeDate(31, 12, 2036)));
    gGlobal->SetLong(kLongFixedDateMarker, -1);
    // Must follow the two settings above, since this save carries them into the file; they then
    // hold even if the document is closed without saving.
    SaveAndReopenWorkingCopy();
    // Missing reports are only logged: the document is open by now, so the result stays true.
    if (InstallSampleReports() < 0) LogMessage("[ERROR] no custom reports folder for the sample's reports");
  }
  return true;
}
