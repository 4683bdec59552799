/*
 * Routes the commands of the Assets and Asset Categories windows and their panes, handling the
 * asset-specific ones here and passing the rest to the list base classes. Export, the sum and the
 * menu states all work from the same highlighted rows, reached through the window's frameOwner and
 * its list. UpdateMenus enables a command by how many rows are highlighted, and DoCommand later
 * carries it out with checks of its own. Revalue and Dispose leave the window by another road:
 * each evaluates a fixed plug-in expression and shows an alert if that fails.
 */
#include "lists/asset_list.h"

#include <string>
#include <vector>

#include "documents/privileges.h"
#include "export/record_exports.h"
#include "foundation/object.h"
#include "dialogs/export_to_file.h"
#include "lists/print_labels_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_sum_window.h"
#include "platform/ui_port.h"
#include "records/selection.h"
#include "shell/evaluate_command.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int16_t kCostField = 10, kAccumDepreciationField = 11, kBookValueField = 27;
constexpr std::int32_t kSumCommand = 3023;         // Sum Selection
constexpr std::int32_t kPrintLabelsCommand = 2016;  // Print Invoices..., retitled here
constexpr int kAssetDeleteKind = 49;

// Export...: the highlighted records through the table's export into a file the user names.
void ExportHighlighted(CFileList& list, const char* name, const RecordsExporter& exporter) {
  // Stopping here keeps an empty highlight from asking for a file with nothing to write.
  if (!list.frameOwner || list.frameOwner->list->selection.Count() == 0) return;
  // The export works on a clone owned by this function, which is released once the export returns.
  Owned<CSelection> chosen(list.HighlightedClone());
  ExportRecordsToFile(*chosen, name, exporter);
}

// Revalue... and Dispose... are the asset register plug-in's handlers; without it, or when
// the handler fails, the user is told why.
void RunAssetHandler(const char* title, const char* call) {
  const EvaluationReply reply = EvaluateForReply(call);
  if (reply.success) return;
  const std::string detail = PluginCallFailureText(title, call, reply);
  RunAlertDialog("Not available", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

void CAssetList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kNewRecordCommand:
    case kDuplicateRecordCommand:
      // The search is cancelled before the privilege is checked, so it ends even when the command
      // is then refused.
      CancelSearch();
      if (CheckPrivilege(kCreateAssetsPrivilege, false)) CTabbedFileList::DoCommand(command, a, b);
      return;
    case kDeleteRecordsCommand:
      CancelSearch();
      // The checks run left to right: without the privilege the document is not asked, and a
      // negative recordWindowKind stops the deletion even when both allow it.
      if (CheckPrivilege(kDeleteAssetsPrivilege, false) && DocumentWritable() && recordWindowKind >= 0)
        DeleteRecords(kAssetDeleteKind);
      return;
    case kRevalueAssetCommand:
      RunAssetHandler("Revalue...", kRevalueAssetExpression);
      return;
    case kDisposeAssetCommand:
      RunAssetHandler("Dispose...", kDisposeAssetExpression);
      return;
    case kPrintLabelsCommand:
      PrintHighlightedLabels(*this);
      return;
    case kExportListCommand:
      ExportHighlighted(*this, "Assets", &ExportAssets);
      return;
    case kSumCommand:
      SumSelection();
      return;
    default:
      CTabbedFileList::DoCommand(command, a, b);
  }
}

std::int16_t CAssetListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kAssetListPaneType); }

std::int16_t CAssetCatListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kAssetCatListPaneType); }

OSErr CAssetListPane::WriteTextExport(CSelection& records, CTextFile& file) { return ExportAssets(records, &file); }

OSErr CAssetCatListPane::WriteTextExport(CSelection& records, CTextFile& file) {
  return ExportAssetCategories(records, &file);
}

void CAssetListPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The pane catches Sum Selection too, since the total belongs to the window. In a window that is
  // not a CAssetList the cast gives null and the record list's own handling applies.
  if (command == kSumCommand)
    if (auto* assets = dynamic_cast<CAssetList*>(OwnerListWindow())) return assets->SumSelection();
  CRecordList::DoCommand(command, a, b);
}

// The base sets its menus first, so the titles and enabled commands set here come after it and
// stand.
void CAssetList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Asset", false);
  // Print is the labels' here.
  if (gBartender) gBartender->SetCmdText(kPrintLabelsCommand, "Print Asset Labels...");
  // A window without a frameOwner counts as nothing highlighted, which leaves the commands below
  // untouched.
  const std::int32_t highlighted = frameOwner ? frameOwner->list->selection.Count() : 0;
  if (highlighted > 0) {
    EnableMenuCommand(kPrintLabelsCommand);
    EnableMenuCommand(kExportListCommand);
    EnableMenuCommand(kSumCommand);
  }
  // The two scripts need exactly one asset: with two highlighted the sum and the export are on,
  // but these are not enabled here.
  if (highlighted == 1 && DocumentWritable()) {
    EnableMenuCommand(kRevalueAssetCommand);
    EnableMenuCommand(kDisposeAssetCommand);
  }
}

void CAssetList::SumSelection() {
  std::vector<double> sums;
  // Sums come back in the order the fields are asked for, so sums[0] is cost, sums[1] accumulated
  // depreciation and sums[2] book value. Reordering this list means reordering the lines below.
  std::int32_t unread = 0;
  // Shown only when every asset was read.
  if (!SumHighlighted({kCostField, kAccumDepreciationField, kBookValueField}, sums, unread) || unread > 0) return;
  SelectionSum sum;
  sum.countLabel = "Number of selected records:";
  sum.count = frameOwner->list->selection.Count();
  sum.lines = {{"Total Cost:", sums[0]}, {"Total Accum Dep'n:", sums[1]}, {"Total Book Value:", sums[2]}};
  ShowSelectionSum(sum);
}

void CAssetCatList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kExportListCommand) return ExportHighlighted(*this, "Asset Categories", &ExportAssetCategories);
  CTabbedFileList::DoCommand(command, a, b);
}

void CAssetCatList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Asset Category", false);
  // Categories need one or more rows highlighted for Export, and the document need not be
  // writable.
  if (frameOwner && frameOwner->list->selection.Count() > 0) EnableMenuCommand(kExportListCommand);
}
