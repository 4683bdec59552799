/*
 * Builds the kinds of list window from a text table and runs one window per command on top of the
 * tabbed file list. A command is looked up among the kinds, a window is made and registered in a
 * map, and its base class fills the list, which is then narrowed by the kind's filter. Commands
 * pass through DoCommand, which handles new, modify and delete itself, hands the rest to the base
 * class and narrows again after a refresh. Disposing of a window takes it out of the map, so a
 * later command opens a fresh one.
 */
#include "recwin/chart_list_window.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "foundation/process_state.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "recwin/data/chart_list_windows_table.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "records/owned_record.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/selection.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "recwin/exchange_rate_window.h"
#include "dialogs/record_window.h"
#include "storage/file_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/bartender.h"
#include "ui/framework/window_factory.h"

using recwin_data::kChartListWindowsTable;

namespace {


// Keyed by the command that opened the window. An entry must go no later than its window, since
// lookups hand the pointer out unchecked.
std::map<std::int32_t, CChartList*> sOpen;
const ProcessStateReset kResetOpen([] { sOpen.clear(); });

// Makes one kind per table row, each with a single tab, so tabs.front() is valid for every kind
// made here. A filter_field of "-" becomes -1, which makes Narrow do nothing.
std::vector<ChartListKind> ReadChartKinds() {
  const TsvTable& t = kChartListWindowsTable;
  auto number = [&](std::size_t row, const char* column) { return std::atol(t.Cell(row, t.Column(column))); };
  std::vector<ChartListKind> kinds;
  for (std::size_t row = 0; row < t.rows; ++row) {
    ChartListKind kind;
    kind.list.command = std::int32_t(number(row, "command"));
    kind.list.form = std::int16_t(number(row, "form"));
    kind.list.table = std::int16_t(number(row, "table"));
    kind.list.declaration = std::int16_t(number(row, "declaration"));
    const std::string field = t.Cell(row, t.Column("filter_field"));
    kind.filterField = field == "-" ? std::int16_t(-1) : std::int16_t(std::atoi(field.c_str()));
    kind.filter = t.Cell(row, t.Column("filter"));
    kind.windowType = std::int16_t(number(row, "window_type"));
    kind.newPrivilege = std::int16_t(number(row, "new_privilege"));
    kind.deletePrivilege = std::int16_t(number(row, "delete_privilege"));
    kind.noun = t.Cell(row, t.Column("noun"));
    ListWindowTab all;
    all.text = "All";
    all.tab = 1;
    all.command = std::int32_t(number(row, "tab_command"));
    kind.list.tabs.push_back(all);
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

// Read once, on first use, and not changed afterwards: the windows keep references to its elements
// and FindChartListKind returns pointers to them.
const std::vector<ChartListKind>& ChartKinds() {
  static const std::vector<ChartListKind> kinds = ReadChartKinds();
  return kinds;
}

}  // namespace

const ChartListKind* FindChartListKind(std::int32_t command) {
  for (const ChartListKind& kind : ChartKinds())
    if (kind.list.command == command) return &kind;
  return nullptr;
}

// Keeps a reference to the kind, not a copy, so the kind must outlive the window.
CChartList::CChartList(const ChartListKind& kind) : CTabbedFileList(kind.list), mChart(kind) {}

// Passes the record window a selection of its own, left empty for a new record. False when no
// highlighted row could be loaded or the window could not be made or opened.
bool CChartList::OpenRecordWindow(bool highlighted) {
  CSelection* records = NewSelection(mChart.list.table);
  if (highlighted && frameOwner && frameOwner->list && Record()) {
    CRecordList& list = *frameOwner->list;
    CSelection* shown = Record()->Selection();
    // NthSetBit counts from 1 and gives a negative number past the last highlighted row. LoadAt
    // moves the shown selection to the row, so CurrentSlot must be read after it.
    for (std::int32_t k = 1, row; (row = list.selection.Set().NthSetBit(k)) >= 0; ++k)
      if (Record()->LoadAt(row)) records->AddRecordBySlot(std::int32_t(shown->CurrentSlot()));
    if (records->Count() == 0) {
      records->Dispose();
      return false;
    }
    records->GoToFirst();
  }
  auto* window = dynamic_cast<CRForm*>(new_by_enum(mChart.windowType));
  if (!window) {
    records->Dispose();
    return false;
  }
  RecordWindowRequest request;
  request.selection = records;
  request.newRecord = !highlighted;
  const bool opened = window->InitForm(0, &request, this);
  // A selection still in the request after InitForm is disposed of here, whether or not the window
  // opened. A window that keeps it must clear the field.
  if (request.selection) request.selection->Dispose();
  return opened;
}

void CChartList::Narrow() {
  if (mChart.filterField < 0 || !Record() || !frameOwner || !frameOwner->list) return;
  Str255 key;
  CToPStr(mChart.filter.c_str(), key);
  // The search changes the selection under the list, so the rows are reloaded only after it, then
  // the scroll position and status follow.
  Record()->Selection()->Search(std::int16_t(kSearchNarrow | kSearchPatternFlag), mChart.filterField, kRelationEqual,
                                std::intptr_t(key));
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  frameOwner->UpdateStatus();
}

void CChartList::Setup(void* parameter) {
  CTabbedFileList::Setup(parameter);
  Narrow();
}

// Narrowing comes after the base class, so that the filter applies to the selection the refresh
// leaves.
void CChartList::RefreshForChange(EChangeRefresh how) {
  CTabbedFileList::RefreshForChange(how);
  Narrow();
}

void CChartList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNewRecordCommand) {
    if (!mChart.newPrivilege || CheckPrivilege(mChart.newPrivilege, false)) OpenRecordWindow(false);
    return;
  }
  if (command == kModifyRecordsCommand) {
    OpenRecordWindow(true);
    return;
  }
  if (command == kDeleteRecordsCommand) {
    if (!mChart.deletePrivilege || CheckPrivilege(mChart.deletePrivilege, false)) DeleteHighlighted();
    return;
  }
  // The currency is preset before the base class gets the command, and the command still goes on
  // to it.
  if (command == kChangeCurrencyRateCommand && mChart.list.table == kOffLedgerTable) PresetHighlightedCurrency();
  // The sign is tested first because a negative command, cast to unsigned, would have high bits
  // set and could pass for a finished window.
  if (command > 0 && (static_cast<std::uint32_t>(command) & kDoneCommand) && !(command & kItemHitBit)) {
    // A record window of this list finished: show the records as they now are.
    command = kRefreshCommand;
  }
  // The command may close the window (File > Exit, Close): nothing of it is touched then.
  AddLiveForm(this);
  CTabbedFileList::DoCommand(command, a, b);
  // True when the form went away during the command. Even mChart is a member, so the return must
  // come before the test below.
  if (ReleaseLiveForm(this)) return;
  if (command == kRefreshCommand || command == mChart.list.tabs.front().command) Narrow();
}

void CChartList::PresetHighlightedCurrency() {
  if (!frameOwner || !frameOwner->list || !Record()) return;
  const auto& highlighted = frameOwner->list->selection.Set();
  const std::int32_t row = highlighted.NthSetBit(1);
  // Exactly one row must be highlighted: with rows 3 and 7, the second lookup gives 7 and nothing
  // is preset.
  if (row < 0 || highlighted.NthSetBit(2) >= 0 || !Record()->LoadAt(row)) return;
  PresetExchangeRateCurrency(posting_records::ShortText(*Record(), OffLedgerFields::Name));
}

std::int32_t CChartList::DeleteHighlighted() {
  if (!frameOwner || !frameOwner->list || !Record()) return 0;
  CRecordList& list = *frameOwner->list;
  std::vector<std::int32_t> rows;
  for (std::int32_t k = 1, row; (row = list.selection.Set().NthSetBit(k)) >= 0; ++k) rows.push_back(row);
  if (rows.empty()) return 0;
  const std::string what = rows.size() == 1 ? "this " + mChart.noun : "these records";
  if (DoAlert(("Do you want to delete " + what + "?").c_str(), "", 0, nullptr, "Delete", "Don't Delete", nullptr, 0) != 1)
    return 0;
  std::int32_t deleted = 0, kept = 0;
  {
    StSessionTransaction transaction(kTransDeleteRecords);
    CSelection* shown = Record()->Selection();
    // Rows are turned into slots before anything is deleted, so the deletions don't depend on row
    // positions in the shown selection.
    std::vector<std::int32_t> slots;
    for (std::int32_t row : rows)
      if (Record()->LoadAt(row)) slots.push_back(std::int32_t(shown->CurrentSlot()));
    // A separate record whose selection holds one slot at a time, so DeleteRecord acts on that
    // record and not on the list's selection.
    OwnedRecord one = NewRecordOnSelection(mChart.list.table);
    for (std::int32_t slot : slots) {
      CSelection* selection = one->Selection();
      selection->Clear();
      selection->AddRecordBySlot(slot);
      if (one->ReadCurrent() != noErr || !one->CanDelete()) {
        ++kept;
        continue;
      }
      if (selection->DeleteRecord() == noErr) ++deleted;
    }
  }
  // The transaction's block has ended by now, so it is not held open while the alert waits. With
  // three rows highlighted and one in use, two are deleted and the alert says (1).
  if (kept)
    DoAlert(("Some records can't be deleted because they are in use (" + std::to_string(kept) + ").").c_str(), "", 0,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // Goes through DoCommand rather than straight to the base class, so the refreshed list is
  // narrowed too.
  DoCommand(kRefreshCommand);
  return deleted;
}

void CChartList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  EnableMenuCommand(kNewRecordCommand);
  // Without a list this counts as 0, which leaves Modify and Delete as the base class set them and
  // gives plural titles, as 0 differs from 1 too.
  const std::int32_t highlighted = frameOwner && frameOwner->list ? frameOwner->list->selection.Count() : 0;
  if (highlighted > 0) {
    EnableMenuCommand(kModifyRecordsCommand);
    EnableMenuCommand(kDeleteRecordsCommand);
  }
  // "New Category", "Delete Categories": the kind's word, singular for one row.
  SetListButtonTitles(mChart.noun, highlighted != 1);
}

// Finds the entry by window, as the window doesn't look up its own command. The loop must stop at
// the erase, which invalidates the iterator, and the entry goes before the base class disposes of
// the window.
void CChartList::Dispose() {
  for (auto it = sOpen.begin(); it != sOpen.end(); ++it)
    if (it->second == this) {
      sOpen.erase(it);
      break;
    }
  CTabbedFileList::Dispose();
}

CChartList* OpenedChartListWindow(std::int32_t command) {
  // Uses find because indexing with [] would add a null entry for a command with no window.
  auto it = sOpen.find(command);
  return it == sOpen.end() ? nullptr : it->second;
}

bool OpenChartListWindow(std::int32_t command) {
  const ChartListKind* kind = FindChartListKind(command);
  if (!kind || !gFileSys) return false;
  if (CChartList* open = OpenedChartListWindow(command)) {
    if (open->window) gDesktop->SelectWindow(open->window);
    return true;
  }
  auto* window = new CChartList(*kind);
  // Registered before InitForm, so the window can already be found while it is set up. On failure
  // the entry is erased by key, which does no harm if Dispose has removed it first.
  sOpen[command] = window;
  if (!window->InitForm(kind->list.form, nullptr, nullptr)) {
    sOpen.erase(command);
    return false;
  }
  return true;
}
