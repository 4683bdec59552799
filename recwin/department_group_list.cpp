/*
 * Guards the create and delete commands of the groups list by privilege and clears the links of
 * groups that have been deleted. DoCommand checks the privilege before the base class gets the
 * command, and DeleteRecords wraps the base deletion, noting the highlighted codes first and
 * removing links afterwards. A factory function picks this list or the plain one by command
 * number.
 */
#include "recwin/department_group_list.h"

#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/general.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "recwin/group_membership.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_tables.h"

namespace {

}  // namespace

void CSetList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNewRecordCommand && !CheckPrivilege(kCreateAccountsPrivilege, false)) return;
  if (command == kDeleteRecordsCommand && !CheckPrivilege(kDeleteAccountsPrivilege, false)) return;
  CTabbedFileList::DoCommand(command, a, b);
}

void CSetList::DeleteRecords(int flag) {
  // Codes are read now because the records can be gone after the base call.
  std::vector<std::string> groups;
  if (frameOwner && frameOwner->list && Record()) {
    const CSet& highlighted = frameOwner->list->selection.Set();
    for (std::int32_t k = 1, row; (row = highlighted.NthSetBit(k)) >= 0; ++k)
      if (Record()->LoadAt(row)) groups.push_back(posting_records::ShortText(*Record(), GeneralFields::Code));
  }
  CTabbedFileList::DeleteRecords(flag);
  // A group still found in the table was not deleted, so it keeps its links.
  for (const std::string& code : groups) {
    OwnedRecord still = NewRecordOnSelection(kGeneralTable);
    if (code.size() < 2 || posting_records::SelectText(*still, GeneralFields::Code, code) > 0) continue;
    StSessionTransaction transaction(kTransDeleteRecords);
    // Links hold the code without its prefix: SEAST clears the links of EAST.
    DeleteGroupLinks(code.substr(1));
  }
}

CTabbedFileList* MakeGeneralListWindow(const ListWindowKind& kind) {
  if (kind.command == kShowDepartmentGroupsCommand) return new CSetList(kind);
  return new CTabbedFileList(kind);
}

void CSetList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Group", !frameOwner || !frameOwner->list || frameOwner->list->selection.Count() != 1);
}
