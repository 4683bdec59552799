/*
 * Lets the user edit a form's items with mouse and keyboard at a zoom, and draws the form. Mouse
 * points arrive in pixels and are turned into layout units; Press then chooses a tracking kind and
 * a mouse task, Drag feeds that task, and Release ends it and either disposes of it or hands it to
 * the document as the current task. Key and menu commands build tasks in the same way, without
 * tracking. Texts and lists are edited in panes laid over the form, which are closed before a
 * press or a scroll goes on. The document owns the items, so the pointers kept here are valid only
 * while the item stays in its list.
 */
#include "formdesign/fm_pane.h"

#include <algorithm>
#include <cmath>

#include "controls/picture.h"
#include "controls/stretchy_text.h"
#include "formdesign/cm_ruler.h"
#include "formdesign/designer_names.h"
#include "formdesign/designer_tasks.h"
#include "formdesign/fm_doc.h"
#include "formdesign/item_properties_window.h"
#include "formdesign/item_clip.h"
#include "formdesign/list_item_pane.h"
#include "forms/field_item.h"
#include "forms/pict_item.h"
#include "forms/text_item.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "output/canvas.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/task.h"
#include "ui/framework/window.h"

namespace {

constexpr COLORREF kPaperColour = RGBColour(248, 248, 248);
constexpr COLORREF kWhite = RGBColour(255, 255, 255);
constexpr COLORREF kFormFrame = RGBColour(192, 192, 192);
constexpr COLORREF kBlack = RGBColour(0, 0, 0);
constexpr COLORREF kGuideColour = RGBColour(208, 0, 0);
constexpr COLORREF kMarqueeFill = RGBColour(128, 128, 255);
constexpr COLORREF kMarqueeFrame = RGBColour(0, 0, 128);
constexpr COLORREF kNumberColour = RGBColour(0, 0, 200);
constexpr std::int32_t kSnapTolerance = 3;
constexpr float kMinZoom = 0.5f, kMaxZoom = 4.0f;
constexpr std::int16_t kShiftKey = 1, kCtrlKeys = 2 | 4;
constexpr std::int16_t kBackspace = 8, kTab = 9, kEnterCharacter = 3, kReturnCharacter = 13, kDeleteCharacter = 127;
// The longest text typed in place; the notice bits a field puts on its item number.
constexpr std::int32_t kTextEditLimit = 4000;
constexpr std::int32_t kEditorNoticeBits = 0x74000000;

// Null when there are no controls, so a caller that reads from the clipboard has to check it
// first.
MClipboard* Clipboard() { return gControls ? &gControls->Clipboard() : nullptr; }

// The pixel of a layout coordinate at the zoom.
std::int32_t Pixel(std::int32_t layout, float zoom) { return std::int32_t(std::lround(layout * zoom)); }

// A negative amount shrinks the rectangle, as RevealItem does to keep a margin.
Rect Grow(const Rect& r, std::int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Edges that only touch count as meeting, so an item without width or height, such as a level
// line, can still be found.
bool Meets(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Encloses(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

}  // namespace

void CFMPane::InitFMPane(CFMDoc* owner) {
  doc = owner;
  wantsClicks = true;
  focusLevel = 2;
  drawsOwnBackground = true;
  zoom = std::max(1.0f, float(std::ceil(UIScaleFactor())));
}

// The list editor is closed first, because EndListEdit still uses the pane as a live target. The
// text editor's callback is removed before the base class disposes of the subpanes, so it cannot
// call back into a pane that is being taken down.
void CFMPane::Dispose() {
  EndListEdit();
  // The editor goes with the pane's subpanes.
  if (mEditor) mEditor->onDispose = nullptr;
  mEditor = nullptr;
  mEdited = nullptr;
  if (mTask) mTask->Dispose();
  mTask = nullptr;
  CPanorama::Dispose();
}

FormItemList& CFMPane::Items() const { return doc->Items(); }

// Rounds down rather than towards zero, so that points left of or above the origin stay on their
// own side: at zoom 2, pixel -1 becomes -1 and not 0.
Point CFMPane::ToLayout(Point p) const {
  return {std::int32_t(std::floor(p.x / zoom)), std::int32_t(std::floor(p.y / zoom))};
}

// Searches from the end of the list, since later items are drawn over earlier ones. The first pass
// looks only for handles of selected items, so that a handle can be grabbed even where another
// item lies on top of it. The second takes the topmost shown item that is hit at all. With no hit
// the result is null and code is 0.
CFormItem* CFMPane::HitTest(Point p, std::int16_t& code) {
  code = 0;
  const DesignerView view = doc->View();
  // Keeps the handles about 3 pixels in size whatever the zoom: 6 layout units at zoom 0.5, 3 at
  // zoom 1, and 1 at zoom 4, where 0.75 is rounded up.
  const std::int32_t handleSize = std::max(1, std::int32_t(std::lround(3 / zoom)));
  FormItemList& items = Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CFormItem& item = **it;
    if (!item.IsSelected() || !ItemShown(item, view)) continue;
    const std::int16_t c = item.HitTest(p.x, p.y, handleSize);
    if (IsHandleCode(c)) {
      code = c;
      return &item;
    }
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CFormItem& item = **it;
    if (!ItemShown(item, view)) continue;
    if (const std::int16_t c = item.HitTest(p.x, p.y, handleSize)) {
      code = c;
      return &item;
    }
  }
  return nullptr;
}

// An open text edit is stored before the tool changes. Choosing the current tool again, or the
// arrow, keeps the selection; another drawing tool clears it. The arrow is never for one use, and
// previousTool holds the last tool that was not the arrow.
void CFMPane::SetTool(std::int16_t newTool, bool forOneUse) {
  EndInPlaceEdit();
  if (newTool != tool && newTool != kArrowTool) DeselectAllBut(nullptr);
  if (tool != kArrowTool) previousTool = tool;
  tool = newTool;
  toolForOneUse = forOneUse && newTool != kArrowTool;
}

// With null, nothing stays selected. A given item ends up selected even if it was not before.
void CFMPane::DeselectAllBut(const CFormItem* keep) {
  for (Owned<CFormItem>& item : Items()) item->selected = item.get() == keep;
  Refresh();
}

// Scrolls just far enough to bring the item inside the frame less a margin of 20 pixels, and tells
// whether it had to scroll. If the item is too large to fit, its left and top edges take
// precedence when they lie outside. With a frame starting at 0 and an item at pixel 5, dx is 5 -
// 20 = -15.
bool CFMPane::RevealItem(CFormItem& item) {
  const Rect b = ItemBounds(item);
  const Rect shown = Grow(frame, -20);
  const Rect r{Pixel(b.left, zoom), Pixel(b.top, zoom), Pixel(b.right, zoom), Pixel(b.bottom, zoom)};
  const std::int32_t dx = r.left < shown.left ? r.left - shown.left : r.right > shown.right ? r.right - shown.right : 0;
  const std::int32_t dy = r.top < shown.top ? r.top - shown.top : r.bottom > shown.bottom ? r.bottom - shown.bottom : 0;
  if (dx == 0 && dy == 0) return false;
  ScrollTo({position.x + dx, position.y + dy}, true);
  return true;
}

// Refused while a text is edited, because the editor's box and font scale were worked out for the
// zoom at which it opened. A step beyond the limits is clamped, and if that leaves the zoom as it
// was, the page is not laid out again.
void CFMPane::ZoomBy(float step) {
  if (mEditor) return;
  const float next = std::clamp(zoom + step, kMinZoom, kMaxZoom);
  if (next == zoom) return;
  zoom = next;
  doc->LayOutPage();
  Refresh();
}

// A guide of -1 is not shown. Returning early when all four are unset saves a redraw.
void CFMPane::ClearGuides() {
  if (guides == std::array<std::int32_t, 4>{-1, -1, -1, -1}) return;
  guides = {-1, -1, -1, -1};
  Refresh();
}

// Any edit already open is ended first, which may take an emptied item out of the list. The
// document's current task is dropped as well, so no earlier step can be undone while the editor
// points at the item.
void CFMPane::StartInPlaceEdit(CTextItem& item) {
  EndInPlaceEdit();
  doc->SetTask(nullptr);
  mEdited = &item;
  // Over the item at the zoom, a little larger than its box, in its font and alignment.
  const Rect b = ItemBounds(item);
  // The offset grows with the zoom: 0 at zoom 1, 2 pixels at zoom 2, 6 at zoom 4. An item whose
  // left edge is 10 gets an editor starting at 10 * 2 + 2 = 22 at zoom 2.
  const std::int32_t shift = std::int32_t(std::lround(2 * (zoom - 1)));
  const Rect r{Pixel(b.left, zoom) + shift, Pixel(b.top, zoom) + shift - 2, Pixel(b.right, zoom) + shift + 4,
               Pixel(b.bottom, zoom) + shift + 4};
  const char justification = item.alignment == kAlignCentre ? 'C' : item.alignment == kAlignLeft ? 'L' : 'R';
  auto* editor = new CStretchyText;
  mEditor = editor;
  // Covers the case where something other than EndInPlaceEdit disposes of the editor. The
  // comparison keeps an old editor's callback from clearing the pointers of a newer one.
  editor->onDispose = [this, editor] {
    if (mEditor == editor) {
      mEditor = nullptr;
      mEdited = nullptr;
    }
  };
  editor->InitStretchy(this, this, r, justification, kTextEditLimit, item.text);
  // Takes the UI scale out of the zoom, so zoom 2 on a display scaled by 2 gives a font scale of
  // 1. A factor of 0 would divide by zero, so the plain zoom is used then.
  const double scale = UIScaleFactor() > 0 ? zoom / UIScaleFactor() : zoom;
  editor->SetFont(LayoutFontName(&doc->layout.fonts, item.font), item.size, scale, std::uint16_t(item.style));
}

void CFMPane::InsertName() {
  if (!mEditor) return;
  const std::vector<std::string> names = doc->InsertNames();
  const Hmenu menu = NewInsertNameMenu(names);
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(mEditor), 0);
  DisposeMenu(menu);
  // Choices count from 1, and a group separator is no name. The editor is looked at again because
  // it may have gone while the menu was open.
  if (chosen < 1 || std::size_t(chosen) > names.size() || names[chosen - 1] == kNameGroupSeparator || !mEditor) return;
  mEditor->InsertText(EmbeddedName(names[chosen - 1]));
}

// Stores the typed text in the item and closes the editor. Both members are cleared before
// anything else, so a nested call finds no edit and returns at once. An item left without text is
// destroyed here, so callers have to look items up after this call, not before it.
void CFMPane::EndInPlaceEdit() {
  if (!mEditor) return;
  CStretchyText* editor = mEditor;
  CTextItem* item = mEdited;
  mEditor = nullptr;
  mEdited = nullptr;
  const std::string text = editor->GetText();
  // The members are already cleared, so the callback has nothing left to do.
  editor->onDispose = nullptr;
  editor->Dispose();
  // The item may have been removed while it was being edited. PositionOf gives 0 for a pointer
  // that is not in the list, and only a listed item is touched.
  if (PositionOf(Items(), item) != 0) {
    if (text != item->text) doc->SetDirty();
    item->text = text;
    // A text left empty is no item.
    if (text.empty()) TakeItem(Items(), item);
  }
  // The editor had the keys, so the pane has to take them back for shortcuts and arrow keys to
  // work.
  BecomeTarget();
  Refresh();
}

// Runs when the editor reports a new size and gives the item the matching height, keeping its top
// edge in place.
void CFMPane::FollowEditorHeight() {
  if (!mEditor || !mEdited || PositionOf(Items(), mEdited) == 0) {
    LogMessage("[FAIL]  no text is edited in place (CFMPane::DoCommand)");
    return;
  }
  // The editor is 6 pixels taller than the box it edits.
  mEdited->NormaliseRect();
  // The 6 comes from StartInPlaceEdit, which starts the editor 2 pixels higher and ends it 4
  // pixels lower than the shifted item. An editor 38 pixels high at zoom 2 gives (38 - 6) / 2 =
  // 16. The height never falls below 1.
  const std::int32_t height = std::max<std::int32_t>(1, std::int32_t(std::lround((mEditor->height - 6) / zoom)));
  if (mEdited->rect.bottom - mEdited->rect.top == height) return;
  mEdited->rect.bottom = mEdited->rect.top + height;
  doc->SetDirty();
  Refresh();
}

// ---- Mouse ----

bool CFMPane::DoClick(Point point, const CMachineEvent& event) {
  BecomeTarget();
  Press(ToLayout(point), IsModifierDown(event, kShiftKey), IsModifierDown(event, kCtrlKeys), gClickCount);
  return true;
}

void CFMPane::MouseMoved(Point point, const CRegion* region) {
  // The point has to be moved by the pane's origin before ToLayout or the rulers can use it;
  // DoMouseUp does the same with its event. The points DoClick passes on are used as they come.
  const Point own{point.x + originH, point.y + originV};
  if (hRuler) hRuler->ShowHairline(own.x - frame.left);
  if (vRuler) vRuler->ShowHairline(own.y - frame.top);
  if (mTracking != Tracking::kNone && gMouseButtonDown) {
    Drag(ToLayout(own));
    return;
  }
  CPanorama::MouseMoved(point, region);
}

void CFMPane::DoMouseUp(const CMachineEvent& event) {
  if (mTracking != Tracking::kNone) Release(ToLayout({event.where.x + originH, event.where.y + originV}));
}

// Start and previous point are the same at first, so the first Drag measures from the press. The
// pane owns the task until Release disposes of it or hands it to the document.
void CFMPane::RunMouseTask(CMouseTask* task, Point p, Tracking kind) {
  mTask = task;
  mTracking = kind;
  mStart = mPrevious = p;
  mTask->BeginTracking(p);
}

// Turns a press into an edit, a new item, a marquee, a resize or a move. Open editors are closed
// before any hit test, because closing them can remove or resize items. The modifier keys are
// stored here and hold for the whole drag, whatever is pressed or let go later.
void CFMPane::Press(Point p, bool shift, bool ctrl, std::int16_t clicks) {
  // Has to be read before EndInPlaceEdit, which clears mEditor.
  const bool wasEditing = mEditor != nullptr;
  EndInPlaceEdit();
  EndListEdit();
  // A click commits the last change: Undo reaches only what follows.
  doc->SetTask(nullptr);
  if (mTask) mTask->Dispose();
  mTask = nullptr;
  mTracking = Tracking::kNone;
  mShift = shift;
  mCtrl = ctrl;
  repeatOffset = {0, 0};
  lastClick = p;
  // With the text tool, a press on an existing text edits it instead of putting a new one on top.
  if (tool == kTextTool) {
    std::int16_t code = 0;
    if (auto* text = dynamic_cast<CTextItem*>(HitTest(p, code))) {
      StartInPlaceEdit(*text);
      return;
    }
    // A click that only ended the editing of a text does not start another.
    if (wasEditing && toolForOneUse) return;
  }
  if (tool != kArrowTool) {
    BeginNewItem(p);
    return;
  }
  std::int16_t code = 0;
  CFormItem* hit = HitTest(p, code);
  if (!hit) {
    // Shift keeps the selection, since EndMarquee then toggles the items in the band instead of
    // starting afresh.
    if (!shift) DeselectAllBut(nullptr);
    mMarquee = {p.x, p.y, p.x, p.y};
    RunMouseTask(new CMarquee(&mMarquee), p, Tracking::kMarquee);
    return;
  }
  if (IsHandleCode(code)) {
    // Ctrl limits the resize to the item whose handle was taken; otherwise the whole selection is
    // resized along with it.
    std::vector<CFormItem*> resized = ctrl ? std::vector<CFormItem*>{hit} : SelectedItems(Items());
    mHandle = code;
    mDragBounds = ItemBounds(*hit);
    RunMouseTask(new CResizeTask(Items(), this, std::move(resized), code), p, Tracking::kResize);
    return;
  }
  if (clicks >= 2 && ctrl) {
    // Ctrl with a double click: the item's tips and link.
    if (EditItemProperties(*hit)) doc->SetDirty();
    return;
  }
  // Shift adds or removes one item. A plain press on an item that is already selected leaves the
  // others selected, so that a group can be dragged by any of its members.
  if (shift) {
    hit->selected = !hit->selected;
    Refresh();
  } else if (!hit->IsSelected()) {
    DeselectAllBut(hit);
  }
  // A press with Shift that has just deselected the item starts no drag.
  if (!hit->IsSelected()) return;
  // A double click opens the editor that belongs to the item's kind. Other kinds fall through and
  // start a move like a single click.
  if (clicks >= 2 && !shift) {
    if (auto* field = dynamic_cast<CFieldItem*>(hit)) {
      doc->EditField(*field);
      return;
    }
    if (auto* picture = dynamic_cast<CPictItem*>(hit)) {
      doc->EditPicture(*picture);
      return;
    }
    if (auto* text = dynamic_cast<CTextItem*>(hit)) {
      StartInPlaceEdit(*text);
      return;
    }
    if (auto* list = dynamic_cast<CListItem*>(hit)) {
      BeginListEdit(*list);
      return;
    }
  }
  std::vector<CFormItem*> moved = SelectedItems(Items());
  // Needs at least one selected item, which the check of the hit item above provides. The loop
  // then widens the bounds to hold the whole selection, so that SnapToGuides aligns the outer
  // edges of the group and not those of single items.
  mDragBounds = ItemBounds(*moved.front());
  for (CFormItem* item : moved) {
    const Rect b = ItemBounds(*item);
    mDragBounds = {std::min(mDragBounds.left, b.left), std::min(mDragBounds.top, b.top),
                   std::max(mDragBounds.right, b.right), std::max(mDragBounds.bottom, b.bottom)};
  }
  RunMouseTask(new CMoveTask(Items(), this), p, Tracking::kMove);
}

void CFMPane::Drag(Point p) {
  if (mTracking == Tracking::kNone || !mTask) return;
  if (mTracking == Tracking::kMove || mTracking == Tracking::kResize || mTracking == Tracking::kCreate)
    p = SnapToGuides(p);
  // Compared after snapping, so small movements of the mouse that snap to the same point do not
  // reach the task.
  if (p == mPrevious) return;
  mTask->KeepTracking(p, mPrevious, mStart);
  if (mTracking == Tracking::kMarquee) {
    mMarquee = static_cast<CMarquee*>(mTask)->Band();
    Refresh();
  }
  mPrevious = p;
}

// Ends the drag and settles who owns the task. The point is snapped while mTracking is still set,
// because SnapToGuides depends on it. Task and tracking kind are then moved to locals before the
// switch, so that whatever the endings call finds no drag in progress.
void CFMPane::Release(Point p) {
  if (mTracking == Tracking::kNone || !mTask) return;
  if (mTracking != Tracking::kMarquee) p = SnapToGuides(p);
  mTask->EndTracking(p, mPrevious, mStart);
  lastClick = p;
  const Tracking kind = mTracking;
  CMouseTask* task = mTask;
  mTask = nullptr;
  mTracking = Tracking::kNone;
  guides = {-1, -1, -1, -1};
  switch (kind) {
    case Tracking::kMarquee:
      task->Dispose();
      EndMarquee(p);
      break;
    case Tracking::kCreate:
      task->Dispose();
      EndNewItem();
      break;
    case Tracking::kMove:
    case Tracking::kResize: {
      // A press released where it began moves nothing and leaves no step to undo.
      const Point change = kind == Tracking::kMove ? static_cast<CMoveTask*>(task)->Offset()
                                                   : static_cast<CResizeTask*>(task)->Delta();
      if (change == Point{0, 0}) {
        task->Dispose();
        break;
      }
      task->DoTask();
      doc->SetTask(task);
      break;
    }
    case Tracking::kNone: break;
  }
  Refresh();
}

// By default an item has to lie wholly inside the band; with Ctrl it is enough to touch it. A band
// from 0 to 10 selects an item from 5 to 15 only with Ctrl. Shift toggles the items that count and
// leaves the rest alone; without it the selection is replaced.
void CFMPane::EndMarquee(Point p) {
  const Rect band = RectOfPoints(mStart, p);
  mMarquee = {0, 0, 0, 0};
  const DesignerView view = doc->View();
  for (Owned<CFormItem>& item : Items()) {
    if (item->invisible && !view.showInvisibles) continue;
    const Rect b = ItemBounds(*item);
    const bool counts = mCtrl ? Meets(band, b) : Encloses(band, b);
    if (mShift) {
      if (counts) item->selected = !item->selected;
    } else {
      item->selected = counts;
    }
  }
}

// Puts the new item into the list at once, so that it is drawn while its size is dragged out. The
// drag is an ordinary resize by the bottom right corner, or by the second end of a line. If the
// tool yields no item, no tracking starts.
void CFMPane::BeginNewItem(Point p) {
  Owned<CFormItem> item = NewItemForTool(tool, doc->formType, p);
  if (!item) return;
  ApplyDefaultFormat(*item, DefaultFormatItem());
  // Overrides the default format while a text is being dragged out; EndNewItem then replaces the
  // line style with kNoBorder.
  if (item->kind == kFormTextItem) {
    item->penWidth = 0.25f;
    item->lineStyle = 1;
  }
  ClearGuides();
  DeselectAllBut(nullptr);
  item->selected = true;
  mNewItem = item.get();
  Items().push_back(std::move(item));
  const std::int16_t handle = mNewItem->kind == kFormLineItem ? kHandleSecondEnd : kHandleBottomRight;
  mHandle = handle;
  mDragBounds = ItemBounds(*mNewItem);
  RunMouseTask(new CResizeTask(Items(), this, {mNewItem}, handle), p, Tracking::kCreate);
}

// Takes the provisional item out of the list again and decides whether it is large enough to keep.
// A kept item goes back in through CCreateTask, so that its creation can be undone. An early
// return destroys the item and leaves the tool chosen, even one picked for a single use.
void CFMPane::EndNewItem() {
  Owned<CFormItem> item = TakeItem(Items(), mNewItem);
  mNewItem = nullptr;
  if (!item) return;
  // A line runs between two ends rather than corners, so its rectangle stays as it was drawn.
  if (item->kind != kFormLineItem) item->NormaliseRect();
  const Rect b = ItemBounds(*item);
  const bool noWidth = b.Width() == 0, noHeight = b.Height() == 0;
  switch (item->kind) {
    case kFormRectItem:
    case kFormLineItem:
    case kFormPictItem:
      // One missing dimension is allowed here, so a level or upright line is kept, while a mere
      // click makes nothing. Fields and lists need both dimensions.
      if (noWidth && noHeight) return;
      break;
    case kFormFieldItem:
    case kFormListItem:
      if (noWidth || noHeight) return;
      break;
    case kFormTextItem:
      // A click without a drag is enough for a text, which then gets a box of 80 by 16.
      if (noWidth || noHeight) item->rect = {b.left, b.top, b.left + 80, b.top + 16};
      item->lineStyle = kNoBorder;
      break;
    default: break;
  }
  // Widens only what is narrower than 8: a width of 5 becomes 10, while 8 and 9 stay.
  if ((item->kind == kFormTextItem || item->kind == kFormFieldItem || item->kind == kFormListItem) &&
      item->rect.Width() < 8)
    item->rect.right = item->rect.left + 10;
  // The kind has to be found out before the item is moved into the task. The raw pointers remain
  // usable afterwards because the object itself stays where it is.
  auto* field = dynamic_cast<CFieldItem*>(item.get());
  auto* picture = dynamic_cast<CPictItem*>(item.get());
  auto* text = dynamic_cast<CTextItem*>(item.get());
  auto* create = new CCreateTask(Items(), this, std::move(item));
  create->DoTask();
  if (text) {
    // A new text is typed at once; its creation is no undoable step.
    create->Dispose();
    doc->SetDirty();
    if (toolForOneUse) {
      // The tool is changed before the editor opens, because SetTool ends any edit in progress and
      // would close the new editor straight away.
      SetTool(kArrowTool, false);
      doc->RefreshPalette();
    }
    StartInPlaceEdit(*text);
    return;
  }
  doc->SetTask(create);
  // A new field asks for its calculation at once, and a new picture where it comes from,
  // unless Ctrl was held.
  if (field && !mCtrl && !HeadlessFlag) doc->EditField(*field);
  if (picture && !mCtrl && !HeadlessFlag) doc->EditPicture(*picture);
  if (toolForOneUse) {
    SetTool(kArrowTool, false);
    doc->RefreshPalette();
  }
}

// Moves a proposed point so that edges line up with those of other items, and records the matched
// edges in guides for drawing. The slots are left, top, right and bottom, so even ones are upright
// lines and odd ones level. Resizing and creating align the point itself; moving aligns the four
// sides of the dragged selection.
Point CFMPane::SnapToGuides(Point proposed) {
  guides = {-1, -1, -1, -1};
  // The two negations compare as flags: guides on without Ctrl, or off with Ctrl, goes on to snap;
  // the other two cases return the point unchanged.
  if (!doc->showGuides == !mCtrl) return proposed;  // Ctrl reverses the setting
  const bool resize = mTracking != Tracking::kMove;
  const DesignerView view = doc->View();
  std::int32_t toleranceX = kSnapTolerance, toleranceY = kSnapTolerance;
  Point snapped = proposed;
  const Point d{proposed.x - mStart.x, proposed.y - mStart.y};
  const Rect moved = mDragBounds.Offset(d.x, d.y);
  // The first edge within 3 units decides, even if a later one is nearer. An edge at 98 with a
  // reference at 100 adds 2 to x; the tolerance then drops to 0, so no later reference can move x
  // again. matchY works the same way, so the two axes snap independently.
  auto matchX = [&](std::int32_t edge, std::int32_t reference, std::int32_t guide) {
    if (std::abs(edge - reference) > toleranceX) return;
    if (toleranceX > 0) snapped.x += reference - edge;
    toleranceX = 0;
    guides[std::size_t(guide)] = reference;
  };
  auto matchY = [&](std::int32_t edge, std::int32_t reference, std::int32_t guide) {
    if (std::abs(edge - reference) > toleranceY) return;
    if (toleranceY > 0) snapped.y += reference - edge;
    toleranceY = 0;
    guides[std::size_t(guide)] = reference;
  };
  FormItemList& items = Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    CFormItem& item = **it;
    // Items that move along with the drag are no fixed reference, and aligning to one that is not
    // shown would puzzle the user.
    if (item.IsSelected() || &item == mNewItem || !ItemShown(item, view) || item.invisible) continue;
    const Rect r = ItemBounds(item);
    if (resize) {
      matchX(proposed.x, r.left, 0);
      matchX(proposed.x, r.right, 2);
      matchY(proposed.y, r.top, 1);
      matchY(proposed.y, r.bottom, 3);
    } else {
      // Like sides are tried before opposite ones, so for a given neighbour lining up with its
      // edge wins over sitting flush against it.
      matchX(moved.left, r.left, 0);
      matchY(moved.top, r.top, 1);
      matchX(moved.right, r.right, 2);
      matchY(moved.bottom, r.bottom, 3);
      matchX(moved.left, r.right, 0);
      matchY(moved.top, r.bottom, 1);
      matchX(moved.right, r.left, 2);
      matchY(moved.bottom, r.top, 3);
    }
  }
  if (guides != std::array<std::int32_t, 4>{-1, -1, -1, -1}) Refresh();
  return snapped;
}

// ---- Keys and commands ----

void CFMPane::SelectNext(bool backwards) {
  FormItemList& items = Items();
  const std::vector<CFormItem*> selected = SelectedItems(items);
  // Stepping needs a single starting point, so with none or several selected the key does nothing.
  if (selected.size() != 1 || items.empty()) return;
  if (toolForOneUse) SetTool(kArrowTool, false);
  // PositionOf counts from 1, hence the subtraction.
  const std::size_t at = PositionOf(items, selected.front()) - 1;
  // Wraps round at both ends. Adding the size before taking off 1 keeps the unsigned value from
  // going below zero: from index 0 of 3 items, backwards gives (0 + 3 - 1) % 3 = 2.
  const std::size_t next = backwards ? (at + items.size() - 1) % items.size() : (at + 1) % items.size();
  DeselectAllBut(items[next].get());
  RevealItem(*items[next]);
}

void CFMPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool ctrl = IsModifierDown(event, kCtrlKeys);
  // While a text is edited, Tab, Enter and Return finish it and other characters are ignored, so
  // that typing cannot set off the shortcuts below.
  if (mEditor) {
    if (character == kTab || character == kEnterCharacter || character == kReturnCharacter) EndInPlaceEdit();
    return;
  }
  Point step{0, 0};
  switch (character) {
    case kBackspace:
    case kDeleteCharacter: DoCommand(kFMClear); return;
    case kTab: SelectNext(IsModifierDown(event, kShiftKey)); return;
    case kLeftArrowChar: step = {-1, 0}; break;
    case kRightArrowChar: step = {1, 0}; break;
    case kUpArrowChar: step = {0, -1}; break;
    case kDownArrowChar: step = {0, 1}; break;
    case kEnterCharacter: DoCommand(kFMModify); return;
    // B, F and T choose the border, fill and text colours as the palette's buttons do.
    case 'b':
    case 'B': doc->ItemHit(28); return;
    case 'f':
    case 'F': doc->ItemHit(26); return;
    case 't':
    case 'T': doc->ItemHit(32); return;
    default: break;
  }
  if (MapKeyEvent(event) == kClearKey) {
    DoCommand(kFMClear);
    return;
  }
  if (step == Point{0, 0}) {
    CPanorama::DoKeyDown(character, event);
    return;
  }
  // Without a selection the arrow keys do nothing; they do not scroll the pane instead.
  if (SelectedItems(Items()).empty()) return;
  // An arrow key moves the selection by one layout unit, and with Ctrl it drags the bottom right
  // corner by one. Each press makes a task of its own, which becomes the document's current one.
  if (ctrl) {
    auto* resize = new CResizeTask(Items(), this, SelectedItems(Items()), kHandleBottomRight);
    resize->SetDelta(step);
    resize->DoTask();
    doc->SetTask(resize);
  } else {
    auto* move = new CMoveTask(Items(), this);
    move->SetOffset(step);
    move->DoTask();
    doc->SetTask(move);
  }
}

bool CFMPane::ScrollWheel(bool vertical, std::int32_t amount) {
  // A negative key state means the key is down. Only the direction of the wheel counts: each call
  // changes the zoom by 0.25, however large the amount.
  if (gWindowSystem && !HeadlessFlag && gWindowSystem->GetKeyState(0x11) < 0) {  // VK_CONTROL
    ZoomBy(amount > 0 ? 0.25f : -0.25f);
    return true;
  }
  return CPanorama::ScrollWheel(vertical, amount);
}

void CFMPane::BeginListEdit(CListItem& list) {
  EndListEdit();
  // The list shows no handles while its columns are edited; EndListEdit selects it again.
  DeselectAllBut(nullptr);
  mListEditor = new CListItemPane;
  mListEditor->InitListPane(this, list);
}

// Makes the list exactly as wide as its columns together: widths of 40, 60 and 50 put the right
// edge 150 past the left. mListEditor is cleared first, so a nested call returns at once. The list
// belongs to the document, which is why it can still be used after the editor is gone.
void CFMPane::EndListEdit() {
  if (!mListEditor) return;
  CListItemPane* editor = mListEditor;
  mListEditor = nullptr;
  CListItem& list = editor->List();
  std::int32_t total = 0;
  for (const CListColumn& column : list.columns) total += column.width;
  // Has to come before the new width is set, so that left really is the smaller edge.
  list.NormaliseRect();
  list.rect.right = list.rect.left + total;
  editor->Dispose();
  list.selected = true;
  BecomeTarget();
  Refresh();
}

// Both editors are closed before the contents shift. The rulers are updated last, so that they see
// the new position.
void CFMPane::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) {
  EndInPlaceEdit();
  EndListEdit();
  CPanorama::ScrollByUnits(dh, dv, redraw, updateNow);
  if (doc) doc->UpdateRulers();
}

// Commands that concern the open text editor are dealt with first, because everything after
// EndInPlaceEdit works on the stored text. Commands that build a task leave the switch with break
// and share the ending below; the others return from within it.
void CFMPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kStretchyResized) {
    FollowEditorHeight();
    return;
  }
  // The editor's notices (its item number is 0) change nothing here.
  if (mEditor && (command & 0xFFFF) == 0 && (command & kEditorNoticeBits) != 0) return;
  if (command == kFMInsertName) {
    InsertName();
    return;
  }
  EndInPlaceEdit();
  if (command == kStretchyEndEditing) return;
  FormItemList& items = Items();
  CTask* task = nullptr;
  switch (command) {
    case kFMCut: task = new CCutTask(items, this, Clipboard(), doc->layout.fonts); break;
    case kFMCopy: task = new CCopyTask(items, this, Clipboard(), doc->layout.fonts); break;
    case kFMPaste: {
      // The designer's own item format is preferred, and a picture is tried only when that is
      // absent.
      MClipboard* clipboard = Clipboard();
      const std::optional<std::string> clip = clipboard ? clipboard->GetData(kItemClipFormat) : std::nullopt;
      if (!clip) {
        // A picture copied elsewhere becomes a picture item at the paste point.
        const std::optional<std::string> picture = clipboard ? clipboard->GetData(kPictureClipFormat) : std::nullopt;
        if (picture && doc->AddPicture(*picture, lastClick, kTaskPaste)) SetTool(kArrowTool, false);
        return;
      }
      auto* paste = new CPasteTask(items, this, *clip, lastClick, mShift, doc->layout.fonts);
      // A clip that cannot be used must not become the document's current task, so it is dropped
      // before it is run.
      if (!paste->Valid()) {
        paste->Dispose();
        return;
      }
      task = paste;
      break;
    }
    case kFMClear:
    case kFMDelete:
      // With nothing selected, no empty step replaces the one that could still be undone.
      if (SelectedItems(items).empty()) return;
      task = new CClearObjTask(items, this);
      break;
    case kFMDuplicate: {
      if (SelectedItems(items).empty()) return;
      const Rect page{0, 0, doc->layout.formWidth, doc->layout.formHeight};
      task = new CDuplicateTask(items, this, &repeatOffset, page);
      break;
    }
    case kFMModify: {
      // The selection is read after the edit has ended, since that may have removed an item. Only
      // the first selected item is looked at; anything but a text is left to the document.
      const std::vector<CFormItem*> selected = SelectedItems(items);
      if (auto* text = selected.empty() ? nullptr : dynamic_cast<CTextItem*>(selected.front())) {
        StartInPlaceEdit(*text);
        return;
      }
      doc->DoCommand(command, a, b);
      return;
    }
    case kFMSelectAll: {
      const DesignerView view = doc->View();
      for (Owned<CFormItem>& item : items)
        if (ItemShown(*item, view)) item->selected = true;
      Refresh();
      return;
    }
    default:
      if (doc) doc->DoCommand(command, a, b);
      return;
  }
  // The task is carried out first and then handed to the document, which holds it from then on.
  // Cutting, copying, pasting and duplicating return to the arrow tool, while clearing keeps the
  // current one.
  task->DoTask();
  doc->SetTask(task);
  if (command != kFMClear && command != kFMDelete) SetTool(kArrowTool, false);
}

void CFMPane::UpdateMenus() {
  if (doc) doc->UpdateMenus();
}

// Only switches commands on, according to the clipboard, the size of the selection and the number
// of items. The conditions for deleting and duplicating match the checks in DoCommand.
void CFMPane::UpdateEditMenus() {
  const std::size_t selected = SelectedItems(Items()).size();
  SetListButtonTitles("Object", selected != 1);
  MClipboard* clipboard = Clipboard();
  if (clipboard && (clipboard->GetData(kItemClipFormat) || clipboard->GetData(kPictureClipFormat)))
    EnableMenuCommand(kFMPaste);
  if (selected > 0)
    for (std::int32_t command : {kFMClear, kFMDelete, kFMCopy, kFMCut, kFMDuplicate}) EnableMenuCommand(command);
  if (selected > 0 && Items().size() > 1)
    for (std::int32_t command = 144; command <= 147; ++command) EnableMenuCommand(command);
  if (selected > 1)
    for (std::int32_t command = 138; command <= 143; ++command) EnableMenuCommand(command);
  if (!Items().empty()) EnableMenuCommand(kFMSelectAll);
}

void AddDesignerContextItems(CContextMenu& menu) {
  menu.AddItems({kFMCut, kFMCopy, kFMPaste, 0, kFMSelectAll, 0, kFMModify, kFMDelete, kFMDuplicate, 0, 13003, 0, 13099, 13813});
}

void CFMPane::ShowContextMenu(Point point, const CMachineEvent&) {
  // Brings the state of the commands up to date before the menu that shows them is built.
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  AddDesignerContextItems(*menu);
  const std::int32_t command = menu->Show(LocalToScreen(point));
  // The menu is disposed of before its command runs, since the command may open windows or change
  // the items. A result of 0 means that nothing was chosen.
  menu->Dispose();
  if (command) DoCommand(command);
}

// ---- Drawing ----

void CFMPane::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  // Only the visible part is drawn; when no visible rectangle is set, the whole frame stands in
  // for it.
  const Rect part = r.Intersect(visibleRect.IsEmpty() ? frame : visibleRect);
  if (part.IsEmpty()) return;
  // The picture is put together off screen and copied in one step, so that half-drawn items do not
  // flicker.
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(part.Width(), part.Height(), true);
  DrawLayout(*canvas, part, true);
  dc->DrawImage(canvas->Image(), {part.left, part.top});
}

// Draws the part r, given in pane pixels, with its top left corner at the canvas origin.
// Background, sheet, handles and marquee appear only on screen; the form, its repeats, the items
// and the guides are drawn in either case.
void CFMPane::DrawLayout(COffscreenCanvas& canvas, const Rect& r, bool forScreen) {
  Graphics* g = canvas.GetGraphics();
  if (!g) return;
  const FormLayout& layout = doc->layout;
  DesignerView view = doc->View();
  view.zoom = zoom;
  if (forScreen) {
    canvas.SetBackColour(gWindowSystem ? gWindowSystem->GetSysColor(15) & 0xFFFFFF : RGBColour(240, 240, 240));
    canvas.EraseRect({0, 0, r.Width(), r.Height()});
  }
  // The scale applies to a point before the shift, so the shift stays in pixels: layout 100 at
  // zoom 2 with r.left at 50 lands on 150.
  g->Translate(-r.left, -r.top);
  g->Scale(zoom, zoom);
  const std::int32_t ml = layout.margins[0], mt = layout.margins[1];
  // The form's corner is the origin of the layout, so the sheet starts at minus the margins: a
  // left margin of 20 puts the paper's edge at -20.
  const Rect paper = doc->paper.Offset(-doc->paper.left - ml, -doc->paper.top - mt);
  const Rect form{0, 0, layout.formWidth, layout.formHeight};
  if (forScreen) {
    canvas.SetForeColour(kPaperColour, 1.0f);
    canvas.FillRect(paper);
  }
  canvas.SetBackColour(kWhite);
  canvas.EraseRect(form);
  // Divided by the zoom, because the transform multiplies it again; the frame stays one pixel
  // wide.
  canvas.SetPenWidth(1.0f / zoom);
  canvas.SetForeColour(kFormFrame, 1.0f);
  canvas.FrameRect(form);
  // The form's repeats on the sheet (labels).
  const std::int32_t across = std::max<std::int32_t>(1, (paper.Width() - ml - layout.margins[2] + layout.hSpacing) /
                                                         std::max(1, layout.formWidth + layout.hSpacing));
  const std::int32_t down = std::max<std::int32_t>(1, (paper.Height() - mt - layout.margins[3] + layout.vSpacing) /
                                                       std::max(1, layout.formHeight + layout.vSpacing));
  for (std::int32_t row = 0; row < down; ++row)
    for (std::int32_t column = 0; column < across; ++column)
      if (row || column)
        canvas.FrameRect(form.Offset((layout.formWidth + layout.hSpacing) * column,
                                     (layout.formHeight + layout.vSpacing) * row));
  if (forScreen) {
    canvas.SetForeColour(kBlack, 1.0f);
    canvas.FrameRect(paper);
  }
  // Rounded outwards, so that items cut by the edge of the area are not left out.
  const Rect update{std::int32_t(std::floor(r.left / zoom)), std::int32_t(std::floor(r.top / zoom)),
                    std::int32_t(std::ceil(r.right / zoom)), std::int32_t(std::ceil(r.bottom / zoom))};
  FormPrintContext context;
  context.canvas = &canvas;
  context.fonts = &layout.fonts;
  context.section = std::int16_t(doc->currentSection);
  std::int32_t number = 0;
  for (const Owned<CFormItem>& item : doc->Items()) {
    // Counts skipped items too, so an item's number is its place in the list and does not depend
    // on what is shown.
    ++number;
    if (!ItemShown(*item, view)) continue;
    // Outline and shadow reach beyond the bounds. A pen of 0.25 gives 1 + 1 = 2 units, and a
    // shadow makes it 6; with less, the rim would be missing after a partial redraw.
    const std::int32_t grow = 1 + std::int32_t(std::ceil(item->penWidth)) + 4 * (item->shadow ? 1 : 0);
    if (!Meets(Grow(ItemBounds(*item), grow), update)) continue;
    DrawItemInDesigner(*item, number, context, view);
    if (view.showObjectNumbers) {
      const Rect b = ItemBounds(*item);
      canvas.CreateFont("Arial", 7, 0);
      canvas.SetForeColour(kNumberColour, 1.0f);
      const std::string label = std::to_string(number);
      canvas.DrawText(label.c_str(), std::int16_t(label.size()), {b.left, b.top - 9, b.left + 30, b.top}, kAlignLeft);
    }
    canvas.SetForeColour(kBlack, 1.0f);
  }
  canvas.SetPenWidth(0.25f / zoom);
  canvas.SetForeColour(kGuideColour, 1.0f);
  for (std::size_t i = 0; i < guides.size(); ++i) {
    if (guides[i] < 0) continue;
    if (i % 2 == 0) canvas.FillRect({guides[i], -5000, guides[i] + 1, 5000});
    else canvas.FillRect({-5000, guides[i], 5000, guides[i] + 1});
  }
  // Handles and marquee are placed in pixels from here on, so their lines keep the same thickness
  // at any zoom. With the transform still set, the zoom would be applied twice.
  g->ResetTransform();
  if (!forScreen) return;
  // A separate pass after all the items, so that no later item covers the handles of an earlier
  // one.
  for (const Owned<CFormItem>& item : doc->Items())
    if (item->IsSelected() && ItemShown(*item, view)) DrawItemHandles(canvas, *item, zoom, {r.left, r.top});
  if (!mMarquee.IsEmpty()) {
    const Rect band{Pixel(mMarquee.left, zoom) - r.left, Pixel(mMarquee.top, zoom) - r.top,
                    Pixel(mMarquee.right, zoom) - r.left, Pixel(mMarquee.bottom, zoom) - r.top};
    canvas.SetForeColour(kMarqueeFill, 0.25f);
    canvas.FillRect(band);
    canvas.SetPenWidth(2);
    canvas.SetForeColour(kMarqueeFrame, 0.25f);
    canvas.FrameRect(band);
  }
}
