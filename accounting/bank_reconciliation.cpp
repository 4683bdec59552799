/*
 * Keeps the chain of reconciliation records of a bank account and the stamps on its detail lines.
 * ReconciledTime separates the two states of a record: 0 is pending, anything else finalised. A
 * reconciliation runs from LoadPendingReconciliation through ReconciliationCandidates to
 * FinaliseReconciliation, which saves the record first and then stamps the lines with its
 * SequenceNumber. ClearReconciliationsFrom walks that back, using the same stamps to find the
 * lines to reopen. LockPendingReconciliation is a separate step that the caller takes and releases
 * around the whole run.
 */
#include "accounting/bank_reconciliation.h"

#include <map>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/funds_transfer.h"
#include "accounting/record_rewrite.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Database transaction kind of a finalised reconciliation.
constexpr FourCharCode kLogReconciled = MakeFourCharCode("reco");
// Both codes are passed to CLog::AddEntry as the kind of a log entry; the session transaction of
// finalising and of clearing is kTransFinaliseReconciliation in either case.
constexpr FourCharCode kLogClearedReconciliations = MakeFourCharCode("clBR");

// Selects the account's pending records (ReconciledTime 0), the highest statement first;
// their count.
std::int32_t SelectPending(CSelection& selection, const std::string& account) {
  if (SearchText(selection, kSearchNew, BankRecsFields::Account, account) == 0) return 0;
  selection.Search(kSearchNarrow, BankRecsFields::ReconciledTime, kRelationEqual, std::intptr_t(0));
  const std::int16_t field = BankRecsFields::Statement;
  const std::uint32_t direction = kDirectionDescending;
  // Position 0 has to be the highest statement, since loading and saving both take the record
  // there as the account's pending one. With pending statements 3 and 5, both work on 5.
  selection.VSortByField(1, &field, &direction);
  return selection.Count();
}

// Only fills the fields; the caller still has to call Write. A reconciledTime of 0 makes the
// record pending.
void WriteRecord(CRecord& record, const ReconciliationParams& params, std::uint32_t reconciledTime) {
  SetTextField(record, BankRecsFields::Account, params.account);
  SetField32(record, BankRecsFields::Date, params.date);
  SetMoneyField(record, BankRecsFields::Opening, params.opening);
  SetMoneyField(record, BankRecsFields::Closing, params.closing);
  SetField16(record, BankRecsFields::Statement, std::uint16_t(params.statement));
  SetField32(record, BankRecsFields::ReconciledTime, reconciledTime);
  SetMoneyField(record, BankRecsFields::Discrepancy, params.discrepancy);
}

}  // namespace

void LoadPendingReconciliation(ReconciliationParams& params) {
  params.oldReconciliation = 0;
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  if (SelectPending(*record->Selection(), params.account) > 0 && record->LoadAt(0)) {
    params.date = RawField32(*record, BankRecsFields::Date);
    params.opening = record->GetNumber(BankRecsFields::Opening);
    params.closing = record->GetNumber(BankRecsFields::Closing);
    params.statement = std::int16_t(RawField16(*record, BankRecsFields::Statement));
    params.discrepancy = record->GetNumber(BankRecsFields::Discrepancy);
    return;
  }
  params.date = DateToday();
  params.opening = params.closing = 0;
  params.statement = 1;
}

std::int32_t SaveReconciliationRecord(const ReconciliationParams& params, bool finalise) {
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  CSelection* pending = record->Selection();
  const std::int32_t count = SelectPending(*pending, params.account);
  if (count > 0 && record->LoadAt(0)) {
    // The number is noted while the record at position 0 is loaded, because the loop below moves
    // the selection to other records.
    const std::uint32_t kept = record->Selection()->CurrentSequenceNumber();
    // Only the pending record of the highest statement stays.
    for (std::int32_t i = count - 1; i >= 1; --i) {
      // Counting down from the end means a deletion cannot shift a position still to be visited.
      // The comparison with kept guards the surviving record even if a position should lead to it.
      if (record->LoadAt(i) && pending->CurrentSequenceNumber() != kept) pending->DeleteRecord();
    }
    // The selection is rebuilt to hold just the surviving record, which is then read again under a
    // lock before its fields are overwritten.
    pending->Search(kSearchNew, BankRecsFields::SequenceNumber, kRelationEqual, std::intptr_t(kept));
    record->LoadAt(0);
    record->ReadWithLock();
  } else {
    record->Clear();
  }
  // The same record serves both outcomes: a time turns the pending record into the finalised one,
  // while 0 leaves it pending with the new values.
  WriteRecord(*record, params, finalise ? DateTimeNow() : 0);
  if (record->Write() != noErr) throw Exception("a bank reconciliation record could not be written");
  // Taken after Write, because a record that was just created has no SequenceNumber before it.
  const std::int32_t sequence = std::int32_t(pending->CurrentSequenceNumber());
  pending->UnlockCurrentRecord();
  if (!finalise) return 0;
  // The copy carries the account and date over. Finalising statement 4 with closing 115 opens
  // statement 5 with opening and closing 115 and discrepancy 0.
  ReconciliationParams next = params;
  next.opening = next.closing = params.closing;
  next.statement = std::int16_t(params.statement + 1);
  next.discrepancy = 0;
  OwnedRecord following = NewRecordOnSelection(kBankRecsTable);
  following->Clear();
  WriteRecord(*following, next, 0);
  if (following->Write() != noErr) throw Exception("a bank reconciliation record could not be written");
  return sequence;
}

std::vector<ReconciliationLine> ReconciliationCandidates(const std::string& account, Date1904 statementDate,
                                                         bool includeUnposted, std::int32_t oldReconciliation) {
  std::vector<ReconciliationLine> lines;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* found = line->Selection();
  // An inexact code is refused before the search so that it cannot act as a pattern and bring in
  // lines of several accounts. The dash added to the code limits the search to the bank ledger
  // itself, so "1000" looks for "1000-".
  if (account.empty() || !IsExactCode(account) || !ReadTransferAccount(account).bank ||
      SearchText(*found, kSearchNew, DetailFields::Account, account + "-") == 0) {
    return lines;
  }
  // At most 0 keeps the open lines (0) and those marked for later (-1 and below). When an old
  // reconciliation is viewed the stamped lines are needed too, so the filter moves into the loop.
  if (oldReconciliation == 0) found->Search(kSearchNarrow, DetailFields::Statement, kRelationAtMost, std::intptr_t(0));
  includeUnposted = includeUnposted || oldReconciliation != 0;
  // Each transaction's date and posted state, read once.
  std::map<std::int32_t, std::pair<bool, Date1904>> parents;
  for (std::int32_t i = 0; i < found->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::int32_t parent = RawValue<std::int32_t>(*line, DetailFields::ParentSeq);
    auto known = parents.find(parent);
    if (known == parents.end()) {
      OwnedRecord trans = FindBySequence(kTransactionTable, parent);
      // A missing parent, an unposted one that is not wanted, and the types PO, QU and SO are all
      // remembered as not offered, with date 0. Their other lines are then skipped without finding
      // the transaction again.
      const bool offered = trans && (includeUnposted || static_cast<CTransaction&>(*trans).IsPosted()) &&
                           !IsTypeOneOf(static_cast<CTransaction&>(*trans).TypeCode(), {"PO", "QU", "SO"});
      known = parents.emplace(parent, std::make_pair(offered, offered ? RawField32(*trans, TransactionFields::TransDate) : 0)).first;
    }
    if (!known->second.first || known->second.second > statementDate) continue;
    const auto statement = RawValue<std::int32_t>(*line, DetailFields::Statement);
    // Drops only lines stamped by an earlier reconciliation. Viewing 12, a line with Statement 9
    // is skipped, while 12, 15, 0 and -1 stay.
    if (oldReconciliation != 0 && statement > 0 && statement < oldReconciliation) continue;
    lines.push_back({std::int32_t(found->CurrentSequenceNumber()), known->second.second,
                     line->GetNumber(DetailFields::Debit) - line->GetNumber(DetailFields::Credit), statement});
  }
  return lines;
}

std::int32_t FinaliseReconciliation(const ReconciliationParams& params, const std::vector<ReconciliationLine>& candidates,
                                    const std::vector<bool>& marked) {
  // Opened before the first write, so the log entry, both reconciliation records and the line
  // stamps belong to one session transaction.
  StSessionTransaction transaction(kTransFinaliseReconciliation);
  Str255 account = {0}, number = {0};
  StringToPStr(params.account, account);
  StringToPStr(std::to_string(params.statement), number);
  CLog log;
  // The first byte of a Pascal string is its length, so an account code of 16 bytes or more is
  // logged as null and only the statement number identifies the entry.
  log.AddEntry(kLogReconciled, account[0] < 16 ? account : nullptr, number);
  // Has to come before the loop, since the SequenceNumber it returns is the stamp for the marked
  // lines.
  const std::int32_t reconciliation = SaveReconciliationRecord(params, true);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // A candidate beyond the end of marked counts as unmarked. If the new record is 21, a marked
    // line goes from 0 to 21 and an unmarked one saved as -1 goes back to 0.
    const std::int32_t statement = i < marked.size() && marked[i] ? reconciliation : 0;
    // The comparison uses the value read with the candidates, and a line that already has the
    // wanted one is neither locked nor written.
    if (candidates[i].statement == statement) continue;
    OwnedRecord stored = FindBySequence(kDetailTable, candidates[i].sequence);
    if (!stored) continue;
    stored->ReadWithLock();
    SetField32(*stored, DetailFields::Statement, std::uint32_t(statement));
    if (stored->Write() != noErr) throw Exception("a reconciled bank line could not be written");
    stored->Selection()->UnlockCurrentRecord();
  }
  return reconciliation;
}

Owned<CSelection> LockPendingReconciliation(const std::string& account) {
  Owned<CSelection> pending(NewSelection(kBankRecsTable));
  SelectPending(*pending, account);
  // The lock is asked for on the whole selection, so surplus pending records of the account are
  // covered along with the highest one.
  if (!pending->LockSelection()) return nullptr;
  return pending;
}

std::vector<FinalisedReconciliation> FinalisedReconciliations(const std::string& account, bool withUndated) {
  std::vector<FinalisedReconciliation> list;
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  CSelection* found = record->Selection();
  if (account.empty() || SearchText(*found, kSearchNew, BankRecsFields::Account, account) == 0) return list;
  // The exact opposite of the test in SelectPending, so a record of the account shows up either
  // here or as pending.
  found->Search(kSearchNarrow, BankRecsFields::ReconciledTime, kRelationNotEqual, std::intptr_t(0));
  if (!withUndated) found->Search(kSearchNarrow, BankRecsFields::Date, kRelationNotEqual, std::intptr_t(0));
  const std::int16_t field = BankRecsFields::Statement;
  const std::uint32_t direction = kDirectionAscending;
  found->VSortByField(1, &field, &direction);
  for (std::int32_t i = 0; i < found->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    FinalisedReconciliation entry;
    entry.sequence = std::int32_t(found->CurrentSequenceNumber());
    entry.params.account = account;
    entry.params.date = RawField32(*record, BankRecsFields::Date);
    entry.params.opening = record->GetNumber(BankRecsFields::Opening);
    entry.params.closing = record->GetNumber(BankRecsFields::Closing);
    entry.params.statement = std::int16_t(RawField16(*record, BankRecsFields::Statement));
    entry.params.discrepancy = record->GetNumber(BankRecsFields::Discrepancy);
    // Lets a caller pass the entry's params straight to ClearReconciliationsFrom, which starts
    // from this number.
    entry.params.oldReconciliation = entry.sequence;
    entry.reconciledTime = RawField32(*record, BankRecsFields::ReconciledTime);
    list.push_back(entry);
  }
  return list;
}

bool ClearReconciliationsFrom(const ReconciliationParams& params) {
  const std::int32_t from = params.oldReconciliation;
  OwnedRecord first = FindBySequence(kBankRecsTable, from);
  // These checks run before the session transaction opens, so a refusal writes nothing. An
  // oldReconciliation of 0 also ends here, because FindBySequence gives null for it.
  if (!first || !SameCaseless(TextOf(*first, BankRecsFields::Account), params.account) ||
      RawField32(*first, BankRecsFields::ReconciledTime) == 0) {
    return false;
  }
  StSessionTransaction transaction(kTransFinaliseReconciliation);
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  CSelection* records = record->Selection();
  SearchText(*records, kSearchNew, BankRecsFields::Account, params.account);
  // Later means a higher SequenceNumber here, not a higher statement number. The numbers are
  // copied into a vector because the selection is searched anew further down.
  records->Search(kSearchNarrow, BankRecsFields::SequenceNumber, kRelationAtLeast, std::intptr_t(from));
  std::vector<std::int32_t> sequences;
  for (std::int32_t i = 0; i < records->Count(); ++i) {
    if (record->LoadAt(i)) sequences.push_back(std::int32_t(records->CurrentSequenceNumber()));
  }
  // Record S is pending again.
  first->ReadWithLock();
  // Kept for the log entry at the end.
  const std::int16_t statement = std::int16_t(RawField16(*first, BankRecsFields::Statement));
  SetField32(*first, BankRecsFields::ReconciledTime, 0);
  if (first->Write() != noErr) BV_FAIL("a bank reconciliation record could not be written");
  first->Selection()->UnlockCurrentRecord();
  // Every line reconciled in S or later is open again.
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  for (const std::int32_t sequence : sequences) {
    CSelection* lines = line->Selection();
    // Run once for each collected number, as the stamp on a line is the SequenceNumber of its
    // reconciliation. A number that no line carries, such as that of a pending record, has nothing
    // to reopen.
    if (lines->Search(kSearchNew, DetailFields::Statement, kRelationEqual, std::intptr_t(sequence)) != noErr) continue;
    RewriteSlots(*line, SelectedSlots(*lines), [](CRecord& reconciled) {
      SetField32(reconciled, DetailFields::Statement, 0);
    });
  }
  // The later records go.
  records->Search(kSearchNew, BankRecsFields::SequenceNumber, kRelationGreater, std::intptr_t(from));
  SearchText(*records, kSearchNarrow, BankRecsFields::Account, params.account);
  if (records->Count() > 0) records->DeleteSelection();
  Str255 account = {0}, number = {0};
  StringToPStr(params.account, account);
  StringToPStr(std::to_string(statement), number);
  CLog log;
  log.AddEntry(kLogClearedReconciliations, account[0] < 16 ? account : nullptr, number);
  return true;
}
