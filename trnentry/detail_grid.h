// CEditTrnDetails: the detail-line grid of the transaction window. Its rows are the
// transaction's detail lines (each row owns its CDetail); its columns those of the column set
// the window chooses (account lines 200 / 208, item lines 198 / 209, orders 211-213, the
// general journal 199, stock journals 194-196, none 999). It shows and stores each cell by
// the column's field, says which cells may be edited, and recomputes a line when a cell is
// left: an account brings its tax code, a tax code or amount recomputes net, tax and gross at
// the line's rate ("%" in a money cell takes a share of the transaction total), an item
// brings its account, tax code, price, discount and description, and quantities, prices and
// discounts recompute the extension. The window hears every change and recomputes its
// totals. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "lists/edit_cell_list.h"

class CDetail;
class CSelection;
class CTransaction;

// Pseudo fields of columns without storage.
constexpr std::int16_t kAccountNameField = -99, kAvailableField = -98;
// The edit option that makes every cell read-only (a posted transaction).
constexpr std::uint32_t kGridReadOnly = 0x4000;

// What the grid asks of its window.
class MTrnGridHost {
 public:
  virtual ~MTrnGridHost() = default;
  virtual std::uint16_t GridTypeCode() = 0;
  virtual Date1904 GridDate() = 0;
  // E_GROSS: the transaction total typed in the window.
  virtual double GridEnteredGross() = 0;
  // The transaction is entered by gross ("?" in E_FLAG or Flags 0x1000000).
  virtual bool GridEnteredByGross() = 0;
  virtual CTransaction& GridTransaction() = 0;
  // The discount of the transaction's name (sales), a percentage.
  virtual double GridNameDiscount() = 0;
  // The department of the transaction (E_DEPT) that new item lines take; "" none.
  virtual std::string GridDepartment() = 0;
  // A line command of the grid's context menu (split, merge) on a row.
  virtual void GridLineCommand(std::int32_t command, std::int32_t row) = 0;
};

// The grid's context menu commands on a line.
constexpr std::int32_t kSplitLineCommand = 83081, kMergeLinesCommand = 83082;

// One row: a detail line the row owns.
class CDetailRow : public CEditLine {
 public:
  explicit CDetailRow(CDetail* line) : detail(line) {}
  ~CDetailRow() override;
  CDetailRow(const CDetailRow&) = delete;
  CDetailRow& operator=(const CDetailRow&) = delete;
  CDetail* detail;
};

class CEditTrnDetails : public CEditCList {
 public:
  MTrnGridHost* host = nullptr;
  CSelection* detailSelection = nullptr;  // the window's, for new lines
  std::int16_t columnSet = 999;
  bool itemMode = false;
  std::int16_t journalKind = 0;
  std::uint32_t editFlags = 0;

  // The line of a row; null outside the rows.
  CDetail* Line(std::int32_t row) const;
  std::vector<CDetail*> Lines() const;
  // Takes over the lines (rows in their order).
  void SetDetails(std::vector<CDetail*> details);
  // Hands the lines over to the caller (the rows keep none); SetDetails gives them back.
  std::vector<CDetail*> ReleaseLines();
  // Gives every line its tax code again for the transaction's name (its override wins over
  // an account's code unless that is "*"; an item line takes its item's override), and
  // recomputes the lines whose code changed, from the net (or the gross). The number of
  // lines changed.
  std::int32_t ReassignTaxCodes(CRecord* name, bool fromGross);
  // The stock of an item as the Avail column shows it: on hand, and on quotes and sales
  // orders less what the other open sales orders hold (ordered and on back order); +infinity
  // for an item that is not found or not stocked. The other orders are read once per
  // transaction loaded.
  double AvailableStock(const std::string& itemCode);
  // A right click on a line: Split Order Lines and Merge Order Lines.
  void ShowContextMenu(Point point, const CMachineEvent& event) override;

  // The field a column shows (0 none) and the column of a field (-1 when not shown).
  std::int16_t ColumnToField(std::int32_t column) const;
  std::int32_t FieldToColumn(std::int16_t field) const;
  // Account lines (not items, not a stock journal).
  bool AccountLines() const { return !itemMode; }

  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  // Leaving a cell: the text is stored, checked and the line recomputed; false keeps the edit.
  bool ValidateCell(CellRef cell, const std::string& text) override;
  std::unique_ptr<CEditLine> NewLine() override;

  // Leaves a cell of account lines / item lines with the stored text.
  bool LeaveAccountCell(std::int32_t row, std::int16_t field, const std::string& text);
  bool LeaveItemCell(std::int32_t row, std::int16_t field, const std::string& text);
  // Recomputes the tax of a line from its gross or its net at its code's rate on the date.
  bool RecalcLineTax(CDetail& line, bool fromGross);
  // Applies the item of a line's item code (account, tax code, prices, description); false
  // when the item is not found or not sold or bought on this type.
  bool ApplyItem(CDetail& line, bool itemChanged);
  // The net from quantity, price and discount, then the tax.
  void RecomputeItemAmounts(CDetail& line);

 private:
  bool mSkipStore = false;  // the leave step stored the cell already
  // Item code (upper case) → quantity held on the other open sales orders.
  std::map<std::string, double> mCommitted;
  bool mCommittedRead = false;
  void ReadCommitted();
};
