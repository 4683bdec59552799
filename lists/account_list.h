// CAccountList: the list window of the chart of accounts. Beside the tabbed list it guards
// New and Delete by the account privileges, and deleting accounts there is a delete and
// merge: an account that may go is deleted with its ledgers; the only system account of a
// controlled type cannot go (Stop ends the deletion, Skip passes it by); any other account
// in use is merged into another account of the same Type, System code and Currency that the
// user chooses, then deleted; cancelling the choice stops the deletion, what went before
// staying deleted. While the document keeps no tax codes on accounts, the list shows the
// columns of the alternative account view. Main thread.
#pragma once

#include <string>
#include <vector>

#include "dialogs/tabbed_file_list.h"

class CAccountList : public CTabbedFileList {
 public:
  explicit CAccountList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void DeleteRecords(int flag) override;
  // While accounts have no tax codes of their own the list shows the columns without one.
  std::int16_t ShownDeclaration() const override;
};

constexpr std::int16_t kAccountListWithoutTaxDeclaration = 129;

// The Delete & Merge choice for an account in use: the candidates' codes; the chosen one,
// or "" when the user cancels. Asks through the UI port's question (each candidate an
// answer, then "Cancel").
std::string ChooseAccountToMergeInto(const std::string& code, const std::vector<std::string>& candidates);

// Merges the account in use into one the user names among the candidates, inside the
// list's "Delete/Merge Accounts" transaction; true when merged (the list then deletes the
// account), false to stop deleting. The program installs its Delete & Merge window at
// start-up; with none installed the question above chooses and the code change merges.
using AccountMerger = bool (*)(const std::string& code, const std::vector<std::string>& candidates);
AccountMerger InstallAccountMerger(AccountMerger merger);  // null: the question; answers the one before
bool MergeAccountInUse(const std::string& code, const std::vector<std::string>& candidates);
