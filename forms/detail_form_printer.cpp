#include "forms/detail_form_printer.h"

#include "forms/form_fields.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"

namespace {

// A record of the table on a selection of its own, owned by the caller.
CRecord* NewOwnRecord(std::int16_t table) { return NewRecordOnSelection(table).release(); }

}  // namespace

CDetailFormPrinter::~CDetailFormPrinter() { EndPrinting(); }

void CDetailFormPrinter::BindSelection(CSelection* selection) {
  CSelectionFormPrinter::BindSelection(selection);
  if (!mRecordTable || !selection) return;
  mTransaction = NewOwnRecord(kTransactionTable);
  mName = NewOwnRecord(kNameTable);
  // Qualified names only: the line's own fields keep their plain names.
  AddRecordFields(mRecordTable, mTransaction, kQualifiedFieldNames, false, PStrConstant("Transaction"));
  AddRecordFields(mRecordTable, mName, kQualifiedFieldNames, false, PStrConstant("Name"));
  // The line's account without its trailing "-", its whole description, and the addresses
  // of its transaction.
  InsertNamedField<CDetailField>(mRecordTable, "Detail.Description", mRecord, DetailFields::Description, mTransaction);
  InsertNamedField<CDetailField>(mRecordTable, "Detail.Account", mRecord, DetailFields::Account, mTransaction);
  InsertAddressFields(mRecordTable, mTransaction);
}

bool CDetailFormPrinter::AcceptRecord() {
  if (!mRecord || !mTransaction || !mName) return true;
  const auto parent = RawValue<std::int32_t>(*mRecord, DetailFields::ParentSeq);
  if (ReadFirstWhere(*mTransaction, TransactionFields::SequenceNumber, parent)) {
    ReadNameOf(*mTransaction, *mName);
  } else {
    mName->Clear();
  }
  return true;
}

void CDetailFormPrinter::EndPrinting() {
  CSelectionFormPrinter::EndPrinting();
  for (CRecord** record : {&mTransaction, &mName}) {
    if (*record) (*record)->Dispose();
    *record = nullptr;
  }
}

CSelection* DetailLinesOf(CSelection& transactions) {
  CSelection* lines = NewSelection(kDetailTable);
  lines->Clear();
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Selection()->UseSelection(&transactions, false);
  // One search per transaction, each adding its lines.
  for (std::int32_t i = 0; i < transaction->Selection()->Count(); ++i) {
    if (!transaction->LoadAt(i)) continue;
    const auto sequence = static_cast<std::intptr_t>(transaction->Selection()->CurrentSequenceNumber());
    lines->Search(kSearchAdd, DetailFields::ParentSeq, kRelationEqual, sequence);
  }
  lines->Search(kSearchNarrow, DetailFields::Flags, kRelationAtLeast, 0);
  return lines;
}
