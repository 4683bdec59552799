/*
 * Turns changed tables into refreshes of the open views that show them. Each value moves its
 * table's counter, then its row of the notice data is resolved against the registered listeners,
 * and the views found are gathered so that one reached by several values is refreshed once, after
 * all values are read. Targets marked "direct:" skip the gathering and get their command at once.
 * User and remote notices share this path but read different columns, and only the former are
 * dropped in a headless run.
 */
#include "records/change_notices.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "platform/tsv_table.h"
#include "records/data/tables/change_notice_windows_table.h"
#include "records/record_services.h"

using records_data_tables::kChangeNoticeWindowsTable;

namespace {

// Not owned, and kept in registration order: the list searches run backwards over it to find the
// newest, and form views are collected forwards, which fixes their refresh order.
std::vector<MChangeListener*> sListeners;
ChangeNoticePendingHook sPendingHook = nullptr;
TableChangedHook sTableChangedHook = nullptr;
const ProcessStateReset kResetChangeNotices([] {
  sListeners.clear();
  sPendingHook = nullptr;
  sTableChangedHook = nullptr;
});

constexpr std::int32_t kTableCount = 31;
// Continuations ("as:N") never loop in the data; this only bounds a damaged row.
constexpr int kMaxContinuations = 8;

enum class EColumn { kLocal, kRemote };

// The views of one notice in the order first collected, each once.
class CCollectedViews {
 public:
  void Add(MChangeListener* view) {
    if (std::find(mViews.begin(), mViews.end(), view) == mViews.end()) mViews.push_back(view);
  }
  void Refresh(bool light) const {
    for (MChangeListener* view : mViews) {
      if (!light) {
        view->RefreshForChange(EChangeRefresh::kNormal);
      } else {
        view->RefreshForChange(view->form == "F_NAVIGATOR" ? EChangeRefresh::kRebuildAtIdle : EChangeRefresh::kLight);
      }
    }
  }

 private:
  std::vector<MChangeListener*> mViews;
};

// The targets of a notice value in a column; false when the data has no row for it.
bool TargetsOf(std::int32_t value, EColumn column, std::string& targets) {
  const TsvTable& table = kChangeNoticeWindowsTable;
  const std::size_t cell = table.Column(column == EColumn::kLocal ? "local" : "remote");
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (std::atoi(table.Cell(row, table.Column("notice"))) != value) continue;
    targets = table.Cell(row, cell);
    return true;
  }
  return false;
}

// When several lists share a name, the one registered last wins; null when none is open.
MChangeListener* FindList(std::string_view name) {
  for (auto it = sListeners.rbegin(); it != sListeners.rend(); ++it) {
    if ((*it)->listName == name) return *it;
  }
  return nullptr;
}

// Takes every open window of the form, whereas a list target reaches only the newest list.
void CollectForm(std::string_view form, CCollectedViews& views) {
  for (MChangeListener* listener : sListeners) {
    if (listener->form == form) views.Add(listener);
  }
}

// Form numbers bypass the data: 3005 collects the listeners whose formNumber is 3005, and only for
// local notices.
void Collect(std::int32_t value, EColumn column, CCollectedViews& views, int depth = 0) {
  if (depth > kMaxContinuations) return;
  if (column == EColumn::kLocal && value >= kNoticeFirstForm) {
    for (MChangeListener* listener : sListeners) {
      if (listener->formNumber == value) views.Add(listener);
    }
    return;
  }
  std::string targets;
  // A missing row differs from a row holding "-": the former falls back to the table's newest list
  // for local notices, the latter reaches nothing.
  if (!TargetsOf(value, column, targets)) {
    if (column != EColumn::kLocal || value < 0 || value >= kTableCount) return;
    if (MChangeListener* list = FindListWindow(static_cast<std::int16_t>(value))) views.Add(list);
    return;
  }
  std::istringstream words(targets);
  for (std::string target; words >> target;) {
    if (target == "-") continue;
    if (target.rfind("as:", 0) == 0) {
      // "as:1" goes on with the row of value 1 in the same column. It adds views only; the counter
      // of table 1 does not move.
      Collect(std::atoi(target.c_str() + 3), column, views, depth + 1);
    } else if (target.rfind("direct:list:", 0) == 0) {
      if (MChangeListener* list = FindList(std::string_view(target).substr(12))) {
        list->RefreshForChange(EChangeRefresh::kCommandOnly);
      }
    } else if (target.rfind("list:", 0) == 0) {
      if (MChangeListener* list = FindList(std::string_view(target).substr(5))) views.Add(list);
    } else {
      CollectForm(target, views);
    }
  }
}

void NotePending() {
  if (sPendingHook) sPendingHook();
}

// Cached server selections of the table reload and its counter moves on.
void NoteTableChanged(std::int32_t table) {
  // Pseudo-values and form numbers come through here too and have no counter, so anything outside
  // 0 to 30 is passed over.
  if (table < 0 || table >= kTableCount) return;
  if (sTableChangedHook) sTableChangedHook(static_cast<std::int16_t>(table));
  NoteFileChange(static_cast<std::int16_t>(table));
}

}  // namespace

void AddChangeListener(MChangeListener* listener) {
  if (listener && std::find(sListeners.begin(), sListeners.end(), listener) == sListeners.end()) {
    sListeners.push_back(listener);
  }
}

void RemoveChangeListener(MChangeListener* listener) {
  sListeners.erase(std::remove(sListeners.begin(), sListeners.end(), listener), sListeners.end());
}

MChangeListener* FindListWindow(std::int16_t table) {
  for (auto it = sListeners.rbegin(); it != sListeners.rend(); ++it) {
    // Views that are not lists are skipped by their empty listName, whatever listTable holds.
    if (!(*it)->listName.empty() && (*it)->listTable == table) return *it;
  }
  return nullptr;
}

void NotifyTablesChanged(std::initializer_list<std::int32_t> values) {
  if (HeadlessFlag) return;
  NotePending();
  bool light = false;
  CCollectedViews views;
  for (std::int32_t value : values) {
    if (value == kNoticeEnd) break;
    // The flag is applied after the loop, so it covers the whole notice wherever it stands before
    // the end mark.
    if (value == kNoticeLightRefresh) {
      light = true;
      continue;
    }
    NoteTableChanged(value);
    Collect(value, EColumn::kLocal, views);
  }
  views.Refresh(light);
}

void RefreshChangedTables(ConstStr255Param flags) {
  NotePending();
  CCollectedViews views;
  // flags[0] is the length, so character 1 stands for table 0. A string longer than 31 characters
  // is read only up to table 30.
  for (std::int32_t i = 1; i <= flags[0] && i <= kTableCount; ++i) {
    if (flags[i] != '1') continue;
    NoteTableChanged(i - 1);
    Collect(i - 1, EColumn::kRemote, views);
  }
  views.Refresh(true);
}

BV_STARTUP_CODE void SetChangeNoticePendingHook(ChangeNoticePendingHook hook) { sPendingHook = hook; }

BV_STARTUP_CODE void SetTableChangedHook(TableChangedHook hook) { sTableChangedHook = hook; }
