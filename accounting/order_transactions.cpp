/*
 * Builds the transactions made from an order and gives access to the order's own lines. A new
 * record is filled by its caller, written together with its lines, and can then be posted or
 * deleted by the sequence number that writing returned. Order lines are worked on through a
 * mirror, which is stored back into the sub-file rows before those rows are edited or written.
 * Small helpers choose tax codes, journal references and stock quantities.
 */
#include "accounting/order_transactions.h"

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/line_mirror.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "accounting/stock_pass.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

double TaxCodeRate(const std::string& taxCode, Date1904 date) {
  Str255 code = {0};
  StringToPStr(taxCode, code);
  return DocumentTaxTable().RateForCode(code, date);
}

// The product's override wins only if it is filled in and the document's tax table has a rate for
// it; otherwise the fallback is used, without being looked up. Either is cut to the length the
// line's field takes.
std::string ProductTaxCode(CRecord& product, bool purchase, const std::string& fallback) {
  const std::string override =
      TextOf(product, purchase ? ProductFields::BuyTaxCodeOverride : ProductFields::SellTaxCodeOverride);
  Str255 code = {0};
  StringToPStr(override, code);
  const bool exists = !override.empty() && DocumentTaxTable().FindRate(code) != nullptr;
  return CutUTF8(exists ? override : fallback, DetailTextMax::TaxCode);
}

Owned<CRecord> NewTransactionRecord() {
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(NewSelection(kTransactionTable));
  // The record now owns the selection attached above, so callers need not dispose of it
  // separately.
  record->ownsSelection = 1;
  record->Clear();
  return record;
}

std::int32_t WriteTransactionWithLines(CTransaction& trans, CSubFile& records) {
  if (const auto failed = trans.Write(); failed != noErr)
    throw Exception(failed, "a transaction made from an order could not be written");
  // The sequence number is read only after the write, because the lines need it as their parent.
  const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
  for (std::int32_t i = 1; i <= records.Count(); ++i) {
    CDetail& line = DetailAt(records, i);
    SetField32(line, DetailFields::ParentSeq, std::uint32_t(sequence));
    // Sort follows the 1-based position in the sub-file, so three lines get 1, 2 and 3 whatever
    // they held before.
    SetField16(line, DetailFields::Sort, std::uint16_t(i));
    if (const auto failed = line.Write(); failed != noErr)
      throw Exception(failed, "a line of a transaction made from an order could not be written");
  }
  return sequence;
}

bool PostTransactionAlone(std::int32_t sequence) {
  Owned<CSelection> one = TransactionSelectionOf(sequence);
  PostSelectedTransactions(*one, kPostSilently, -1);
  // Success is judged by reading the transaction again, not by the posting command's result; a
  // record no longer found counts as not posted.
  OwnedRecord posted = FindBySequence(kTransactionTable, sequence);
  return posted && static_cast<CTransaction&>(*posted).IsPosted();
}

// Lines go first, while their parent still exists; a sequence that matches nothing deletes
// nothing.
void DeleteTransactionAndLines(std::int32_t sequence) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) == noErr &&
      lines->Count() > 0) {
    lines->DeleteSelection();
  }
  Owned<CSelection> one = TransactionSelectionOf(sequence);
  if (one->Count() > 0) one->DeleteSelection();
}

std::string NextJournalReference(char second) {
  std::string reference;
  AllocateReferenceNumber(RefCode("JN"), reference);
  // Only the second letter changes: with 'S', a reference JN12 becomes JS12, its number still
  // drawn from the JN series.
  if (reference.size() >= 2) reference[1] = second;
  return CutUTF8(reference, kReferenceMax);
}

double BuyingUnitsPerStockUnit(CRecord& product) {
  auto* item = dynamic_cast<CProduct*>(&product);
  return item ? PurchaseDivisor(*item, RawField32(product, ProductFields::Flags)) : 1;
}

// With 12 buying units to the stock unit, a quantity of 24 gives 2.
double ToStockUnits(CRecord& product, double quantity) { return quantity / BuyingUnitsPerStockUnit(product); }

// ---- COrderLines ----

COrderLines::COrderLines(CTransaction& trans, std::int32_t parent, bool withoutSystemLines)
    : mSelection(NewSelection(kDetailTable)) {
  mRows.Init(mSelection.get(), kDetailTable);
  if (const auto failed = mRows.ReadSubRecords(parent); failed != noErr)
    throw Exception(failed, "the lines of an order could not be read");
  mMirror = new CLineMirror(mSelection.get());
  mMirror->Load(mRows);
  // The mirror must be loaded by now, since Edit begins by storing it into the rows.
  if (withoutSystemLines) Edit([&](CSubFile& records) { RemoveSystemLines(trans, records); });
}

COrderLines::~COrderLines() {
  delete mMirror;
  mRows.DisposeItems();
}

std::int32_t COrderLines::Count() const { return mMirror->Count(); }

CDetail& COrderLines::Line(std::int32_t index) { return mMirror->Line(index); }

void COrderLines::Edit(const std::function<void(CSubFile& records)>& work) {
  // Changes made through Line are brought into the rows first, so the work sees them.
  mMirror->Store(mRows);
  mMirror->OnDetailRecords(mRows, work);
}

void COrderLines::Write(std::int32_t parent) {
  mMirror->Store(mRows);
  if (const auto failed = mRows.WriteSubRecords(parent); failed != noErr)
    throw Exception(failed, "the lines of an order could not be written");
}
