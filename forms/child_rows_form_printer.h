// Printers of records whose lists, where they keep the kind's own records, list rows of a
// child table that belong to the record being printed: jobs ('JOB_', their job sheet items,
// by date) and products ('PROD', their bill of materials, in its order). Assets ('ASST')
// have no such rows: their lists are calculated or over a table of their own.
#pragma once

#include <cstdint>

#include "forms/form_printer.h"

class CChildRowsFormPrinter : public CSelectionFormPrinter {
 public:
  struct ChildRows {
    std::int16_t table;        // the child table
    std::int16_t childField;   // its field holding the parent's value
    std::int16_t parentField;  // the record's field it holds
    bool numeric;              // a long (a sequence number) rather than a text
    std::int16_t sortField;    // the child rows' order without a sort of the list's own
  };
  explicit CChildRowsFormPrinter(const ChildRows& rows) : mRows(rows) {}

  bool CreateListContext(CNameTable* parent, CListItem& list) override;
  bool PrepareListSearch(CListItem& list) override;
  void SortList(CListItem& list, CSelection& selection) override;

 private:
  bool ListsChildRows(const CListItem& list) const;

  ChildRows mRows;
};

// A job's forms: its job sheet items (Job = the job's Code), by Date.
class CJOB_FormPrinter : public CChildRowsFormPrinter {
 public:
  CJOB_FormPrinter();
};

// A product's forms and labels: its build rows (Build.ProductSeq = its SequenceNumber), in
// their order.
class CPRODFormPrinter : public CChildRowsFormPrinter {
 public:
  CPRODFormPrinter();
};

// An asset's forms: the asset's fields; no rows of its own.
class CASSTFormPrinter : public CSelectionFormPrinter {};
