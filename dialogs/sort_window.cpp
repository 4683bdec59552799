/*
 * Lets the user build a list of sort levels in a modal form and sorts a selection by them. Before
 * fills the field entries from the selection's table, ItemHit edits the order, and After turns it
 * into the engine's numbers through SortSelection. Both list panes hold references to the form's
 * vectors, not copies, so a change to a vector must be followed by RowCountChanged or a redraw of
 * the pane. AdjustControls derives the buttons from the same order and from the rows chosen.
 */
#include "dialogs/sort_window.h"

#include <algorithm>
#include <memory>

#include "foundation/pstring.h"
#include "dialogs/list_layout.h"
#include "dialogs/list_selection.h"
#include "records/field_list.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"

namespace {

// The entries of a table's field list sorted by name; the mark added to each field number.
void AppendFieldsByName(std::vector<SortEntry>& entries, std::int16_t table, const std::string& prefix,
                        std::int32_t mark) {
  // The names are copied into the entries, so the list can be disposed of at the end. Its
  // positions count from 1.
  auto* list = new CFieldList;
  list->FillFromTable(table);
  list->SortByName();
  for (std::int32_t k = 1; k <= list->Count(); ++k)
    if (const CNameString* name = list->NameAt(k); name && !(mark && name->value == 0))  // -0 would name an own field
      entries.push_back({prefix + PStrToString(name->Text()), name->value + mark, kEntryAscending});
  list->DisposeAll();
}

constexpr std::int32_t kArrowInset = 20;  // the name starts this far right of the arrow

}  // namespace

std::vector<SortEntry> SortableFields(std::int16_t table) {
  std::vector<SortEntry> entries;
  AppendFieldsByName(entries, table, "", 0);
  // The transaction's fields are appended after the table's own, so each group is sorted by itself
  // and the whole is not one alphabetical run.
  if (table == kDetailTable)
    AppendFieldsByName(entries, kTransactionTable, SchemaTableName(kTransactionTable) + ".", kCompanionField);
  return entries;
}

SortLevels SortLevelsOf(const std::vector<SortEntry>& order) {
  SortLevels levels;
  for (const SortEntry& entry : order) {
    // The mark is a single bit above the field number: entry 0x4005 has it set, leaves 5 once it
    // is masked off, and becomes -5 for the engine.
    const bool companion = (entry.field & kCompanionField) != 0;
    const std::int32_t field = entry.field & ~kCompanionField;
    levels.fields.push_back(static_cast<std::int16_t>(companion ? -field : field));
    levels.directions.push_back(static_cast<std::uint32_t>(entry.direction == kEntryDescending ? kSortBackward : kSortForward));
  }
  return levels;
}

std::int16_t SortSelection(CSelection& selection, const std::vector<SortEntry>& order) {
  // Nothing to sort by, or more than ten levels, gives 0 and leaves the selection as it was.
  if (order.empty() || order.size() > kMostSortLevels) return 0;
  const SortLevels levels = SortLevelsOf(order);
  // The count of levels goes in negated, so two levels are passed as -2 along with the two arrays.
  return selection.VSortByField(static_cast<std::int16_t>(-std::int16_t(levels.fields.size())), levels.fields.data(),
                                levels.directions.data());
}

// ---- The lists ----

std::string CSortFieldList::GetText(std::int32_t row, std::int16_t) {
  if (row < 0 || static_cast<std::size_t>(row) >= mEntries.size()) return {};
  return mEntries[static_cast<std::size_t>(row)].name;
}

void CSortFieldList::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  // Lists without directions, and rows beyond the entries, are drawn by the base class alone, with
  // no arrow or inset.
  if (!mDirections || row < 0 || static_cast<std::size_t>(row) >= mEntries.size()) return CListPane::DrawCell(row, column, cell);
  // The arrow: a triangle pointing up for ascending, down for descending.
  const bool ascending = mEntries[static_cast<std::size_t>(row)].direction != kEntryDescending;
  SetForeColour(RGBColour(64, 64, 64), 1.0f);
  const std::int32_t cx = cell.left + 8, cy = (cell.top + cell.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    const std::int32_t y = ascending ? cy - 2 + i : cy + 1 - i;
    FillRect({cx - i, y, cx + i + 1, y + 1});
  }
  CListPane::DrawCell(row, column, {cell.left + kArrowInset, cell.top, cell.right, cell.bottom});
}

// ---- The window ----

CPane* CSortForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_FIELDS && item != L_ORDER) return CForm::InstallListPane(spec, item);
  // Each pane is bound to its vector here, while the vector may still be empty; Before fills it
  // later.
  auto* list = new CSortFieldList(item == L_FIELDS ? fields : order, item == L_ORDER);
  ColumnTable table;
  RecordListColumn column;
  column.width = static_cast<std::int16_t>(spec.bounds.Width());
  table.columns.push_back(column);
  table.stretch = 0;
  list->Setup(window, this, this, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
  list->selection.flags = static_cast<std::uint16_t>(kListSelectable | kListSingle | kListLiveNotify);
  (item == L_FIELDS ? fieldList : orderList) = list;
  return list;
}

bool CSortForm::Before(void* parameter) {
  mSelection = static_cast<CSelection*>(parameter);
  // Both panes must have been installed by now. Without them or a selection the form refuses to
  // open.
  if (!mSelection || !fieldList || !orderList) return false;
  fields = SortableFields(mSelection->TableNumber());
  order.clear();
  fieldList->RowCountChanged(static_cast<std::int32_t>(fields.size()));
  orderList->RowCountChanged(0);
  const bool shown = CForm::Before(parameter);
  fieldList->BecomeTarget();
  return shown;
}

bool CSortForm::MayCopy() { return fieldList && fieldList->selection.First() >= 0 && order.size() < kMostSortLevels; }

void CSortForm::CopySelectedField() {
  if (!MayCopy()) return;
  // The entry is copied and stays in Fields, so the same field can be added more than once.
  order.push_back(fields[static_cast<std::size_t>(fieldList->selection.First())]);
  order.back().direction = kEntryAscending;
  const auto last = static_cast<std::int32_t>(order.size()) - 1;
  // The pane learns of the new row before it is selected. Selecting it lets the direction buttons
  // act at once on the entry just added.
  orderList->RowCountChanged(last + 1);
  orderList->selection.SelectRow(last, false, true);
  orderList->RevealRow(last);
  orderList->Refresh();
}

void CSortForm::ItemHit(std::int16_t item) {
  const std::int32_t chosen = orderList ? orderList->selection.First() : -1;
  // Checked against the order as well as for -1, since the row is used as an index into it below.
  const bool hasChosen = chosen >= 0 && static_cast<std::size_t>(chosen) < order.size();
  switch (item) {
    case B_COPY:
      CopySelectedField();
      break;
    case L_FIELDS:
      if (gClickCount >= 2) CopySelectedField();
      break;
    case B_CLEAR:
      if (!hasChosen) break;
      // Later entries move up a row, so the selection is dropped: clearing row 1 of three would
      // otherwise leave the former third entry chosen.
      order.erase(order.begin() + chosen);
      orderList->selection.SelectNone();
      orderList->RowCountChanged(static_cast<std::int32_t>(order.size()));
      orderList->Refresh();
      break;
    case L_ORDER:
      // Choosing an entry only shows its direction in the radio buttons; the entry itself stays
      // unchanged.
      if (hasChosen)
        SelectRadio(order[static_cast<std::size_t>(chosen)].direction == kEntryDescending ? R_DESCENDING : R_ASCENDING);
      break;
    case R_ASCENDING:
    case R_DESCENDING:
      // The radio buttons act on the chosen entry, so with none chosen there is no direction to
      // change.
      if (!hasChosen) break;
      SelectRadio(item);
      order[static_cast<std::size_t>(chosen)].direction = item == R_DESCENDING ? kEntryDescending : kEntryAscending;
      orderList->InvalidateRow(chosen);
      break;
    default:
      break;
  }
  // Every item reaches the base class, after the order and the selection have been brought up to
  // date.
  CForm::ItemHit(item);
}

void CSortForm::AdjustControls() {
  CForm::AdjustControls();
  // Hides and disables together, so an item that does not apply can be neither seen nor used.
  auto show = [this](std::int16_t item, bool shown) {
    if (shown) {
      ShowItem(item);
      EnableItem(item);
    } else {
      HideItem(item);
      DisableItem(item);
    }
  };
  const bool chosen = orderList && orderList->selection.First() >= 0;
  for (const std::int16_t item : {B_CLEAR, R_ASCENDING, R_DESCENDING}) show(item, chosen);
  show(B_COPY, MayCopy());
  show(B_SORT, !order.empty());
}

void CSortForm::After() {
  if (mSelection && !order.empty()) {
    // Hidden first, so that the form is not left standing over the list while the sort runs.
    if (window) window->Hide();
    SortSelection(*mSelection, order);
  }
  CForm::After();
}

bool RunSortWindow(CSelection& selection) { return RunModalForm(new CSortForm, kSortForm, &selection, nullptr); }
