#include "reports/report_folders.h"

#include <mutex>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "reports/report_file.h"
#include "storage/file_spec.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"

std::string gNextFileDialogFolder;

namespace {

// Counts the rebuilds asked for; the menu bar rebuilds the Reports menu when it moved.
std::uint32_t sReportsMenuGeneration = 0;

const ProcessStateReset kResetDialogFolder([] {
  gNextFileDialogFolder.clear();
  sReportsMenuGeneration = 0;
});

// Report walks go five folders deep, form walks one.
constexpr int kReportFolderDepth = 5;
constexpr int kFormFolderDepth = 1;

struct FolderListing {
  std::vector<std::string>* names;
  FourCharCode type;  // 0: custom and non-menu reports
};

bool ListMatchingFile(void* context, CFileSpec* entry, int, bool isFolder) {
  if (isFolder) return false;  // enter it (the depth limit stops the walk)
  auto& listing = *static_cast<FolderListing*>(context);
  const FourCharCode type = entry->GetFileType();
  const bool wanted = listing.type == 0 ? (type == kCustomReportType || type == kNonMenuReportType)
                                        : type == listing.type;
  if (wanted) listing.names->push_back(entry->GetNameString());
  return false;
}

void ListFolder(PlugInFolder which, FolderListing& listing, int maxDepth) {
  CFileSpec folder = PlugInFolderSpec(which);
  if (folder.IsEmpty() || !folder.Exists(kFolderKind)) return;
  ForEachFileInFolderLocked(&listing, &folder, 0, maxDepth, &ListMatchingFile);
}

}  // namespace

void ListReportFiles(std::vector<std::string>& names, bool custom, bool standard) {
  FolderListing listing{&names, 0};
  if (custom) ListFolder(PlugInFolder::CustomReports, listing, kReportFolderDepth);
  if (standard) ListFolder(PlugInFolder::StandardReports, listing, kReportFolderDepth);
}

void ListFilesOfType(std::vector<std::string>& names, FourCharCode type) {
  FolderListing listing{&names, type};
  ListFolder(PlugInFolder::CustomForms, listing, kFormFolderDepth);
  ListFolder(PlugInFolder::StandardForms, listing, kFormFolderDepth);
  if (type != kFormLayoutType) return;
  ListFolder(PlugInFolder::CustomReports, listing, kFormFolderDepth);
  ListFolder(PlugInFolder::StandardReports, listing, kFormFolderDepth);
}

bool UseReportsFolderForDialogs() {
  CFileSpec folder = PlugInFolderSpec(PlugInFolder::CustomReports);
  if (folder.IsEmpty() || !folder.Exists(kFolderKind)) return false;
  gNextFileDialogFolder = folder.GetPathString();
  return true;
}

void BuildReportsMenu() {
  // The Reports menu lives in the windowed program's menu bar, which rebuilds it at its next
  // update (app/reports_menu.h); a run without windows has none to rebuild.
  if (HeadlessFlag) return;
  ++sReportsMenuGeneration;
}

std::uint32_t ReportsMenuGeneration() { return sReportsMenuGeneration; }
