/*
 * Turns mouse, key and menu input into edits of a window layout, draws the result and reports to
 * the supervisor. A mouse gesture runs through Press, Drag and Release, which DoClick, MouseMoved
 * and DoMouseUp call with points in layout coordinates. An edit changes the layout first and then
 * goes through PostChange, which wraps the items as they were before in an undo task. An edit that
 * skipped it would be undone together with the next one. Drawing takes the items' real controls
 * from a cache kept by index, which is checked against the layout at each use.
 */
#include "ui/designer/forms_pane.h"

#include <algorithm>
#include <cmath>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/inert_controls.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/task.h"

namespace {

constexpr COLORREF kBackground = RGBColour(248, 248, 248);
constexpr COLORREF kGrey = RGBColour(102, 102, 102);
constexpr COLORREF kFace = RGBColour(225, 225, 225);
constexpr COLORREF kWhite = RGBColour(255, 255, 255);
constexpr COLORREF kBlack = RGBColour(0, 0, 0);
constexpr COLORREF kSelection = RGBColour(0, 90, 200);

constexpr std::int16_t kShift = 1, kCtrl = 2;

// The name the Undo item gives a command's change.
std::int16_t TaskKindOf(std::int32_t command) {
  switch (command) {
    case kDesignClear: return kTaskClear;
    case kDesignNew: return kTaskNewObject;
    case kDesignDuplicate: return kTaskDuplicate;
    case kDesignSort: return kTaskReorder;
    default: break;
  }
  // The two ranges rely on their command numbers staying consecutive, ends included. A command
  // that falls outside them and the cases above is named a formatting change.
  if (command >= kDesignToFront && command <= kDesignToBack) return kTaskReorder;
  if (command >= kDesignAlignLeft && command <= kDesignSnapToFrame) return kTaskAlign;
  return kTaskFormatting;
}

}  // namespace

void CFormsPane::InitFormsPane(CView* window, CBureaucrat* director, const Rect& r) {
  InitPane(window, director, std::int16_t(r.Width()), std::int16_t(r.Height()), r.left, r.top, ELASTIC, ELASTIC);
  wantsClicks = true;
  focusLevel = 2;
  drawsOwnBackground = true;
  // The layout starts out the size of the pane with its corner at 0, 0, whatever the pane's own
  // place in the window.
  layout.bounds = layout.visible = {0, 0, r.Width(), r.Height()};
  // Widths measured in the font the items' controls take for their text size.
  layout.measure = [this](const std::string& text, std::int16_t size) {
    // Only two font sizes occur: a text size of 9 is measured at 11, one of 14 at 12. The callback
    // holds the pane itself, which is sound because the layout is a member of it.
    CreateFont("Tahoma", size <= 11 ? 11.0f : 12.0f, 0);
    return std::int32_t(std::lround(TextWidth(text.data(), std::int32_t(text.size()))));
  };
}

// A change of the layout, undone and redone by exchanging the items with those it keeps.
class CLayoutTask : public CTask {
 public:
  CLayoutTask(CFormsPane& pane, std::vector<DesignerItem> other, std::int16_t kind)
      : mPane(pane), mOther(std::move(other)) {
    taskKind = kind;
  }
  void UndoTask() override {
    // After the exchange the task holds the items it has just replaced, so running it a second
    // time is the redo.
    std::swap(mPane.layout.items, mOther);
    // The base must follow the items put back. Otherwise the next change would keep a list from
    // before the undo.
    mPane.ResetUndoBase();
    mPane.Refresh();
    // A null task says that the layout changed but that there is nothing new to undo, so this task
    // stays the current one.
    if (mPane.supervisor) mPane.supervisor->NotifyTask(nullptr, kDesignerChanged, 0);
  }

 private:
  // Held by reference: the task must not be run once the pane is gone.
  CFormsPane& mPane;
  std::vector<DesignerItem> mOther;
};

// Called after the layout has changed, while mUndoBase still holds the items from before. If B is
// cleared from A and B, the task gets A and B and the base becomes A alone, so the task has to be
// made before the base is reset.
void CFormsPane::PostChange(std::int16_t taskKind) {
  Refresh();
  auto* task = new CLayoutTask(*this, mUndoBase, taskKind);
  ResetUndoBase();
  // The supervisor takes the task over. Without one nobody would, so it is disposed of here.
  if (supervisor) supervisor->NotifyTask(task, kDesignerChanged, 0);
  else task->Dispose();
}

bool CFormsPane::DoClick(Point point, const CMachineEvent& event) {
  BecomeTarget();
  // Adding the origin turns a point in the pane into one in the layout: with originV at 100, a
  // click at 20 is at 120.
  Press({point.x + originH, point.y + originV}, IsModifierDown(event, kShift), IsModifierDown(event, kCtrl | 4));
  // The second press of a double click has run through Press as well, so the item is already
  // selected when its properties open.
  if (gClickCount == 2) DoCommand(kDesignerEditItem);
  return true;
}

void CFormsPane::MouseMoved(Point point, const CRegion* region) {
  // The button is tested too, so that a move arriving after it came up does not drag the items
  // along.
  if (mTracking != Tracking::kNone && gMouseButtonDown) {
    Drag({point.x + originH, point.y + originV});
    return;
  }
  CPane::MouseMoved(point, region);
}

void CFormsPane::DoMouseUp(const CMachineEvent& event) {
  if (mTracking != Tracking::kNone) Release({event.where.x + originH, event.where.y + originV});
}

void CFormsPane::Press(Point p, bool shift, bool ctrl) {
  mStart = mLast = p;
  mShift = shift;
  mCtrl = ctrl;
  mPressedUnselected = -1;
  const int index = layout.ItemAt(p);
  if (index < 0) {
    layout.ClickBackground(p, shift);
    mTracking = Tracking::kBand;
    mBand = {p.x, p.y, p.x, p.y};
  } else if (shift && layout.items[std::size_t(index)].Selected()) {
    // Shift on a selected item is a click and nothing more. No tracking starts, so the selection
    // cannot be moved by it.
    layout.ClickItem(index, true);
    mTracking = Tracking::kNone;
  } else {
    const bool wasSelected = layout.items[std::size_t(index)].Selected();
    if (!wasSelected) mPressedUnselected = index;
    layout.items[std::size_t(index)].state |= kItemSelected;
    // Pressing an item that is already selected keeps the others selected, so that a group can be
    // dragged by any of its items.
    if (!shift && !wasSelected) layout.DeselectAllExcept(index);
    mGrowing = layout.InGrowHandle(index, p) ? index : -1;
    // The rectangle as it was at the press. Snapping measures from here and from mStart, so that
    // it does not build up from step to step.
    mDragged = layout.AlignRect(layout.items[std::size_t(index)]);
    mTracking = mGrowing >= 0 ? Tracking::kGrow : Tracking::kMove;
  }
  Refresh();
}

void CFormsPane::Drag(Point p) {
  // Keeps the gesture within the pane, even when the pointer leaves it with the button down.
  p.x = std::clamp(p.x, frame.left, frame.right);
  p.y = std::clamp(p.y, frame.top, frame.bottom);
  const DesignerGuides guidesBefore = layout.guides;
  if (mTracking == Tracking::kMove) p = layout.SnapToGuides(p, mStart, mDragged, false, mCtrl);
  if (mTracking == Tracking::kGrow) {
    // The moving corner snaps; the pointer keeps its place on the handle.
    const Point corner{mDragged.right + p.x - mStart.x, mDragged.bottom + p.y - mStart.y};
    // The correction of the corner is passed on to the pointer. With the right edge at 200, a
    // press at 197 and the pointer now at 207, the corner is at 210. If it snaps to 212, the point
    // becomes 209, which is 12 from the press, just what the edge needs.
    const Point snapped = layout.SnapToGuides(corner, mStart, mDragged, true, mCtrl);
    p = {p.x + snapped.x - corner.x, p.y + snapped.y - corner.y};
  }
  if (!(layout.guides == guidesBefore)) Refresh();
  switch (mTracking) {
    case Tracking::kMove: layout.MoveSelection(p.x - mLast.x, p.y - mLast.y); break;
    case Tracking::kGrow: layout.Grow(mGrowing, p.x - mLast.x, p.y - mLast.y); break;
    case Tracking::kBand:
      mBand = {std::min(mStart.x, p.x), std::min(mStart.y, p.y), std::max(mStart.x, p.x), std::max(mStart.y, p.y)};
      break;
    case Tracking::kNone: return;
  }
  // The snapped point is kept, not the pointer's, because it is where the items really are. After
  // a press at 100, a pointer at 102 snapped back to 100 leaves 100 here, and going on to 110
  // without a snap moves the items by 10.
  mLast = p;
  Refresh();
}

void CFormsPane::Release(Point p) {
  // A release where the press was, with no move between, moves nothing (snapping would
  // otherwise carry the item onto a guide nearby).
  if (p != mStart || mLast != mStart) Drag(p);
  // Read only after the last Drag, which still needs the tracking mode to know what to move.
  const Tracking was = mTracking;
  mTracking = Tracking::kNone;
  layout.guides = {};
  if (was == Tracking::kBand) {
    layout.SelectInBand(mBand, mShift);
    mBand = {};
    Refresh();
    if (supervisor) supervisor->NotifyTask(nullptr, kDesignerSelection, 0);
    return;
  }
  // A drag that ends where it began leaves no undo step and does not mark the document.
  if (mLast != mStart) {
    PostChange(was == Tracking::kGrow ? kTaskResize : kTaskMove);
    return;
  }
  if (supervisor) supervisor->NotifyTask(nullptr, kDesignerSelection, 0);
}

void CFormsPane::DoKeyDown(std::int16_t key, const CMachineEvent& event) {
  const bool shift = IsModifierDown(event, kShift), ctrl = IsModifierDown(event, kCtrl | 4);
  if (key >= 28 && key <= 31) {
    // Keys 28 to 31 are left, right, up and down, one step each. When Shift and Ctrl are both
    // held, Shift wins.
    const std::int32_t dh = key == 28 ? -1 : key == 29 ? 1 : 0, dv = key == 30 ? -1 : key == 31 ? 1 : 0;
    if (shift) layout.NudgeNearEdges(dh, dv);
    else if (ctrl) layout.NudgeFarEdges(dh, dv);
    else layout.MoveSelection(dh, dv);
    PostChange(shift || ctrl ? kTaskResize : kTaskMove);
    return;
  }
  switch (key) {
    case 3: DoCommand(kDesignerEditItem); return;
    case 8: case 127: DoCommand(kDesignClear); return;
    case 9:
      layout.SelectNext(shift);
      Refresh();
      return;
    case 'N': case 'n': DoCommand(kDesignNew); return;
    default: break;
  }
  // The digit is added to the first layer command, so 0 shows all layers and 4 picks the fourth
  // command after it.
  if (key >= '0' && key <= '9') {
    DoCommand(kDesignAllLayers + (key - '0'));
    return;
  }
  CPane::DoKeyDown(key, event);
}

void CFormsPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kDesignerEditItem) {
    if (supervisor) supervisor->DoCommand(command, a, b);
    return;
  }
  if (command == kDesignCut || command == kDesignCopy || command == kDesignPaste || command == kDesignSelectionDefs ||
      command == kDesignLayerDefs) {
    ClipboardCommand(command);
    return;
  }
  // The layout carries the command out here and answers whether it knew it. What it does not know
  // goes on to the base pane, with both arguments.
  if (!layout.DoCommand(command)) {
    CPane::DoCommand(command, a, b);
    return;
  }
  // These commands change what is shown, not the items, so they get no undo step and leave the
  // document unmodified.
  if (command >= kDesignAllLayers && command <= kDesignAllLayers + 10) {
    Refresh();
    return;
  }
  PostChange(TaskKindOf(command));
}

void CFormsPane::ClipboardCommand(std::int32_t command) {
  MClipboard* clipboard = gControls ? &gControls->Clipboard() : nullptr;
  if (!clipboard) return;
  if (command == kDesignSelectionDefs || command == kDesignLayerDefs) {
    const std::string defs = command == kDesignSelectionDefs ? layout.SelectionDefs() : layout.LayerDefs();
    if (!defs.empty()) clipboard->SetText(defs);
    else if (!HeadlessFlag) SysBeep();
    return;
  }
  if (command == kDesignCut || command == kDesignCopy) {
    const std::string clip = layout.CopySelection();
    if (clip.empty()) return;
    clipboard->SetData(kItemsClipFormat, clip);
    // The copy is on the clipboard before the items go. Clearing through DoCommand gives the cut
    // its undo step, under the name of Clear.
    if (command == kDesignCut) DoCommand(kDesignClear);
    return;
  }
  // The designer's own format comes first. When it is there the text is not tried, even if no item
  // could be pasted from it.
  if (std::optional<std::string> clip = clipboard->GetData(kItemsClipFormat)) {
    if (layout.PasteClip(*clip) > 0) PostChange(kTaskPaste);
    return;
  }
  if (std::optional<std::string> text = clipboard->GetText()) {
    std::string bad;
    // One text can do both: the definitions that could be read are pasted as a single change, and
    // a bad one is still reported.
    if (layout.PasteText(*text, bad) > 0) PostChange(kTaskPaste);
    if (!bad.empty()) {
      LogMessage("[ERROR] Bad item definition on clipboard: %s", bad.c_str());
      if (!HeadlessFlag) SysBeep();
    }
  }
}

void CFormsPane::UpdateMenus() {
  CPane::UpdateMenus();
  SetListButtonTitles("Control", false);
  EnableMenuCommand(kDesignNew);
  // Any text enables Paste, since it is not parsed until the command runs.
  if (MClipboard* clipboard = gControls ? &gControls->Clipboard() : nullptr;
      clipboard && (clipboard->GetData(kItemsClipFormat) || clipboard->GetText()))
    EnableMenuCommand(kDesignPaste);
  if (layout.CountSelected() > 0) {
    EnableMenuCommand(kDesignCut);
    EnableMenuCommand(kDesignCopy);
    EnableMenuCommand(kDesignClear);
    EnableMenuCommand(kDesignDuplicate);
  }
  if (!layout.items.empty()) {
    EnableMenuCommand(kDesignSelectAll);
    EnableMenuCommand(kDesignSort);
  }
}

void CFormsPane::ShowContextMenu(Point point, const CMachineEvent&) {
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  AddContextMenuItems(*menu);
  // Gives 0 when nothing was chosen. The menu is disposed of before the command runs, as that may
  // open a window of its own.
  const std::int32_t command = menu->Show(LocalToScreen(point));
  menu->Dispose();
  if (command) DoCommand(command);
}

void CFormsPane::AddContextMenuItems(CContextMenu& menu) {
  // Each 0 stands for a dividing line.
  menu.AddItems({kDesignCut, kDesignCopy, kDesignPaste, 0, kDesignSelectAll, 0, 3009, 3010, kDesignDuplicate});
}

void CFormsPane::Draw(const Rect&) {
  SetForeColour(kBackground, 1.0f);
  FillRect(frame);
  for (std::size_t i = 0; i < layout.items.size(); ++i) {
    const DesignerItem& item = layout.items[i];
    // An item of kind 16 is drawn even while its layer is hidden.
    if (layout.Shown(item) || item.item.kind == 16) DrawItem(item, ItemControl(i));
  }
  for (std::size_t i = layout.items.size(); i < mControls.size(); ++i)
    if (mControls[i].control) mControls[i].control->Dispose();
  // The cache shrinks only here. After a Clear that takes 5 items to 4, the last control goes,
  // while those whose index now belongs to another item are rebuilt by ItemControl.
  if (mControls.size() > layout.items.size()) mControls.resize(layout.items.size());
  // The snap guides across the pane.
  const DesignerGuides& g = layout.guides;
  SetForeColour(RGBColour(208, 0, 0), 1.0f);
  // A negative position means that there is no guide.
  for (std::int32_t x : {g.v1, g.v2})
    if (x >= 0) MoveTo(x, frame.top), LineTo(x, frame.bottom);
  for (std::int32_t y : {g.h1, g.h2})
    if (y >= 0) MoveTo(frame.left, y), LineTo(frame.right, y);
  if (!mBand.IsEmpty()) {
    SetForeColour(RGBColour(128, 128, 255), 0.5f);
    FillRect(mBand);
    SetForeColour(RGBColour(0, 0, 128), 1.0f);
    SetPenWidth(2);
    FrameRect(mBand);
    SetPenWidth(1);
  }
}

CPane* CFormsPane::ItemControl(std::size_t index) {
  if (index >= layout.items.size()) return nullptr;
  if (mControls.size() < layout.items.size()) mControls.resize(layout.items.size());
  const DesignerItem& d = layout.items[index];
  ShownControl& shown = mControls[index];
  // The kept copy of item and frame decides, so a change made by any route is noticed, and so is
  // another item moving to this index.
  if (shown.control && shown.item == d.item && shown.frame == d.frame) return shown.control;
  if (shown.control) shown.control->Dispose();
  shown = {d.item, d.frame, nullptr};
  // The result stays null when the supervisor is not a form, and DrawItem then draws a plain frame
  // or tabs. It is tried again at the next call.
  if (auto* form = dynamic_cast<CForm*>(supervisor)) shown.control = MakeInertControl(this, *form, d.item, d.frame);
  return shown.control;
}

void CFormsPane::Dispose() {
  // The controls were made for this pane, so they go before it does.
  for (ShownControl& shown : mControls)
    if (shown.control) shown.control->Dispose();
  mControls.clear();
  CPane::Dispose();
}

void CFormsPane::DrawItem(const DesignerItem& d, CPane* control) {
  const CTemplate& t = d.item;
  const Rect& f = d.frame;
  // One pixel less on the right and at the bottom, so that the outline falls inside the item's
  // frame.
  const Rect r{f.left, f.top, f.right - 1, f.bottom - 1};
  const auto text = [this](const std::string& s, const Rect& where, char align) {
    SetForeColour(kBlack, 1.0f);
    DrawText(s.data(), std::int16_t(std::min<std::size_t>(s.size(), 255)), where, align);
  };
  if (control) {
    DrawInertControl(*control);
    Prepare();  // back to the pane's own drawing
    // Texts show their extent; pictures always show their frame.
    if ((t.kind == 7 || t.kind == 12) && !d.Selected()) {
      SetForeColour(kGrey, 1.0f);
      FrameRect(r);
    }
  } else if (t.kind == 16) {
    SetForeColour(kFace, 1.0f);
    FillRect({f.left, f.top, f.right, f.top + 24});
    SetForeColour(kGrey, 1.0f);
    FrameRect({f.left, f.top, f.right, f.top + 24});
    std::int32_t x = f.left;
    std::size_t from = 0;
    while (from < t.text.size()) {
      // Titles are split at semicolons: "One;Two" gives two tabs, and after the last one from lies
      // past the end and stops the loop. An empty title ends the row, so "A;;B" shows only A.
      const std::size_t end = std::min(t.text.find(';', from), t.text.size());
      const std::string title = t.text.substr(from, end - from);
      if (title.empty()) break;
      const std::int32_t w = std::int32_t(TextWidth(title.data(), std::int32_t(title.size()))) + 32;
      SetForeColour(kGrey, 1.0f);
      FrameRect({x, f.top, x + w, f.top + 24});
      text(title, {x, f.top, x + w, f.top + 24}, kAlignCentre);
      x += w;
      from = end + 1;
    }
  } else {  // pictures and kinds without a control of their own: their place
    SetForeColour(kGrey, 1.0f);
    FrameRect(r);
  }
  // Item numbers at the top left, IDs at the top right, each in a small framed box.
  const auto tag = [&](const std::string& label, std::int32_t width, bool atRight, COLORREF frameColour) {
    const std::int32_t left = atRight ? f.right - width : f.left;
    const Rect box{left, f.top, left + width, f.top + std::int32_t(std::lround(13 * layout.scale))};
    SetForeColour(kWhite, 1.0f);
    FillRect(box);
    SetForeColour(frameColour, 1.0f);
    FrameRect(box);
    text(label, box, kAlignCentre);
  };
  if (TheDesignerSettings().showZOrder) {
    // The position comes from the address, so d must be an element of layout.items and never a
    // copy. Numbers shown start at 1.
    const int n = int(&d - layout.items.data()) + 1;
    // Allows 9 units for each digit and 4 for the margins. Number 8 gets 13 units, and 9 already
    // gets 22, as the logarithm is taken of n + 2.
    const std::int32_t width = std::int32_t(std::lround((std::ceil(std::log10(n + 2.0)) * 9 + 4) * layout.scale));
    tag(std::to_string(n), width, false, t.kind == 6 || t.kind == 8 ? RGBColour(208, 0, 0) : RGBColour(127, 127, 127));
  }
  if (TheDesignerSettings().showIdent && !t.itemID.empty()) {
    const std::int32_t width = std::int32_t(TextWidth(t.itemID.data(), std::int32_t(t.itemID.size())) + std::lround(10 * layout.scale));
    tag(t.itemID, width, true, RGBColour(64, 64, 64));
  }
  // The selection is drawn last, so its outline and handle lie over the labels.
  if (!d.Selected()) return;
  SetForeColour(kSelection, 1.0f);
  FrameRect(r);
  const std::int32_t handle = std::int32_t(std::lround(6 * layout.scale));
  FillRect({f.right - handle, f.bottom - handle, f.right, f.bottom});
}
