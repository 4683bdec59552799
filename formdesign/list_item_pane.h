// CListItemPane: the in-place column editor of a list in the forms designer. A double
// click on a selected list opens it over the list (CFMPane::BeginListEdit); while it is
// open it is the target, so the Edit and Record commands act on the list's columns: Clear
// and Delete remove the selected column (undoable), New adds one, Duplicate copies the
// selected one, the alignment commands align it, List Options opens the list's options.
// Clicks select a column (Ctrl: make it the elastic one), drag a column edge, the heading
// line or, with Ctrl, the top and bottom inset lines; Tab steps through the columns.
// Closing it sets the list's width to the total of its columns. While it is the target the
// Edit menu's record commands read New Column, Modify Column and so on; the pointer's shape
// shows what a press there takes hold of. The logic is in
// list_column_editor.h; this pane maps the window's events onto it. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "formdesign/list_column_editor.h"
#include "ui/framework/pane.h"

class CFMPane;

// The commands the editor takes on itself.
enum : std::int32_t {
  kColumnRight = 40,
  kColumnLeft = 41,
  kColumnCentre = 42,
  kColumnDecimal = 43,
  kNewColumn = 3008,
};

// The cursor resource a region shows: a column edge 128, the heading and inset lines 136,
// a column 354; 0 (the pane's own) elsewhere.
std::int32_t ListCursorOf(std::int16_t region);

class CListItemPane : public CPane {
 public:
  // Places the editor over list inside the designer pane and makes it the target.
  void InitListPane(CFMPane* designer, CListItem& list);
  CListItem& List() const { return *mList; }

  // The mouse in layout units relative to the list's top-left corner; the window's
  // clicks come here and tests call them.
  void Press(Point p, bool ctrl, std::int16_t clicks = 1);
  void Drag(Point p);
  void Release(Point p);

  // ---- CPane ----
  void Dispose() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Draw(const Rect& r) override;
  // New (a column), then the designer pane's entries.
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  // The cursor of the region under the pointer (ListCursorOf), not while a drag runs.
  void AdjustCursor(Point point, const CRegion* region) override;

 private:
  Point ToList(Point panePoint) const;
  // The column's heading, name, calculation, wrap and format in the Calculation dialog.
  bool EditColumn(CListColumn& column);
  void Changed();

  CFMPane* mDesigner = nullptr;
  CListItem* mList = nullptr;
  ListHit mDrag;  // what the press took hold of; region 0 when nothing
  Point mStart{0, 0};
  bool mCtrl = false;
  std::vector<std::int16_t> mSavedWidths;
};
