// Reprints of finalised GST cycles: the reprint parameters of one report run (which cycle,
// the bases and the period it was finalised with, read back from its 'gstf' log entry), the
// settings a reprinted return is computed with, the set it is computed over, the totals of a
// multi-cycle reprint, and the storing of a reprint's figures into the tax codes so that a
// guide form prints them. The report writer prints the reprint
// (reports/gst_return_report.h). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/gst_return.h"
#include "foundation/dates.h"

class CRecord;
class CSelection;

// The reprint parameters of a report run (the report file's 'PARM' items 1 to 7).
struct SGSTReprintParams {
  std::int16_t cycle = 0;            // [1] 0: prepare the current cycle
  bool incomeInvoiceBasis = false;   // [2]
  bool expensesInvoiceBasis = false; // [3]
  Date1904 endDate = 0;              // [4] 0 when the log entry gives none
  int months = 0;                    // [5] 0 when the log entry gives none
  bool useReprintFigures = false;    // [6]
  std::vector<std::int32_t> entries; // [7] sequence numbers of log entries: a multi-cycle reprint
};

// Sets the parameters from a finalisation log entry ('gstf', or 'gstc' of old versions):
// the cycle from Info1; with Info2 the bases (its 2nd and 4th characters 'I'), the months
// (the number after its first five characters) and the end date from Info3; without Info2
// no months and no end date.
void LoadGSTLogParams(CRecord& entry, SGSTReprintParams& params);

// The sequence numbers of the finalisation log entries, oldest first ('gstc' too when asked).
std::vector<std::int32_t> FinalisationLogEntries(bool withOldEntries);
// Loads the log entry of the sequence number into params; false when there is none.
bool LoadGSTLogEntry(std::int32_t sequence, SGSTReprintParams& params);

// The settings window's line about what the run will print.
std::string GSTParamsText(const SGSTReprintParams& params);

// The posted transactions (Status beginning "P"), dated on or before endDate when it is not
// 0 (caller disposes).
CSelection* NewGSTReprintSourceSelection(Date1904 endDate);

// The settings of the reprint of cycle over source: the logged bases, months and end date
// when the entry gave an end date; otherwise the document's months and end date, and the
// invoice basis on a side when source holds an invoice of that side stamped -cycle.
SGSTReturnSettings GSTReprintSettings(const SGSTReprintParams& params, std::int16_t cycle, CSelection& source);

// Adds every entry of a cycle's table into the grand table (amounts and counts), anomaly
// marks left out.
void AddIntoGrandTab(CGSTTab& grand, const CGSTTab& cycle);

// The figures of a reprint into the tax codes: totals cleared, each key's received and paid
// figures set, the report cycles first..last (and endDate) set on "*", the table saved.
void StoreGSTFiguresInTaxCodes(const CGSTTab& tab, std::int16_t first, std::int16_t last, Date1904 endDate);
