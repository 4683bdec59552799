// CFMPane: the editing surface of the forms designer (fm_doc.h). A scrolling pane that
// draws the page, the form area, its repeats on the sheet and the items of the current
// section at a zoom factor, and turns the mouse and the keys into selection changes and
// undoable tasks (designer_tasks.h): the arrow tool selects (click, Shift+click, marquee;
// Ctrl with the marquee counts items it touches), drags the selection and resizes by the
// handles; the other tools draw new items; the Edit menu cuts, copies, pastes, clears,
// duplicates and selects all; the arrow keys move the selection a unit (with Ctrl: resize
// it). Drags of items snap their edges to the edges of the other items while guides are
// shown (Ctrl reverses that). Its own coordinates are layout points times the zoom, so a
// pane point p is the layout point p / zoom. Main thread.
#pragma once

#include <array>
#include <cstdint>

#include "formdesign/designer_items.h"
#include "forms/form_layout.h"
#include "ui/framework/panorama.h"

class CFMDoc;
class CCMRuler;
class CStretchyText;
class CMouseTask;
class CTextItem;
class CContextMenu;
class CListItem;
class CListItemPane;
class COffscreenCanvas;

// Commands the pane handles (the others go to the document).
enum : std::int32_t {
  kFMCut = 18,
  kFMCopy = 19,
  kFMPaste = 20,
  kFMClear = 21,
  kFMSelectAll = 3006,
  kFMModify = 3009,
  kFMDelete = 3010,
  kFMDuplicate = 3011,
};

// Adds the designer pane's context menu entries (after a separator when the menu has
// items already).
void AddDesignerContextItems(CContextMenu& menu);

class CFMPane : public CPanorama {
 public:
  CFMDoc* doc = nullptr;  // the supervisor
  float zoom = 1.0f;      // 0.5 to 4
  std::int16_t tool = kArrowTool;
  std::int16_t previousTool = 0;
  bool toolForOneUse = false;  // the tool serves one item, then the arrow returns
  Point lastClick{0, 0};      // layout units; the paste point
  Point repeatOffset{0, 0};   // of Duplicate
  std::array<std::int32_t, 4> guides{-1, -1, -1, -1};  // x, y, x, y; -1 none
  CCMRuler* hRuler = nullptr;
  CCMRuler* vRuler = nullptr;

  void InitFMPane(CFMDoc* owner);

  // Layout units of a point of the pane.
  Point ToLayout(Point panePoint) const;
  // The item at a layout point and its hit code: a handle of a selected item first (front
  // to back), then the front-most item hit; null (code 0) when none.
  CFormItem* HitTest(Point layoutPoint, std::int16_t& code);
  // Makes a tool current; a drawing tool deselects every item.
  void SetTool(std::int16_t newTool, bool forOneUse);
  // Deselects every item but keep (null: all) and redraws.
  void DeselectAllBut(const CFormItem* keep);
  // Scrolls so that the item is in view; true when it scrolled.
  bool RevealItem(CFormItem& item);
  // Adds step to the zoom, kept within 0.5 to 4; the document lays the page out again.
  void ZoomBy(float step);
  void ClearGuides();
  // Edits a text item in place: an editor over it in the item's font takes the typing
  // (Return types a line end; the item grows and shrinks with the lines) until Enter, Tab,
  // a click, a tool change, a scroll or a save ends it. A text left empty is removed.
  void StartInPlaceEdit(CTextItem& item);
  void EndInPlaceEdit();
  // Insert Name: the document's insert-name list popped up under the text being edited; the
  // name chosen replaces the editor's selection as an embedded expression. Nothing without
  // an editor or a choice.
  void InsertName();
  CTextItem* EditedItem() const { return mEdited; }
  // Edits a list's columns in place (list_item_pane.h) until a click outside it, a scroll
  // or the window's end; closing sets the list's width to its columns' and selects it.
  void BeginListEdit(CListItem& list);
  void EndListEdit();
  CListItemPane* ListEditor() const { return mListEditor; }
  CStretchyText* Editor() const { return mEditor; }
  // Enables the Edit and Arrange commands the selection allows (the document's menu
  // update calls it).
  void UpdateEditMenus();

  // The mouse in layout units: pressed (with the keys held and the click count), moved
  // while held, released. Clicks and drags of the window come here; tests call them.
  void Press(Point layoutPoint, bool shift, bool ctrl, std::int16_t clicks = 1);
  void Drag(Point layoutPoint);
  void Release(Point layoutPoint);

  // Draws the layout of the update rectangle r (pane coordinates) onto canvas, whose
  // top-left is r's; forScreen adds the surroundings, the handles and the marquee.
  void DrawLayout(COffscreenCanvas& canvas, const Rect& r, bool forScreen);

  // ---- CPane ----
  void Dispose() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool ScrollWheel(bool vertical, std::int32_t amount) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Draw(const Rect& r) override;
  using CPanorama::ScrollByUnits;
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) override;
  // Cut, Copy, Paste, Select All, Modify, Delete, Duplicate, List Options, Type Style and
  // Visibility, as the menus enable them.
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;

 private:
  enum class Tracking { kNone, kMarquee, kMove, kResize, kCreate };
  FormItemList& Items() const;
  // Starts the tool's new item at the point, sized by the drag that follows.
  void BeginNewItem(Point p);
  void EndNewItem();
  void EndMarquee(Point p);
  void SelectNext(bool backwards);
  // The snapped point of a drag: the moved rectangle's edges (or a resized corner) within 3
  // units of another shown, unselected item's edge line up with it, and the guides light.
  Point SnapToGuides(Point proposed);
  void RunMouseTask(CMouseTask* task, Point p, Tracking kind);
  // The edited text item's height follows its editor's (command 8239).
  void FollowEditorHeight();

  Tracking mTracking = Tracking::kNone;
  CMouseTask* mTask = nullptr;  // the task being tracked (owned until handed on)
  CFormItem* mNewItem = nullptr;
  Point mStart{0, 0}, mPrevious{0, 0};
  Rect mMarquee{0, 0, 0, 0};
  bool mShift = false, mCtrl = false;
  Rect mDragBounds{0, 0, 0, 0};  // the dragged items' union when the drag began
  std::int16_t mHandle = 0;
  CStretchyText* mEditor = nullptr;
  CTextItem* mEdited = nullptr;
  CListItemPane* mListEditor = nullptr;
};
