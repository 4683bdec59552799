// CListItem: a table on a form ('fLST', kind 5): a heading row, then one row per record of
// its record source (an invoice's detail lines, the records of a table that a search
// selects, or a calculated number of rows). A row has one cell per column (CListColumn);
// a cell is the text of the column's expression broken into lines to fit the column, or a
// barcode or product picture. Each column keeps a buffer of pending lines: the form printer
// (list_printing.h) fills the buffers a row at a time and drains them a line at a time
// while the page has room, so a row that does not fit goes on to the next page whole.
//
// List tail (after the base record of form_item.h), big-endian:
//   size  field
//   1+n   listName         at most 32 bytes: expressions name the list by it
//   1+n   searchFunction   at most 255: the search a record must pass; calculated rows: the
//                          row count expression
//     2   headingHeight    points; 0 no heading row
//     2   columnCounter    number of the next new column's default names
//     2   styleFlags       kList* below
//     2   columnCount      'COLM' records in the column list
//     1   sourceKind       calculatedRows x 2 + tableRecords (0 the form kind's records)
//     1   sourceTable      the report loop's table code; 99 calculated rows; 0 none
//     1   sortField1       signed: field number in the list's table, 0 none
//     1   sortField2
//     1   sortDescending1  1: descending
//     1   sortDescending2
//     1   leading          signed points between lines
//   1+n   sortCalculation  sort expression (empty: by the sort fields)
//     2   topInset         between the item's top and the heading row
//     2   bottomInset      between the last line and the item's bottom
// A field past the end of the record reads as 0; a negative inset as 0.
//
// Column list ('CBLB' with the item's id): a resource list (blob type 'MBED') holding
// 'COLM' 1..columnCount, each:
//   1+n heading (at most 32; may embed <<expressions>>), 1+n name (at most 32; empty: the
//   column's number), 1+n expression (at most 255), 2 width, 1 alignment (0 left, 1
//   centre, 255 right, 68 decimal; 'L' and 'R' of old files), 1 wrap, 1 formatKind, 1
//   formatIndex, 1 elastic, 3 reserved.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/rect_item.h"

class CListIteration;

// styleFlags bits.
constexpr std::int16_t kListNoSeparators = 0x1;
constexpr std::int16_t kListFrame = 0x2;
constexpr std::int16_t kListRowLines = 0x4;
constexpr std::int16_t kListShaded = 0x8;
constexpr std::int16_t kListBlankLineBetweenRows = 0x10;
constexpr std::int16_t kListOnePageOnly = 0x20;
constexpr std::int16_t kListColumnLines = 0x40;
constexpr std::int16_t kListHeadingsOnOneLine = 0x80;

// sourceTable of calculated rows.
constexpr std::uint8_t kCalculatedRowsTable = 99;

// One pending line of a column: its text (at most 255 bytes) and the row it belongs to.
struct ListLine {
  std::string text;
  std::int32_t row = 0;
};

// A column of a list: what it shows and how, and its buffer of pending lines (owned).
class CListColumn {
 public:
  bool Wraps() const { return (flags & 0x1) != 0; }
  std::uint8_t FormatKind() const { return std::uint8_t((flags >> 10) & 0x3); }
  std::uint8_t FormatIndex() const { return std::uint8_t((flags >> 12) & 0xFF); }
  // The name of the column's value in a row: its name, or its 1-based number.
  std::string ValueName(std::size_t number) const;

  void Read(CResource& record);
  void Write(CResource& record) const;

  std::uint8_t elastic = 0;
  std::int16_t width = 0;
  std::int16_t alignment = 0;  // 0 left, 1 centre, -1 right, 68 decimal
  std::int32_t flags = 0;      // bit 0 wrap, bits 10-11 formatKind, bits 12-19 formatIndex
  std::string heading;
  std::string name;
  std::string expression;
  std::deque<ListLine> lines;
};

class CListItem : public CRectItem {
 public:
  CListItem();
  ~CListItem() override;
  CListItem& operator=(const CListItem&) = delete;
  // The columns without their buffers; no iteration state.
  CObject* Clone() override { return new CListItem(*this); }

  // The frame, row shading and heading row (the rows are the form printer's).
  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  // ---- Rows (the form printer drives them; canvas and fonts from context) ----
  // Breaks one cell's text into column's buffer (emptied first), as lines of row.
  void InsertText(const FormPrintContext& context, std::size_t column, const std::string& text, std::int32_t row);
  // Pads every buffer to the row's height in lines: wrapping columns at the end, the
  // others at the front, so that a one-line cell prints on the row's last line.
  void ShuntUnwrappedLines();
  // The lines that must go onto the page together (at least 1).
  std::int32_t LinesToKeepTogether(const FormPrintContext& context);
  // The lines that still fit below the current position (at least 1 at the page's top).
  std::int32_t LinesRemaining(const FormPrintContext& context);
  // Takes the first buffered line of every column and draws it (draw false: only moves on).
  void DrawLineOfText(const FormPrintContext& context, bool draw);
  // Whether a line of the first column is still buffered.
  bool HasBufferedLines() const { return !columns.empty() && !columns.front().lines.empty(); }
  // Starts a page: y 0, no picture cell seen.
  void StartPage() {
    y = 0;
    pictureCells = false;
  }
  // The longest first line of text that fits width on the canvas, and the bytes it used
  // (the line end it stopped at included).
  static std::string BreakLine(MCanvas& canvas, const std::string& text, std::int32_t width, std::size_t* consumed);
  // Whether line is a barcode ("<<code128:...>>") or product picture ("<<prodimg:...>>")
  // cell: its payload and the lines it needs. Sets pictureCells.
  bool IsSpecialCell(const std::string& line, std::string* payload, std::int32_t* linesNeeded);

  // The height of the list's body (below the heading row, inside the print-time insets).
  std::int32_t BodyHeight() const;

  // ---- Designer ----
  // Draws the list as the designer shows it: the frame, the line under the heading row
  // and a separator after every column always (with the border pen where printing draws
  // them, else with a thin pen of 0.25 / zoom, navy for the separators), each heading over
  // its column's name (its calculation with showFormulas), an arrow in the elastic column,
  // the selected column (1-based; 0 the heading row, -1 none) highlighted, and light grey
  // right of the columns when they are narrower than the list.
  void DrawInDesigner(const FormPrintContext& context, bool showFormulas, float zoom, std::int32_t selectedColumn = -1);
  // Resizes the list from saved to proposed (normalised). With an elastic column the
  // edges follow and that column takes up the change of width (at least 0, the moved side
  // then held back to fit the other columns); without one only the vertical edges follow,
  // and the horizontal ones move only when the whole list moves.
  void SetRectFromSaved(const Rect& saved, const Rect& proposed);
  // Gives a new column the next default name and heading ("Column%d", "Heading %d").
  void NameNewColumn(CListColumn& column);
  // The first elastic column; null when none.
  CListColumn* ElasticColumn();

  // ---- Stored ----
  std::vector<CListColumn> columns;
  std::string listName;
  std::string searchFunction;
  std::int16_t headingHeight = 0;
  std::int16_t columnCounter = 0;
  std::int16_t styleFlags = 0;
  std::uint8_t calculatedRows = 0, tableRecords = 0;
  std::uint8_t sourceTable = 0;
  std::int8_t sortField1 = 0, sortField2 = 0;
  std::uint8_t sortDescending1 = 0, sortDescending2 = 0;
  std::string sortCalculation;
  std::int16_t topInset = 0, bottomInset = 0;
  // ---- Designer state (never stored) ----
  bool editing = false;               // its columns are being edited in place
  std::int16_t selectedColumn = -1;  // while editing: 1-based, 0 the heading row, -1 none

  // A column list the reader could not take, written back as it was.
  std::optional<std::string> unreadColumns;

  // ---- Printing state ----
  std::int16_t lineHeight = 0;
  std::int32_t y = 0;  // the next line's position inside the body
  std::int16_t printTopInset = 0, printBottomInset = 0;
  std::int32_t rowCounter = 0;
  bool pictureCells = false;
  // The record source while a form prints (list_printing.h); none otherwise.
  std::unique_ptr<CListIteration> iteration;

 protected:
  bool WholeBoxHits() const override { return true; }
  CListItem(const CListItem& other);

 private:
  // Leading and font of the item on the canvas; the canvas's line height (16, with an
  // alert, for a font that gives none).
  std::int16_t SetUpFont(const FormPrintContext& context);
  // The lines the canvas can hold in e: the pen's half width, at least 1.
  std::int32_t PenAllowance() const;
  // The fill (or, shaded, the alternate row bands) of box; sets the item's font.
  void FillBody(const FormPrintContext& context, const Rect& box);
  // A column's heading in the text colour: one line, or wrapped from the top.
  void DrawHeading(MCanvas& canvas, const std::string& heading, const Rect& cell, std::int16_t align);
  void DrawSpecialCell(const FormPrintContext& context, const std::string& line, const Rect& cell, std::int16_t align);
};
