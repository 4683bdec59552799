// CEditSplits: the rules list "Auto Allocations" (FORM 7004 "F_SPLITS", Show > Auto
// Allocations..., privilege "Auto Allocations") of the auto-allocation rules, one row per
// AutoSplit record. It is the table's list window (dialogs/data/list_windows.tsv) whose New,
// Modify, Duplicate and double-click open a rule in the Auto Allocate Rule window
// (auto_allocation_rule_window.h); its record commands speak of an "Allocation". One is open
// at a time. Main thread.
#pragma once

#include "dialogs/tabbed_file_list.h"

class CEditSplits : public CTabbedFileList {
 public:
  explicit CEditSplits(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  // The record commands titled for "Allocation", in the plural unless one row is highlighted
  // (New always in the singular).
  void UpdateMenus() override;
};

// Makes the rules list the list window of table AutoSplit (start-up).
void InstallAutoAllocationRulesList();
