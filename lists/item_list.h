// CProductList: the Items window. A tabbed list over the items whose navigator shows all
// items or the items of one type (products, resources, time, ship methods, other) and the
// stocktake items, each view with its column set (the 12520 rows of
// data/list_window_tabs.tsv). New makes an item of the view's type; Reorder Products turns the
// highlighted items below their reorder level into purchase orders (item_reorder.h) and
// shows them in the Transactions window. The view is remembered in the document; at most
// one window is the application's current item list. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/item_list_pane.h"
#include "dialogs/tabbed_file_list.h"

constexpr std::int32_t kShowItemsCommand = 12520, kCommitSelectionCommand = 2041, kBuildProductCommand = 2030;
constexpr std::int32_t kAllItemsView = 314425, kProductsView = 314421, kResourcesView = 314423, kTimeView = 314424,
                       kShipMethodsView = 314422, kOtherItemsView = 314427, kStocktakeView = 314426;

class CMenuToolIcon;

class CProductList : public CTabbedFileList {
 public:
  explicit CProductList(const ListWindowKind& kind);

  CRecordList* MakeRecordList() override;
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Activate() override;
  void Dispose() override;

  // The type letter a new item of the current view gets.
  std::string NewItemType() const;
  // Highlights the rows of the items with these codes (switching to All Items when one is
  // not shown); the number highlighted.
  std::int32_t HighlightItems(const std::vector<std::string>& codes);
  // The stock location whose counts the count column shows and takes ("" the unnamed one);
  // with stock kept by location the column reads "Counted @ " and the location ("Default").
  void SetCountLocation(const std::string& location);
  void UpdateCountedHeading();
  // The Stocktake view's Location tool: "Default", then the document's stock locations,
  // the count location checked; a choice becomes the count location.
  void HookLocationTool();
  // The Stocktake view adds its own tools (Location, Start, Commit, Finish) to the list's;
  // another view shows the list's alone.
  void ShowViewTools();
  // File > Export...: the highlighted items (with Shift held, or recipes asked for, their
  // recipes) into the file the user names; kExportStopped when refused or cancelled.
  OSErr ExportHighlighted(bool recipes);
  // Commit Selection: the counts of the highlighted items made into stock journals through
  // the Commit Stocktake window (needs the privilege "Stocktake"); true when committed.
  bool CommitHighlighted();
  // Build Product on the one highlighted item: the Build Products window on it (needs the
  // privilege "Build Products"); true when a build was posted.
  bool BuildHighlighted();
  // Reorders the highlighted items (needs the privilege "Enter Purchase Orders").
  void Reorder(const std::string& description, std::int32_t originatingSlot);

 private:
  void BuildLocationMenu(CMenuToolIcon& tool);
  std::vector<std::string> mOfferedLocations;  // the Location menu's locations as last built
  std::int16_t mListToolSet = 0;               // the list's own tools, before any view's
  bool mStocktakeTools = false;
};

// The application's current item list window, or null.
CProductList* CurrentItemList();
