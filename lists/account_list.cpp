/*
 * Handles the account list's commands and carries out its deletions. DoCommand checks privileges
 * for export, new and delete before acting and hands what is left to the tabbed list.
 * DeleteRecords works on a clone of the highlighted rows: it drops the accounts open in windows,
 * then takes the front account again and again until the clone is empty or something stops it. An
 * account in use goes through MergeAccountInUse, which calls the function held in gMerger or, with
 * none installed, the built-in question.
 */
#include "lists/account_list.h"

#include <utility>

#include "accounting/account_types.h"
#include "admin/code_change.h"
#include "documents/privileges.h"
#include "export/api_export.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/export_to_file.h"
#include "lists/accounts_export_window.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/account.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_tables.h"

namespace {

constexpr std::int16_t kCodeField = 4, kTypeField = 5, kSystemField = 12, kCurrencyField = 19;
constexpr int kAccountDeleteKind = 16;

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// Puts a value between quotes for a search expression, with a backslash before each quote or
// backslash inside it: a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The codes of the accounts matching the search, less the one code.
std::vector<std::string> AccountCodes(const std::string& search, const std::string& less) {
  std::vector<std::string> codes;
  OwnedRecord record(NewRecordForTable(kAccountTable));
  CSelection* selection = NewSelection(kAccountTable);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  selection->SelectAll();
  // A search that fails gives an empty list, the same as one that finds nothing, so callers cannot
  // tell the two apart.
  if (!RunSearchExpression(search.c_str(), selection, false, true, nullptr, true)) return codes;
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (record->LoadAt(i) && Text(*record, kCodeField) != less) codes.push_back(Text(*record, kCodeField));
  return codes;
}

// False means the user chose nothing and no code was changed; DeleteRecords then stops.
bool QuestionMerger(const std::string& code, const std::vector<std::string>& candidates) {
  const std::string into = ChooseAccountToMergeInto(code, candidates);
  if (into.empty()) return false;
  ChangeCode(kMergeAccounts, code, into);
  return true;
}

AccountMerger gMerger = nullptr;

// Deletes the account loaded in record, then its ledgers.
void DeleteAccount(CRecord& record, const std::string& code) {
  {
    // The inner braces end this transaction before the ledger change below begins.
    StSessionTransaction transaction(kTransDeleteRecords);
    record.Selection()->DeleteRecord();
  }
  ChangeCode(kDeleteAccountLedgers, code, "");
}

}  // namespace

std::string ChooseAccountToMergeInto(const std::string& code, const std::vector<std::string>& candidates) {
  std::vector<std::string> answers = candidates;
  answers.push_back("Cancel");
  const int answer = CurrentUIPort().Question(
      "The account \"" + code + "\" is in use. Choose the account to merge it into, or Cancel.", answers,
      static_cast<int>(answers.size()));
  // Answers count from 1. With two candidates, 1 and 2 pick them and 3 is Cancel, which gives the
  // empty string as does any number out of range.
  return answer >= 1 && answer <= static_cast<int>(candidates.size()) ? candidates[static_cast<std::size_t>(answer - 1)]
                                                                       : std::string();
}

// Returning the earlier merger lets a caller put it back later.
AccountMerger InstallAccountMerger(AccountMerger merger) { return std::exchange(gMerger, merger); }

bool MergeAccountInUse(const std::string& code, const std::vector<std::string>& candidates) {
  return (gMerger ? gMerger : QuestionMerger)(code, candidates);
}

void CAccountList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The command ends here even when a privilege is refused, so the tabbed list never sees it.
  if (command == kExportListCommand) {
    // Export...: the Export Accounts window over the records shown.
    if (Record() && CheckPrivilege(kExportingPrivilege, false) && CheckPrivilege(kBudgetsAndBalancesPrivilege, false))
      RunExportAccountsWindow(*Record()->Selection());
    return;
  }
  // The document's account view may have changed (the account tabs have no columns of their own).
  if (command == kRefreshCommand && frameOwner) frameOwner->ChangeDeclaration(ShownDeclaration());
  if (command == kNewRecordCommand && !CheckPrivilege(kCreateAccountsPrivilege, false)) return;
  // Handled wholly here as well: a refused privilege or a document that cannot be written leaves
  // the rows untouched.
  if (command == kDeleteRecordsCommand) {
    if (CheckPrivilege(kDeleteAccountsPrivilege, false) && DocumentWritable()) DeleteRecords(kAccountDeleteKind);
    return;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

std::int16_t CAccountList::ShownDeclaration() const {
  return AccountServices().NoAccountTaxCodes() ? kAccountListWithoutTaxDeclaration : Kind().declaration;
}

void CAccountList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  EnableMenuCommand(kExportListCommand);
  SetListButtonTitles("Account", false);
}

// Two passes over the clone: the first sorts out open accounts and counts those that can go
// outright, the second deletes or merges one by one. The visible selection is cleared only at the
// end.
void CAccountList::DeleteRecords(int flag) {
  if (frameOwner->list->selection.Count() == 0) return;
  CSelection* clone = HighlightedClone();
  OwnedRecord account(NewRecordForTable(kAccountTable));
  account->AttachSelection(clone);
  // Accounts shown in record windows stay; d of the rest may go outright.
  std::vector<std::int32_t> open;
  std::int32_t deletable = 0;
  for (std::int32_t i = 0; i < clone->Count(); ++i) {
    if (!account->LoadAt(i)) continue;
    if (account->IsOpenInWindow()) {
      DoAlert("Record cannot be deleted", "Code is in use on an open entry screen", 0, nullptr, kDefaultButtons,
              nullptr, nullptr, 0);
      // Slots are only noted here, because removing one during the loop would shift the positions
      // that i still has to visit.
      open.push_back(static_cast<std::int32_t>(clone->CurrentSlot()));
    } else if (account->CanDelete()) {
      ++deletable;
    }
  }
  for (std::int32_t slot : open) clone->RemoveRecordBySlot(slot);
  // With nothing deletable outright no confirmation is asked, since each account left brings its
  // own alert or merge choice. Otherwise the count shown includes the accounts to be merged: of 5
  // highlighted with 1 open and 2 deletable, it is 4.
  const bool go = deletable == 0 || (ConfirmDeleteItems(flag, 0, clone->Count()) && AllowDeleteRecords(kAccountTable));
  // Position 0 is always the next account, so every path that goes on must remove its slot or the
  // loop would meet the same account for ever.
  while (go && clone->Count() > 0) {
    if (!account->LoadAt(0)) break;
    // Slot and code are read before the deletion, as both are still needed once the record is
    // gone.
    const auto slot = static_cast<std::int32_t>(clone->CurrentSlot());
    const std::string code = Text(*account, kCodeField);
    if (account->CanDelete()) {
      DeleteAccount(*account, code);
      clone->RemoveRecordBySlot(slot);
      continue;
    }
    const std::string system = Text(*account, kSystemField);
    // Packs a two-character code with the first character in the high byte, so "AB" gives 0x4142.
    // Any other length gives 0, which skips the check for the only system account.
    const std::uint16_t systemCode =
        system.size() == 2 ? static_cast<std::uint16_t>((static_cast<unsigned char>(system[0]) << 8) |
                                                        static_cast<unsigned char>(system[1]))
                           : 0;
    // The count includes this account, so 1 means it stands alone. A failed search counts 0 and
    // also blocks the deletion.
    if (systemCode != 0 && ControlTypeForAccountType(systemCode) != 0 &&
        AccountCodes("System = " + Quoted(system), "").size() <= 1) {
      const std::string detail =
          "The account \"" + code + "\" is the only system account of its type. It cannot be deleted.";
      const int answer = DoAlert("Account cannot be deleted", detail.c_str(), 0, nullptr, "Stop", "Skip", nullptr, 0);
      // Answer 2 is Skip, which drops the account from the clone and goes on; any other answer
      // ends the loop.
      if (answer != 2) break;
      clone->RemoveRecordBySlot(slot);
      continue;
    }
    // The account's own code is left out, so it cannot be merged into itself. The list may be
    // empty, and the built-in question then offers Cancel alone.
    const std::vector<std::string> candidates =
        AccountCodes("Type = " + Quoted(Text(*account, kTypeField)) + " and System = " + Quoted(system) +
                         " and Currency = " + Quoted(Text(*account, kCurrencyField)),
                     code);
    {
      // Covers the merge only; the deletion further down opens its own transaction after this
      // block has closed.
      StSessionTransaction transaction(kTransMergeAccounts);
      if (!MergeAccountInUse(code, candidates)) break;
    }
    // The merge works by code and not through this record, so the account is loaded afresh before
    // it is deleted.
    if (!account->LoadAt(0)) break;
    DeleteAccount(*account, code);
    clone->RemoveRecordBySlot(slot);
  }
  // Reached after a stop or a declined confirmation too, as earlier accounts may already be gone.
  NotifyTablesChanged({kAccountTable});
  // The record is attached to the clone, so it is released before the clone is disposed of.
  account.reset();
  clone->Dispose();
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}
