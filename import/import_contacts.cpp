/*
 * Adds rows under a name that is already stored. Reading a line puts its first column into
 * mParentCode and the others into the record; ImportRecord then turns that code into a sequence
 * number, links and numbers the row, and writes it. The two concrete importers differ in their
 * table, link and order fields, columns and the PrepareRow hook.
 */
#include "import/import_contacts.h"

#include "accounting/detail_lines.h"
#include "import/import_names.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::int16_t kMsgNameMissing = 37;

}  // namespace

CImportNameRows::CImportNameRows(std::int16_t table, std::int16_t linkField, std::int16_t orderField,
                                 std::vector<std::int16_t> columns)
    : CFixedLayoutImport(table), mLinkField(linkField), mOrderField(orderField), mColumns(std::move(columns)) {}

std::int32_t CImportNameRows::ReadColumns() {
  // The code goes to a member and not to the record, because the row stores the name's sequence
  // number instead.
  std::int32_t errors = ReadTextColumn(mParentCode, std::int32_t(NameTextMax::Code), true, "Code");
  for (std::int16_t field : mColumns) errors += ReadColumn(field);
  return errors;
}

std::uint32_t CImportNameRows::FindParent() {
  if (mParentCode.empty()) {
    ReportError(mLine, kMsgNameCodeMissing);
    return 0;
  }
  Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, mParentCode);
  if (!name) {
    ReportLine(kMsgNameMissing, mParentCode);
    return 0;
  }
  return name->Selection()->CurrentSequenceNumber();
}

FixedColumns CImportNameRows::Columns() const {
  // The link field stands first, matching the name code that ReadColumns takes first.
  FixedColumns columns{{mLinkField}, kNameTable, NameFields::Code};
  columns.fields.insert(columns.fields.end(), mColumns.begin(), mColumns.end());
  return columns;
}

std::int32_t CImportNameRows::ImportRecord() {
  const std::uint32_t parent = FindParent();
  if (parent == 0) return 1;
  // The check pass stops here, with the parent proved but nothing changed.
  if (mPass == 0) return 0;
  SetField32(*mRecord, mLinkField, parent);
  OwnedRecord rows = NewRecordOnSelection(mTable);
  // Counts the rows stored under this name, so it must run before the write: with two rows stored,
  // the new one gets order 3.
  rows->Selection()->Search(kSearchNew, mLinkField, kRelationEqual, std::intptr_t(parent));
  SetField16(*mRecord, mOrderField, std::uint16_t(rows->Selection()->Count() + 1));
  PrepareRow();
  return WriteNewRecord();
}

CImportContactPerson::CImportContactPerson()
    : CImportNameRows(kContactsTable, ContactsFields::ParentSeq, ContactsFields::Order,
                      {ContactsFields::Role, ContactsFields::Contact, ContactsFields::Position,
                       ContactsFields::Salutation, ContactsFields::DDI, ContactsFields::Email, ContactsFields::Mobile,
                       ContactsFields::AfterHours, ContactsFields::Memo}) {}

CImportContactMemo::CImportContactMemo()
    : CImportNameRows(kMemoTable, MemoFields::NameSeq, MemoFields::Order,
                      {MemoFields::Date, MemoFields::Text, MemoFields::RecallDate}) {}

void CImportContactMemo::PrepareRow() { SetField16(*mRecord, MemoFields::Flags, 0); }
