/*
 * Routes a code change either to the server or to a local function, and spreads an account's
 * security level over its lines and their transactions. Both public entry points ask
 * ServerRunsChange first; if it agrees, they build a request, wait for it in RunOnWorker, announce
 * the changed tables and return. Otherwise ChangeCode looks up the local operation by selector,
 * while SetAccountSecurityLevel gathers its own edits and commits them together. InstallCodeChange
 * connects ChangeCode to the hook used by other layers.
 */
#include "admin/code_change.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "accounting/account_codes.h"
#include "accounting/tax_table.h"
#include "admin/account_merge.h"
#include "admin/code_references.h"
#include "admin/code_renames.h"
#include "admin/ledger_structure.h"
#include "accounting/record_rewrite.h"
#include "documents/document_hooks.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/startup_code.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

namespace {

constexpr std::int16_t kChartStructureMessage = 7;  // "Updating the chart of accounts structure…"
constexpr std::uint16_t kSystemLineFlag = 0x8000;   // Detail.Flags
constexpr auto kPollInterval = std::chrono::milliseconds(100);

// Row order does not matter, since the lookup goes by selector. kAccountSecurityLevel has no row
// because SetAccountSecurityLevel does that work itself.
struct SCodeChangeRow {
  std::int32_t selector;
  CodeChangeOperation operation;
};

// The local operations by selector.
const SCodeChangeRow kCodeChangeRows[] = {
    {kChangeAccountCode, ChangeAccountCode},       {kMergeAccounts, MergeAccounts},
    {kChangeDepartmentCode, ChangeDepartmentCode}, {kChangeGroupCode, ChangeGroupCode},
    {kChangeCategoryCode, ChangeCategoryCode},     {kChangeClassificationCode, ChangeClassificationCode},
    {kSetLedgerCategory, SetLedgerCategory},       {kSetDepartmentClassification, SetDepartmentClassification},
    {kCreateAccountLedgers, CreateAccountLedgers}, {kDeleteAccountLedgers, DeleteAccountLedgers},
    {kChangeSet, ChangeSet},                       {kAddDepartmentLedgers, AddDepartmentLedgers},
    {kChangeAcct, ChangeAcct},
};

// Whether the server carries out op 106 in the variant: a server document, connected, of a
// version that answers it.
bool ServerRunsChange(const char* variant) {
  // gServerVersionAtLeast is a pointer that may be unset, so it is tested here before the call
  // below.
  if (!DocumentHooks().IsServerClient() || !gServerConnection || !gServerVersionAtLeast) return false;
  // The variant selects which minimum applies, so one operation number can need a newer server for
  // some uses. An empty minimum accepts any connected server.
  const std::string minimum = MinimumServerVersion(kServerOpChangeCode, variant);
  return minimum.empty() || gServerVersionAtLeast(minimum.c_str());
}

// Sends the request on the worker thread and waits for it, polling every 100 ms and keeping
// the progress window's pole moving.
void RunOnWorker(ServerOperation& request) {
  StartProgress(kChartStructureMessage, 0, 0);
  // Polls before sleeping, so a request that is already finished costs no delay.
  while (!request.PollAsync()) {
    std::this_thread::sleep_for(kPollInterval);
    // The pole advances only at nesting level 1; when this progress is nested inside another, the
    // value is left alone.
    if (gProgress && gProgress->mNesting == 1) gProgress->SetValue(gProgress->mValue + 1);
  }
  EndProgress();
}

void AddHexCode(ServerOperation& request, const char* name, const std::string& code) {
  Str255 bytes;
  StringToPStr(code, bytes);
  request.AddParamPStr(name, bytes);
}

}  // namespace

CodeChangeOperation CodeChangeOperationFor(std::int32_t selector) {
  for (const SCodeChangeRow& row : kCodeChangeRows)
    if (row.selector == selector) return row.operation;
  return nullptr;
}

void ChangeCode(std::int32_t selector, const std::string& oldCode, const std::string& newCode) {
  // The server does the whole change, so this branch must return before the local operation, or
  // the change would be carried out twice. Tables are announced here because no local operation
  // runs to do it.
  if (ServerRunsChange("")) {
    ServerOperation request(kServerOpChangeCode);
    request.AddParamInt("selector", selector);
    AddHexCode(request, "old", oldCode);
    AddHexCode(request, "new", newCode);
    RunOnWorker(request);
    NotifyTablesChanged(
        {kAccountTable, kLedgerTable, kDetailTable, kJobTable, kOffLedgerTable, kProductTable, kAssetCatTable});
    // Tax rates hold account codes.
    if (auto* taxes = dynamic_cast<CTaxTab*>(&DocumentTaxTable())) taxes->Load();
    return;
  }
  // A selector without a row yields null and the call does nothing.
  if (CodeChangeOperation operation = CodeChangeOperationFor(selector)) operation(oldCode, newCode);
}

void SetAccountSecurityLevel(const std::string& accountCode, std::int16_t level) {
  if (ServerRunsChange("selector_14")) {
    ServerOperation request(kServerOpChangeCode);
    request.AddParamInt("selector", kAccountSecurityLevel);
    AddHexCode(request, "code", accountCode);
    request.AddParamInt("sec", level);
    RunOnWorker(request);
    NotifyTablesChanged({kLedgerTable, kTransactionTable});
    return;
  }
  if (!UsableOldCode(accountCode)) return;
  CRecordRewrite rewrite;
  // These slots serve twice: first to set the lines' level, then to find the transactions that own
  // them.
  const std::vector<std::int32_t> lines = FindSlots(kDetailTable, DetailFields::Account, accountCode + "-@",
                                                    FieldOfAccount(DetailFields::Account, accountCode));
  for (std::int32_t slot : lines) {
    rewrite.Add(kDetailTable, slot,
                [level](CRecord& line) { SetField16(line, DetailFields::SecurityLevel, std::uint16_t(level)); });
  }
  // Each owning transaction gets the highest level of its ordinary lines, counting the
  // account's lines at their new level.
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  // Handles each owning transaction once, even when several of its lines belong to the account.
  std::map<std::uint32_t, bool> seen;
  for (std::int32_t slot : lines) {
    line->Selection()->Clear();
    line->Selection()->AddRecordBySlot(slot);
    if (line->ReadCurrent() != noErr) continue;
    const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
    if (!seen.emplace(parent, true).second) continue;
    CSelection& owner = *trans->Selection();
    // A parent number that does not lead to exactly one loadable transaction is skipped; its lines
    // still get the new level.
    if (owner.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) != noErr ||
        owner.Count() != 1 || !trans->LoadAt(0)) {
      continue;
    }
    const std::int32_t transSlot = std::int32_t(owner.CurrentSlot());
    // Starting at 0 means a transaction with no ordinary lines gets 0, and the result never drops
    // below it.
    std::int16_t highest = 0;
    // Reuses the selection of line, replacing the single slot put there above. That works because
    // the outer loop walks the lines vector and fills the selection afresh each time.
    CSelection& siblings = *line->Selection();
    siblings.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent));
    for (std::int32_t i = 0; i < siblings.Count(); ++i) {
      if (!line->LoadAt(i) || (RawField16(*line, DetailFields::Flags) & kSystemLineFlag)) continue;
      // The new levels are only queued, so the account's stored lines still show the old ones and
      // level must stand in for them. With level 3, an account line stored at 5 and another line
      // at 2, the highest is 3, not 5.
      const bool ofAccount = OfAccount(FieldString(*line, DetailFields::Account), accountCode);
      highest = std::max(highest, ofAccount ? level : std::int16_t(RawField16(*line, DetailFields::SecurityLevel)));
    }
    // A transaction already at the right level is not queued, which spares it a lock and a write.
    if (std::int16_t(RawField16(*trans, TransactionFields::SecurityLevel)) == highest) continue;
    rewrite.Add(kTransactionTable, transSlot, [highest](CRecord& record) {
      SetField16(record, TransactionFields::SecurityLevel, std::uint16_t(highest));
    });
  }
  rewrite.Commit();
}

// The hook passes a 16-bit selector, which widens to the 32 bits ChangeCode takes. The lambda
// captures nothing, so it stays valid after this function returns.
BV_STARTUP_CODE void InstallCodeChange() {
  SetCodeChangeHook([](std::int16_t selector, const std::string& oldCode, const std::string& newCode) {
    ChangeCode(selector, oldCode, newCode);
  });
}
