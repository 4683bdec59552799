// CSetList: the Department Groups list (Show > Department Groups, FORM 6802 "F_SETS") over
// the General records of kind "S". New Record needs Create Accounts and Delete Records
// Delete Accounts; deleting groups deletes their members' links with them, so that no
// department stays linked to a group that is gone. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/tabbed_file_list.h"

constexpr std::int32_t kShowDepartmentGroupsCommand = 12505;

class CSetList : public CTabbedFileList {
 public:
  using CTabbedFileList::CTabbedFileList;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void DeleteRecords(int flag) override;
  // The list's menus, the record commands titled for "Group".
  void UpdateMenus() override;
};

// The list window of the General table for a list command: the groups list for Show >
// Department Groups, the plain list otherwise.
CTabbedFileList* MakeGeneralListWindow(const ListWindowKind& kind);
