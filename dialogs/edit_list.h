// CEditList: the editable grid. A pane of rows and columns in which one cell at a time is
// edited in place by an edit text laid over it (CAdHocText). It knows nothing of where its
// cells come from: subclasses answer GetText and store SetText, and say each cell's kind,
// format and length. The grid handles geometry (a stretch column takes up the width left
// over), drawing (odd rows banded, grey text in cells that cannot be edited), the mouse,
// the travel between cells (Tab and Shift+Tab along rows; past the last cell of the last
// row the window's first focusable item takes the focus, or editing goes on in row 0;
// Return and the arrows up and down the column, wrapping) and the hand-over to its owner.
// Its columns are those of a grid declaration (column_declarations.h): editable columns
// carry flag 0x80, boxed footer cells 0x20, columns a script appended 0x10. Printing gives
// one heading line of titles and one line per row, cells separated by tabs. The window's
// scripts hear of the cells (EnterCell as a cell opens; ValidateCell, which may refuse, and
// ExitedCell as it is left) and, when the grid's rows are records of a table, may append
// columns showing a user field or a tag of the records' tagged text (TweakColumnList with
// AppendColumnToStdEditList). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/column_declarations.h"
#include "ui/framework/pane.h"

class CAdHocText;
class CForm;

constexpr std::uint8_t kEditableColumn = 0x80, kBoxedFooterColumn = 0x20, kAppendedColumn = 0x10;
// Notifications to the owner: baseCommand with these bits.
constexpr std::uint32_t kCellNoticeBit = 0x40000000u, kPointerMovedBit = 0x4000000u;
// Cell kinds (Type): text, whole number, number, date.
constexpr std::int16_t kCellText = 1, kCellInteger = 2, kCellNumber = 3, kCellDate = 4;

// A column a script asks to append: the name of a field of the rows' table (or a tag,
// "_colour", of their tagged text) and its definition (title|width|alignment|access, as a
// script's own grid has them).
struct ColumnAppendage {
  std::string name, description;
};

struct CellRef {
  std::int32_t column = -1, row = -1;
  bool operator==(const CellRef&) const = default;
  bool None() const { return column < 0; }
};

class CEditList : public CPane {
 public:
  std::vector<GridColumn> columns;
  std::int32_t rowCount = 0;
  CellRef currentCell;
  std::int16_t rowHeight = 18;
  std::int32_t firstVisibleRow = 0;
  std::int16_t stretchColumn = -1;
  std::int32_t baseCommand = 0;
  CBureaucrat* owner = nullptr;
  CForm* form = nullptr;
  CPane* headerPane = nullptr;
  CPane* footerPane = nullptr;
  bool printable = false;
  CAdHocText* editor = nullptr;  // the in-place edit text of the current cell
  // The table of the rows' records, whose fields scripts may append as columns; -1 none.
  std::int16_t appendageTable = -1;
  std::vector<ColumnAppendage> appendages;  // what the scripts asked for at the last build

  // Binds the list; the stretch column then makes the columns fill the frame exactly.
  void SetupEditList(CView* enclosure, CBureaucrat* supervisor, CBureaucrat* newOwner, CForm* newForm, const Rect& place,
                     std::vector<GridColumn> newColumns, std::int16_t stretch, std::int32_t rows,
                     std::int32_t command);
  // Widens or narrows the stretch column so that the columns fill width.
  void FitStretchColumn(std::int32_t width);
  std::int32_t TotalWidth() const;

  // ---- What subclasses answer ----
  virtual std::string GetText(std::int32_t /*row*/, std::int32_t /*column*/) { return {}; }
  virtual void SetText(std::int32_t /*row*/, std::int32_t /*column*/, const std::string& /*text*/) {}
  virtual std::int16_t Type(CellRef) { return kCellText; }
  virtual std::int16_t Format(CellRef) { return -1; }
  virtual std::int32_t Length_(CellRef) { return 255; }
  virtual bool ValidateCell(CellRef, const std::string&) { return true; }
  virtual bool IsCellEditable(CellRef cell);
  // An editable cell that opens read-only: its text shown, selected and copied, never typed
  // into; leaving it checks and stores nothing.
  virtual bool OpensReadOnly(CellRef) { return false; }
  // An empty cell may draw a placeholder of its own in its rectangle; false draws nothing.
  virtual bool DrawEmptyCell(CellRef, const Rect&) { return false; }

  // ---- Geometry ----
  CellRef CellAt(Point point) const;
  Rect CellRect(CellRef cell) const;
  void InvalidateCell(CellRef cell);
  void RevealCurrentCell();

  // ---- Editing ----
  // Opens the editor on an editable cell of an existing row; false when refused.
  virtual bool ActivateCell(CellRef cell);
  // Stores the editor's text into the current cell (when the list's check accepts it) and
  // closes the editor; false when refused (the editor stays).
  bool CommitCell();
  // Tab and Shift+Tab travel; the first editable column of the row from a column on.
  void NextCell();
  void PreviousCell();
  std::int32_t NextEditableColumn(std::int32_t row, std::int32_t after) const;
  // Return / down (+1) and up (-1): the next editable row of the column, wrapping.
  void VerticalMove(int direction);

  // ---- Columns the scripts append ----
  // Asks the window's scripts (TweakColumnList) for their columns and appends each one that
  // names a user field of table (not the tagged text itself, nor one a column shows) or a
  // tag of the table's tagged text (detail lines, job sheet entries); a refused one is
  // logged and skipped. Nothing for a table below 0 or a window without a script host.
  void AddColumnAppendages(std::vector<GridColumn>& newColumns, std::int16_t table, double screenScale);
  // Whether one of columns shows the field: appended ones here; owners that know the
  // fields of their declared columns add those.
  virtual bool ShowsField(const std::vector<GridColumn>& newColumns, std::int16_t field) const;

  // The grid as text: titles, then each row's cells, each followed by a tab.
  std::string PrintText();
  // Per column ColumnSpecText (column_spec_text.h), tab-separated.
  std::string ColumnLayoutText(double screenScale) const;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void Dispose() override;

 protected:
  virtual void Return();
  void CloseEditor();
  bool ShiftDown() const;
  bool ControlDown() const;
};

// The grid whose window's scripts are appending columns just now, or null.
CEditList* GridTakingAppendages();
// Adds a script's column to a grid of a built-in window whose rows are records of a table;
// false for any other grid (a custom window's, or one without a table).
bool AppendUserColumn(CEditList& grid, const std::string& name, const std::string& description);
