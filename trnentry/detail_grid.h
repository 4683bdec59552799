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
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "dialogs/edit_cell_list.h"

class CDetail;
class CProduct;
class CRecord;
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
  // The lines were sorted by a column (the transaction changed).
  virtual void GridLinesSorted() {}
  // The transaction moves goods now (an order only when its processing ships or receives).
  virtual bool GridMovesGoods() { return true; }
  // The processing chosen for an order (EOrderAction; 0 entering it, and for other types).
  virtual std::int16_t GridProcessMode() { return 0; }

};

// The grid's context menu commands on a line.
constexpr std::int32_t kSplitLineCommand = 83081, kMergeLinesCommand = 83082;
// The grid's context menu commands on a code cell: its validation rule chosen or removed.
constexpr std::int32_t kCustomValidationCommand = 83084, kNoValidationCommand = 83085;
// To the window: the lines are no longer in the order last sorted (a cell left, a line added).
constexpr std::int32_t kLinesUnsortedCommand = 108748;
// Makes the current line's price tax-exclusive (B_EXTAX).
constexpr std::int32_t kTaxExclusiveLineCommand = 3078;

// One row: a detail line the row owns.
class CDetailRow : public CEditLine {
 public:
  explicit CDetailRow(CDetail* line) : detail(line) {}
  ~CDetailRow() override;
  CDetailRow(const CDetailRow&) = delete;
  CDetailRow& operator=(const CDetailRow&) = delete;
  CDetail* detail;
  bool quantityTyped = false;  // its quantity (Qty, Ship, Receive) was typed in this window
};

class CEditTrnDetails : public CEditCList {
 public:
  MTrnGridHost* host = nullptr;
  CSelection* detailSelection = nullptr;  // the window's, for new lines
  std::int16_t columnSet = 999;
  bool itemMode = false;
  std::int16_t journalKind = 0;
  std::uint32_t editFlags = 0;
  // The fields of the optional columns the window appended after the declared ones
  // (Serial/Batch, Location), in order.
  std::vector<std::int16_t> optionalFields;
  std::int32_t declaredColumns = 0;  // the columns before the optional ones
  // A split the serial number entry asks of the window once the cell is left (row -1: none).
  std::int32_t pendingSplitRow = -1;
  double pendingSplitQuantity = 0;
  // A sales order's third column shows stock on hand ("SOH") in place of what is available.
  bool showOnHand = false;

  // Scripts add and delete lines unless the transaction is posted (every cell read-only).
  std::int32_t AllowedRowEdits() const override { return (editFlags & kGridReadOnly) ? 0 : 3; }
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
  // transaction loaded. At a location (a line's, where empty is the unnamed location's share
  // as processing finds it) or, without one, over all locations.
  double AvailableStock(const std::string& itemCode, const std::optional<std::string>& location = std::nullopt);
  // The item's stock on hand at the location: with locations tracked, worked out once per
  // transaction loaded (an empty location: the stock no named location holds); otherwise,
  // and without a location, the item's own figure.
  double StockOnHand(CProduct& item, const std::optional<std::string>& location);
  // The serial or batch number typed into a line's Serial/Batch cell. A number received
  // (purchases, receiving journals) stands, a serial-tracked line of several units first
  // split so that the numbered line holds one; a number taken from stock (sales, issuing
  // journals, returns of purchases) must be in stock and not taken by another line: the
  // line then takes its location (a serial line, or a batch line with more than the batch
  // left, split off at what it can take), else the number is emptied. A batch already taken
  // whole by other lines shows a tip.
  void EnterSerialNumber(std::int32_t row, const std::string& text);
  // Applies the transaction's department (E_DEPT, upper case) to the lines that take theirs
  // from the header (flag 0x1): each such line's account must have a ledger for it, and on
  // sales an item that is stocked and split by department (flags 0x8 and 0x20) its
  // cost-of-sales account too; otherwise alert 120 or 126 and no line is changed. A text
  // with "@" first offers the departments; the one chosen replaces it.
  bool ApplyDepartment(std::string& department);
  // Exchanges the long descriptions of rows a and b (from 0) in the record's string space,
  // so that moved and sorted lines keep their texts.
  static void SwapLineDescriptions(CRecord& record, std::int32_t a, std::int32_t b);
  void LinesExchanged(std::int32_t a, std::int32_t b) override;
  void LineRemoved(std::int32_t row) override;
  // A line put in at row as a copy of the line at copyOf (a split): the later lines' long
  // descriptions move down with them and the new line's is the copy's.
  void LineCopied(std::int32_t row, std::int32_t copyOf);
  // A right click on a line: Split Order Lines and Merge Order Lines, and in a code cell
  // Custom Validation... and (when it has a rule) No Validation.
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  // View Related Record (F2) in an open Description cell: the text being edited opens whole
  // in the Detail Description window and, accepted, comes back into the cell as typed.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool EditDescriptionCell();
  // The line of the row made tax-exclusive (Ex Tax): its net becomes its gross, the net and
  // tax then taken out of it at its code's rate (an all-tax code leaves no net); the cell
  // open stays open.
  // False when the row has no line or the grid is read-only.
  bool MakeLineTaxExclusive(std::int32_t row);

  // The column's entry when a script appended it (it shows a user field or a tag of the
  // line's tagged text), else null.
  const GridColumn* AppendedColumn(std::int32_t column) const;
  // Whether a declared, optional or appended column shows the field.
  bool ShowsField(const std::vector<GridColumn>& newColumns, std::int16_t field) const override;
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
  // Cells that open read-only on item lines: a purchase order's Serial/Batch cell once the
  // line received goods before, the item of an order or quote line that shipped or received
  // before, and a purchase order's order quantity while it is billed after the goods.
  bool OpensReadOnly(CellRef cell) override;
  // Leaving a cell: the text is stored, checked and the line recomputed; false keeps the edit.
  bool ValidateCell(CellRef cell, const std::string& text) override;
  std::unique_ptr<CEditLine> NewLine() override;
  // A click on a column title: lines still in their entered order are sorted only once the
  // user agrees; the lines keep their long descriptions and the window counts as changed. On
  // a sales order the third column's title switches it between "Avail" and "SOH" instead.
  bool SortByColumn(std::int32_t column, std::uint32_t direction) override;
  // An empty Serial/Batch cell of a tracked line that moves goods asks for its number in red
  // ("...serial # req'd...", "...batch # req'd...").
  bool DrawEmptyCell(CellRef cell, const Rect& rect) override;

  // Leaves a cell of account lines / item lines with the stored text.
  bool LeaveAccountCell(std::int32_t row, std::int16_t field, const std::string& text);
  bool LeaveItemCell(std::int32_t row, std::int16_t field, const std::string& text);
  // A sales order line's shipment when its order quantity is left, or its item changed
  // before its quantity was typed: what remains to ship, as far as the item's available
  // stock goes (an order cut below what it shipped goes back up).
  void DefaultShipQuantity(CDetail& line);
  // A sales order line's shipment kept within what remains to ship (a beep when it was
  // not), and its back order.
  void LimitShipQuantity(CDetail& line);
  // A purchase order line's receipt: billed after the goods, at most what was received and
  // not billed (a tip when more was typed); otherwise its back order, and a tip when the
  // order has now received more than it ordered.
  void CheckReceiptQuantity(CDetail& line);
  // A purchase order's processing receives (or bills) goods now: its Receive column shows
  // "-" and cannot be edited while it does not.
  bool ReceivesGoods() const;
  // Whether the cell may be edited by a user who may not override prices: the amounts and
  // prices of sales (and of receipts' account lines) need "Override Pricing and Terms".
  bool PricingLocked(std::int16_t field) const;
  // View Related Record (F2) in an Account, Item or Job cell: the record the typed code
  // names opens in its window (with the privilege to view such records); a code that names
  // no single record beeps. False when the current cell is none of these.
  bool OpenRecordOfCell();
  // The validation key of a column's code cells: "A", "I" or "J" and the type's index for
  // the Account (account lines), Item (item lines) and Job cells, "SL" for Location; 0 none.
  std::int16_t ValidationKey(std::int32_t column) const;
  // Whether the document keeps a rule for the key of the cell's column (never for "SL").
  bool HasValidationList(CellRef cell) const;
  // The rule of the current code cell (privilege "Customise Validation Lists"): cleared, or
  // chosen in the Field Validation window and kept in the document; the cell is entered
  // again. False when nothing changed.
  bool EditValidationList(bool clear);
  // A code typed into a cell with a rule must pass it (the item filled in or chosen
  // replaces the text); false refuses the cell.
  bool PassesValidation(CellRef cell, std::string& text);
  struct DrillKind {
    std::int16_t windowKind, form, table, codeField, privilege;
  };
  // What View Related Record opens from a column's cells (window kind -1: the Description
  // window); null for a column that names no record.
  const DrillKind* DrillKindOf(std::int32_t column) const;
  // Whether the account of the row's line asks for a job (its flags 0x4).
  bool AccountNeedsJob(std::int32_t row) const;
  // Leaving a Job cell: with "Allow any value in job column" a code with "@" is refused;
  // otherwise a code typed or held (and any code of an account that asks for a job) must name
  // a job (the job chosen replaces it) and pass the cell's validation rule. The line takes
  // the code and, with job costing on an item line, its account from the item again. False
  // refuses the cell.
  bool LeaveJobCell(CellRef cell, std::string& code, bool typedInto);
  // The line's account from its item and the transaction's department; false (with a tip)
  // when the item has no account for the line.
  bool AccountFromItem(CDetail& line, CProduct& item);
  // Recomputes the tax of a line from its gross or its net at its code's rate on the date.
  bool RecalcLineTax(CDetail& line, bool fromGross);
  // Applies the item of a line's item code (account, tax code, prices, description); false
  // when the item is not found or not sold or bought on this type. A changed quantity prices
  // the line again when the item has quantity breaks.
  bool ApplyItem(CDetail& line, bool itemChanged, bool quantityChanged = false);
  // The line's prices from its item for the item's whole quantity on the transaction, at the
  // transaction's price code ('A' when it has none).
  void PriceFromItem(CDetail& line, CProduct& item);
  char ItemPriceCode() const;
  // The net from quantity, price and discount, then the tax.
  void RecomputeItemAmounts(CDetail& line);
  // A purchase line's buy price, kept in the item's buying currency, in the transaction's
  // (with multiple currencies; a tip says so).
  void ConvertBuyPrice(CDetail& line, CProduct& item);
  // With "Check stock holdings" on: a line taking a stocked item out of stock (a sale, a
  // sales order, a Make or Write Off journal; a negative Break or Create) warns when the
  // stock goes below zero or the item will be built.
  void WarnOfStockGoingOut(CDetail& line, CProduct& item);

 private:
  bool mSkipStore = false;  // the leave step stored the cell already
  bool mSorting = false;    // a sort is storing the open cell: the order it makes stands
  bool mJustBeep = false;   // a changed tax amount only beeps (the user chose "Just Beep")
  CellRef mRecheckCell;     // left next, this cell is checked as if typed into (a new rule)
  // A tax amount typed over the one the line's code gives warns (country type 9: of the
  // return), or only beeps once the user asked for that.
  void WarnOfChangedTax(CDetail& line);
  // Tells the window that the lines are no longer sorted.
  void LinesUnsorted();
  // Item code (upper case) → quantity held on the other open sales orders.
  std::map<std::string, double> mCommitted;
  bool mCommittedRead = false;
  // Item code, tab, location → stock on hand there.
  std::map<std::string, double> mOnHand;
  void ReadCommitted();
};
