#include "dialogs/rec_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/builtin_strings.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "controls/scroll_pane.h"
#include "dialogs/blob_clipboard.h"
#include "dialogs/column_declarations.h"
#include "dialogs/list_view_options.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "dialogs/heading_layout.h"
#include "dialogs/list_heading.h"
#include "dialogs/sort_box.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "storage/schema.h"
#include "script/builtins/selection_expression_sort.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"

namespace {

// "Sorry, I can’t sort by that column."
constexpr std::int16_t kSortRefusedText = 140, kSortRefusedIndex = 2;

std::int32_t Scaled(double pixels, double scale) { return static_cast<std::int32_t>(std::ceil(pixels * scale)); }

bool ShiftHeld() { return gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0; }

}  // namespace

namespace {

// The columns of a list without a declaration of its own: the table's first fields after
// the record header, titled by their names.
ColumnTable DefaultColumns(CSelection& selection, double screenScale) {
  ColumnTable table;
  const TableDescriptor* descriptor = selection.Table();
  if (!descriptor) return table;
  for (std::int16_t field = 4; field < descriptor->fieldCount && field < 10; ++field) {
    RecordListColumn column;
    column.width = static_cast<std::int16_t>(Scaled(110, screenScale));
    column.field = field;
    ConstStr255Param name = descriptor->fields[field].name;
    if (name) column.title = std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    table.columns.push_back(std::move(column));
  }
  table.stretch = table.columns.empty() ? -1 : static_cast<std::int16_t>(table.columns.size() - 1);
  return table;
}

}  // namespace

void CRecList::Install(CForm* form, CView* enclosure, std::int16_t id, CRecord* record, const Rect& place,
                       std::int16_t item) {
  declarationId = id;
  InitPane(enclosure, form, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
           place.left, place.top, ELASTIC, ELASTIC);
  shown = active = activeLook = wantsClicks = true;
  std::string stored;
  storedLayout = LoadStoredColumns(id, stored);
  ColumnTable columns = LoadColumnWidths(id, screenScale, storedLayout ? &stored : nullptr);
  if (columns.columns.empty() && record && record->Selection()) columns = DefaultColumns(*record->Selection(), screenScale);

  const std::int32_t headingHeight = ListHeadingHeight(screenScale);
  const std::int32_t boxWidth = Scaled(16, screenScale) + 1;
  heading = new CRecordHeading;
  heading->frameOwner = this;
  heading->InitPane(this, this, static_cast<std::int16_t>(place.Width() - boxWidth), static_cast<std::int16_t>(headingHeight),
                    0, 0, ELASTIC, FIXEDTOP);
  heading->shown = heading->active = heading->activeLook = heading->wantsClicks = true;
  heading->opaque = heading->drawsOwnBackground = true;
  sortBox = new CSortBox;
  sortBox->InitPane(this, this, static_cast<std::int16_t>(boxWidth), static_cast<std::int16_t>(headingHeight),
                    place.Width() - boxWidth, 0, FIXEDRIGHT, FIXEDTOP);
  sortBox->shown = sortBox->active = sortBox->activeLook = sortBox->wantsClicks = true;
  sortBox->opaque = sortBox->drawsOwnBackground = true;
  // The list scrolls under the headings by a vertical bar as wide as the sort box above it,
  // so that its columns span the headings; the grip asked for sits below the bar.
  scroller = new CScrollPane;
  scroller->InitPane(this, this, static_cast<std::int16_t>(place.Width()),
                     static_cast<std::int16_t>(std::max<std::int32_t>(place.Height() - headingHeight, 0)), 0, headingHeight,
                     ELASTIC, ELASTIC);
  scroller->shown = scroller->active = scroller->activeLook = true;
  // Its horizontal bar shows only while the columns are wider than the list (the list
  // brings it along, hiding it at once when they fit); an arrow scrolls them by a bar's
  // thickness.
  scroller->MakeScrollBars(true, true, sizeBoxWanted && showStatus);
  scroller->lineAmount.x = Scaled(16, screenScale);
  sizeBox = scroller->sizeBox;
  Rect interior;
  scroller->GetInteriorRect(interior);
  list = makeList ? makeList() : new CRecordList;
  list->SetupRecordList(scroller, this, form, interior, std::move(columns), item, record);
  list->rowHeight = static_cast<std::int16_t>(Scaled(17, screenScale));
  list->heading = heading;
  list->scrollFrame = scroller;
  scroller->InstallContent(list);
  list->ColumnsLaidOut();

  std::int32_t direction = kSortForward;
  ReadSortValue(LoadStoredSort(kSortResourceType, id, 0), sortColumn, direction);
  sortDirection = direction;
  const std::int16_t secondary = LoadStoredSort(kSecondarySortResourceType, id, 0);
  if (secondary != 0) {
    ReadSortValue(secondary, secondaryColumn, direction);
    secondaryDirection = direction;
  }
  Resort();
  UpdateStatus();
}

void CRecList::Dispose() {
  StoreLayoutAndSort();
  CPane::Dispose();
}

void CRecList::StoreLayoutAndSort() {
  if (heading && heading->layoutChanged) SaveColumns();
  if (heading) heading->layoutChanged = false;
  if (sortColumn != kNotSorted && declarationId > 0) {
    SaveStoredSort(kSortResourceType, declarationId, SortValue(sortColumn, sortDirection));
    SaveStoredSort(kSecondarySortResourceType, declarationId,
                   secondaryDirection ? SortValue(secondaryColumn, secondaryDirection) : 0);
  }
}

void CRecList::ChangeDeclaration(std::int16_t id) {
  if (id == declarationId || id == 0 || !list) return;
  StoreLayoutAndSort();
  declarationId = id;
  // The view's own columns, its stretch column fitted to the list's width.
  ShowStoredColumns();
  std::int32_t direction = kSortForward;
  sortColumn = kNotSorted;
  secondaryColumn = kNotSorted;
  secondaryDirection = 0;
  ReadSortValue(LoadStoredSort(kSortResourceType, id, 0), sortColumn, direction);
  sortDirection = direction;
  const std::int16_t secondary = LoadStoredSort(kSecondarySortResourceType, id, 0);
  if (secondary != 0) {
    ReadSortValue(secondary, secondaryColumn, direction);
    secondaryDirection = direction;
  }
  heading->Refresh();
  Resort();
}

ColumnTable CRecList::StoredColumns() {
  std::string stored;
  storedLayout = LoadStoredColumns(declarationId, stored);
  ColumnTable columns = LoadColumnWidths(declarationId, screenScale, storedLayout ? &stored : nullptr);
  if (columns.columns.empty() && list->Record() && list->Record()->Selection())
    columns = DefaultColumns(*list->Record()->Selection(), screenScale);
  return columns;
}

void CRecList::ShowStoredColumns() {
  list->SetColumns(StoredColumns());
  // The stretch column fills the list's width again (the headings' width: the bar lies
  // under the sort box), whatever width the layout kept for it.
  list->FitStretchColumn(list->width);
  list->ChangeSize({0, 0, 0, 0}, true);
  heading->Refresh();
  list->Refresh();
}

std::int16_t CRecList::DeclarationTable() const { return FindListDeclaration(declarationId).table; }

void CRecList::CustomiseColumns() {
  if (!RecordPrivilegeCheck(kCustomiseListViewsPrivilege, false)) return;
  ListViewParameters parameters;
  parameters.table = DeclarationTable();
  parameters.columns = list->columns;
  parameters.declarationId = declarationId;
  if (gCurrentSchema && parameters.table >= 0 && parameters.table < gCurrentSchema->tableCount &&
      gCurrentSchema->tables[parameters.table].name)
    parameters.tableName = PStrToString(gCurrentSchema->tables[parameters.table].name);
  if (!RunListViewOptions(parameters)) return;
  ShowColumns(std::move(parameters.columns));
}

void CRecList::ShowColumns(ColumnTable columns) {
  list->SetColumns(std::move(columns));
  SaveColumns();
  ShowStoredColumns();
  Resort();
}

void CRecList::CopyColumnSettings() {
  std::string layout;
  if (!LoadStoredColumns(declarationId, layout)) layout = WriteColumnsResource(list->columns, screenScale);
  OwnedBlobList clip;
  PutResourceBytes(clip.list, kColumnsResourceType, declarationId, layout);
  PutBlobListOnClipboard(ListClipboard(), clip.list);
}

void CRecList::PasteColumnSettings() {
  if (!RecordPrivilegeCheck(kCustomiseListViewsPrivilege, false)) return;
  OwnedBlobList clip;
  std::string layout;
  if (!GetBlobListFromClipboard(ListClipboard(), clip.list) || !ColumnLayoutOfClip(clip.list, DeclarationTable(), layout)) {
    DoAlert("Can't paste column settings", "Not a compatible column definition", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return;
  }
  // A layout with calculations runs them on every row: only for users who may evaluate.
  if (LayoutHasCalculatedColumn(layout, 0) && !RecordPrivilegeCheck(kExpressionEvaluationPrivilege, false)) return;
  SaveStoredColumns(declarationId, layout);
  ShowStoredColumns();
}

std::int16_t CRecList::ColumnField(std::int16_t column) const {
  if (!list || column < 0 || column >= static_cast<std::int16_t>(list->columns.columns.size())) return -999;
  return list->columns.columns[static_cast<std::size_t>(column)].field;
}

void CRecList::RememberHighlight(std::vector<std::int32_t>& slots) const {
  CSelection* selection = list->Record() ? list->Record()->Selection() : nullptr;
  const std::int32_t count = list->selection.Count();
  if (!selection || count == 0 || count == list->Rows()) return;
  // A row is a position in the sort order: its record's slot is read where it lies.
  for (std::int32_t k = 1, row; (row = list->selection.Set().NthSetBit(k)) >= 0; ++k)
    if (list->Record()->LoadAt(row)) slots.push_back(static_cast<std::int32_t>(selection->CurrentSlot()));
}

void CRecList::RestoreHighlight(const std::vector<std::int32_t>& slots) {
  CSelection* selection = list->Record() ? list->Record()->Selection() : nullptr;
  if (!selection || slots.empty()) return;
  list->selection.SelectRow(-1, false, false);
  std::int32_t first = -1;
  for (std::int32_t slot : slots) {
    const std::int32_t row = selection->IndexOfSlot(slot);
    if (row < 0) continue;
    list->selection.Set().Select(row);
    if (first < 0 || row < first) first = row;
  }
  list->selection.focusRow = list->selection.anchor = first < 0 ? 0 : first;
  list->ScrollToRow(first);
}

std::int16_t CRecList::SortByColumn(std::int16_t column, bool shift) {
  CSelection* selection = list && list->Record() ? list->Record()->Selection() : nullptr;
  if (!selection) return -1;
  const auto count = static_cast<std::int16_t>(list->columns.columns.size());
  if (column != sortColumn) {
    if (shift && sortColumn != kNotSorted) {
      secondaryColumn = sortColumn >= count ? 0 : sortColumn;
      secondaryDirection = sortDirection;
    } else {
      secondaryColumn = kNotSorted;
      secondaryDirection = 0;
    }
  }
  if (count == 0) column = kNotSorted;
  if (column >= count) column = 0;
  sortColumn = column;
  sortBox->ascending = sortDirection == kSortForward;
  sortBox->Refresh();
  heading->Refresh();
  std::int16_t sorted = -99;
  if (column == kNotSorted) return sorted;
  if (column < 0) {
    selection->SortByKey(0, static_cast<std::uint32_t>(sortDirection));
  } else {
    const RecordListColumn& c = list->columns.columns[static_cast<std::size_t>(column)];
    if (c.IsCalculated()) {
      if (selection->Count() > 1) SortSelectionByExpression(*selection, c.expression.c_str(), static_cast<std::int16_t>(sortDirection));
    } else if (c.field < 0) {
      if (!list->SortByVirtualColumn(*selection, c.field, static_cast<std::uint32_t>(sortDirection))) {
        selection->SortByKey(0, static_cast<std::uint32_t>(sortDirection));
        // The rows stay in key order: for the first column that is no sort; for another
        // one a list that cannot say so sorts by its first column instead.
        if (column == 0) return SortByColumn(kNotSorted, false);
        if (!list->KeyOrderServesVirtualColumns()) {
          ShowCoachTipC(GetIndCString(kSortRefusedText, kSortRefusedIndex), 0);
          return SortByColumn(0, false);
        }
      }
    } else {
      const std::int16_t secondField = ColumnField(secondaryColumn);
      if (secondaryDirection && secondField >= 0) {
        const std::int16_t fields[2] = {c.field, secondField};
        const std::uint32_t directions[2] = {static_cast<std::uint32_t>(sortDirection),
                                             static_cast<std::uint32_t>(secondaryDirection)};
        selection->VSortByField(2, fields, directions);
      } else {
        const std::uint32_t direction = static_cast<std::uint32_t>(sortDirection);
        selection->VSortByField(1, &c.field, &direction);
      }
      sorted = c.field;
    }
  }
  if (supervisor) supervisor->DoCommand(kSortedNoticeCommand);
  list->Refresh();
  list->NotifySupervisor();
  return sorted;
}

void CRecList::Resort() {
  sortBox->ascending = sortDirection == kSortForward;
  SortByColumn(sortColumn, false);
}

std::string CRecList::StatusText(bool wide) const {
  const std::int32_t count = list ? list->Rows() : 0;
  const std::int32_t highlighted = list ? list->selection.Count() : 0;
  char text[128];
  std::snprintf(text, sizeof text, wide ? "%d record%s; %d highlighted" : "%d record%s; %d h/l", count,
                count == 1 ? "" : "s", highlighted);
  return text;
}

void CRecList::UpdateStatus() {
  if (showStatus) showStatus(StatusText(true));
}

void CRecList::SaveColumns() {
  if (declarationId <= 0 || declarationId >= kFirstFixedDeclaration) return;
  SaveStoredColumns(declarationId, WriteColumnsResource(list->columns, screenScale));
  storedLayout = true;
}

void CRecList::ResetColumns() {
  ColumnTable columns = LoadColumnWidths(declarationId, screenScale);
  list->SetColumns(std::move(columns));
  Rect r;
  list->GetFrame(r);
  list->ChangeSize({0, 0, 0, 0}, true);
  SaveColumns();
  heading->Refresh();
}

void CRecList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (list && command == static_cast<std::int32_t>(list->itemId | kListNoticeBit)) {
    UpdateStatus();
    if (supervisor) supervisor->DoCommand(command, a, b);
    return;
  }
  switch (command) {
    case kSortForwardCommand:
    case kSortBackwardCommand: {
      sortDirection = command == kSortForwardCommand ? kSortForward : kSortBackward;
      std::vector<std::int32_t> slots;
      RememberHighlight(slots);
      SortByColumn(sortColumn == kNotSorted ? 0 : sortColumn, false);
      RestoreHighlight(slots);
      return;
    }
    case kResortCommand:
      if (sortColumn != kNotSorted) SortByColumn(sortColumn, false);
      return;
    case kResetColumnsCommand:
      ResetColumns();
      return;
    case kCustomiseListViewCommand:
      if (list->Rows() == 0 && declarationId <= 0) return;
      CustomiseColumns();
      return;
    case kCopyListViewSettingsCommand:
      CopyColumnSettings();
      return;
    case kPasteListViewSettingsCommand:
      PasteColumnSettings();
      return;
    default:
      if (supervisor) supervisor->DoCommand(command, a, b);
  }
}

void CRecList::UpdateMenus() {
  if (storedLayout) EnableMenuCommand(kResetColumnsCommand);
  if (declarationId > 0 && declarationId < kFirstFixedDeclaration) {
    EnableMenuCommand(kCustomiseListViewCommand);
    EnableMenuCommand(kCopyListViewSettingsCommand);
    if (!(gFileSys && gFileSys->readOnly) && BlobListOnClipboard(ListClipboard())) EnableMenuCommand(kPasteListViewSettingsCommand);
  }
  if (supervisor) supervisor->UpdateMenus();
}

std::int32_t CRecordHeading::ColumnsLeft() const { return frame.left - frameOwner->list->leftOffset; }

std::int16_t CRecordHeading::ColumnAt(std::int32_t x) const {
  const CRecordList* list = frameOwner->list;
  std::int32_t sum = ColumnsLeft();
  for (std::size_t c = 0; c < list->columns.columns.size(); ++c) {
    sum += list->columns.columns[c].width;
    if (x < sum) return static_cast<std::int16_t>(c);
  }
  return -1;
}

void CRecordHeading::Draw(const Rect&) {
  DrawColumnHeadings(*this, frameOwner->list->columns, frameOwner->sortColumn, frameOwner->list->leftOffset);
}

void CRecordHeading::AdjustCursor(Point point, const CRegion* region) {
  constexpr std::int16_t kHeadingHelp = 9;  // the column headings' entry of the list parts' help
  ShowListPartHelp(*this, kHeadingHelp);
  CPane::AdjustCursor(point, region);
}

bool CRecordHeading::DoClick(Point point, const CMachineEvent& event) {
  ColumnTable& columns = frameOwner->list->columns;
  // Moves of the pointer come in window coordinates: the offset brings them here.
  mOffset = {event.where.x - point.x, event.where.y - point.y};
  mPress = mLast = point;
  if (const std::int16_t border = HeadingBorderAt(columns, point.x - ColumnsLeft(), Scaled(2, frameOwner->screenScale))) {
    const ResizePartners partners = PartnersOfBorder(columns, border);
    mLeftPartner = partners.left;
    mRightPartner = partners.right;
    mLeftStart = columns.columns[static_cast<std::size_t>(partners.left)].width;
    mRightStart = columns.columns[static_cast<std::size_t>(partners.right)].width;
    mTrack = Track::kResize;
    return true;
  }
  mPressColumn = ColumnAt(point.x);
  mTrack = mPressColumn < 0 ? Track::kNone : Track::kPress;
  return true;
}

void CRecordHeading::MouseMoved(Point point, const CRegion* region) {
  if (!gMouseButtonDown || gLastClickedView != this || mTrack == Track::kNone) return CPane::MouseMoved(point, region);
  point = {point.x - mOffset.x, point.y - mOffset.y};
  mLast = point;
  CRecordList& list = *frameOwner->list;
  switch (mTrack) {
    case Track::kResize:
      if (ResizeByBorder(list.columns, {mLeftPartner, mRightPartner}, mLeftStart, mRightStart, point.x - mPress.x)) {
        layoutChanged = true;
        list.ColumnsLaidOut();
        list.Refresh();
        Refresh();
      }
      return;
    case Track::kPress:
      // Out of the slop sideways, still within the heading's height: a column drag.
      if (!columnsFixed && std::abs(point.x - mPress.x) > 15 && point.y >= frame.top && point.y < frame.bottom)
        mTrack = Track::kDrag;
      return;
    default:
      return;
  }
}

void CRecordHeading::DoMouseUp(const CMachineEvent&) {
  const Track track = mTrack;
  mTrack = Track::kNone;
  CRecordList& list = *frameOwner->list;
  if (track == Track::kDrag) {
    ColumnTable columns = list.columns;
    std::int16_t sort = frameOwner->sortColumn;
    if (!MoveHeadingColumn(columns, mPressColumn, HeadingDropPosition(columns, mLast.x - ColumnsLeft()), sort)) {
      Refresh();
      return;
    }
    list.SetColumns(std::move(columns));
    frameOwner->sortColumn = sort;
    if (sort >= 0) frameOwner->SortByColumn(sort, false);
    layoutChanged = true;
    list.Refresh();
    Refresh();
    return;
  }
  if (track != Track::kPress || ColumnAt(mLast.x) != mPressColumn) return;
  if (mPressColumn == frameOwner->sortColumn) {
    frameOwner->DoCommand(frameOwner->sortDirection == kSortForward ? kSortBackwardCommand : kSortForwardCommand);
    return;
  }
  frameOwner->SortByColumn(mPressColumn, ShiftHeld());
}

CRecList* FormRecordList::Install(CForm* form, CView* window, std::int16_t table, std::int16_t declaration,
                                  const Rect& place, std::int16_t item, std::function<CRecordList*()> makeList) {
  records = NewRecordOnSelection(table);
  frame = new CRecList;
  if (makeList) frame->makeList = std::move(makeList);
  frame->Install(form, window, declaration, records.get(), place, item);
  return frame;
}

OwnedRecord FormRecordList::Release() {
  frame = nullptr;
  return std::move(records);
}
