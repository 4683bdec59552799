/*
 * Lists the saved filters of one view in a window of their own and edits them in the calculation
 * dialog. A view is a table with a tab set and a tab, where -1 means no restriction; the scope
 * functions translate between that pair and the dialog's items 1, 2 and 3. OpenRecordWindow takes
 * a filter through lock, dialog, write and refresh. Saving, deleting and closing all call
 * RebuildFilterPopups, which brings the filter names held by the open record lists up to date.
 */
#include "dialogs/saved_filters_window.h"

#include <algorithm>

#include "documents/document_hooks.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/calculation_record_kinds.h"
#include "dialogs/list_filters.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kFilterDeclaration = 1499;  // Name, Filter
constexpr std::int16_t kNameBytes = 32, kExpressionBytes = 256;
constexpr char kNewFilterName[] = "My New Filter";

// The editor's window: the Filter table's list under its own title and columns.
const ListWindowKind& EditorKind() {
  // The Filter table's kind is copied once, on first use, so the changed title and declaration do
  // not touch the ordinary list of that table.
  static const ListWindowKind kind = [] {
    ListWindowKind made = *FindListWindowKind(kTableListCommand + kFilterTable);
    made.declaration = kFilterDeclaration;
    made.title = "Filter Functions";
    return made;
  }();
  return kind;
}

// The raw 16 bits are read as signed, so a stored 0xFFFF comes back as -1, the mark for no tab or
// tab set.
std::int16_t Short(CRecord& record, std::int16_t field) { return static_cast<std::int16_t>(RawField16(record, field)); }

void SetShort(CRecord& record, std::int16_t field, std::int16_t value) {
  SetField16(record, field, static_cast<std::uint16_t>(value));
}

// Gathers the lists before visiting any, so a visit that brings another window to the front cannot
// make the loop skip or repeat one. The pointers are plain, so a visit must not destroy a list
// still to come.
template <typename Visit>
void ForEachListWindow(Visit visit) {
  std::vector<CFileList*> lists;
  for (std::int32_t i = 1; gDesktop && i <= gDesktop->normalWindows.Count(); ++i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    if (auto* list = dynamic_cast<CFileList*>(window ? window->Director() : nullptr)) lists.push_back(list);
  }
  for (CFileList* list : lists) visit(*list);
}

}  // namespace

FilterView ViewOfList(const CFileList& list) {
  FilterView view;
  view.table = list.Kind().table;
  view.tabSet = list.TabSet();
  view.tab = list.Tab();
  const std::vector<ListWindowTab>& tabs = list.Kind().tabs;
  view.hasViews = !tabs.empty();
  view.hasGroups = std::any_of(tabs.begin(), tabs.end(), [](const ListWindowTab& tab) { return tab.command == 0; });
  return view;
}

// The tab decides first: (4, 2) is item 2, one tab; (4, -1) is item 3, the whole tab set; (-1, -1)
// is item 1, the whole table.
std::int16_t FilterScopeItem(std::int16_t tabSet, std::int16_t tab) {
  if (tab != -1) return 2;
  return tabSet != -1 ? 3 : 1;
}

FilterScopeOffer ScopesOffered(const FilterView& view) {
  if (!view.hasViews) return kScopesNone;
  return view.hasGroups ? kScopesAll : kScopesViewOnly;
}

// Turns a dialog item back into the pair to store. An item the view does not offer falls back to
// the whole table: item 3 in a view without groups gives (-1, -1).
std::pair<std::int16_t, std::int16_t> ScopeTabs(std::int16_t item, const FilterView& view) {
  const FilterScopeOffer offer = ScopesOffered(view);
  if (offer == kScopesNone || item == 1) return {-1, -1};
  if (item == 3 && offer == kScopesAll) return {view.tabSet, -1};
  if (item == 2) return {view.tabSet, view.tab};
  return {-1, -1};
}

std::pair<std::int16_t, std::int16_t> StoredScope(std::int16_t item, const FilterView& view,
                                                  const std::pair<std::int16_t, std::int16_t>* stored) {
  // Item 1 can also come back because the filter's own scope was not on offer. A filter stored as
  // (4, -1) is item 3; opened from a view without groups it keeps (4, -1) instead of being widened
  // to the whole table.
  if (stored && item == 1) {
    const std::int16_t was = FilterScopeItem(stored->first, stored->second);
    const FilterScopeOffer offer = ScopesOffered(view);
    const bool offered = offer == kScopesAll || (offer == kScopesViewOnly && was <= 2) || was == 1;
    if (!offered) return *stored;
  }
  return ScopeTabs(item, view);
}

CEditSavedFilters::CEditSavedFilters(const FilterView& view) : CFileList(EditorKind()), mView(view) {}

void CEditSavedFilters::Setup(void* parameter) {
  CFileList::Setup(parameter);
  if (!abortOpening) DoCommand(kFindAllCommand);
}

void CEditSavedFilters::Dispose() {
  RebuildFilterPopups();
  CFileList::Dispose();
}

void CEditSavedFilters::Reselect(CSelection* selection) {
  selection->SelectAll();
  const std::string search = FilterViewSearch(mView.table, mView.tabSet, mView.tab);
  if (!RunSearchExpression(search.c_str(), selection, false, true, nullptr, true))
    LogMessage("[ERROR] the filters of table %d could not be selected", mView.table);
}

void CEditSavedFilters::DeleteRecords(int flag) {
  // The records go first, so that the rebuild no longer finds their names and drops them from the
  // lists that used them.
  CFileList::DeleteRecords(flag);
  RebuildFilterPopups();
}

FieldDialogSpec CEditSavedFilters::SpecFor(CRecord& filter) const {
  FieldDialogSpec spec;
  spec.kind = kSavedFilter;
  spec.heading = filter.GetFieldString(FilterFields::Name);
  spec.text = filter.GetFieldString(FilterFields::FilterFunction);
  spec.filterScopes = ScopesOffered(mView);
  spec.filterScope = FilterScopeItem(Short(filter, FilterFields::TabSet), Short(filter, FilterFields::Tab));
  // The names come from the table being filtered, not from the Filter table that holds the record.
  spec.fields = TableFieldNames(mView.table);
  spec.names = spec.fields;
  return spec;
}

// Takes over the selection and disposes of it at the end, so the caller must not use it
// afterwards. The variable written holds the slot of the saved record and stays -1 when the dialog
// is cancelled, the record is view-only or the write fails.
void CEditSavedFilters::OpenRecordWindow(CSelection* selection, bool newRecord, bool duplicate, bool readOnlyCopy) {
  OwnedRecord filter(NewRecordForTable(kFilterTable));
  filter->AttachSelection(selection);
  bool viewOnly = readOnlyCopy || !DocumentWritable();
  bool locked = false;
  std::int32_t written = -1;
  // An empty selection is treated like a request for a new filter, which starts with the scope of
  // the editor's view.
  if (newRecord || selection->Count() == 0) {
    filter->Clear();
    SetShort(*filter, FilterFields::File, mView.table);
    SetShort(*filter, FilterFields::TabSet, mView.tabSet);
    SetShort(*filter, FilterFields::Tab, mView.tab);
    filter->SetTextFromString(FilterFields::Name, kNewFilterName, kNameBytes);
  } else if (duplicate) {
    selection->GoToFirst();
    filter->ReadCurrent();
    filter->PrepareDuplicate();
  } else {
    selection->GoToFirst();
    if (viewOnly) {
      filter->ReadCurrent();
    } else if (filter->LoadWithLock()) {
      locked = true;
    } else {
      filter->ReadCurrent();
      viewOnly = true;
      AlertLockedRecord("Record is locked",
                        "Another user has the record locked for modification - you can only view it at this time", 2);
    }
  }
  FieldDialogSpec spec = SpecFor(*filter);
  // Taken before the dialog runs, because the dialog's answer replaces spec.heading. It stays
  // empty for a new record, which has no old name to rename from.
  const std::string before = filter->isNew ? std::string() : spec.heading;
  const std::pair<std::int16_t, std::int16_t> stored{Short(*filter, FilterFields::TabSet),
                                                     Short(*filter, FilterFields::Tab)};
  const bool fresh = newRecord || selection->Count() == 0;
  const bool accepted = RunCalculationDialog(spec);
  if (accepted && !viewOnly) {
    // A duplicate passes its stored scope too, so a copy keeps a scope this view cannot offer;
    // only a fresh filter has none to keep.
    const auto [tabSet, tab] = StoredScope(spec.filterScope, mView, fresh ? nullptr : &stored);
    const bool added = filter->isNew != 0;
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    SetShort(*filter, FilterFields::File, mView.table);
    SetShort(*filter, FilterFields::TabSet, tabSet);
    SetShort(*filter, FilterFields::Tab, tab);
    filter->SetTextFromString(FilterFields::Name, spec.heading, kNameBytes);
    filter->SetTextFromString(FilterFields::FilterFunction, spec.text, kExpressionBytes);
    if (filter->Write() != noErr) {
      LogMessage("[ERROR] the filter %s could not be saved", spec.heading.c_str());
      DoAlert("The filter could not be saved", "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else {
      written = static_cast<std::int32_t>(selection->CurrentSlot());
    }
  }
  // Covers a cancelled dialog and a failed write after the lock was taken.
  if (locked && written < 0) selection->UnlockCurrentRecord();
  // The record is attached to the selection, so it is released before the selection is disposed
  // of.
  filter.reset();
  selection->Dispose();
  if (written >= 0) {
    // The list shows what was written, a new filter highlighted (slot 0 included).
    DoCommand(kRefreshCommand);
    if (newRecord || duplicate) RevealRecord(written);
  }
  // Without a successful write both names are the same and nothing is renamed, even if the user
  // typed another heading.
  RebuildFilterPopups(mView.table, before, written >= 0 ? spec.heading : before);
}

bool OpenSavedFiltersEditor(const CFileList& list) { return OpenSavedFiltersEditor(ViewOfList(list)); }

bool OpenSavedFiltersEditor(const FilterView& view) {
  // A local document's filters, or a server document's through its selections.
  if (!gFileSys && !DocumentHooks().IsServerClient()) return false;
  bool found = false;
  ForEachListWindow([&](CFileList& open) {
    auto* editor = dynamic_cast<CEditSavedFilters*>(&open);
    // One editor is kept for each table, tab set and tab. Returning here ends only this visit, so
    // found also makes the remaining visits do nothing.
    if (found || !editor || editor->View().table != view.table || editor->View().tabSet != view.tabSet ||
        editor->View().tab != view.tab)
      return;
    found = true;
    if (editor->window) gDesktop->SelectWindow(editor->window);
  });
  if (found) return true;
  auto* editor = new CEditSavedFilters(view);
  return editor->InitForm(kTableListForm, nullptr, nullptr);
}

void RebuildFilterPopups(std::int16_t table, const std::string& renamedFrom, const std::string& renamedTo) {
  ForEachListWindow([&](CFileList& list) {
    if (dynamic_cast<CEditSavedFilters*>(&list)) return;
    const std::int16_t shown = list.Kind().table;
    // The rename must come before the check below: a list using "Unpaid", now saved as "Overdue",
    // would otherwise find its old name missing and lose its filter.
    if (!list.filterName.empty() && shown == table && list.filterName == renamedFrom) list.filterName = renamedTo;
    // A chosen filter that is gone, or no longer for the list's view, is not in force.
    const std::vector<std::string> names = FilterNames(shown, list.TabSet(), list.Tab());
    if (!list.filterName.empty() && std::find(names.begin(), names.end(), list.filterName) == names.end())
      list.filterName.clear();
    // The remembered choice for this view is rewritten only when it differs, which includes a name
    // just cleared.
    if (list.filterName != LoadFilter(shown, list.TabSet(), list.Tab()))
      SaveFilter(shown, list.TabSet(), list.Tab(), list.filterName);
    list.DoCommand(kRefilterCommand);
  });
}
