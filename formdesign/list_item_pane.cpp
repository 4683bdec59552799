/*
 * Turns pointer, key and menu events over an open list into changes of that list's columns, insets
 * and heading. A press finds the region under the pointer and keeps it in mDrag; moves then work
 * from what the press saved, and the release applies the last point and marks the document dirty
 * if the pointer moved. Commands that change columns run on to a shared end that fits the pane to
 * the list, and unknown ones go to the designer pane. Press, Drag and the key and command handlers
 * use mList unchecked, so InitListPane has to come before any event.
 */
#include "formdesign/list_item_pane.h"

#include <algorithm>
#include <cmath>

#include "formdesign/clear_column_task.h"
#include "formdesign/fm_doc.h"
#include "formdesign/fm_pane.h"
#include "formdesign/layout_names.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "dialogs/calculation_dialog.h"
#include "output/canvas.h"
#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "platform/window/window_system.h"
#include "records/loop_sources.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int16_t kShiftKey = 1, kCtrlKeys = 2 | 4;
constexpr std::int16_t kBackspace = 8, kTab = 9, kDeleteCharacter = 127;
constexpr std::int32_t kClearCommand = 21, kDeleteCommand = 3010, kDuplicateCommand = 3011, kModifyCommand = 3009,
                       kListOptionsCommand = 13003;

// Layout units to window pixels, rounded to the nearest: 33 units at zoom 1.5 are 49.5 and give
// 50.
std::int32_t Pixel(std::int32_t layout, float zoom) { return std::int32_t(std::lround(layout * zoom)); }

}  // namespace

void CListItemPane::InitListPane(CFMPane* designer, CListItem& list) {
  mDesigner = designer;
  mList = &list;
  // Runs before the rectangle is read for the pane's place below.
  list.NormaliseRect();
  list.editing = true;
  list.selected = false;
  list.selectedColumn = -1;
  const float zoom = designer->zoom;
  const Rect& b = list.rect;
  const Rect place{Pixel(b.left, zoom), Pixel(b.top, zoom), Pixel(b.right, zoom), Pixel(b.bottom, zoom)};
  InitPane(designer, designer, std::int16_t(place.Width()), std::int16_t(place.Height()), place.left, place.top,
           FIXEDSTICKY, FIXEDSTICKY);
  opaque = drawsOwnBackground = true;
  designer->Refresh();
  BecomeTarget();
}

void CListItemPane::Dispose() {
  // mList is still null if InitListPane never ran. The list outlives its editor, so its editing
  // state is taken back here, before the base class disposes the pane; no member is read after
  // that.
  if (mList) {
    mList->editing = false;
    mList->selectedColumn = -1;
  }
  CPane::Dispose();
}

Point CListItemPane::ToList(Point p) const {
  const float zoom = mDesigner ? mDesigner->zoom : 1.0f;
  // Rounds down instead of toward zero, so a point just left of or above the list stays negative:
  // 1 pixel outside at zoom 2 is -0.5 and gives -1, not 0.
  return {std::int32_t(std::floor((p.x - frame.left) / zoom)), std::int32_t(std::floor((p.y - frame.top) / zoom))};
}

// For finished changes only: a drag repaints on each move by itself and leaves the dirty mark to
// Release.
void CListItemPane::Changed() {
  if (mDesigner && mDesigner->doc) mDesigner->doc->SetDirty();
  Refresh();
  if (mDesigner) mDesigner->Refresh();
}

// ---- Mouse ----

bool CListItemPane::DoClick(Point point, const CMachineEvent& event) {
  BecomeTarget();
  Press(ToList(point), IsModifierDown(event, kCtrlKeys), gClickCount);
  return true;
}

void CListItemPane::MouseMoved(Point point, const CRegion* region) {
  // Both tests are needed: mDrag may still be set when the button is already up, and the button
  // may be down from a press that took hold of nothing.
  if (mDrag.region != kListElsewhere && gMouseButtonDown) {
    Drag(ToList({point.x + originH, point.y + originV}));
    return;
  }
  CPane::MouseMoved(point, region);
}

void CListItemPane::DoMouseUp(const CMachineEvent& event) {
  if (mDrag.region != kListElsewhere) Release(ToList({event.where.x + originH, event.where.y + originV}));
}

void CListItemPane::Press(Point p, bool ctrl, std::int16_t clicks) {
  CListItem& list = *mList;
  const ListHit hit = HitListRegion(list, p, ctrl);
  // Starts with nothing held. The heading row, a double click, a Ctrl click on a column and the
  // empty area leave it so, and the moves and the release after them then change nothing.
  mDrag = {};
  mStart = p;
  mCtrl = ctrl;
  switch (hit.region) {
    case kListHeadingLine:
    case kListTopInsetLine:
    case kListBottomInsetLine: mDrag = hit; break;
    case kListColumnEdge:
      mDrag = hit;
      // Each move applies its whole distance from the press to these widths. Moves of -10 and then
      // -20 thus narrow a column by 20, not 30, and a width cut off at a limit comes back when the
      // pointer returns.
      mSavedWidths = ColumnWidths(list);
      break;
    case kListColumnBody:
      if (clicks >= 2) {
        // The Modify command works on the selected column, so the selection is set first.
        list.selectedColumn = hit.column;
        DoCommand(kModifyCommand);
        return;
      }
      if (ctrl) {
        // Clearing the mark everywhere first keeps a single elastic column. Changed is called here
        // because no drag is started, so Release will not report it.
        for (CListColumn& column : list.columns) column.elastic = 0;
        list.columns[hit.column - 1].elastic = 1;
        Changed();
        return;
      }
      list.selectedColumn = hit.column;
      mDrag = hit;
      break;
    case kListHeadingRow:
      if (clicks >= 2) SysBeep();
      else list.selectedColumn = 0;
      break;
    default: list.selectedColumn = -1; break;
  }
  Refresh();
  if (mDesigner) mDesigner->Refresh();
}

void CListItemPane::Drag(Point p) {
  CListItem& list = *mList;
  const std::int32_t height = list.rect.bottom - list.rect.top;
  switch (mDrag.region) {
    case kListHeadingLine:
      // The line is dragged in list coordinates but the height counts from below the top inset:
      // with an inset of 4, y = 20 gives 16 and y = 3 gives 0.
      list.headingHeight = std::int16_t(std::max(0, std::clamp(p.y, 0, height) - list.topInset));
      break;
    case kListTopInsetLine:
      // The inset may use what the other two leave: 74 of a height of 100 with a bottom inset of
      // 10 and a heading of 16. The inner max keeps the upper bound from falling below 0, as
      // std::clamp requires a range that is not reversed.
      list.topInset = std::int16_t(std::clamp(p.y, 0, std::max(0, height - list.bottomInset - list.headingHeight)));
      break;
    case kListBottomInsetLine:
      list.bottomInset =
          std::int16_t(std::clamp(height - p.y, 0, std::max(0, height - list.topInset - list.headingHeight)));
      break;
    case kListColumnEdge: DragColumnEdge(list, mSavedWidths, mDrag.column, p.x - mStart.x, mCtrl); break;
    case kListColumnBody: {
      // The returned position becomes the selection, so the next move carries on with the same
      // column. mDrag.column keeps the place of the press and is not used for this.
      list.selectedColumn = MoveColumnToward(list, list.selectedColumn, p.x);
      break;
    }
    default: return;
  }
  Refresh();
  if (mDesigner) mDesigner->Refresh();
}

void CListItemPane::Release(Point p) {
  if (mDrag.region == kListElsewhere) return;
  // The last point is applied before mDrag is cleared, as Drag does nothing without a region.
  Drag(p);
  mDrag = {};
  // Compared in layout units, so a plain click that only selects a column does not mark the
  // document dirty.
  if (p.x != mStart.x || p.y != mStart.y) Changed();
}

// ---- Keys and commands ----

void CListItemPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  switch (character) {
    case kBackspace:
    case kDeleteCharacter:
      if (mList->selectedColumn >= 1 && mList->columns.size() > 1) DoCommand(kClearCommand);
      return;
    case kTab:
      mList->selectedColumn = NextListColumn(*mList, mList->selectedColumn, IsModifierDown(event, kShiftKey));
      Refresh();
      if (mDesigner) mDesigner->Refresh();
      return;
    default: CPane::DoKeyDown(character, event);
  }
}

void CListItemPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  CListItem& list = *mList;
  // False for no selection (-1), for the heading row (0) and for a position past the last column,
  // so the index selectedColumn - 1 is valid wherever this is tested.
  const bool columnSelected = list.selectedColumn >= 1 && std::size_t(list.selectedColumn) <= list.columns.size();
  switch (command) {
    case kClearCommand:
    case kDeleteCommand: {
      // The last remaining column cannot be cleared; UpdateMenus and DoKeyDown apply the same
      // limit of two columns.
      if (!columnSelected || list.columns.size() < 2 || !mDesigner || !mDesigner->doc) return;
      auto* task = new CClearColumnTask(mDesigner->doc->Items(), mDesigner, list, std::size_t(list.selectedColumn));
      // The column is removed here, and the document gets the task afterwards to undo it with.
      task->DoTask();
      mDesigner->doc->SetTask(task);
      Changed();
      return;
    }
    case kColumnRight:
    case kColumnLeft:
    case kColumnCentre:
    case kColumnDecimal: {
      if (!columnSelected) return;
      // Indexed by the command's distance from kColumnRight, so the order must follow the command
      // numbers 40 to 43: kColumnCentre, 42, picks the third value, 1.
      static constexpr std::int16_t kAlignments[] = {-1, 0, 1, 68};
      list.columns[list.selectedColumn - 1].alignment = kAlignments[command - kColumnRight];
      break;
    }
    case kNewColumn: AddListColumn(list); break;
    case kDuplicateCommand:
      if (!columnSelected) return;
      DuplicateListColumn(list);
      break;
    case kListOptionsCommand:
      if (mDesigner && mDesigner->doc) mDesigner->doc->EditListOptions(&list);
      Refresh();
      return;
    case kModifyCommand:
      if (columnSelected && EditColumn(list.columns[list.selectedColumn - 1])) Changed();
      return;
    default: {
      if (!mDesigner) return;
      // The designer's commands (Select All and Cut among them) may take the list away:
      // it is edited no longer then. Close and Exit dispose the designer's document with
      // the designer and this pane: nothing of them is read after.
      CFMPane* designer = mDesigner;
      // Taken into locals because this pane's own members may be gone once the designer has run
      // the command.
      CListItem* edited = mList;
      CFMDoc* const document = designer->doc;
      if (document) AddLiveForm(document);
      designer->DoCommand(command, a, b);
      // A true result means the document went during the command, so neither the designer nor this
      // pane may be touched any more.
      if (document && ReleaseLiveForm(document)) return;
      // The command may have closed this editor already. The pane is therefore first compared by
      // address alone, and the list is looked up only if this is still the open editor.
      if (designer->ListEditor() == this && designer->doc && !PositionOf(designer->doc->Items(), edited))
        designer->EndListEdit();
      return;
    }
  }
  // A list grown for a new column takes the editor with it.
  const float zoom = mDesigner ? mDesigner->zoom : 1.0f;
  // A list grown from 300 to 396 units at zoom 2 goes from 600 to 792 pixels, so the right edge
  // moves by 192. Alignment commands come through here too and normally find the width unchanged.
  const std::int32_t wide = Pixel(list.rect.right - list.rect.left, zoom);
  if (wide != frame.Width()) ChangeSize({0, 0, wide - frame.Width(), 0}, true);
  Changed();
}

std::int32_t ListCursorOf(std::int16_t region) {
  switch (region) {
    case kListColumnEdge: return 128;
    case kListHeadingLine:
    case kListTopInsetLine:
    case kListBottomInsetLine: return 136;
    case kListColumnBody: return 354;
    default: return 0;
  }
}

void CListItemPane::ShowContextMenu(Point point, const CMachineEvent&) {
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  menu->AddItems({kNewColumn});
  AddDesignerContextItems(*menu);
  const std::int32_t command = menu->Show(LocalToScreen(point));
  // Disposed before the command runs, since the command may end this pane. A command of 0 means
  // nothing was chosen.
  menu->Dispose();
  if (command) DoCommand(command);
}

void CListItemPane::AdjustCursor(Point point, const CRegion* region) {
  // While a drag runs the pointer keeps its shape, even where it passes over other regions.
  if (mDrag.region != kListElsewhere && gMouseButtonDown) return;
  CPane::AdjustCursor(point, region);
  if (HeadlessFlag || !gWindowSystem) return;
  // A negative key state means the key is down. The hit test needs it because the inset lines
  // answer only with Ctrl.
  const bool ctrl = gWindowSystem->GetKeyState(VK_CONTROL) < 0;
  const std::int32_t cursor = ListCursorOf(HitListRegion(*mList, ToList({point.x + originH, point.y + originV}), ctrl).region);
  if (cursor) gWindowSystem->SetCursor(Hcursor(cursor));
}

void CListItemPane::UpdateMenus() {
  // The designer sets up its menus first; the column titles and commands are then laid over them.
  if (mDesigner) mDesigner->UpdateMenus();
  SetListButtonTitles("Column", false);
  const bool columnSelected = mList->selectedColumn >= 1 && std::size_t(mList->selectedColumn) <= mList->columns.size();
  EnableMenuCommand(kListOptionsCommand);
  EnableMenuCommand(kNewColumn);
  if (columnSelected) {
    if (mList->columns.size() > 1) {
      EnableMenuCommand(kClearCommand);
      EnableMenuCommand(kDeleteCommand);
    }
    for (std::int32_t command : {kDuplicateCommand, kModifyCommand, std::int32_t(kColumnRight), std::int32_t(kColumnLeft),
                                 std::int32_t(kColumnCentre), std::int32_t(kColumnDecimal)})
      EnableMenuCommand(command);
  }
}

bool CListItemPane::EditColumn(CListColumn& column) {
  if (!mDesigner || !mDesigner->doc) return false;
  FieldDialogSpec spec;
  spec.kind = kListColumn;
  // The fields of the list's table when it lists a table's records, else the layout's names.
  spec.names = LayoutNames(mDesigner->doc->layout);
  const std::int16_t table = mList->tableRecords ? ForEachToFile(mList->sourceTable) : -1;
  spec.fields = table >= 0 ? TableFieldList(table) : spec.names;
  // For a table's list the fields come in addition to the layout's names, so a calculation may use
  // both.
  if (table >= 0) spec.names.insert(spec.names.end(), spec.fields.begin(), spec.fields.end());
  // A column's calculation may name the other columns of its row and the row's index.
  for (std::size_t i = 0; i < mList->columns.size(); ++i)
    if (!mList->columns[i].name.empty()) spec.names.push_back(mList->columns[i].name);
  spec.names.push_back("index");
  spec.unknownAreErrors = false;
  spec.text = column.expression;
  spec.resultName = column.name;
  spec.heading = column.heading;
  spec.wordWrap = column.Wraps();
  // The window's format groups are 1 number and 2 date; a column's format kinds 2 and 1.
  spec.formatGroup = column.FormatKind() == 2 ? 1 : column.FormatKind() == 1 ? 2 : 0;
  spec.formatIndex = column.FormatIndex();

  // Cancelling returns before anything is written, so the column stays as it was and DoCommand
  // skips Changed.
  if (!RunCalculationDialog(spec)) return false;
  column.expression = spec.text;
  column.name = spec.resultName;
  column.heading = spec.heading;
  const std::int32_t kind = spec.formatGroup == 1 ? 2 : spec.formatGroup == 2 ? 1 : 0;
  // The mask clears bit 0 for wrapping, bits 10 and 11 for the format kind and bits 12 to 19 for
  // its index; all other flags are kept. Wrapping with kind 2 and index 3 sets 1 + 0x800 + 0x3000
  // = 0x3801.
  column.flags = (column.flags & ~std::int32_t(0xFFC01)) | (spec.wordWrap ? 1 : 0) | (kind << 10) |
                 ((std::int32_t(spec.formatIndex) & 0xFF) << 12);
  return true;
}

// ---- Drawing ----

void CListItemPane::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc || !mDesigner || !mDesigner->doc) return;
  const Rect part = r.Intersect(visibleRect.IsEmpty() ? frame : visibleRect);
  if (part.IsEmpty()) return;
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(part.Width(), part.Height(), true);
  Graphics* g = canvas->GetGraphics();
  if (!g) return;
  canvas->SetBackColour(RGBColour(255, 255, 255));
  canvas->EraseRect({0, 0, part.Width(), part.Height()});
  // The canvas holds only the part to repaint, so the list's corner is shifted by the distance
  // between the two: -40 when the part begins 40 pixels right of the frame.
  g->Translate(float(frame.left - part.left), float(frame.top - part.top));
  g->Scale(mDesigner->zoom, mDesigner->zoom);
  FormPrintContext context;
  context.canvas = canvas.get();
  context.fonts = &mDesigner->doc->layout.fonts;
  CListItem& list = *mList;
  const Rect placed = list.rect;
  // The list draws itself at its own rectangle, so that is moved to the origin for the call: {50,
  // 20, 350, 120} becomes {0, 0, 300, 100}. It is the document's own data and must be put back
  // right after.
  list.rect = placed.Offset(-placed.left, -placed.top);
  list.DrawInDesigner(context, mDesigner->doc->View().showFormulas, mDesigner->zoom, list.selectedColumn);
  list.rect = placed;
  g->ResetTransform();
  dc->DrawImage(canvas->Image(), {part.left, part.top});
}
