// The lines of a timesheet and their saving: many job sheet entries typed at once, each
// priced from its resource (a product) and its job, with one value all lines share (a
// job, a resource, a cost centre or a date: the header of the entry mode). Saving checks
// every line first, then writes them all as job sheet items of one batch, as actuals
// ("PE") or budgets ("BU"), in one database transaction; a stocked resource entered as an
// actual leaves stock through a posted requisition journal. The Timesheet window
// (timesheet_window.h) shows the lines in its grid. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "recwin/job_sheet_memory.h"

// The entry modes (the values of the window's "Timesheet by:" popup).
enum TimesheetMode : std::int16_t { kByJob = 1, kByResource, kByCostCentre, kByDate, kGeneral };
// The grid's column set of a mode is this plus the mode.
constexpr std::int16_t kTimesheetColumnSetBase = 555;

// One unsaved entry, in the JobSheet table's terms (cost and charge are the extensions).
struct TimesheetLine {
  std::string job, resource, memo, comments, costCentre, account, units, analysis, activity, serial, location;
  double qty = 1.0;
  Date1904 date = 0;
  double cost = 0, charge = 0;
  std::uint16_t flags = 0;  // 0x10 serial number required, 0x20 batch number required
};
constexpr std::uint16_t kLineSerialRequired = 0x10, kLineBatchRequired = 0x20;

// The header value the lines share.
struct TimesheetHeader {
  TimesheetMode mode = kByJob;
  std::string code;  // job, resource or cost centre
  Date1904 date = 0;
};

// The JobSheet field numbers of the grid's twelve columns, in column order.
constexpr std::int16_t kTimesheetColumnFields[] = {4, 6, 5, 7, 14, 25, 8, 9, 12, 13, 22, 24};
constexpr std::int16_t kSerialField = 28, kLocationField = 29;

// A new line: the last line's values are remembered first (last may be null; the values
// are those of gLastJobSheetValues, shared with the job sheet item window); the fields
// set to Remember Value take the remembered values (a remembered resource its unit too),
// the date is today unless remembered; then the header value overrides.
TimesheetLine NewTimesheetLine(const TimesheetLine* last, const TimesheetHeader& header);
// The header value given to a line (for a resource: its unit, and its description when
// the memo is empty). Nothing in kGeneral.
void ApplyHeader(TimesheetLine& line, const TimesheetHeader& header);
// The line's resource entered: memo (when replaceMemo), unit, serial/batch flags, account
// and (unless byCostCentre) cost centre from the product's COGAcct, then the price. False
// when the resource names no product (the line is left as it was).
bool TakeResource(TimesheetLine& line, bool byCostCentre, bool replaceMemo);
// Cost and charge of the line from its resource, quantity and job (nothing without a
// product).
void PriceLine(TimesheetLine& line);

// A figure in a number format (11 quantities, 1 money), as cells and footers show it.
std::string FigureText(std::int32_t format, double value);
// The text of a field of the line as its cell shows it, and the typed text stored.
std::string LineText(const TimesheetLine& line, std::int16_t field);
void SetLineText(TimesheetLine& line, std::int16_t field, const std::string& text);

// The footer: cost and charge summed over all lines; the unit of the first line that has
// one, and the quantity over the lines of that unit (letters compared without case),
// shown only when there is such a unit or the mode is kByResource.
struct TimesheetTotals {
  double cost = 0, charge = 0, qty = 0;
  std::string unit;
  bool showsQty = false;
};
TimesheetTotals SumTimesheet(const std::vector<const TimesheetLine*>& lines, TimesheetMode mode);

// The first line that may not be saved and why (the message with its code in place).
struct TimesheetRefusal {
  std::size_t line = 0;
  std::string message;
};
std::optional<TimesheetRefusal> CheckTimesheet(const std::vector<const TimesheetLine*>& lines);

struct TimesheetSaveResult {
  std::optional<TimesheetRefusal> refusal;  // the check failed: nothing was written
  std::int32_t batch = 0;                   // the items' Batch
  std::size_t written = 0;                  // the lines written, from the first
  bool stopped = false;  // line `written` could not be saved: its stock could not be taken or the write failed
  bool Saved(std::size_t count) const { return !refusal && written == count; }
};
// Checks the lines, then writes them in order as job sheet items in one database
// transaction. Actuals reopen their jobs (a completed job stays completed). When the
// requisition of a line cannot be posted (or its item cannot be written) the pass stops at
// that line: the lines already written stay written and the result says where it stopped.
TimesheetSaveResult SaveTimesheet(const std::vector<const TimesheetLine*>& lines, bool budget);
