// The plug-in folder values and their set-up.
#include "storage/plugin_folders.h"

#include <array>
#include <cstdlib>
#include <string>

#include "foundation/log.h"
#include "foundation/process_state.h"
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
// folder exists on disk.
void PlaceFolder(CFileSpec& folder, const CFileSpec& parent, const char* name) {
  folder = CFileSpec();
  if (parent.IsEmpty() || !folder.MakeChild(parent, name)) return;
  folder.Exists(kFolderKind);
}

void PlaceTree(PlugInFolder root, const CFileSpec& rootSpec) {
  Folder(root) = rootSpec;
  if (!rootSpec.IsEmpty()) Folder(root).Exists(kFolderKind);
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

// The custom plug-ins folder: beside the open local document; none otherwise.
CFileSpec CustomRootSpec() {
  CFileSpec root;
  if (!IsLocalDocumentOpen()) return root;
  CFileSpec folder(DocumentFileSpec);
  if (!folder.MakeParent() || !root.MakeChild(folder, kCustomPlugInsName)) return CFileSpec();
  return root;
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
  const char* location = std::getenv(kStandardPlugInsLocationVariable);
  if (location && *location) {
    CFileSpec folder;
    folder.SetPath(location);
    standard.MakeChild(folder, kStandardPlugInsName);
    if (!standard.Exists(kFolderKind)) LogMessage("[ERROR] no std plugins at %s", location);
  } else {
    standard.MakeChild(ProgramDataFolderSpec(), kStandardPlugInsName);
  }
  PlaceTree(PlugInFolder::StandardRoot, standard);
  PlaceTree(PlugInFolder::CustomRoot, CustomRootSpec());
  PlacePictures();
  PlaceFolder(NavigatorExtrasFolder, Folder(PlugInFolder::CustomRoot), kNavigatorExtrasName);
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
