/*
 * Filters a ledger selection in two passes: it gathers the codes of the accounts within the user's
 * security level, then keeps the ledgers whose account code is among them. A ledger whose account
 * is missing is dropped too.
 */
#include "documents/visible_ledgers.h"

#include <set>
#include <string>

#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

void KeepVisibleLedgers(CSelection& ledgers) {
  if (CurrentSecurityLevel >= kMasterSecurityLevel) return;
  Owned<CSelection> accounts(NewSelection(kAccountTable));
  accounts->SelectAll();
  // Without this return the empty code set would hide every ledger.
  if (accounts->Count() == 0) return;
  Owned<CRecord> account(NewRecordForTable(kAccountTable));
  account->AttachSelection(accounts.get());
  std::set<std::string> visible;
  for (std::int32_t i = 0; i < accounts->Count(); ++i)
    if (account->LoadAt(i) && std::int16_t(RawField16(*account, AccountFields::SecurityLevel)) <= CurrentSecurityLevel)
      visible.insert(account->GetFieldString(AccountFields::Code));
  Owned<CRecord> ledger(NewRecordForTable(kLedgerTable));
  ledger->AttachSelection(&ledgers);
  // Positions are collected first and applied together, because narrowing inside the loop would
  // shift those still to be read.
  CSet keep(ledgers.Count());
  for (std::int32_t i = 0; i < ledgers.Count(); ++i)
    if (ledger->LoadAt(i) && visible.count(ledger->GetFieldString(LedgerFields::AccountCode))) keep.Select(i);
  ledgers.KeepPositions(keep);
}
