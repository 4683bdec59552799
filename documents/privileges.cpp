/*
 * Decides whether the current user may perform an operation and removes the records that user may
 * not see from selections. The login state is a privilege set and a security level, both
 * process-wide; CheckPrivilege reads the set, and the filters combine its answers with the level.
 * A table ties transaction types to the privileges that reveal them. InstallPrivilegeCheck hands
 * these functions to other code as hooks, and ResetPrivilegeState clears the login without
 * touching the hooks.
 */
#include "documents/privileges.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "documents/data/privilege_transaction_types_table.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/exceptions.h"
#include "foundation/int_set.h"
#include "foundation/object.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/file_system.h"

using documents_data::kPrivilegeTransactionTypesTable;

// Null until SetCurrentPrivileges first makes the set, and again after ResetPrivilegeState
// disposes of it. While it is null, CheckPrivilege grants everything.
CSet* CurrentPrivileges = nullptr;
std::int16_t CurrentSecurityLevel = kNoLoginSecurityLevel;

namespace {

const ProcessStateReset kResetPrivileges([] {
  ResetPrivilegeState();
  RemovePrivilegeCheck();
});

// Levels above this one are not filtered.
constexpr std::int16_t kUnfilteredSecurityLevel = 5;

bool DocumentOpen() { return gFileSys != nullptr || DocumentHooks().IsServerClient(); }

// If one condition fails, no privilege is enforced. The test for a set also protects Holds, which
// uses CurrentPrivileges without checking it, so call this first.
bool PrivilegesInForce() {
  return DocumentOpen() && CurrentPrivileges && gGlobal && gGlobal->Boolean(kBooleanMultiUserPasswords);
}

bool Holds(std::int16_t privilege) {
  // Privilege numbers start at 32: privilege 32 is member 0 and 40 is member 8. A number below 32
  // or past the capacity counts as not held.
  const std::int32_t member = std::int32_t(privilege) - 32;
  return member >= 0 && member < CurrentPrivileges->Capacity() && CurrentPrivileges->Test(member);
}

// The name a refusal shows: the stored name in the country's spelling, without the
// leading blanks of an item.
void RefusedPrivilegeName(std::int16_t privilege, StringPtr name) {
  const std::string stored = PrivilegeName(privilege);
  StringToPStr(stored.empty() ? "unnamed privilege" : stored, name);
  LocaliseSpelling(name);
  // A Pascal string has its length in name[0] and its text from name[1], so two blanks before
  // "Pay" give a lead of 2. The length bound stops the scan in a name of blanks only.
  int lead = 0;
  while (lead < name[0] && name[lead + 1] <= ' ') ++lead;
  PStrDeleteFront(name, lead);
}

// Keeps the transactions whose Type does not match type ("@" at the end: any rest).
void RemoveType(CSelection& transactions, std::string_view type) {
  Str255 value = {0};
  StringToPStr(type, value);
  // The pattern flag is added only for a type ending in '@', so other types are compared without
  // it.
  const std::int16_t conjunction = type.ends_with('@') ? (kSearchNarrow | kSearchPatternFlag) : kSearchNarrow;
  transactions.Search(conjunction, TransactionFields::Type, kRelationNotEqual, std::intptr_t(value));
}

// Narrows to the records whose level field is at most the user's.
void NarrowToSecurityLevel(CSelection& records, std::int32_t levelField) {
  // A user of level 3 keeps records of levels up to 3; from level 5 on the selection stays as it
  // is.
  if (CurrentSecurityLevel >= kUnfilteredSecurityLevel) return;
  records.Search(kSearchNarrow, levelField, kRelationAtMost, std::intptr_t(CurrentSecurityLevel));
}

std::int16_t RowPrivilege(std::size_t row) {
  const TsvTable& table = kPrivilegeTransactionTypesTable;
  return std::int16_t(std::atoi(table.Cell(row, table.Column("privilege"))));
}

// Whether the user lacks a privilege that hides a transaction type.
bool LacksATypePrivilege() {
  for (std::size_t row = 0; row < kPrivilegeTransactionTypesTable.rows; ++row) {
    // Asked quietly, as the user did not request an operation and should see no alert.
    if (!CheckPrivilege(RowPrivilege(row), true)) return true;
  }
  return false;
}

}  // namespace

void SetCurrentPrivileges(const std::string& text) {
  // The set is made once and refilled on later calls, so pointers to it stay valid until
  // ResetPrivilegeState.
  if (!CurrentPrivileges) CurrentPrivileges = new CSet(kPrivilegeSetCapacity);
  // A damaged text grants nothing.
  bool read = false;
  try {
    read = CurrentPrivileges->FromText(text, kPrivilegeSetCapacity);
  } catch (const std::out_of_range&) {
  }
  // Covers both a false result and the exception, and drops whatever a failed read may have left
  // in the set.
  if (!read) CurrentPrivileges->RemoveAll();
}

void GrantAllPrivileges() {
  SetCurrentPrivileges(kAllPrivilegesText);
  CurrentSecurityLevel = kMasterSecurityLevel;
}

void SetCurrentSecurityLevel(std::int16_t level) { CurrentSecurityLevel = level; }

void ResetPrivilegeState() {
  if (CurrentPrivileges) CurrentPrivileges->Dispose();
  CurrentPrivileges = nullptr;
  CurrentSecurityLevel = kNoLoginSecurityLevel;
}

bool CheckPrivilege(std::int16_t privilege, bool quiet) {
  if (!PrivilegesInForce()) return true;
  // Tested before the held privileges and the elevated handler, so neither can give write access
  // to a read-only document.
  if (privilege == kWriteAccessPrivilege && DocumentHooks().IsReadOnly()) return false;
  if (Holds(privilege) || gElevatedHandlerRunning) return true;
  if (quiet) return false;
  Str255 name = {0};
  RefusedPrivilegeName(privilege, name);
  // Supplies the text that replaces ^0 in the alert, so it must come before DoAlert.
  ParamText(name, nullptr, nullptr, nullptr);
  DoAlert("Privileged operation", "You do not have privileges for \"^0\"", 0, nullptr, kDefaultButtons, nullptr,
          nullptr, 0);
  return false;
}

std::int32_t RemoveInaccessibleTransactions(CSelection& transactions) {
  const std::int32_t before = transactions.Count();
  const TsvTable& table = kPrivilegeTransactionTypesTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    // Each refused row narrows the same selection further, so the removals add up.
    if (!CheckPrivilege(RowPrivilege(row), true)) RemoveType(transactions, table.Cell(row, table.Column("type")));
  }
  NarrowToSecurityLevel(transactions, TransactionFields::SecurityLevel);
  return before - transactions.Count();
}

std::int32_t RemoveTransactionsAboveSecurityLevel(CSelection& transactions) {
  const std::int32_t before = transactions.Count();
  NarrowToSecurityLevel(transactions, TransactionFields::SecurityLevel);
  return before - transactions.Count();
}

std::int32_t RemoveInaccessibleDetailLines(CSelection& details) {
  const std::int32_t before = details.Count();
  // Lines have no type of their own here; it comes from their parent transaction. The costly
  // detour through all transactions is taken only when at least one type is hidden.
  if (LacksATypePrivilege()) {
    // A selection of its own: the document's lists keep theirs.
    Owned<CSelection> transactions(NewSelection(kTransactionTable));
    Owned<CSelection> visible(NewSelection(kDetailTable));
    if (!transactions || !visible) throw std::runtime_error("RemoveInaccessibleDetailLines: no selection");
    transactions->SelectAll();
    RemoveInaccessibleTransactions(*transactions);
    // Nothing to join from: no line is visible.
    if (transactions->Count() == 0) {
      details.Clear();
      return before;
    }
    // Collects the lines whose ParentSeq leads to a transaction that survived the filter.
    const OSErr joined = visible->Join(transactions.get(), true, -1, DetailFields::ParentSeq);
    if (joined != noErr) throw Exception(joined, "RemoveInaccessibleDetailLines: join failed");
    // The join covers lines the caller never selected, so intersecting keeps only those already in
    // details.
    details.IntersectWith(visible.get());
  }
  // A line has its own level, which applies even when no type is hidden.
  NarrowToSecurityLevel(details, DetailFields::SecurityLevel);
  return before - details.Count();
}

namespace {

// Only an administrator reads the secret fields (Login.Password) in expressions.
bool IsAdministrator() { return CheckPrivilege(kAdministratorPrivilege, true); }

}  // namespace

void InstallPrivilegeCheck() {
  SetCheckPrivilegeHook(&CheckPrivilege);
  SetTransactionAccessFilter(&RemoveInaccessibleTransactions);
  // The hook takes no privilege number, so IsAdministrator supplies it and asks quietly.
  SetMayReadSecretFieldsHook(&IsAdministrator);
}

void RemovePrivilegeCheck() {
  SetCheckPrivilegeHook(nullptr);
  SetTransactionAccessFilter(nullptr);
  SetMayReadSecretFieldsHook(nullptr);
}
