// The record source of a list while a form prints (the form printer's side of lists): the
// selection and record a list's rows come from, or the row count of a calculated list,
// with the list's name table (the record's fields, under the form's item table) and the
// row table (the current row's "index" and one variable per column, holding the column's
// expression until it is needed). The form printer's list operations (form_printer.h,
// defined in list_printing.cpp) make it, search and sort it, and load its rows into the
// list item's column buffers page by page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/object.h"

class CFormPrinter;
class CListItem;
class CNameTable;
class CRecord;
class CSelection;

// Owned by its list item from the form printer's PrepareListItem to the end of the job.
class CListIteration {
 public:
  CListIteration() = default;
  ~CListIteration();
  CListIteration(const CListIteration&) = delete;
  CListIteration& operator=(const CListIteration&) = delete;

  // The list's name table (the record's fields), parent of the row table.
  CNameTable* Names() const { return names; }
  // Rows in the source: the selection's records, or the calculated count.
  std::int32_t Count() const;
  // The next row is past the last.
  bool AtEnd() const { return next >= Count(); }
  // The last row has been loaded.
  bool OnLastRow() const { return next >= Count() && Count() > 0; }

  bool calculated = false;
  std::int32_t rows = 0;       // a calculated list's row count
  std::int32_t next = 0;       // the 0-based position of the next row to load
  Owned<CSelection> selection;  // table records and the default source
  Owned<CRecord> record;        // bound to selection
  CNameTable* names = nullptr;     // owned with its identifiers
  CNameTable* rowTable = nullptr;  // owned with its identifiers
  std::vector<double> totals;      // per column, for the totals of the rows printed
};

// The record source of a list over the records of a table: a selection of the table, a
// record bound to it and a name table of its fields under parent. Null when the table has no
// selection or record.
std::unique_ptr<CListIteration> NewTableIteration(std::int16_t table, CNameTable* parent);

// The sort of a list of a kind's own records: the list's own sort field or calculation when
// it has one (or the list is not of the kind's own records), else by the fields given,
// ascending.
void SortOwnRecords(CFormPrinter& printer, CListItem& list, CSelection& selection, bool ownRecords,
                    std::initializer_list<std::int16_t> fields);
