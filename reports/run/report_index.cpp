/*
 * Lists the report folders as flat rows, describes one highlighted row and strips stored page
 * set-ups from plug-in files. Both folder walks pass a small struct through the walker's context
 * pointer to a callback, AddTreeEntry or ClearEntry, whose answer can keep the walk out of a
 * folder. The extension of a file's name gives its type, which decides whether the file is listed
 * or cleared and which resource map is read from it. Building the tree opens no report:
 * DescribeReportIndexRow opens the row's file later by its path, so an unreadable one is found out
 * only there.
 */
#include "reports/run/report_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "reports/report_file.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::int16_t kFolderIcon = 325;
constexpr FourCharCode kDescriptionType = MakeFourCharCode("TEXT");
constexpr std::int16_t kDescriptionId = 5000;

// The listed file types: tree icon, kind text, description icon and whether Open works.
struct IndexKind {
  FourCharCode type;
  std::int16_t treeIcon;
  const char* kind;
  std::int16_t icon;
  bool canOpen;
};
// A type with no row here is left out of the tree. REPT is the one form layout listed, with
// different icons in the tree and the description.
constexpr IndexKind kKinds[] = {
    {MakeFourCharCode("CREP"), 320, "Brantovale custom report", 320, true},
    {MakeFourCharCode("RCHN"), 321, "Brantovale custom report chain", 321, true},
    {MakeFourCharCode("HREP"), 322, "Brantovale built-in report", 322, false},
    {MakeFourCharCode("ADF_"), 323, "Analysis report", 323, true},
    {MakeFourCharCode("ALIS"), 324, "Brantovale built-in report", 324, false},
    {MakeFourCharCode("REPT"), 324, "Form", 327, false},
};

// Null for a type without a row, which includes the 0 of a folder or of a name without a dot.
const IndexKind* KindOf(FourCharCode type) {
  for (const IndexKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

FourCharCode TypeOfName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? 0 : FileTypeFromExtension(name.substr(dot + 1));
}

struct TreeWalk {
  std::vector<ReportIndexNode>* nodes;
  bool custom;
};

bool AddTreeEntry(void* context, CFileSpec* entry, int depth, bool isFolder) {
  auto& walk = *static_cast<TreeWalk*>(context);
  const std::string path = entry->GetPathString();
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // True for a folder keeps the walk out of it; a file answers false and the walk goes on.
  if (name.empty() || name[0] == '~') return isFolder;  // not listed, not entered
  ReportIndexNode node;
  node.name = name;
  node.path = path;
  node.level = std::int8_t(depth);
  node.custom = walk.custom;
  if (isFolder) {
    node.icon = kFolderIcon;
  } else {
    node.type = TypeOfName(name);
    const IndexKind* kind = KindOf(node.type);
    if (!kind) return false;
    node.icon = kind->treeIcon;
  }
  // A folder's row comes before those of its contents, so list order and level together are enough
  // to rebuild the tree.
  walk.nodes->push_back(node);
  return false;
}

void WalkInto(std::vector<ReportIndexNode>& nodes, PlugInFolder folder, bool custom) {
  const CFileSpec& spec = PlugInFolderSpec(folder);
  if (!spec.valid || spec.GetPathString().empty()) return;
  TreeWalk walk{&nodes, custom};
  ForEachFileInFolderLocked(&walk, &spec, 0, 3, &AddTreeEntry);
}

bool HasAnyText(const std::string& name, std::initializer_list<const char*> pieces) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* piece : pieces) {
    std::string wanted = piece;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.find(wanted) != std::string::npos) return true;
  }
  return false;
}

constexpr FourCharCode kFormLayoutTypes[] = {MakeFourCharCode("ASST"), MakeFourCharCode("INVC"),
                                             MakeFourCharCode("JOB_"), MakeFourCharCode("PROD"),
                                             MakeFourCharCode("REPT"), MakeFourCharCode("STMT")};
// The types whose page set-ups are cleared: the form layouts and the report kinds.
constexpr FourCharCode kPageSetupTypes[] = {MakeFourCharCode("ADF_"), MakeFourCharCode("ALIS"),
                                            MakeFourCharCode("CREP"), MakeFourCharCode("HREP"),
                                            MakeFourCharCode("RCHN"), MakeFourCharCode("SREP")};
constexpr FourCharCode kPageSetupResources[] = {MakeFourCharCode("PREC"), MakeFourCharCode("DOCI"),
                                                MakeFourCharCode("MPPa"), MakeFourCharCode("QLOK")};

bool IsFormLayoutType(FourCharCode type) {
  return std::find(std::begin(kFormLayoutTypes), std::end(kFormLayoutTypes), type) != std::end(kFormLayoutTypes);
}

// The printer choices of a form layout's header: the third byte of each of the three
// groups of three bytes after the seven numbers and the name.
void ResetFormHeader(CXDataFile& file) {
  Handle data = file.GetResourceData(MakeFourCharCode("FHDR"), 0);
  if (!data || !*data) return;
  auto* bytes = reinterpret_cast<std::uint8_t*>(*data);
  const std::uint64_t size = GetHandleSize(data);
  // Seven two-byte numbers take 14 bytes, so the name's length byte stands at offset 14.
  const std::uint64_t name = 14;
  if (size <= name) return;
  // Past the length byte, the name and two bytes of the first group. A five-letter name gives 14 +
  // 1 + 5 + 2 = 22, so bytes 22, 25 and 28 are set and the header must be at least 29 bytes long;
  // a shorter one stays as it is.
  const std::uint64_t first = name + 1 + bytes[name] + 2;
  if (first + 6 >= size) return;
  bytes[first] = 0;
  bytes[first + 3] = 1;
  bytes[first + 6] = bytes[first + 6] ? 1 : 0;
}

struct ClearWalk {
  std::int32_t changed = 0;
};

// Answers false even for folders, so unlike the tree this walk enters those named "~", and a file
// that cannot be changed does not stop it.
bool ClearEntry(void* context, CFileSpec* entry, int, bool isFolder) {
  if (!isFolder && ClearPageSetupsInFile(entry->GetPathString())) ++static_cast<ClearWalk*>(context)->changed;
  return false;
}

}  // namespace

std::vector<ReportIndexNode> BuildReportTree(bool custom, bool standard) {
  std::vector<ReportIndexNode> nodes;
  if (custom) WalkInto(nodes, PlugInFolder::CustomReports, true);
  if (standard) WalkInto(nodes, PlugInFolder::StandardReports, false);
  return nodes;
}

ReportIndexDescription DescribeReportIndexRow(const ReportIndexNode* node, std::int16_t popupItem) {
  ReportIndexDescription description;
  if (!node) {
    if (popupItem == kIndexCustomReports) {
      description.text =
          "Currently displaying the Custom Reports only.\r\rTo display reports from both the Custom Plug-Ins folder "
          "and the Standard Plug-Ins folder, select \u201cAll Reports\u201d from the folder pop-up menu at the "
          "top-left.";
    } else if (popupItem == kIndexStandardReports) {
      description.text =
          "Currently displaying the Standard Reports only.\r\rTo display reports from both the Standard Plug-Ins "
          "folder and the Custom Plug-Ins folder (if any), select \u201cAll Reports\u201d from the folder pop-up "
          "menu at the top-left.";
    } else {
      description.text =
          "Welcome to the Index to Reports.\r\rClick on a report name in the list to get information about it. You "
          "can then print or preview it by clicking the \u201cDo It\u2026\u201d button.\r\rIf the report is a custom "
          "report or analysis report, you can also click \u201cOpen\u201d to open its editor window and make changes "
          "to it.";
    }
    return description;
  }
  // A folder's type 0 has no kind, so no file is opened for it, and testing kind first below keeps
  // the null pointer from being used.
  const IndexKind* kind = KindOf(node->type);
  Owned<CXDataFile> file(kind ? new CXDataFile(node->path.c_str()) : nullptr);
  // A report that cannot be read takes this way too: it shows as a folder that can be neither run
  // nor opened.
  if (!kind || !file->IsOpenWithResources() || file->ReadResourceMap(node->type) != noErr) {
    description.name = node->name;
    description.kind = "folder";
    description.icon = kFolderIcon;
    description.text = "This is a folder that contains a group of related reports.";
    return description;
  }
  description.name = node->name;
  description.kind = kind->kind;
  description.icon = kind->icon;
  description.canRun = true;
  description.canOpen = kind->canOpen;
  description.text = node->type == kFormLayoutType
                         ? "This is actually a custom form that has been set up to print as a report."
                         : file->GetStringResource(kDescriptionType, kDescriptionId);
  return description;
}

// The name alone decides first, so a spared file is never opened. True means the map was written
// back; a file that cannot be read or written gives false and is not counted.
bool ClearPageSetupsInFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const FourCharCode type = TypeOfName(name);
  const bool touched = IsFormLayoutType(type) || std::find(std::begin(kPageSetupTypes), std::end(kPageSetupTypes),
                                                           type) != std::end(kPageSetupTypes);
  // "FE " counts only at the start and in capitals, while the paper names count anywhere and in
  // any case: "Sales a4.crep" is spared, "fe Sales.crep" is not.
  if (!touched || name.rfind("FE ", 0) == 0 || HasAnyText(name, {"A4", "US Letter", "Envelope", "Cheque"}))
    return false;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr || !file->resourceMap) return false;
  CBlobList& map = *file->resourceMap;
  for (const FourCharCode kind : kPageSetupResources) {
    // Positions start at 1. Going down from the end, a removal moves only entries already looked
    // at; going up, removing entry 3 would put the old entry 4 in its place and the loop would
    // pass it by.
    for (std::int32_t i = map.Count(); i >= 1; --i) {
      CResource* resource = map.ResourceAt(i);
      if (resource && resource->type == kind) file->RemoveResource(kind, resource->id);
    }
  }
  if (IsFormLayoutType(type)) ResetFormHeader(*file);
  if (type == kCustomReportType || type == kReportChainType) file->PutShortResource(MakeFourCharCode("VERS"), 0, 5);
  // The removals, the header and the version reach the file only with this write.
  return file->WriteResourceMap(type) == noErr;
}

// One counter serves both roots, so the answer is their sum; a root without a valid path adds
// nothing.
std::int32_t ClearPageSetups() {
  ClearWalk walk;
  for (PlugInFolder folder : {PlugInFolder::CustomRoot, PlugInFolder::StandardRoot}) {
    const CFileSpec& spec = PlugInFolderSpec(folder);
    if (spec.valid && !spec.GetPathString().empty()) ForEachFileInFolderLocked(&walk, &spec, 0, 10, &ClearEntry);
  }
  return walk.changed;
}
