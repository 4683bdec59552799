/*
 * Fills the header fields of a credit note in memory; it sets fields only, so storing the record
 * is left to the caller.
 */
#include "accounting/credit_notes.h"

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"

void FillCreditNoteHeader(CTransaction& note, const SCreditNoteHeader& header) {
  // Clearing comes first because it would wipe fields set before it; nothing the caller put on
  // note beforehand is meant to survive.
  note.Clear();
  SetTextField(note, TransactionFields::Contra, CutUTF8(header.contra, TransactionTextMax::Contra));
  // The suffix extends the invoice's kind: "DI" gives "DII" and "CI" gives "CII".
  SetTextField(note, TransactionFields::Type, header.kind + "I");
  SetTextField(note, TransactionFields::OurRef, CutUTF8(header.ourRef + "-", kReferenceMax));
  SetTextField(note, TransactionFields::TheirRef, header.theirRef);
  SetField32(note, TransactionFields::TransDate, header.date);
  note.WGross(header.gross);
  SetField32(note, TransactionFields::DueDate, DateToday());
  SetField16(note, TransactionFields::Period, std::uint16_t(header.period));
  SetTextField(note, TransactionFields::NameCode, header.nameCode);
  // An unknown name code is not an error here: NameCode is already set, and ToFrom simply stays as
  // Clear left it.
  if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, header.nameCode)) {
    Str255 toFrom = {0};
    StringToPStr(TextOf(*name, NameFields::Name), toFrom);
    note.SetToFrom(toFrom);
  }
  SetTextField(note, TransactionFields::Description, CutUTF8(header.description, 255));
  SetTextField(note, TransactionFields::Analysis, CutUTF8(header.analysis, TransactionTextMax::Analysis));
}
