// The column views of a list window: the toolbar's view tool lists the table's saved
// column views (the document's 'CLIB' of the table, kept by the List View Options window)
// under its own "Customise List View..."; choosing one shows its columns and keeps the
// columns shown before, which "Previous Column View" at the menu's end brings back.
#include <algorithm>

#include "controls/toolbar.h"
#include "documents/privileges.h"
#include "dialogs/file_list.h"
#include "dialogs/list_layout.h"
#include "dialogs/list_view_options.h"
#include "dialogs/rec_list.h"
#include "records/privileges.h"
#include "scriptide/windows/resource_list_bytes.h"

CMenuToolIcon* CFileList::HookViewTool() {
  auto* tool = toolbar ? dynamic_cast<CMenuToolIcon*>(toolbar->FindToolByItem(kViewToolIcon)) : nullptr;
  if (tool && !tool->onOpen)
    tool->onOpen = [this, own = tool->items](CMenuToolIcon& opening) { BuildViewMenu(opening, own); };
  return tool;
}

void CFileList::BuildViewMenu(CMenuToolIcon& tool, const std::string& ownItems) {
  std::string items = ownItems;
  OwnedBlobList library;
  LoadColumnLibrary(mKind.table, library.list);
  for (const std::string& name : ColumnSetNames(library.list)) items += ";" + name;
  if (previousView) items += std::string(";(-;") + kPreviousColumnView;
  tool.items = items;
  // Every line answers its position; the window tells them apart when one is chosen.
  const std::vector<std::string> texts = SplitPopupItems(items);
  tool.commands.clear();
  for (std::size_t i = 0; i < texts.size(); ++i)
    tool.commands.push_back(texts[i].rfind("(", 0) == 0 ? 0 : kViewItemCommand + static_cast<std::int32_t>(i + 1));
}

bool CFileList::ChooseView(std::int16_t n) {
  CMenuToolIcon* tool = HookViewTool();
  if (!tool || !frameOwner) return false;
  const std::vector<std::string> texts = SplitPopupItems(tool->items);
  if (n < 1 || n > static_cast<std::int16_t>(texts.size())) return false;
  if (n == 1) {
    previousView.reset();
    frameOwner->DoCommand(kCustomiseListViewCommand);
    return true;
  }
  if (previousView && n == static_cast<std::int16_t>(texts.size())) {
    ColumnTable kept = std::move(*previousView);
    previousView.reset();
    frameOwner->ShowColumns(std::move(kept));
    return true;
  }
  ShowView(texts[static_cast<std::size_t>(n - 1)]);
  return true;
}

bool CFileList::ShowView(const std::string& name) {
  if (!frameOwner) return false;
  OwnedBlobList library;
  LoadColumnLibrary(mKind.table, library.list);
  ColumnTable named;
  if (!LoadColumnSet(library.list, name, frameOwner->screenScale, named)) return false;
  // A saved view with calculations runs them on every row: only for users who may evaluate.
  if (std::any_of(named.columns.begin(), named.columns.end(), [](const RecordListColumn& c) { return c.IsCalculated(); }) &&
      !CheckPrivilege(kExpressionEvaluationPrivilege, false))
    return false;
  previousView = frameOwner->list->columns;
  frameOwner->ShowColumns(std::move(named));
  return true;
}
