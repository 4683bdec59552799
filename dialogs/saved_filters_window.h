// CEditSavedFilters: the "Filter Functions" list window in which a user makes, changes and
// deletes the saved filters of one table: records of the Filter table (File, TabSet, Tab,
// Name, FilterFunction) that a list window's filter popup offers. Each filter is edited in
// the Calculation window as a saved filter (its name, its search expression over the
// table's fields, and the views it is for). Opened from "Edit Filters..." of a list
// window's filter popup; every edit, and closing the editor, rebuilds the filter popups of
// the open list windows. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/calculation_dialog.h"
#include "dialogs/file_list.h"

// The view a list window shows: the table, the view group and view, and whether the window
// has views at all and groups of them.
struct FilterView {
  std::int16_t table = 0, tabSet = 0, tab = 0;
  bool hasViews = false, hasGroups = false;
};

// The view of a list window: views when its navigator has rows, groups when some of those
// rows are headings without a command of their own.
FilterView ViewOfList(const CFileList& list);
// The "Filter is for:" item of a filter's TabSet and Tab: 1 all views (both -1), 2 the
// current view (Tab set), 3 the current view group (only TabSet set).
std::int16_t FilterScopeItem(std::int16_t tabSet, std::int16_t tab);
// The scopes the view offers: none without views, the first two without groups, else all.
FilterScopeOffer ScopesOffered(const FilterView& view);
// TabSet and Tab for a chosen scope item in the view (all views when none is offered).
std::pair<std::int16_t, std::int16_t> ScopeTabs(std::int16_t item, const FilterView& view);
// TabSet and Tab to store for a filter that had stored (none for a new one) after the
// dialog chose item: a stored scope the view cannot offer is kept while the first item,
// where the dialog starts it, stays chosen, so that editing never widens a filter unasked.
std::pair<std::int16_t, std::int16_t> StoredScope(std::int16_t item, const FilterView& view,
                                                  const std::pair<std::int16_t, std::int16_t>* stored);

class CEditSavedFilters : public CFileList {
 public:
  explicit CEditSavedFilters(const FilterView& view);

  void Setup(void* parameter) override;
  void Dispose() override;
  // The filters of the table whose scope fits the view.
  void Reselect(CSelection* selection) override;
  void DeleteRecords(int flag) override;
  const FilterView& View() const { return mView; }

 protected:
  // Edits the selection's filter in the Calculation window: a new one ("My New Filter",
  // for the current view) when it is empty or newRecord, a copy when duplicate, else the
  // record under the cursor, with its lock (another user's lock: read-only, after the
  // alert). OK writes it unless read-only; the selection is disposed.
  void OpenRecordWindow(CSelection* selection, bool newRecord, bool duplicate, bool readOnlyCopy) override;
  // The filters are not filtered themselves: no filter popup.
  bool OffersFilters() const override { return false; }

 private:
  FieldDialogSpec SpecFor(CRecord& filter) const;
  FilterView mView;
};

// Opens the saved filters editor for the list window's table and view (an open editor of
// the same view comes to the front): a local document's filters, or a server document's
// through its selections. False without a document.
bool OpenSavedFiltersEditor(const CFileList& list);
// The same for a view that is not a list window's (an enquiry's saved filters).
bool OpenSavedFiltersEditor(const FilterView& view);
// Refilters the open list windows (the editors aside) and rebuilds their filter popups. A
// list of the table whose chosen filter was renamedFrom keeps it under renamedTo; a chosen
// filter that no longer applies to a list's view is dropped from the list and its stored
// choice.
void RebuildFilterPopups(std::int16_t table = -1, const std::string& renamedFrom = {},
                         const std::string& renamedTo = {});
