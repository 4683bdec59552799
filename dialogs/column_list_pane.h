// CCListPane: a column list whose rows are the objects of an in-memory list rather than
// records of a table; each object answers the text of a field (a column shows the field of
// its column entry) and a row colour, as a record does. The lists that scripts put into
// their windows (InsertListObject) are made of it, each row a CListRow holding the row's
// text. It can let the user delete the first highlighted row (Delete Records) and drag a
// row to another place. Placed in a scroll pane, it is that pane's content, scrolled a row
// at a time, and the pane's bar follows it however it scrolls. Main thread; owned by its
// window as any pane.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"
#include "dialogs/list_scroll_content.h"

// One row of a column list.
class CListRowObject {
 public:
  virtual ~CListRowObject() = default;
  virtual std::string GetFieldText(std::int16_t field) const = 0;
  virtual std::int16_t GetColour() const { return 0; }
};

// A row of text: cells separated by TABs, field n its n-th cell.
class CListRow : public CListRowObject {
 public:
  explicit CListRow(std::string rowText) : text(std::move(rowText)) {}
  std::string GetFieldText(std::int16_t field) const override;
  std::string text;
};

using ListRowObjects = std::vector<std::unique_ptr<CListRowObject>>;

// The vertical distance the pointer must move from the press before a row is dragged.
constexpr std::int32_t kRowDragThreshold = 4;
constexpr std::int32_t kDeleteListRowCommand = 3010;  // Delete Records

// The window type of a column list.
constexpr std::int16_t kColumnListType = 41;

class CCListPane : public ListScrollContent<CListPane> {
 public:
  // A column list keeps its print options as the record lists do (199).
  std::int16_t GetPrintOptionsID() const override;
  // Called after a row moved, with its old and new positions counted from 1.
  using Reorder = std::function<void(std::int32_t from, std::int32_t to)>;

  // Places the pane at place in the enclosure with the columns and rows; a column spec of
  // n <= 0 columns makes -n default columns (width 80 scaled, field = index, 'L').
  void Install(CView* enclosure, CForm* form, const Rect& place, ColumnTable table, ListRowObjects rows,
               std::int16_t item, bool rowsDeletable);
  static ColumnTable DefaultColumns(std::int32_t count, double scale);

  // The rows (the pane owns them); replacing them recounts the rows.
  const ListRowObjects& Objects() const { return mObjects; }
  void SetObjects(ListRowObjects rows);
  CListRowObject* Object(std::int32_t row) const;

  bool rowsDeletable = false;
  bool rowsDraggable = false;  // a press and a move of 4 pixels or more carries a row
  Reorder reorder;             // told of every row the user moved

  bool LoadRow(std::int32_t row) override;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::int16_t RowColour(std::int32_t row) override;
  void RowCountChanged(std::int32_t rows) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

  // Moves the row at from to the position to (both from 0), highlighting it alone.
  void MoveRow(std::int32_t from, std::int32_t to);

  // Draws, first bringing the bar to the row the list now shows first.
  void Draw(const Rect& r) override;

 private:
  ListRowObjects mObjects;
  CListRowObject* mCurrent = nullptr;  // the row LoadRow loaded
  std::int32_t mPressRow = -1;         // the row pressed while rows may be dragged
  std::int32_t mPressY = 0;
  std::int32_t mTargetRow = -1;        // where the drag would drop it; -1 no drag yet
};
