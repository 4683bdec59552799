// The plug-in folder values and their set-up.
#include "storage/plugin_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/server_hooks.h"
#include "platform/embedded_resources.h"
#include "storage/folder_walk.h"
#include "storage/special_folders.h"

namespace {

std::array<CFileSpec, std::size_t(PlugInFolder::Count)> gPlugInFolders;
CFileSpec gNavigatorExtrasFolder;
std::string gCompanyFolderName;  // already made fit to be a folder name
bool gCompanyNameRefused = false;  // the name could not be made a folder name
const ProcessStateReset kResetCompanyFolderName([] {
  gCompanyFolderName.clear();
  gCompanyNameRefused = false;
});

// What a set-up of the folders reads, taken as it was asked for: a set-up waiting for the
// first ask of a folder (gFastPaths.pluginFoldersAtFirstAsk) places them as it would have
// then, whatever the document or the company name is by the time of the ask.
struct SPlugInInputs {
  CFileSpec document;  // DocumentFileSpec
  bool localDocument = false;
  bool serverClient = false;
  bool headless = false;
  std::string companyFolderName;
  bool companyNameRefused = false;
  std::string standardLocation;  // kStandardPlugInsLocationVariable's value
};
SPlugInInputs CurrentInputs() {
  const char* location = std::getenv(kStandardPlugInsLocationVariable);
  return {DocumentFileSpec,   IsLocalDocumentOpen(), ServerClientMode != 0,   HeadlessFlag != 0,
          gCompanyFolderName, gCompanyNameRefused,   location ? location : ""};
}
struct SWaitingSetUp {
  bool due = false;
  SPlugInInputs inputs;
};
SWaitingSetUp gWaiting;
const ProcessStateReset kResetWaitingSetUp([] { gWaiting = {}; });
void SetUpFrom(const SPlugInInputs& inputs);
// Places the folders now where a set-up waits for this ask.
void PlaceIfDue() {
  if (!gWaiting.due) return;
  gWaiting.due = false;
  SetUpFrom(gWaiting.inputs);
}

// The sub-folders shared by the standard and the custom plug-ins folders, in enum order
// from each root.
constexpr const char* kSubFolders[] = {"Reports", "Forms", "Scripts", "Import Maps", "Navigator"};
constexpr const char* kPictureFolders[] = {"Products", "Transactions", "User"};

CFileSpec& Folder(PlugInFolder which) {
  PlaceIfDue();
  return gPlugInFolders[std::size_t(which)];
}

PlugInFolder Offset(PlugInFolder base, std::size_t steps) { return PlugInFolder(std::size_t(base) + steps); }

// Sets folder to parent/name (or clears it when the parent has no path), valid when the
// folder exists on disk. The parent's valid flag is fresh: a parent that is missing, not a
// folder or not searchable has no folder inside it, so it answers for its children without
// a look at the disk (most documents have no custom plug-ins folder, whose ten folders
// were looked up at every open).
void PlaceFolder(CFileSpec& folder, const CFileSpec& parent, const char* name) {
  folder = CFileSpec();
  if (parent.IsEmpty() || !folder.MakeChild(parent, name)) return;
  if (gFastPaths.pluginFoldersByParent && !parent.valid) {
    folder.valid = 0;  // SetPath marks a path valid until it is looked up
    return;
  }
  folder.Exists(kFolderKind);
}

// rootChecked: the root spec's valid flag was just set from the disk.
void PlaceTree(PlugInFolder root, const CFileSpec& rootSpec, bool rootChecked = false) {
  Folder(root) = rootSpec;
  if (!rootSpec.IsEmpty() && !rootChecked) Folder(root).Exists(kFolderKind);
  for (std::size_t i = 0; i < std::size(kSubFolders); ++i) {
    PlaceFolder(Folder(Offset(root, i + 1)), Folder(root), kSubFolders[i]);
  }
}

void PlacePictures(const SPlugInInputs& inputs) {
  const CFileSpec& custom = Folder(PlugInFolder::CustomRoot);
  CFileSpec& pictures = Folder(PlugInFolder::Pictures);
  pictures = CFileSpec();
  // A document without a company name keeps its pictures in "Pictures for".
  if (!inputs.companyNameRefused) {
    const std::string name =
        inputs.companyFolderName.empty() ? "Pictures for" : "Pictures for " + inputs.companyFolderName;
    PlaceFolder(pictures, custom, name.c_str());
  }
  for (std::size_t i = 0; i < std::size(kPictureFolders); ++i) {
    PlaceFolder(Folder(Offset(PlugInFolder::ProductPictures, i)), pictures, kPictureFolders[i]);
  }
}

// The custom plug-ins folder: beside the open local document; for a server document the
// one in the program's data folder, which is kept in step with the server's; none otherwise.
CFileSpec CustomRootSpec(const SPlugInInputs& inputs) {
  CFileSpec root;
  if (!inputs.localDocument) {
    if (inputs.serverClient && !root.MakeChild(ProgramDataFolderSpec(), kCustomPlugInsName)) return CFileSpec();
    return root;
  }
  CFileSpec folder(inputs.document);
  if (!folder.MakeParent() || !root.MakeChild(folder, kCustomPlugInsName)) return CFileSpec();
  return root;
}

StandardPlugInsExtractor gExtractor = nullptr;
const ProcessStateReset kResetExtractor([] { gExtractor = nullptr; });

std::string ChecksumPath() {
  CFileSpec file;
  file.MakeChild(Folder(PlugInFolder::StandardRoot), kStandardPlugInsChecksumName);
  return file.GetPathString();
}

// Replaces the standard set on disk when its checksum is not the program's. True when
// standard's valid flag was set from the disk on the way (the set is there to compare).
bool RefreshStandardPlugIns(CFileSpec& standard, bool headless) {
  HRSRC hash = FindEmbeddedResource("Hash", 128);
  if (!hash || hash->size != 4 || !gExtractor) return false;
  if (!standard.Exists(kFolderKind)) standard.CreateFolder();
  Folder(PlugInFolder::StandardRoot) = standard;
  std::uint32_t checksum = 0;
  std::memcpy(&checksum, hash->data, 4);
  if (!StandardPluginsChecksumDiffers(checksum)) return true;
  if (headless) {
    const std::string path = standard.GetPathString();
    const std::size_t slash = path.find_last_of('/');
    if (path.substr(slash == std::string::npos ? 0 : slash + 1) == kStandardPlugInsName) DeleteFolderTree(&standard);
  } else {
    for (const char* name : {"Scripts", "Forms", "Reports", "Navigator"}) {
      CFileSpec sub;
      if (sub.MakeChild(standard, name) && sub.Exists(kFolderKind)) DeleteFolderTree(&sub);
    }
  }
  standard.CreateFolder();
  gExtractor(ProgramDataFolderSpec());
  WriteStandardPluginsChecksum(checksum);
  return true;
}

bool MakeFolder(CFileSpec& folder) {
  if (folder.IsEmpty()) return false;
  if (folder.CreateFolder()) return true;
  LogMessage("[ERROR] could not create folder %s", folder.path);
  return false;
}

}  // namespace

CFileSpec& PlugInFolderSpec(PlugInFolder which) { return Folder(which); }

CFileSpec& NavigatorExtrasFolder() {
  PlaceIfDue();
  return gNavigatorExtrasFolder;
}

void SetDocumentCompanyName(std::string_view name) {
  gCompanyFolderName = PathComponentFromText(name);
  gCompanyNameRefused = gCompanyFolderName.empty() && name.find_first_not_of(' ') != std::string_view::npos;
}

namespace {

void SetUpFrom(const SPlugInInputs& inputs) {
  CFileSpec standard;
  bool standardChecked = true;
  const char* location = inputs.standardLocation.c_str();
  if (*location) {
    CFileSpec folder;
    folder.SetPath(location);
    standard.MakeChild(folder, kStandardPlugInsName);
    if (!standard.Exists(kFolderKind)) LogMessage("[ERROR] no std plugins at %s", location);
  } else {
    // Only the data folder's path is needed here (ProgramDataFolder makes the folder).
    CFileSpec data;
    data.SetPath(ProgramDataFolder().c_str());
    standard.MakeChild(data, kStandardPlugInsName);
    standardChecked = RefreshStandardPlugIns(standard, inputs.headless);
  }
  PlaceTree(PlugInFolder::StandardRoot, standard, standardChecked);
  PlaceTree(PlugInFolder::CustomRoot, CustomRootSpec(inputs));
  PlacePictures(inputs);
  PlaceFolder(gNavigatorExtrasFolder, Folder(PlugInFolder::CustomRoot), kNavigatorExtrasName);
}

}  // namespace

void SetUpPlugInFolders() {
  gWaiting = {};
  if (gFastPaths.pluginFoldersAtFirstAsk) {
    gWaiting = {true, CurrentInputs()};
    return;
  }
  SetUpFrom(CurrentInputs());
}

void InstallStandardPlugInsExtractor(StandardPlugInsExtractor extractor) { gExtractor = extractor; }

bool StandardPluginsChecksumDiffers(std::uint32_t programChecksum) {
  // Read by call rather than through a stream, whose set-up cost every open 48,000
  // instructions for four bytes. A missing or short file leaves the rest zero.
  unsigned char bytes[4] = {0, 0, 0, 0};
  const int fd = ::open(ChecksumPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::size_t have = 0;
    for (ssize_t n; have < sizeof bytes && (n = ::read(fd, bytes + have, sizeof bytes - have)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      have += std::size_t(n);
    }
    ::close(fd);
  }
  const std::uint32_t stored = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  return stored != programChecksum;
}

void WriteStandardPluginsChecksum(std::uint32_t programChecksum) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(programChecksum), static_cast<unsigned char>(programChecksum >> 8),
                                  static_cast<unsigned char>(programChecksum >> 16),
                                  static_cast<unsigned char>(programChecksum >> 24)};
  std::ofstream out(ChecksumPath(), std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes), 4);
  if (!out) LogMessage("[ERROR] could not write plugins hash file (%d)", errno);
}

bool EnsureCustomPluginsFolder() {
  CFileSpec& root = Folder(PlugInFolder::CustomRoot);
  const SPlugInInputs inputs = CurrentInputs();
  if (root.IsEmpty()) root = CustomRootSpec(inputs);
  if (!MakeFolder(root)) return false;
  PlaceTree(PlugInFolder::CustomRoot, root);
  PlacePictures(inputs);
  for (PlugInFolder which : {PlugInFolder::Pictures, PlugInFolder::ProductPictures, PlugInFolder::TransactionPictures,
                             PlugInFolder::UserPictures, PlugInFolder::CustomReports, PlugInFolder::CustomForms,
                             PlugInFolder::CustomScripts, PlugInFolder::CustomImportMaps}) {
    if (!Folder(which).valid) MakeFolder(Folder(which));
  }
  return true;
}

bool SetUpNavigatorExtrasFolder() {
  if (!EnsureCustomPluginsFolder()) return false;
  PlaceFolder(gNavigatorExtrasFolder, Folder(PlugInFolder::CustomRoot), kNavigatorExtrasName);
  return gNavigatorExtrasFolder.valid || MakeFolder(gNavigatorExtrasFolder);
}

void ResetPlugInFolders() {
  gWaiting = {};
  for (CFileSpec& folder : gPlugInFolders) folder = CFileSpec();
  gNavigatorExtrasFolder = CFileSpec();
  gCompanyFolderName.clear();
  gCompanyNameRefused = false;
}
