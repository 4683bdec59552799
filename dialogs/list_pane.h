// CListPane: the scrolling multi-column list of the window framework. It shows a number of
// rows in fixed-width columns (the column table), keeps the highlighted rows by the rules
// of list_selection.h, follows the keyboard with a focus row, draws alternate row shading,
// the highlight and the column separators, and tells its supervisor through DoCommand
// (item id | 0x40000000) whenever the selection changes or a row is double-clicked. It
// knows nothing of records: the text of a cell, the colour of a row and the loading of a
// row are virtual operations that subclasses supply, and only the rows inside the update
// rectangle are loaded and drawn. It prints itself as a report (list_print.h) and hands out
// its rows as tab-separated text. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/list_selection.h"
#include "dialogs/record_columns.h"
#include "platform/drawing/graphics.h"
#include "ui/framework/edit_commands.h"
#include "ui/framework/pane.h"

class CContextMenu;
class CForm;

// Commands of list panes.
constexpr std::int32_t kPageSetupCommand = 8;
constexpr std::int16_t kListPrintOptionsID = 222;
constexpr std::int32_t kPrintCommand = 9;
constexpr std::int32_t kCopyCommand = 19;
constexpr std::int32_t kInvertSelectionCommand = 3033;
constexpr std::uint32_t kListNoticeBit = 0x40000000u;

// The fonts a list pane draws its rows in (its font choice): the pane's standard interface
// font (rows ceiling(16 × screen scale) high), "Arial" at 13 scaled pixels (rows
// ceiling(18 × scale)), or a font of the caller's (rows 33 pixels at any scale).
constexpr std::int32_t kListInterfaceFont = -2;
constexpr std::int32_t kListArialFont = -1;
constexpr std::int32_t kListCustomFont = 0;

// Colours of lists.
constexpr COLORREF kListShading = RGBColour(241, 245, 250);
constexpr COLORREF kListHilite = RGBColour(255, 221, 30);
constexpr COLORREF kListInactiveHilite = RGBColour(208, 208, 208);
constexpr COLORREF kListGridLine = RGBColour(192, 192, 192);
constexpr COLORREF kListInactiveText = RGBColour(127, 127, 127);
constexpr COLORREF kListDropFeedback = RGBColour(0, 0, 128);
// The text colours of rows by their colour index 0-9.
COLORREF RowTextColour(std::int16_t index);

class CListPane : public CPane {
 public:
  CForm* ownerForm = nullptr;
  std::int16_t itemId = 0;
  ColumnTable columns;
  CListSelection selection;
  std::int16_t rowHeight = 16;
  // The row height asked for; 0: the font gives it (ApplyFont).
  std::int16_t rowHeightRequest = 0;
  std::int32_t topRow = 0;  // the first visible row
  // Pixels of the columns scrolled out of view at the left (the columns are wider than the
  // pane); the rows' cells, their hit-testing and the headings all start this far left.
  std::int32_t leftOffset = 0;
  // The column headings over the list (none for a list without): redrawn as it scrolls
  // sideways.
  CPane* heading = nullptr;
  bool takesFocus = true;

  // Binds the pane: enclosure, supervisor, owner, columns, rows, FORM item number; the
  // stretch column then fills the enclosure's width.
  void Setup(CView* enclosure, CBureaucrat* supervisor, CForm* owner, const Rect& place, ColumnTable table,
             std::int32_t rows, std::int16_t item, std::uint8_t hSize = ELASTIC, std::uint8_t vSize = ELASTIC);
  std::int32_t Rows() const { return selection.Rows(); }

  // ---- Font ----
  // Takes a font choice (kListInterfaceFont, kListArialFont) and the row height it gives.
  void SetFont(std::int32_t choice);
  // Takes a font of the caller's (choice kListCustomFont).
  void SetCustomFont(const FontSpec& font);
  std::int32_t FontChoice() const { return mFontChoice; }
  // The font the rows are drawn in.
  FontSpec ListFont() const;
  // The row height: the request when set, else what the font choice gives.
  void ApplyFont();
  // The height of rows in the font of a choice at a screen scale (no request set).
  virtual std::int16_t FontRowHeight(std::int32_t choice, double screenScale) const;
  // The owner changed the row count.
  virtual void RowCountChanged(std::int32_t rows);
  // The stretch column widened or narrowed so that the columns fill the width.
  void FitStretchColumn(std::int32_t paneWidth);

  // ---- What subclasses supply ----
  // Loads a row before its cells are asked for; false when it cannot be read.
  virtual bool LoadRow(std::int32_t) { return true; }
  virtual std::string GetText(std::int32_t row, std::int16_t column) = 0;
  virtual std::int16_t RowColour(std::int32_t) { return 0; }
  // The colour a row's text is drawn in while the window is active: its colour index's.
  virtual COLORREF TextColour(std::int32_t row) { return RowTextColour(RowColour(row)); }
  virtual bool HasRecordSelection() const { return false; }
  // The title of the column the list is sorted by ("<none>" when none).
  virtual std::string SortColumnTitle() const { return "<none>"; }
  virtual std::int16_t SortColumn() const { return -1; }
  // The title the list prints under (its window's).
  virtual std::string ReportTitle() const;

  // ---- Texts (GetListContents) ----
  // Every row (only highlighted ones when asked), cells separated by tabs, rows ended by
  // line feeds; no heading line.
  std::string RowsText(bool highlightedOnly);
  // Per column ColumnSpecText (column_spec_text.h), tab-separated.
  std::string ColumnLayoutText(double screenScale) const;

  // ---- Geometry ----
  std::int32_t VisibleRows() const;
  Rect RowRect(std::int32_t row) const;
  Rect CellRect(std::int16_t column, std::int32_t row) const;
  // The column (the column count right of the last) and row under a point.
  void ColumnAt(Point point, std::int16_t& column, std::int32_t& row) const;
  // The width of all columns.
  std::int32_t TotalWidth() const;
  // Where the first column begins: the frame's left less what is scrolled out of view.
  std::int32_t ColumnsLeft() const { return frame.left - leftOffset; }
  // Shows the columns from pixel left on, kept between 0 and where the last column's right
  // end meets the frame's; the headings follow.
  void ScrollSideways(std::int32_t left);
  // The columns' widths or the pane's width changed: a list in a scroll pane brings its
  // horizontal bar along; here the offset stays within the columns.
  virtual void ColumnsLaidOut() { ScrollSideways(leftOffset); }
  // Scrolls so that the row is shown with the least movement / in the middle.
  void ScrollToRow(std::int32_t row);
  void RevealRow(std::int32_t row);
  void ScrollTo(std::int32_t first);
  void InvalidateRow(std::int32_t row);

  // ---- Framework operations ----
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // Two presses make a double click only on the same row.
  bool IsNearLastClick(Point last, Point point) const override;
  void DoMouseUp(const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool ScrollWheel(bool byLines, std::int32_t amount) override;
  void PageUp() override;
  void PageDown() override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void BecomeTarget() override;
  // The rows have no help of their own: the status line and any tip are cleared.
  void AdjustCursor(Point point, const CRegion* region) override;
  // A right click: the pane's own commands, then Copy, Select All and Print as the menu bar
  // enables them.
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  // The commands a kind of list puts first in its context menu (none here).
  virtual void AddContextCommands(CContextMenu& menu);

  // A double click on a row: notifies, or with flag 0x1000 acts as Enter.
  virtual void DoubleClick(std::int32_t row);
  // Draws one cell's text in the row's colour with the column's alignment.
  virtual void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell);
  // Copies the highlighted rows as text to the clipboard (rows, or all when none).
  virtual void CopyRows();
  // Prints the list as a report; the options' title and destination.
  virtual void Print(bool highlightedOnly, bool subtotal);
  // File > Print: asks how in the Print List window and prints; a list that prints a report
  // of its own prints that (its highlighted rows when some but not all are highlighted).
  virtual void PrintCommand();
  // Whether Print prints a report of the list's own rather than the list.
  virtual bool PrintsOwnReport() const { return false; }
  // Whether Print takes the page kept under GetPrintOptionsID, which Page Setup then chooses.
  virtual bool PrintsOnKeptPage() const { return !PrintsOwnReport(); }
  // The number under which the document keeps the list's print options (Print loads and
  // saves them there): 222 for lists of texts; record lists answer their own.
  virtual std::int16_t GetPrintOptionsID() const { return kListPrintOptionsID; }

  // Shows where something dragged over the list would go (null: nothing): a rectangle
  // tinted and framed in the drop colour, or, at most 2 pixels high, an insertion mark
  // between rows. Drawn over the rows until replaced.
  void ShowDropFeedback(const Rect* place);
  const Rect& DropFeedback() const { return mDropFeedback; }

  // Tells the supervisor that the selection changed.
  void NotifySupervisor();
  // Counts of rows loaded for drawing (the benchmark reads it).
  std::uint64_t rowsLoaded = 0;

 protected:
  // Selects the list font for drawing; the font selected before.
  FontSpec SelectListFont();
  void RestoreFont(const FontSpec& before);
  bool ShiftDown() const;
  bool ControlDown() const;
  std::int32_t RowAt(std::int32_t y) const { return topRow + (y - frame.top) / rowHeight; }
  // A point of a pointer move (the window's coordinates) in the pane's, as clicks come.
  Point PanePoint(Point windowPoint) const { return {windowPoint.x + originH, windowPoint.y + originV}; }
  void RedrawRows(const std::vector<std::int32_t>& rows);

 private:
  void DrawRows(const Rect& r);
  void DrawDropFeedback();
  Rect mDropFeedback{};
  std::int32_t mFontChoice = kListInterfaceFont;
  FontSpec mCustomFont;
};

// The clipboard the lists copy to (the window layer's); null: copying does nothing.
class MClipboard;
void SetListClipboard(MClipboard* clipboard);
MClipboard* ListClipboard();
