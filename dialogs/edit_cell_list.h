// CEditCList: the editable grid whose rows are line objects: the lines of a script-made
// list, the fields of a record (CEditFields), the entry grids of other windows. It adds to
// CEditList the management of lines (add, insert, delete, move, swap, sort by a column)
// within their limit (1919 lines: the next one is refused with numbered alert 11), the
// switches by which scripts forbid adding, deleting and reordering, and the access to
// cells by row, column and title that the script functions use, answering 514 (out of
// range), 515 (read-only cell) and 516 (too long or refused). Sorting is stable and
// compares by the column's kind: numbers by value, dates as dates, texts without case.
// CEditFields shows one record's fields (from field 4) as rows of name and value. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/edit_list.h"

class CContextMenu;
class CRecord;
struct FieldDescriptor;

constexpr std::int32_t kMaxEditLines = 1919;
constexpr std::int16_t kMaxLinesAlert = 11;
constexpr OSErr kCellOutOfRange = 514, kCellReadOnly = 515, kCellRefused = 516;
constexpr std::int32_t kInsertLineCommand = 3005, kAddLineCommand = 3008, kDeleteLineCommand = 3010;
// Edit > Reverse, which the grid's window handles.
constexpr std::int32_t kReverseLineCommand = 3014;
constexpr std::uint32_t kSortAscending = 999;

// One row: a text per column.
class CEditLine {
 public:
  virtual ~CEditLine() = default;
  virtual std::string GetText(std::int32_t column) const;
  virtual void SetText(std::int32_t column, const std::string& text);

 private:
  std::vector<std::string> mCells;
};

class CEditCList : public CEditList {
 public:
  std::vector<std::unique_ptr<CEditLine>> lines;
  std::int32_t maxLines = kMaxEditLines;
  bool canAddLines = true, canInsertLines = false;
  bool addSuppressed = false, deleteSuppressed = false, reorderSuppressed = false;
  std::function<void(std::int32_t from, std::int32_t to)> lineMoved;

  void SetLines(std::vector<std::unique_ptr<CEditLine>> newLines);
  virtual std::unique_ptr<CEditLine> NewLine() { return std::make_unique<CEditLine>(); }
  // Adds a line at position (negative or past the end: appended); false when refused.
  bool AddLine(bool activate, std::int32_t position = -1);
  void DeleteLine(std::int32_t row);
  // From and to counted from 1; a, b from 0.
  void MoveLine(std::int32_t from, std::int32_t to);
  void SwapLines(std::int32_t a, std::int32_t b);
  virtual bool SortByColumn(std::int32_t column, std::uint32_t direction);
  // The row edits scripts may make (bit 1 add rows, bit 2 delete rows): none for an
  // ordinary grid.
  virtual std::int32_t AllowedRowEdits() const { return 0; }

  OSErr GetCellText(std::int32_t row, std::int32_t column, std::string& text);
  OSErr SetCellText(std::int32_t row, std::int32_t column, const std::string& text);
  OSErr GetColumnTitle(std::int32_t column, std::string& title) const;
  std::int32_t FindColumn(const std::string& title) const;

  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // With Ctrl and Shift held, where lines may be inserted and reordered, a double click
  // below the last line starts a new one and a press on a line drags it: a bar between the
  // rows follows the pointer (below the lines, the last) and the release moves the line
  // there (MoveLine), the owner told as for a cell. Otherwise a click as the grid takes it.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point windowPoint, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void Draw(const Rect& r) override;
  // The line being dragged and the row it would go to (-1: no drag).
  std::int32_t DraggedLine() const { return mDragFrom; }
  std::int32_t DragTarget() const { return mDragTarget; }
  // A right click: New Record, Delete Records and Reverse as they are enabled, then what
  // the grid's frame adds (Reset Column Settings).
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool HasContextMenu() const override { return true; }
  void AddContextCommands(CContextMenu& menu);

 protected:
  void Return() override;
  // Return on the last row when no line may be added (nothing here).
  virtual void EndOfLines() {}
  // Rows a and b (from 0) exchanged their lines, as a swap, a move step or a sort makes them;
  // a row's line was removed. Owners keep what they hold per row in step (nothing here).
  virtual void LinesExchanged(std::int32_t /*a*/, std::int32_t /*b*/) {}
  virtual void LineRemoved(std::int32_t /*row*/) {}

 private:
  std::int32_t LineAt(Point panePoint) const;
  std::int32_t mDragFrom = -1, mDragTarget = -1;
};

// A record's field in a cell: its kind (Type), number format (Format) and longest text
// (Length_) by the field's type, as the record shows and stores it.
std::int16_t CellKindOfField(const FieldDescriptor& field);
std::int16_t CellFormatOfField(const FieldDescriptor& field);
std::int32_t CellLengthOfField(const FieldDescriptor& field);
// What a column a script appended shows of a row's record: its field in display form, or
// the tag's value in the record's tagged text; and storing a cell's text there (an empty
// value removes the tag).
std::string AppendedCellText(CRecord& record, const GridColumn& column);
void StoreAppendedCellText(CRecord& record, const GridColumn& column, const std::string& text);
// The kind, format and length of an appended column's cells (a tag's value is text).
std::int16_t AppendedCellKind(std::int16_t table, const GridColumn& column);
std::int16_t AppendedCellFormat(std::int16_t table, const GridColumn& column);
std::int32_t AppendedCellLength(std::int16_t table, const GridColumn& column);

// The fields of a record from field 4 on: column 0 the field's name, column 1 its value as
// text (a text whole, any other type in its display form).
class CEditFields : public CEditCList {
 public:
  CRecord* record = nullptr;
  void SetupFields(CRecord* newRecord);
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  // The Value column, unless the window is read-only or the field is a secret the user may
  // not read.
  bool IsCellEditable(CellRef cell) override;

 private:
  // A secret field (the Login password and privileges) that the running code may not read:
  // shown empty and never set.
  bool IsHiddenSecret(std::int16_t field) const;
};
