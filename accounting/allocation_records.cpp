/*
 * Finds, writes and pairs the allocation records that tie an invoice to what settled it, and posts
 * single transactions. Each lookup builds a record or selection of its own, so callers share no
 * current position. PostOrDelete posts through TransactionSelectionOf and checks the outcome
 * through FindBySequence. WritePairedAllocations builds on WriteAllocation and then rewrites the
 * first row, because the key both rows share is known only once that row has a SequenceNumber.
 */
#include "accounting/allocation_records.h"

#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/posting_command.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

// Field 1 of every table.
constexpr std::int16_t kSequenceField = 1;

OwnedRecord FindBySequence(std::int16_t table, std::int32_t sequence) {
  OwnedRecord record = NewRecordOnSelection(table);
  // The sign test comes first, so 0 and the negative CashTrans keys made by WritePairedAllocations
  // give null without a search.
  if (sequence <= 0 || !posting_records::FindFirst(*record, kSequenceField, std::intptr_t(sequence))) {
    return nullptr;
  }
  return record;
}

Owned<CSelection> TransactionSelectionOf(std::int32_t sequence) {
  Owned<CSelection> one(NewSelection(kTransactionTable));
  if (one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr) {
    // A failed search ends as an empty selection, not as an error, so a caller has to test
    // Count().
    one->Clear();
  }
  return one;
}

std::vector<SAllocationRow> AllocationsOf(std::int32_t cashTrans) {
  std::vector<SAllocationRow> rows;
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  CSelection* found = row->Selection();
  if (found->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(cashTrans)) != noErr) return rows;
  for (std::int32_t i = 0; i < found->Count(); ++i) {
    if (!row->LoadAt(i)) continue;
    rows.push_back({std::int32_t(found->CurrentSequenceNumber()), RawValue<std::int32_t>(*row, PaymentsFields::InvoiceID),
                    row->GetNumber(PaymentsFields::Amount)});
  }
  return rows;
}

std::int32_t WriteAllocation(std::uint32_t invoiceID, std::int32_t cashTrans, Date1904 date, std::int16_t cycle,
                             double amount) {
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  row->Clear();
  SetField32(*row, PaymentsFields::InvoiceID, invoiceID);
  SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(cashTrans));
  SetField32(*row, PaymentsFields::Date, date);
  SetField16(*row, PaymentsFields::GSTCycle, std::uint16_t(cycle));
  SetMoneyField(*row, PaymentsFields::Amount, amount);
  if (row->Write() != noErr) BV_FAIL("an allocation could not be written");
  return std::int32_t(row->Selection()->CurrentSequenceNumber());
}

bool PostOrDelete(std::int32_t sequence, std::int32_t cancelSeq) {
  Owned<CSelection> one = TransactionSelectionOf(sequence);
  PostSelectedTransactions(*one, kPostSilently, cancelSeq);
  // The outcome is judged from a freshly found record, not from the posting call; a transaction
  // that is no longer there counts as not posted.
  OwnedRecord posted = FindBySequence(kTransactionTable, sequence);
  if (posted && static_cast<CTransaction&>(*posted).IsPosted()) return true;
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) == noErr &&
      lines->Count() > 0) {
    lines->DeleteSelection();
  }
  if (one->Count() > 0) one->DeleteSelection();
  return false;
}

std::int32_t WritePairedAllocations(const SPairedSide& first, const SPairedSide& second, Date1904 date) {
  // CashTrans starts as 0 and is replaced under a lock once the number exists: if this row gets
  // SequenceNumber 57, both rows end with CashTrans -57 and AllocationsOf(-57) finds the pair.
  const std::int32_t own = WriteAllocation(std::uint32_t(first.invoice), 0, date, first.cycle, first.amount);
  OwnedRecord row = FindBySequence(kPaymentsTable, own);
  row->ReadWithLock();
  SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(-own));
  if (row->Write() != noErr) BV_FAIL("an allocation could not be written");
  row->Selection()->UnlockCurrentRecord();
  WriteAllocation(std::uint32_t(second.invoice), -own, date, second.cycle, second.amount);
  return -own;
}

StSelectionLock::~StSelectionLock() { mSelection.UnlockSelection(); }

// Without a dash find gives npos, so the limit of 7 decides: "1000-20" gives "1000" and
// "123456789" gives "1234567".
std::string AccountPart(const std::string& code) { return code.substr(0, std::min<std::size_t>(code.find('-'), 7)); }

bool LedgerExists(const std::string& code) {
  if (code.empty()) return false;
  const std::string concat = code.find('-') == std::string::npos ? code + "-" : code;
  return FindRecordByText(kLedgerTable, LedgerFields::Concat, concat) != nullptr;
}

