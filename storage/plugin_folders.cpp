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

CFileSpec NavigatorExtrasFolder;

namespace {

std::array<CFileSpec, std::size_t(PlugInFolder::Count)> gPlugInFolders;
std::string gCompanyFolderName;  // already made fit to be a folder name
bool gCompanyNameRefused = false;  // the name could not be made a folder name
const ProcessStateReset kResetCompanyFolderName([] {
  gCompanyFolderName.clear();
  gCompanyNameRefused = false;
});

// The sub-folders shared by the standard and the custom plug-ins folders, in enum order
// from each root.
constexpr const char* kSubFolders[] = {"Reports", "Forms", "Scripts", "Import Maps", "Navigator"};
constexpr const char* kPictureFolders[] = {"Products", "Transactions", "User"};

CFileSpec& Folder(PlugInFolder which) { return gPlugInFolders[std::size_t(which)]; }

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

void PlacePictures() {
  const CFileSpec& custom = Folder(PlugInFolder::CustomRoot);
  CFileSpec& pictures = Folder(PlugInFolder::Pictures);
  pictures = CFileSpec();
  // A document without a company name keeps its pictures in "Pictures for".
  if (!gCompanyNameRefused) {
    const std::string name = gCompanyFolderName.empty() ? "Pictures for" : "Pictures for " + gCompanyFolderName;
    PlaceFolder(pictures, custom, name.c_str());
  }
  for (std::size_t i = 0; i < std::size(kPictureFolders); ++i) {
    PlaceFolder(Folder(Offset(PlugInFolder::ProductPictures, i)), pictures, kPictureFolders[i]);
  }
}

// The custom plug-ins folder: beside the open local document; for a server document the
// one in the program's data folder, which is kept in step with the server's; none otherwise.
CFileSpec CustomRootSpec() {
  CFileSpec root;
  if (!IsLocalDocumentOpen()) {
    if (ServerClientMode && !root.MakeChild(ProgramDataFolderSpec(), kCustomPlugInsName)) return CFileSpec();
    return root;
  }
  CFileSpec folder(DocumentFileSpec);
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
bool RefreshStandardPlugIns(CFileSpec& standard) {
  HRSRC hash = FindEmbeddedResource("Hash", 128);
  if (!hash || hash->size != 4 || !gExtractor) return false;
  if (!standard.Exists(kFolderKind)) standard.CreateFolder();
  Folder(PlugInFolder::StandardRoot) = standard;
  std::uint32_t checksum = 0;
  std::memcpy(&checksum, hash->data, 4);
  if (!StandardPluginsChecksumDiffers(checksum)) return true;
  if (HeadlessFlag) {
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

void SetDocumentCompanyName(std::string_view name) {
  gCompanyFolderName = PathComponentFromText(name);
  gCompanyNameRefused = gCompanyFolderName.empty() && name.find_first_not_of(' ') != std::string_view::npos;
}

void SetUpPlugInFolders() {
  CFileSpec standard;
  bool standardChecked = true;
  const char* location = std::getenv(kStandardPlugInsLocationVariable);
  if (location && *location) {
    CFileSpec folder;
    folder.SetPath(location);
    standard.MakeChild(folder, kStandardPlugInsName);
    if (!standard.Exists(kFolderKind)) LogMessage("[ERROR] no std plugins at %s", location);
  } else {
    // Only the data folder's path is needed here (ProgramDataFolder makes the folder).
    CFileSpec data;
    data.SetPath(ProgramDataFolder().c_str());
    standard.MakeChild(data, kStandardPlugInsName);
    standardChecked = RefreshStandardPlugIns(standard);
  }
  PlaceTree(PlugInFolder::StandardRoot, standard, standardChecked);
  PlaceTree(PlugInFolder::CustomRoot, CustomRootSpec());
  PlacePictures();
  PlaceFolder(NavigatorExtrasFolder, Folder(PlugInFolder::CustomRoot), kNavigatorExtrasName);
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
  if (root.IsEmpty()) root = CustomRootSpec();
  if (!MakeFolder(root)) return false;
  PlaceTree(PlugInFolder::CustomRoot, root);
  PlacePictures();
  for (PlugInFolder which : {PlugInFolder::Pictures, PlugInFolder::ProductPictures, PlugInFolder::TransactionPictures,
                             PlugInFolder::UserPictures, PlugInFolder::CustomReports, PlugInFolder::CustomForms,
                             PlugInFolder::CustomScripts, PlugInFolder::CustomImportMaps}) {
    if (!Folder(which).valid) MakeFolder(Folder(which));
  }
  return true;
}

bool SetUpNavigatorExtrasFolder() {
  if (!EnsureCustomPluginsFolder()) return false;
  PlaceFolder(NavigatorExtrasFolder, Folder(PlugInFolder::CustomRoot), kNavigatorExtrasName);
  return NavigatorExtrasFolder.valid || MakeFolder(NavigatorExtrasFolder);
}

void ResetPlugInFolders() {
  for (CFileSpec& folder : gPlugInFolders) folder = CFileSpec();
  NavigatorExtrasFolder = CFileSpec();
  gCompanyFolderName.clear();
  gCompanyNameRefused = false;
}
