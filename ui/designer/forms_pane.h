// CFormsPane: the editing surface of the window layout designer, filling the designer
// window. It draws the layout being designed (designer_layout.h) on a light background,
// each item as its real control, inert (inert_controls.h: built from the item as the window
// builds it, rebuilt when the item changes, hidden so that every click and key comes
// here), with its selection and grow handle drawn over it, and turns clicks,
// drags, keys and designer commands into changes of the layout; every change is posted to
// the supervisor (the designer document) as NotifyTask(null, kDesignerChanged). Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/designer/designer_layout.h"
#include "ui/framework/pane.h"

class CContextMenu;

constexpr std::int32_t kDesignerChanged = -1;    // NotifyTask: the layout changed
constexpr std::int32_t kDesignerSelection = -2;  // NotifyTask: only the selection changed
constexpr std::int32_t kDesignerEditItem = 992011;  // the single selected item's properties

class CFormsPane : public CPane {
 public:
  DesignerLayout layout;

  void InitFormsPane(CView* window, CBureaucrat* director, const Rect& frame);

  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Draw(const Rect& r) override;
  void Dispose() override;
  // The inert control that shows the item at index (built or rebuilt as the item stands);
  // null for items without one (pictures, tab panels).
  CPane* ItemControl(std::size_t index);
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  // Cut, Copy, Paste, Select All, Modify, Delete and Duplicate, as the menu bar enables them.
  void AddContextMenuItems(CContextMenu& menu);

  // The pointer pressed, moved with the button down and released (what clicks and moves
  // do; tests drive drags through them).
  void Press(Point point, bool shift, bool ctrl = false);
  void Drag(Point point);
  void Release(Point point);
  // The layout changed: redraw and tell the document, with an undoable task of that kind
  // (task.h) holding the layout as it was before.
  void PostChange(std::int16_t taskKind = 6);
  // The layout as it stands is the one the next change is undone to.
  void ResetUndoBase() { mUndoBase = layout.items; }

 private:
  enum class Tracking { kNone, kMove, kGrow, kBand };
  void DrawItem(const DesignerItem& item, CPane* control);
  // Each item's control, with the item and frame it was built for.
  struct ShownControl {
    CTemplate item;
    Rect frame;
    CPane* control = nullptr;
  };
  std::vector<ShownControl> mControls;
  // Cut, Copy and Paste through the clipboard (clip type "itms", or "fitm_v1" text lines).
  void ClipboardCommand(std::int32_t command);

  Tracking mTracking = Tracking::kNone;
  Point mStart, mLast;
  int mGrowing = -1;
  int mPressedUnselected = -1;  // an item a press selected (deselects the others if it did not move)
  bool mShift = false, mCtrl = false;
  Rect mDragged;  // the pressed item's alignment rectangle when the drag began
  Rect mBand;
  std::vector<DesignerItem> mUndoBase;

  friend class CLayoutTask;
};
