/*
 * Lists the accounts an account may be merged into, says why a typed target is not accepted, and
 * carries the merge out. The refusal check starts from the eligible list, so a target of another
 * System or Currency is reported as a code that does not exist. MergeAccountInto repeats none of
 * these checks, so it relies on AccountMergeRefusal having answered nothing for the same two
 * codes.
 */
#include "books/account_merge_check.h"

#include <algorithm>
#include <cctype>

#include "accounting/ledger_posting_records.h"
#include "admin/code_change.h"
#include "foundation/str_case.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::uint16_t kHeadingOnlyBit = 0x8000;


// The account of the code, read into a record of its own; null when none.
OwnedRecord AccountOf(const std::string& code) {
  // Only a single match counts: no match, several matches or a row that fails to load all give
  // null.
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  if (SelectText(*account, AccountFields::Code, code) != 1 || !account->LoadAt(0)) return OwnedRecord();
  return account;
}

}  // namespace

// Header accounts stay in this list; AccountMergeRefusal turns them down later with a reason of
// their own. An unknown code gives an empty list.
std::vector<std::string> EligibleMergeAccounts(const std::string& deleted) {
  OwnedRecord source = AccountOf(deleted);
  if (!source) return {};
  const std::uint16_t system = RawField16(*source, AccountFields::System);
  const std::string currency = ShortText(*source, AccountFields::Currency);
  std::vector<std::string> codes;
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* all = account->Selection();
  all->SelectAll();
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    if (!account->LoadAt(i)) continue;
    const std::string code = ShortText(*account, AccountFields::Code);
    if (code != deleted && RawField16(*account, AccountFields::System) == system &&
        ShortText(*account, AccountFields::Currency) == currency)
      codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::optional<std::string> AccountMergeRefusal(const std::string& deleted, const std::string& typed) {
  const std::size_t dash = typed.find('-');
  // "CASH-NORTH" splits into "CASH" and "NORTH". Without a dash, find gives npos, the minimum
  // becomes 7, and a longer text is cut to its first seven characters.
  const std::string accountPart = typed.substr(0, std::min<std::size_t>(dash, 7));
  const std::string departmentPart = dash == std::string::npos ? std::string() : typed.substr(dash + 1, 5);
  const std::vector<std::string> eligible = EligibleMergeAccounts(deleted);
  // The deleted account is not in its own eligible list, so typing its code also ends here. An
  // empty account part gives the silent refusal "".
  if (std::count(eligible.begin(), eligible.end(), accountPart) != 1)
    return accountPart.empty() ? std::string() : std::string("Account code does not exist.\n");
  if (!departmentPart.empty()) {
    OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
    if (SelectText(*department, DepartmentFields::Code, departmentPart) == 0)
      return std::string("Department code does not exist.\n");
  }
  OwnedRecord source = AccountOf(deleted), target = AccountOf(accountPart);
  if (!source || !target) return std::string("Account code does not exist.\n");
  if (RawField16(*target, AccountFields::Flags) & kHeadingOnlyBit) return std::string("Cannot merge header accounts.\n");
  if (RawField16(*source, AccountFields::SecurityLevel) != RawField16(*target, AccountFields::SecurityLevel))
    return std::string("Accounts must have the same security level\n");
  const std::string sourceGroup = ShortText(*source, AccountFields::Group);
  const std::string targetGroup = ShortText(*target, AccountFields::Group);
  // Without a department, the merge passes when both groups are empty or only the source has one.
  // When both have one they must match, ignoring case.
  if (departmentPart.empty()) {
    if (sourceGroup.empty() && !targetGroup.empty()) return std::string();  // a department must be named
    if (!sourceGroup.empty() && !targetGroup.empty() && !StrCaseEqual(sourceGroup, targetGroup))
      return std::string("Department groups don't match.\n");
  } else {
    // A named department skips the group comparison; the ledger with the whole typed code must
    // exist instead.
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    if (SelectText(*ledger, LedgerFields::Concat, typed) != 1) return std::string("Merge department not found.\n");
  }
  // Only nullopt means available; an empty string is still a refusal.
  return std::nullopt;
}

void MergeAccountInto(const std::string& deleted, const std::string& typed) {
  OwnedRecord source = AccountOf(deleted);
  const std::uint32_t sourceSequence = source ? std::uint32_t(RawField32(*source, AccountFields::SequenceNumber)) : 0;
  ChangeCode(kMergeAccounts, deleted, typed);
  OwnedRecord target = AccountOf(typed.substr(0, std::min<std::size_t>(typed.find('-'), 7)));
  // The code change has already run here, so this return skips only the sticky notes.
  if (!source || !target) return;
  const std::uint32_t targetSequence = RawField32(*target, AccountFields::SequenceNumber);
  OwnedRecord note = NewRecordOnSelection(kStickiesTable);
  CSelection* notes = note->Selection();
  if (notes->Search(kSearchNew, StickiesFields::OwnerSeq, kRelationEqual, std::intptr_t(sourceSequence)) != noErr) return;
  for (std::int32_t i = 0; i < notes->Count(); ++i) {
    // The search matches the sequence number alone, so FileNum must confirm that the note belongs
    // to an account and not to a record of another table.
    if (!note->LoadAt(i) || RawField16(*note, StickiesFields::FileNum) != kAccountTable) continue;
    note->ReadWithLock();
    SetField32(*note, StickiesFields::OwnerSeq, targetSequence);
    note->Write();
  }
}
