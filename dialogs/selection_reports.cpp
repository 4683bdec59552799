/*
 * Lists the reports that suit a table and runs one of them over a list window's records.
 * AddSelectionReportNodes walks the standard and custom plug-in folders, and AddReportEntry,
 * called for each entry, carries its state in an SWalk and adds rows for what lies inside a
 * matching folder. RunReportOnSelection makes the window's selections available through sContext
 * and installs WindowContext as the routine that answers requests for records while the report
 * runs.
 */
#include "dialogs/selection_reports.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "dialogs/hier_list.h"
#include "platform/drawing/graphics.h"
#include "platform/window/resources.h"
#include "records/selection.h"
#include "records/schema_tables.h"
#include "selection/selection_specifier.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "reports/run/report_run.h"

namespace {

constexpr std::int16_t kFolderKind = 325;
constexpr int kReportPictureIcon = 320;  // "ICON320", a custom report
constexpr std::int16_t kForeignCurrencyTable = 25;

// The plug-in folders whose reports run on a table's records.
std::vector<std::string> ReportFolderNames(std::int16_t table) {
  // The names are compared exactly, case included, with the folder names on disk. An empty result
  // means that the table offers no reports and no folder is walked.
  switch (table) {
    case kAccountTable: return {"~Account"};
    case kTransactionTable: return {"~Transaction"};
    case kNameTable: return {"~Name", "Customer Sales", "Supplier Purchases", "Receivables & Payables"};
    case kProductTable: return {"~Product", "Item Sales"};
    case kJobTable: return {"~Job"};
    case kForeignCurrencyTable: return {"Foreign Currency"};
    default: return {};
  }
}

struct SWalk {
  CHierList* list;
  std::vector<std::string> folders;
  int matchDepth = 0;  // the depth of the report folder being walked; 0 outside one
  std::int32_t added = 0;
  // The report rows' picture, one for all of them.
  std::shared_ptr<ImageSurface> picture = nullptr;

  bool Listed(const std::string& text) {
    // Nodes count from 1. The whole list is searched, so a row with the same text outside the
    // report section also counts as listed.
    for (std::int32_t n = 1; n <= list->Count(); ++n)
      if (list->Node(n).text == text) return true;
    return false;
  }
  // The heading comes with the first row under it.
  void EnsureHeading() {
    if (Listed(kSelectionReportsHeading)) return;
    list->NewNavNode(1, kSelectionReportsHeading, 0, 0, 0).selectable = false;
  }
};

bool AddReportEntry(void* context, CFileSpec* entry, int depth, bool isFolder) {
  SWalk& walk = *static_cast<SWalk*>(context);
  const std::string path = entry->GetPathString();
  const std::string name = std::filesystem::path(path).filename().string();
  // This relies on a folder's contents following the folder itself. An entry at the same depth or
  // higher has left the report folder, and it goes on to the test below because it may be a
  // matching folder too.
  if (walk.matchDepth && depth <= walk.matchDepth) walk.matchDepth = 0;  // left the report folder
  if (!walk.matchDepth) {
    if (isFolder)
      for (const std::string& folder : walk.folders)
        if (name == folder) walk.matchDepth = depth;
    return false;
  }
  if (name.empty() || name[0] == '.') return isFolder;
  const std::string display = std::filesystem::path(name).stem().string();
  // With the report folder at depth 1, a report directly in it has depth 2 and gets level 2; one
  // in a sub-folder has depth 3 and gets level 3.
  const auto level = static_cast<std::int8_t>(2 + depth - walk.matchDepth - 1);
  if (isFolder) {
    if (walk.Listed(display)) return false;
    walk.EnsureHeading();
    CHierListNode& node = walk.list->NewNode(level, display, kFolderKind);
    node.selectable = false;
    return false;
  }
  const std::size_t dot = name.rfind('.');
  // A name without a dot gets type 0 and so fails the test for the two report types.
  const FourCharCode type = dot == std::string::npos ? 0 : FileTypeFromExtension(name.substr(dot + 1));
  if (type != MakeFourCharCode("CREP") && type != MakeFourCharCode("ADF_")) return false;
  if (walk.Listed(display)) return false;
  walk.EnsureHeading();
  CHierListNode& node = walk.list->NewNavNode(level, display, 0, 0, kRunSelectionReportCommand);
  node.buttonRow = true;
  // The row shows only the name without its extension, so the full path is kept on the node.
  node.path = path;
  // The icon is loaded with the first report row, so a table without reports never loads it.
  if (!walk.picture) walk.picture = LoadIconImage(kReportPictureIcon);
  node.picture = walk.picture;
  ++walk.added;
  return false;
}

// The records of the list window whose report runs.
struct SReportContext {
  std::int16_t table;
  CSelection* found;
  CSelection* highlighted;
  ContextSelectionRoutine previous;
};
SReportContext* sContext = nullptr;

CSelection* WindowContext(std::int16_t table, SelectionSpecifierKind kind) {
  if (sContext && table == sContext->table) {
    // A kind not handled here, or a selection passed as null, leaves records null, and the request
    // goes on to the previous routine.
    CSelection* records = nullptr;
    if (kind == kSpecifierAll || kind == kSpecifierFound || kind == kSpecifierFoundOrAll) records = sContext->found;
    if (kind == kSpecifierHighlighted) records = sContext->highlighted;
    // The report receives a clone, so found and highlighted themselves are not handed out.
    if (records) return static_cast<CSelection*>(records->Clone());
  }
  return sContext && sContext->previous ? sContext->previous(table, kind) : nullptr;
}

}  // namespace

std::int32_t AddSelectionReportNodes(std::int16_t table, CHierList& list) {
  SWalk walk{&list, ReportFolderNames(table)};
  if (walk.folders.empty()) return 0;
  // The order matters: a custom report with the same display name as a standard one is found
  // already listed and gets no row.
  for (PlugInFolder root : {PlugInFolder::StandardRoot, PlugInFolder::CustomRoot}) {
    const CFileSpec& spec = PlugInFolderSpec(root);
    if (!spec.valid || spec.GetPathString().empty()) continue;
    // A walk can end inside a report folder, and its depth must not carry over into the next root.
    walk.matchDepth = 0;
    ForEachFileInFolderLocked(&walk, &spec, 0, 3, &AddReportEntry);
  }
  return walk.added;
}

void RunReportOnSelection(const std::string& path, std::int16_t table, CSelection* found, CSelection* highlighted) {
  // The context lives on this stack frame and holds the routine in force until now, so it must be
  // filled before WindowContext is installed.
  SReportContext context{table, found, highlighted, CurrentContextSelectionRoutine()};
  SReportContext* outer = sContext;
  sContext = &context;
  SetContextSelectionRoutine(&WindowContext);
  // The destructor puts back the context and the routine on an exception too, so sContext is not
  // left pointing at a local that is gone.
  struct Restore {
    SReportContext* outer;
    ContextSelectionRoutine previous;
    ~Restore() {
      sContext = outer;
      SetContextSelectionRoutine(previous);
    }
  } restore{outer, context.previous};
  RunReportFile(path, nullptr, nullptr);
}
