/*
 * Runs the Items window, turning view choices, menu commands and toolbar choices into work on the
 * rows of one list pane. DoCommand is the hub: it tries a command first as a view, then as a line
 * of the Location menu, then as an item command, and passes what is left to the base class. The
 * count location is kept in the pane, and both the column heading and the menu's check mark are
 * derived from it. Reorder, commit and export work on a clone of the highlighted selection; commit
 * and build refresh the list once they succeed.
 */
#include "lists/item_list.h"

#include <set>
#include <utility>

#include "books/item_reorder.h"
#include "controls/toolbar.h"
#include "dialogs/popup_builders.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "export/record_exports.h"
#include "export/selection_text_export.h"
#include "foundation/int_set.h"
#include "foundation/process_state.h"
#include "dialogs/build_products_window.h"
#include "dialogs/cell_text.h"
#include "dialogs/stocktake_request.h"
#include "dialogs/export_to_file.h"
#include "dialogs/list_layout.h"
#include "lists/print_labels_window.h"
#include "dialogs/rec_list.h"
#include "lists/transaction_list.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// Privilege numbers, as CheckPrivilege takes them.
constexpr std::int16_t kEnterPurchaseOrders = 50, kCreateProducts = 92, kDeleteProducts = 94, kBuildProducts = 95,
                       kStocktake = 129;
constexpr int kProductNoun = 28;
constexpr FourCharCode kRememberedViewType = MakeFourCharCode("LVew");
// A view is remembered as its distance from this base so that it fits 16 bits: the Stocktake view
// 314426 is stored as 6. The default 0 gives 314420, which is none of the view constants.
constexpr std::int32_t kViewBase = 314420;
constexpr std::int16_t kLocationToolIcon = 15012, kStocktakeToolSet = 950;
// The Location menu's lines: this plus the line's position (1 "Default", 2 the separator,
// 3 on the offered locations).
constexpr std::int32_t kCountLocationItemCommand = 1999998000;
constexpr std::int32_t kFirstLocationLine = 3;

// Where counts may go: the document's list of stock locations and every location stock
// is kept at without being listed there (a document that never listed its locations), in
// code order.
std::vector<std::string> CountLocations() {
  // The set both sorts the codes and drops duplicates, so a location that is listed and also holds
  // stock is offered once.
  std::set<std::string> found;
  if (const std::string listed = StockLocationCodes(); !listed.empty())
    for (const std::string& code : SplitPopupItems(listed)) found.insert(code);
  OwnedRecord stock = NewRecordOnSelection(kInventoryTable);
  if (stock && stock->Selection()) {
    stock->Selection()->SelectAll();
    for (std::int32_t i = 0; i < stock->Selection()->Count(); ++i)
      if (stock->LoadAt(i))
        if (std::string location = stock->GetFieldString(InventoryFields::Location); !location.empty())
          found.insert(std::move(location));
  }
  return {found.begin(), found.end()};
}

// Not owned. The constructor and Activate point it at their window, and Dispose moves it on before
// that window goes.
CProductList* sCurrent = nullptr;
const ProcessStateReset kReset([] { sCurrent = nullptr; });

}  // namespace

CProductList* CurrentItemList() { return sCurrent; }

CProductList::CProductList(const ListWindowKind& kind) : CTabbedFileList(kind) {
  const std::int32_t view = kViewBase + LoadStoredSort(kRememberedViewType, static_cast<std::int16_t>(kShowItemsCommand), 0);
  // A remembered number that matches no tab leaves the view the base class chose.
  if (const ListWindowTab* tab = FindTab(view)) {
    currentTabCommand = view;
    currentTab = tab->tab;
  }
  sCurrent = this;
}

CRecordList* CProductList::MakeRecordList() { return new CProdListPane; }

void CProductList::Setup(void* parameter) {
  // Taken before the base Setup runs, so the remembered view is still known at the end, whatever
  // Setup does with the current one.
  const std::int32_t start = currentTabCommand;
  CTabbedFileList::Setup(parameter);
  if (abortOpening) return;
  if (auto* pane = dynamic_cast<CProdListPane*>(frameOwner->list)) {
    pane->countField = ProductFields::StockTakeNewQty;
    pane->SetCountLocation({});
  }
  UpdateCountedHeading();
  // Must come before ShowViewTools, which rebuilds the toolbar from this set.
  if (toolbar) mListToolSet = toolbar->currentSet;
  ShowViewTools();
  // The remembered view, shown as a navigator click.
  if (const ListWindowTab* tab = FindTab(start)) {
    // With 0 here no view is current when SelectTab runs, so the start view arrives as a change of
    // view.
    currentTabCommand = 0;
    SelectTab(start);
    (void)tab;
  }
}

// Titles the count column after the pane's location: "" gives "Counted @ Default" and "NORTH"
// gives "Counted @ NORTH". It has to run again after a view change, because each view has its own
// column set. Without stock location tracking the title is left alone.
void CProductList::UpdateCountedHeading() {
  auto* pane = dynamic_cast<CProdListPane*>(frameOwner ? frameOwner->list : nullptr);
  if (!pane || !gGlobal->Boolean(kBooleanStockLocationTracking)) return;
  for (RecordListColumn& column : pane->columns.columns)
    if (column.field == ProductFields::StockTakeNewQty)
      column.title = "Counted @ " + (pane->countLocation.empty() ? std::string("Default") : pane->countLocation);
  if (frameOwner->heading) frameOwner->heading->Refresh();
}

void CProductList::HookLocationTool() {
  auto* tool = toolbar ? dynamic_cast<CMenuToolIcon*>(toolbar->FindToolByItem(kLocationToolIcon)) : nullptr;
  // The menu is built each time it opens, so it shows the locations as they are then. A tool that
  // already has a handler keeps it.
  if (tool && !tool->onOpen) tool->onOpen = [this](CMenuToolIcon& opening) { BuildLocationMenu(opening); };
}

void CProductList::ShowViewTools() {
  const bool stocktake = currentTabCommand == kStocktakeView;
  // The toolbar is rebuilt only on entering or leaving the Stocktake view; moving between the
  // other views stops here.
  if (!toolbar || stocktake == mStocktakeTools) return;
  mStocktakeTools = stocktake;
  toolbar->currentSet = 0;  // the list's set again, made afresh
  toolbar->Rebuild(mListToolSet, false, OffersFilters());
  if (!stocktake) return;
  toolbar->AddToolSet(kStocktakeToolSet);
  toolbar->Relayout();
  toolbar->UpdateCommandStates();
  // Last, because the Location tool can be found on the toolbar only once its set has been added.
  HookLocationTool();
}

void CProductList::BuildLocationMenu(CMenuToolIcon& tool) {
  auto* pane = dynamic_cast<CProdListPane*>(frameOwner ? frameOwner->list : nullptr);
  // Kept as a member because DoCommand turns the chosen line back into a location through this
  // same list, even if stock has changed since.
  mOfferedLocations = CountLocations();
  // Items and commands run in parallel, one command for each line. With locations A and B the
  // items are "Default;(-;A;B" and the commands are the base plus 1, 0 for the separator, then the
  // base plus 3 and plus 4.
  tool.items = "Default;(-";
  tool.commands = {kCountLocationItemCommand + 1, 0};
  // "Default" stays checked unless an offered location equals the pane's.
  tool.checked = 1;
  for (std::size_t i = 0; i < mOfferedLocations.size(); ++i) {
    const auto line = static_cast<std::int16_t>(kFirstLocationLine + i);
    tool.items += ";" + mOfferedLocations[i];
    tool.commands.push_back(kCountLocationItemCommand + line);
    if (pane && mOfferedLocations[i] == pane->countLocation) tool.checked = line;
  }
}

void CProductList::SetCountLocation(const std::string& location) {
  auto* pane = dynamic_cast<CProdListPane*>(frameOwner ? frameOwner->list : nullptr);
  if (!pane) return;
  // The pane comes first, since the heading is read from its location.
  pane->SetCountLocation(location);
  UpdateCountedHeading();
}

std::string CProductList::NewItemType() const {
  switch (currentTabCommand) {
    case kResourcesView: return "R";
    case kTimeView: return "T";
    case kShipMethodsView: return "S";
    case kOtherItemsView: return "O";
    // All Items and Stocktake show no single type, so a new item made there is a product, as in
    // the Products view.
    default: return "P";
  }
}

void CProductList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (FindTab(command)) {
    // A count still being typed is stored before the view changes the rows under it.
    if (auto* pane = dynamic_cast<CProdListPane*>(frameOwner ? frameOwner->list : nullptr)) pane->CommitStocktakeEdit();
    SaveStoredSort(kRememberedViewType, static_cast<std::int16_t>(kShowItemsCommand),
                   static_cast<std::int16_t>(command - kViewBase));
    CTabbedFileList::DoCommand(command, a, b);
    UpdateCountedHeading();
    ShowViewTools();
    return;
  }
  if (command > kCountLocationItemCommand && command < kCountLocationItemCommand + 1000) {
    const std::size_t line = static_cast<std::size_t>(command - kCountLocationItemCommand);
    if (line == 1) SetCountLocation({});
    else if (line >= kFirstLocationLine && line - kFirstLocationLine < mOfferedLocations.size())
      SetCountLocation(mOfferedLocations[line - kFirstLocationLine]);
    return;
  }
  switch (command) {
    case kNewRecordCommand:
      ClearSearchField();
      if (!CheckPrivilege(kCreateProducts, false)) return;
      // Set only around the base call that makes the record, so the type does not linger for a
      // later command.
      newRecordType = NewItemType();
      CTabbedFileList::DoCommand(command, a, b);
      newRecordType.clear();
      return;
    case kDuplicateRecordCommand:
      ClearSearchField();
      if (!CheckPrivilege(kCreateProducts, false)) return;
      // Leaves the switch for the base class, which does the duplicating; only the privilege is
      // checked here.
      break;
    case kDeleteRecordsCommand:
      ClearSearchField();
      if (CheckPrivilege(kDeleteProducts, false) && DocumentWritable()) DeleteRecords(kProductNoun);
      return;
    case kReorderProductsCommand:
      return Reorder("", 0);
    case kCommitSelectionCommand:
      CommitHighlighted();
      return;
    case kBuildProductCommand:
      // With another number of rows the application's Build Product asks for the item.
      if (frameOwner && frameOwner->list->selection.Count() == 1) {
        BuildHighlighted();
        return;
      }
      break;
    case kPrintInvoicesCommand:
      PrintHighlightedLabels(*this);
      return;
    case kExportListCommand:
      // GetKeyState is negative while the key is down, so holding Shift exports the recipes.
      ExportHighlighted(gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0);
      return;
    default:
      break;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

void CProductList::Reorder(const std::string& description, std::int32_t originatingSlot) {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  if (!CheckPrivilege(kEnterPurchaseOrders, false) || !DocumentWritable()) return;
  CSelection* highlighted = HighlightedClone();
  // The callback captures nothing, so it depends neither on this window nor on the clone disposed
  // below.
  ReorderProducts(*highlighted, description, originatingSlot, [] {
    // The new orders are shown in the Transactions window's Purchase Orders view.
    OpenListWindow(kShowTransactionsCommand);
    if (CTransList* transactions = CurrentTransactionList()) transactions->SwitchView(kPurchaseOrdersView);
  });
  highlighted->Dispose();
}

bool CProductList::CommitHighlighted() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0 || !WindowTypeIsHeld(kStocktakeWindowType)) return false;
  if (!CheckPrivilege(kStocktake, false)) return false;
  // Stores an open count entry first, so that the commit includes the number just typed.
  if (auto* pane = dynamic_cast<CProdListPane*>(frameOwner->list)) pane->CommitStocktakeEdit();
  Owned<CSelection> highlighted(HighlightedClone());
  if (!RunStocktakeCommitWindow(highlighted.get())) return false;
  DoCommand(kRefreshCommand);
  return true;
}

bool CProductList::BuildHighlighted() {
  CRecordList* list = frameOwner ? frameOwner->list : nullptr;
  if (!list || list->selection.Count() != 1 || !CheckPrivilege(kBuildProducts, false)) return false;
  // Loads the highlighted row into the record that Record() reads on the next line; without it the
  // code could be another row's.
  if (!list->LoadRow(list->selection.First())) return false;
  const bool built = RunBuildProducts(Record()->GetFieldString(ProductFields::Code));
  if (built) DoCommand(kRefreshCommand);
  return built;
}

OSErr CProductList::ExportHighlighted(bool recipes) {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return kExportStopped;
  Owned<CSelection> chosen(HighlightedClone());
  return recipes ? ExportRecordsToFile(*chosen, "Recipes", &ExportRecipes)
                 : ExportRecordsToFile(*chosen, "Items", &ExportProducts);
}

std::int32_t CProductList::HighlightItems(const std::vector<std::string>& codes) {
  if (!frameOwner || codes.empty()) return 0;
  CRecordList& list = *frameOwner->list;
  // Walks the rows in list order, so the result ascends whatever the order of the codes.
  auto findAll = [&]() {
    std::vector<std::int32_t> rows;
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      if (!list.LoadRow(row)) continue;
      const std::string code = Record()->GetFieldString(ProductFields::Code);
      for (const std::string& wanted : codes)
        if (code == wanted) rows.push_back(row);
    }
    return rows;
  };
  std::vector<std::int32_t> rows = findAll();
  // If three codes are wanted and only two rows match in the Products view, the list goes over to
  // All Items. The search then starts afresh, because row numbers belong to the view they were
  // found in. Codes missing there too are left out, so the result can be lower than the number
  // asked for.
  if (rows.size() < codes.size() && currentTabCommand != kAllItemsView) {
    SelectTab(kAllItemsView);
    rows = findAll();
  }
  list.selection.SelectNone();
  for (std::int32_t row : rows) list.selection.Set().Select(row);
  // Focus and anchor go to the topmost match; with no match they stay put and the selection is
  // left empty.
  if (!rows.empty()) list.selection.focusRow = list.selection.anchor = rows.front();
  list.Refresh();
  ShowCounts();
  return static_cast<std::int32_t>(rows.size());
}

void CProductList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  if (!frameOwner) return;
  const std::int32_t highlighted = frameOwner->list->selection.Count();
  // The flag is false only for exactly one highlighted item; none counts like several.
  SetListButtonTitles("Item", highlighted != 1);
  // Print is the labels' here.
  if (gBartender) gBartender->SetCmdText(kPrintInvoicesCommand, "Print Product Labels...");
  if (highlighted > 0) EnableMenuCommand(kExportListCommand);
  if (highlighted > 0) EnableMenuCommand(kPrintInvoicesCommand);
  if (highlighted > 0 && DocumentWritable()) EnableMenuCommand(kReorderProductsCommand);
  // Commit Selection while a stocktake is in progress, in the Stocktake view.
  if (highlighted > 0 && DocumentWritable() && currentTabCommand == kStocktakeView &&
      gGlobal->Boolean(kBooleanStocktakeModeActive))
    EnableMenuCommand(kCommitSelectionCommand);
}

void CProductList::Activate() {
  CTabbedFileList::Activate();
  sCurrent = this;
}

void CProductList::Dispose() {
  // An open count entry closes without storing.
  if (auto* pane = dynamic_cast<CProdListPane*>(frameOwner ? frameOwner->list : nullptr)) pane->CancelStocktakeEdit();
  // Closing a window that is not the current one leaves the pointer alone. Otherwise another open
  // Items window takes over, or null if there is none. This comes before the base Dispose, while
  // this window's members can still be read.
  if (sCurrent == this) {
    sCurrent = dynamic_cast<CProductList*>(OtherOpenListWindow(this, formID));
  }
  CTabbedFileList::Dispose();
}
