/*
 * Tells the list-window opener which function builds the window for a given table or command, and
 * gives the merge commands their windows. The makers are only stored here; a window is constructed
 * when one of them is called with its kind.
 */
#include "app/list_window_types.h"

#include "lists/account_list.h"
#include "lists/asset_list.h"
#include "lists/detail_list.h"
#include "lists/item_list.h"
#include "lists/message_list.h"
#include "lists/name_list.h"
#include "lists/transaction_list.h"
#include "records/schema_tables.h"
#include "recwin/account_merge_window.h"
#include "recwin/name_merge_window.h"

namespace {

// The kind goes straight to the window's constructor, so one class can serve whatever kinds its
// maker is registered for.
template <class Window>
CTabbedFileList* Make(const ListWindowKind& kind) {
  return new Window(kind);
}

}  // namespace

void InstallListWindowTypes() {
  // Merging an account or a name into another asks in the merge windows.
  InstallAccountMerger(RunAccountMergeWindow);
  InstallNameMerger(RunNameMergeWindow);
  SetListWindowMaker(kAccountTable, Make<CAccountList>);
  SetListWindowMaker(kNameTable, Make<CNameList>);
  // Messages use a function of their own instead of the template.
  SetListWindowMaker(kMessageTable, MakeMessageListWindow);
  SetCommandListWindowMaker(kShowAssetsCommand, Make<CAssetList>);
  SetCommandListWindowMaker(kShowAssetCategoriesCommand, Make<CAssetCatList>);
  SetCommandListWindowMaker(kShowDetailLinesCommand, Make<CDetailList>);
  SetCommandListWindowMaker(kShowTransactionsCommand, Make<CTransList>);
  SetCommandListWindowMaker(kShowItemsCommand, Make<CProductList>);
}
