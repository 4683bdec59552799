/*
 * Prints lists of child rows by making an iteration over the child table, searching it for the
 * rows that hold the parent's key, and sorting them. The ChildRows value given by the constructor
 * is all that sets jobs and products apart. CreateListContext has to come before
 * PrepareListSearch, which needs the iteration.
 */
#include "forms/child_rows_form_printer.h"

#include <memory>

#include "forms/list_item.h"
#include "forms/list_printing.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"

CJOB_FormPrinter::CJOB_FormPrinter()
    : CChildRowsFormPrinter({kJobSheetTable, JobSheetFields::Job, JobFields::Code, false, JobSheetFields::Date}) {}

CPRODFormPrinter::CPRODFormPrinter()
    : CChildRowsFormPrinter(
          {kBuildTable, BuildFields::ProductSeq, ProductFields::SequenceNumber, true, BuildFields::Order}) {}

// The three overrides share this test, so a list is created, searched and sorted by the same rule.
// Calculated lists, lists over a chosen table and a missing record fall to the base printer.
bool CChildRowsFormPrinter::ListsChildRows(const CListItem& list) const {
  return !list.calculatedRows && !list.tableRecords && mRecord;
}

bool CChildRowsFormPrinter::CreateListContext(CNameTable* parent, CListItem& list) {
  if (CFormPrinter::CreateListContext(parent, list)) return true;
  if (!ListsChildRows(list)) return false;
  list.iteration = NewTableIteration(mRows.table, parent);
  return list.iteration != nullptr;
}

bool CChildRowsFormPrinter::PrepareListSearch(CListItem& list) {
  if (!ListsChildRows(list) || !list.iteration) return CFormPrinter::PrepareListSearch(list);
  CSelection& rows = *list.iteration->selection;
  if (mRows.numeric) {
    const auto value = RawValue<std::uint32_t>(*mRecord, mRows.parentField);
    rows.Search(kSearchNew, mRows.childField, kRelationEqual, std::intptr_t(value));
  } else {
    Str255 text;
    // Kept in a named local because the search is given a pointer to its data; the numeric branch
    // passes the number itself in the same argument.
    const auto value = StoredTextValue(mRows.table, mRows.childField,
                                       PStrToString(mRecord->ShortFieldText(mRows.parentField, text)));
    rows.Search(kSearchNew, mRows.childField, kRelationEqual, std::intptr_t(value.data()));
  }
  return true;
}

void CChildRowsFormPrinter::SortList(CListItem& list, CSelection& selection) {
  SortOwnRecords(*this, list, selection, ListsChildRows(list), {mRows.sortField});
}
