/*
 * Builds a journal in memory, writes it and has it posted, one journal at a time. Reset prepares
 * an empty journal from the stored header, AddLine collects its lines, and Write saves the header
 * first because its sequence number links the lines to it. PostOrDelete works from that same
 * number, so it must follow Write. Another Reset is needed before the writer takes a further
 * journal.
 */
#include "accounting/stock_journal.h"

#include <cmath>

#include "accounting/allocation_records.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "foundation/exceptions.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

// Both sides are written, so a line set a second time keeps no old amount: -12.50 gives Debit 0,
// Credit 12.50 and Gross 12.50.
void SetJournalAmount(CDetail& line, double amount) {
  SetMoneyField(line, DetailFields::Debit, amount > 0 ? amount : 0);
  SetMoneyField(line, DetailFields::Credit, amount > 0 ? 0 : -amount);
  SetMoneyField(line, DetailFields::Gross, std::fabs(amount));
}

CJournalWriter::CJournalWriter(const SJournalHeader& header) : mHeader(header) { Reset(); }

CJournalWriter::~CJournalWriter() = default;

CTransaction& CJournalWriter::Journal() { return static_cast<CTransaction&>(*mJournal); }

void CJournalWriter::Reset() {
  // References handed out earlier by Journal, AddLine or Line end here, as the records behind them
  // are replaced.
  mLines.list.DisposeItems();
  mJournal = NewRecordOnSelection(kTransactionTable);
  mSequence = 0;
  CTransaction& journal = Journal();
  journal.Clear();
  SetTextField(journal, TransactionFields::Type, mHeader.type);
  journal.SetTextFromString(TransactionFields::Description, mHeader.description, TransactionTextMax::Description);
  SetField32(journal, TransactionFields::TransDate, mHeader.date);
  SetField16(journal, TransactionFields::Period, std::uint16_t(mHeader.period));
  SetField32(journal, TransactionFields::Flags, mHeader.flags);
  SetMoneyField(journal, TransactionFields::Gross, 0);
}

CDetail& CJournalWriter::AddLine(const std::string& account, double amount, std::uint16_t flags) {
  CDetail& line = AppendDetailLine(mLines.list, Journal(), account, flags);
  SetJournalAmount(line, amount);
  SetTextField(line, DetailFields::TaxCode, "*");
  return line;
}

std::int32_t CJournalWriter::LineCount() const { return mLines.list.Count(); }

CDetail& CJournalWriter::Line(std::int32_t position) { return DetailAt(mLines.list, position); }

std::int32_t CJournalWriter::Write() {
  std::string ref;
  AllocateReferenceNumber(RefCode("JN"), ref);
  if (ref.size() > kReferenceMax) ref.resize(kReferenceMax);
  // The marker goes in after the cut to kReferenceMax; with 'S', a reference JN00012 would become
  // JS00012.
  if (mHeader.refMarker && ref.size() >= 2) ref[1] = mHeader.refMarker;
  CTransaction& journal = Journal();
  SetTextField(journal, TransactionFields::OurRef, ref);
  if (journal.Write() != noErr) throw Exception("a journal could not be written");
  mSequence = std::int32_t(journal.Selection()->CurrentSequenceNumber());
  for (std::int32_t i = 1; i <= LineCount(); ++i) {
    CDetail& line = Line(i);
    SetField32(line, DetailFields::ParentSeq, std::uint32_t(mSequence));
    // Sort numbers the lines from 1 in list order.
    SetField16(line, DetailFields::Sort, std::uint16_t(i));
    if (line.Write() != noErr) throw Exception("a journal's line could not be written");
  }
  return mSequence;
}

bool CJournalWriter::PostOrDelete() {
  Owned<CSelection> one = TransactionSelectionOf(mSequence);
  PostSelectedTransactions(*one, kPostSilently, -1);
  // The outcome is judged from a fresh lookup of the record, not from the posting call or the copy
  // in mJournal.
  OwnedRecord posted = FindBySequence(kTransactionTable, mSequence);
  if (posted && static_cast<CTransaction&>(*posted).IsPosted()) return true;
  Owned<CSelection> lines(NewSelection(kDetailTable));
  // The lines are found by the ParentSeq that Write gave them, and go before their header.
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(mSequence)) == noErr &&
      lines->Count() > 0) {
    lines->DeleteSelection();
  }
  if (one->Count() > 0) one->DeleteSelection();
  return false;
}
