/*
 * Retitles the record commands of the rules list as its highlighting changes, and registers the
 * maker that builds this list for its table.
 */
#include "banking/auto_allocation_rules_list.h"

#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_tables.h"

void CEditSplits::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Allocation", !frameOwner || !frameOwner->list || frameOwner->list->selection.Count() != 1);
}

void InstallAutoAllocationRulesList() {
  SetListWindowMaker(kAutoSplitTable, [](const ListWindowKind& kind) -> CTabbedFileList* { return new CEditSplits(kind); });
}
