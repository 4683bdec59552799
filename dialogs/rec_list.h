// CRecList: the frame of a record list inside a window: the column headings with the sort
// box at their right end above the record list, which scrolls in a scroll pane by its
// vertical bar, and sideways (the headings with it) by a horizontal bar shown while the
// columns are wider than the list. It builds the columns from a column
// declaration or from the document's stored 'COLS' layout of that declaration, sorts the
// selection by a heading (a field, two fields with Shift held, or a calculated column),
// restores and stores the sort in 'Sort' and 'Srt0', keeps the highlighted records across
// a re-sort, and gives the status text of the record count. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/list_layout.h"
#include "dialogs/record_list.h"
#include "records/owned_record.h"
#include "ui/framework/pane.h"

class CSortBox;
class CRecordHeading;
class CScrollPane;

constexpr std::int32_t kResortCommand = 108739;
constexpr std::int32_t kSortedNoticeCommand = 108738;
constexpr std::int32_t kResetColumnsCommand = 83083;

class CRecList : public CPane {
 public:
  CRecordList* list = nullptr;     // a subpane
  CRecordHeading* heading = nullptr;
  CSortBox* sortBox = nullptr;
  std::int16_t declarationId = 0;
  std::int16_t sortColumn = kNotSorted;
  std::int32_t sortDirection = kSortForward;
  std::int16_t secondaryColumn = kNotSorted;
  std::int32_t secondaryDirection = 0;
  bool storedLayout = false;
  double screenScale = 1.0;
  // The window's status line; the frame gives it the record count.
  std::function<void(const std::string&)> showStatus;
  // Makes the list pane of a table with its own columns (unset: a plain record list).
  std::function<CRecordList*()> makeList;
  // The scroll pane under the headings that holds the list and its bars.
  CScrollPane* scroller = nullptr;
  // Asked before Install: with a status line, the scroll pane's corner gets a size grip
  // below its bar (drawn away from the window's corner, else the window's own).
  bool sizeBoxWanted = false;
  CPane* sizeBox = nullptr;

  // Builds the frame in place (the window's coordinates) over the record's selection with
  // the columns of the declaration (or its stored layout) and the stored sort.
  void Install(CForm* form, CView* enclosure, std::int16_t id, CRecord* record, const Rect& place, std::int16_t item);
  void Dispose() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  // Sorts by a column: the same column again keeps the secondary key; with Shift the old
  // sort column becomes the secondary key. The sorted field (-99 none).
  std::int16_t SortByColumn(std::int16_t column, bool shift);
  void Resort();
  // The field number of a column; -999 outside the columns.
  std::int16_t ColumnField(std::int16_t column) const;
  // "N records; H highlighted" (or the short form in a narrow status line).
  std::string StatusText(bool wide) const;
  void UpdateStatus();
  // The columns as stored and the declaration's own columns back.
  void SaveColumns();
  void ResetColumns();
  // "Customise List View...": the List View Options window on a copy of the columns; OK
  // stores the edited layout and shows it. Copying puts the list's layout ('COLS' with the
  // declaration id) on the clipboard as the blob clip type; pasting takes one copied from a
  // list of the same table (also in another running copy of the program).
  void CustomiseColumns();
  void CopyColumnSettings();
  void PasteColumnSettings();
  // Shows these columns in place of the list's, stored as the declaration's layout and
  // shown as the stored layout is (the sort kept).
  void ShowColumns(ColumnTable columns);
  // Shows the columns of another declaration (a view of the window): the old one's layout
  // and sort are stored first, the new one's stored layout and sort loaded.
  void ChangeDeclaration(std::int16_t id);

 private:
  void StoreLayoutAndSort();
  // The stored layout (else the declaration's, else the table's first fields) with the
  // stretch column leaving the sort box's width free.
  ColumnTable StoredColumns();
  void ShowStoredColumns();
  std::int16_t DeclarationTable() const;
  void RememberHighlight(std::vector<std::int32_t>& slots) const;
  void RestoreHighlight(const std::vector<std::int32_t>& slots);
};

// The column headings over a record list: its titles at the list's column widths, the sort
// column marked; a click sorts by the column under it (Shift: with a secondary key), a
// click on the sort column turns its direction.
class CRecordHeading : public CPane {
 public:
  CRecList* frameOwner = nullptr;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The pointer rests on the headings: their help in the status line, then as a tip.
  void AdjustCursor(Point point, const CRegion* region) override;
  std::int16_t ColumnAt(std::int32_t x) const;
  // Where the first column begins: as over the list, scrolled sideways with it.
  std::int32_t ColumnsLeft() const;

  // A press on a border resizes its columns while the button is down; a press on a cell
  // that then moves sideways out of its slop drags the column to a new place; a release
  // inside the pressed cell sorts by it (the sort column again: the other direction).
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  bool layoutChanged = false;  // a column was resized or moved: the frame stores the layout
  bool columnsFixed = false;   // the columns keep their places: a press never drags one

 private:
  enum class Track { kNone, kPress, kResize, kDrag };
  Track mTrack = Track::kNone;
  Point mPress{}, mLast{}, mOffset{};
  std::int16_t mPressColumn = -1, mLeftStart = 0, mRightStart = 0;
  std::int16_t mLeftPartner = -1, mRightPartner = -1;
};

// A record list a form shows in one of its items over records of a table it owns (empty
// at first): the frame is a pane of the form, the records outlive it.
struct FormRecordList {
  OwnedRecord records;
  CRecList* frame = nullptr;

  // Installs the frame on the item with the declaration's columns; makeList as CRecList's.
  CRecList* Install(CForm* form, CView* window, std::int16_t table, std::int16_t declaration, const Rect& place,
                    std::int16_t item, std::function<CRecordList*()> makeList = {});
  // At the form's disposal: the records, to be dropped after the form's panes.
  OwnedRecord Release();
};
