// CTimesheetList: the editable grid of the Timesheet window, one row per unsaved job sheet
// entry (timesheet_entries.h). Its columns are the column set of the window's entry mode
// (the column of the header value hidden), with a Serial/Batch and a Location column
// appended when the document tracks them (never in By Resource, where serial-tracked
// resources cannot be entered). A code typed into a Job, Resource or Cost Centre cell must
// name a record (else the cell stays open); a resource fills the line's memo, unit,
// account and cost centre; every change of job, resource or quantity reprices the line.
// Tab past the last cell of the last line adds a line. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/edit_cell_list.h"
#include "recwin/timesheet_entries.h"

class CEdList;

// One row of the grid.
class CTimesheetEntry : public CEditLine {
 public:
  TimesheetLine line;
};

class CTimesheetList : public CEditCList {
 public:
  // The window's header value, read when a line is made.
  std::function<TimesheetHeader()> header;
  bool byCostCentre = false;
  bool typed = false;  // a cell's value was changed since the grid was made
  std::int32_t shownRow = -1;  // the row last entered or changed: its job heads the window

  // The JobSheet field of a column (0 none).
  std::int16_t ColumnField(std::int32_t column) const;
  // The column of a field; -1 when the grid does not show it.
  std::int32_t FieldToColumn(std::int16_t field) const;
  // Appends the Serial/Batch and Location columns the document's settings ask for (after
  // each change of column set).
  void AddOptionalColumns(std::int16_t columnSet);

  TimesheetLine* Line(std::int32_t row) const;
  std::vector<const TimesheetLine*> Lines() const;

  std::unique_ptr<CEditLine> NewLine() override;
  // Scripts add and delete timesheet lines.
  std::int32_t AllowedRowEdits() const override { return 3; }
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  bool ValidateCell(CellRef cell, const std::string& text) override;
  bool ActivateCell(CellRef cell) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // View Related Record (3052, F2) in a Job or Resource cell shows the job or item of the
  // code typed there in its window, to those allowed to view them; the cell stays open.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

 private:
  // Whether the resource's description replaces the line's memo: an empty memo always;
  // another one when the user agrees; never with Control held.
  bool ReplacesMemo(const TimesheetLine& line);
  // The serial or batch number typed on a tracked line: one held in stock is taken with its
  // location, else the Choose Serial/Batch window offers the numbers the other lines of the
  // resource leave; nothing chosen empties the cell.
  void EnterSerialNumber(std::int32_t row);
  std::vector<std::int16_t> mAppendedFields;  // the fields of the appended columns, in order
};
