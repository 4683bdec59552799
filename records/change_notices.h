// Change notices: the one owner of "these tables changed". NotifyTablesChanged announces the
// user's own changes, RefreshChangedTables those the server or a script announces. Both move
// the per-table change counters (records/record_services.h), raise the pending-notice flag
// of the server connection and refresh every open view of the tables once; neither touches
// data. Which views a notice reaches is data (data/tables/change_notice_windows.tsv).
// Views (windows, lists, spreadsheets) register themselves as listeners while they are
// open. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/types.h"

// Values of a notice besides table numbers 0-30.
constexpr std::int32_t kNoticeEnd = -1;
constexpr std::int32_t kNoticeTransactionViews = -5;  // the enquiry and history windows
constexpr std::int32_t kNoticeNavigator = 1000;
constexpr std::int32_t kNoticeLightRefresh = 1001;  // the whole notice refreshes lightly
constexpr std::int32_t kNoticeFirstForm = 3001;     // and above: windows of that form number

// How a view is asked to refresh.
enum class EChangeRefresh {
  kNormal,         // a list pane reloads all its rows, then the view gets command 90100
  kLight,          // a list pane reloads all its rows and redraws its frame; no command
  kRebuildAtIdle,  // the navigator rebuilds itself at the next idle time
  kCommandOnly,    // command 90100 alone
};

// The refresh command a view receives.
constexpr std::int32_t kRefreshCommand = 90100;

// A view a notice can reach: an open window built from a form (its name and number), or a
// list of a table. Registered while open; the owner never owns it.
class MChangeListener {
 public:
  virtual ~MChangeListener() = default;
  virtual void RefreshForChange(EChangeRefresh how) = 0;

  std::string form;              // "F_ACCENQ", "Budgets", ...; empty for none
  std::int32_t formNumber = 0;   // 3001 and above for user forms; 0 for none
  std::string listName;          // "Accounts", "Departments", ...: the view is a list
  std::int16_t listTable = -1;   // the table a list shows
};

void AddChangeListener(MChangeListener* listener);
void RemoveChangeListener(MChangeListener* listener);

// The most recently opened list of the table, or null.
MChangeListener* FindListWindow(std::int16_t table);

// values: table numbers, the pseudo-values above and form numbers, ended by kNoticeEnd or by
// the end of the list. Nothing happens in a windowless run. Otherwise the pending-notice
// flag is set; each table 0-30 has its change counter incremented (once per mention); each
// value collects its views (a value without a row in the data collects the most recent list
// of that table); then every view collected is refreshed once, in the order first collected.
void NotifyTablesChanged(std::initializer_list<std::int32_t> values);

// flags: a length-prefixed string whose character i (1-based) is '1' when table i-1 changed.
// Sets the pending-notice flag, increments the counter of each changed table, and refreshes
// the views of the remote column of the data lightly (the messages list gets its command
// at once).
void RefreshChangedTables(ConstStr255Param flags);

// What the server connection does on a notice (sets its pending-notice flag); installed at
// start-up, null for none.
using ChangeNoticePendingHook = void (*)();
void SetChangeNoticePendingHook(ChangeNoticePendingHook hook);
// What a notice does to the data cached for a changed table (the server selections drop
// their cached records); installed at start-up, null for none.
using TableChangedHook = void (*)(std::int16_t table);
void SetTableChangedHook(TableChangedHook hook);
