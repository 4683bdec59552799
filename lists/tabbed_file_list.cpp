/*
 * Builds list windows from two TSV tables and drives them by commands. OpenListWindow looks up the
 * kind, enters the new window in sOpen and starts the form; the list and navigator panes must be
 * installed before Setup, which refuses to go on without them. Tab commands, the refresh command
 * and change notices all end in ReplaceSelection, which builds a new selection of records and has
 * the list reload, sort and report its status again.
 */
#include "lists/tabbed_file_list.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "controls/border.h"
#include "controls/static_text.h"
#include "controls/toolbar.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "lists/hier_list_pane.h"
#include "lists/rec_list.h"
#include "platform/window/window_system.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

extern const TsvTable kListWindowsTable;
extern const TsvTable kListWindowTabsTable;

namespace {

constexpr std::int16_t kListItem = 1, kNavigatorItem = 2, kStatusItem = 3;
constexpr std::int16_t kToolSet = 1493;            // New, Modify, Duplicate, Delete, Print
constexpr std::int32_t kSearchFieldWidth = 120;

std::map<std::int32_t, CTabbedFileList*> sOpen;
// Only the pointers are dropped here; the map does not own the windows.
const ProcessStateReset kResetOpen([] { sOpen.clear(); });

// A lone "-" marks an empty cell, so a tab with "-" as its search shows all records.
std::string Cell(const TsvTable& table, std::size_t row, const char* column) {
  std::string text = table.Cell(row, table.Column(column));
  return text == "-" ? std::string() : text;
}

// Text without a leading number, such as "-", reads as 0, which for a tab means no command.
long Number(const TsvTable& table, std::size_t row, const char* column) {
  return std::strtol(table.Cell(row, table.Column(column)), nullptr, 10);
}

std::vector<ListWindowKind> ReadKinds() {
  std::vector<ListWindowKind> kinds;
  for (std::size_t row = 0; row < kListWindowsTable.rows; ++row) {
    ListWindowKind kind;
    kind.command = static_cast<std::int32_t>(Number(kListWindowsTable, row, "command"));
    kind.form = static_cast<std::int16_t>(Number(kListWindowsTable, row, "form"));
    kind.table = static_cast<std::int16_t>(Number(kListWindowsTable, row, "table"));
    kind.declaration = static_cast<std::int16_t>(Number(kListWindowsTable, row, "declaration"));
    kind.noticeForm = Cell(kListWindowsTable, row, "notice_form");
    kind.noticeList = Cell(kListWindowsTable, row, "notice_list");
    for (std::size_t t = 0; t < kListWindowTabsTable.rows; ++t) {
      // Tabs join their window by its Show command and keep the order of the table; the first one
      // becomes the starting tab.
      if (Number(kListWindowTabsTable, t, "window") != kind.command) continue;
      ListWindowTab tab;
      tab.level = static_cast<std::int8_t>(Number(kListWindowTabsTable, t, "level"));
      tab.text = Cell(kListWindowTabsTable, t, "text");
      tab.tab = static_cast<std::int16_t>(Number(kListWindowTabsTable, t, "tab"));
      tab.command = static_cast<std::int32_t>(Number(kListWindowTabsTable, t, "command"));
      tab.search = Cell(kListWindowTabsTable, t, "search");
      kind.tabs.push_back(std::move(tab));
    }
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

double ScreenScale() { return std::max(UIScaleFactor(), 1.0); }

}  // namespace

std::int32_t ToolbarBandHeight(std::int32_t rowHeight, double screenScale) {
  // The integer division drops the remainder and one row is added, so the band is strictly taller:
  // 55 / 17 gives 3, hence 4 rows or 68 pixels, and 55 / 11 gives exactly 5, hence 6 rows or 66.
  // rowHeight must not be 0.
  const auto n = static_cast<std::int32_t>(std::ceil(55 * screenScale)) / rowHeight;
  return rowHeight * (n + 1);
}

const std::vector<ListWindowKind>& ListWindowKinds() {
  // Read once, on the first call, and not changed afterwards. Open windows keep a reference to
  // their kind, so the elements must stay where they are.
  static const std::vector<ListWindowKind> kinds = ReadKinds();
  return kinds;
}

const ListWindowKind* FindListWindowKind(std::int32_t command) {
  for (const ListWindowKind& kind : ListWindowKinds())
    if (kind.command == command) return &kind;
  return nullptr;
}

bool IsListWindowCommand(std::int32_t command) { return FindListWindowKind(command) != nullptr; }

CTabbedFileList::CTabbedFileList(const ListWindowKind& kind) : mKind(kind) {
  form = kind.noticeForm;
  listName = kind.noticeList;
  listTable = kind.table;
}

CPane* CTabbedFileList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == kListItem) {
    // The record must exist before the frame is installed, because Install is handed its raw
    // pointer. It starts with the whole table selected.
    mRecord = OwnedRecord(NewRecordForTable(mKind.table));
    CSelection* selection = NewSelection(mKind.table);
    selection->SelectAll();
    mRecord->AttachSelection(selection);
    mRecord->ownsSelection = 1;
    frameOwner = new CRecList;
    frameOwner->screenScale = ScreenScale();
    frameOwner->showStatus = [this](const std::string& text) { ShowStatus(text); };
    Rect place = spec.bounds;
    // The list begins where the band ends. At scale 1.5 a row is 26 pixels (25.5 rounded up), so
    // the band takes 104, and the toolbar gets the same height.
    place.top = ToolbarBandHeight(static_cast<std::int32_t>(std::ceil(17 * ScreenScale())), ScreenScale());
    frameOwner->Install(this, window, mKind.declaration, mRecord.get(), place, item);
    InstallToolbar(spec.bounds.left, place.top);
    return frameOwner;
  }
  if (item == kNavigatorItem) {
    navigator = new CHierNavListPane;
    for (const ListWindowTab& tab : mKind.tabs) {
      CHierListNode& node = navigator->nodes.NewNavNode(tab.level, tab.text, 0, tab.tab, tab.command);
      // A row without a command is a heading and cannot be chosen.
      node.selectable = tab.command != 0;
    }
    navigator->SetupNavigator(window, this, this, spec.bounds, item);
    return navigator;
  }
  return CForm::InstallListPane(spec, item);
}

void CTabbedFileList::Setup(void*) {
  if (!frameOwner || !navigator) {
    LogMessage("[FAIL]  bad item # (CTabbedFileList::Setup, 0)");
    abortOpening = true;
    return;
  }
  AddChangeListener(this);
  navigator->SelectCommand(mKind.tabs.empty() ? 0 : mKind.tabs.front().command);
  // Set here so that a refresh arriving before the user picks a tab rebuilds the first one.
  // Without tabs it stays 0, and ReplaceSelection then returns without touching the list.
  currentTabCommand = mKind.tabs.empty() ? 0 : mKind.tabs.front().command;
  PlaceStatusLine();
  frameOwner->UpdateStatus();
  savedTarget = frameOwner->list;
}

void CTabbedFileList::InstallToolbar(std::int32_t left, std::int32_t band) {
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  toolbar = new CToolbar;
  toolbar->Init(window, this, static_cast<std::int16_t>(client.Width() - left), static_cast<std::int16_t>(band), left, 0,
                ScreenScale());
  toolbar->AddSearchField(kSearchFieldWidth);
  toolbar->Rebuild(kToolSet, false, false);
}

void CTabbedFileList::PlaceStatusLine() {
  auto* status = dynamic_cast<CXStaticText*>(GetPane(kStatusItem));
  if (!status || !toolbar || !toolbar->searchFrame) return;
  // Between the tools and the search field, drawn over the toolbar (a later item).
  const std::int32_t statusLeft = toolbar->hEncl + toolbar->GetToolsRight() + 8;
  const std::int32_t statusRight = toolbar->hEncl + toolbar->searchFrame->hEncl - 8;
  status->PlaceInEnclosure(statusLeft, status->vEncl, false);
  status->ChangeSize({0, 0, statusRight - statusLeft - status->width, 0}, false);
}

void CTabbedFileList::ShowStatus(const std::string& text) {
  if (auto* status = dynamic_cast<CXStaticText*>(GetPane(kStatusItem))) status->SetText(text);
}

void CTabbedFileList::SelectTab(std::int32_t command) {
  CHierListNode* node = navigator->SelectCommand(command);
  currentTab = node ? node->tabValue : 0;
  DoCommand(command);
}

// Makes the tab current and swaps in its records. A command that belongs to no tab leaves the
// window as it was.
void CTabbedFileList::ReplaceSelection(std::int32_t tabCommand) {
  const ListWindowTab* chosen = nullptr;
  for (const ListWindowTab& tab : mKind.tabs)
    if (tab.command == tabCommand) chosen = &tab;
  if (!chosen) return;
  currentTabCommand = tabCommand;
  currentTab = chosen->tab;
  CSelection* all = NewSelection(mKind.table);
  all->SelectAll();
  if (!chosen->search.empty()) {
    // The search runs over the full selection into a second one, after which the full one is
    // disposed of; either way a single selection is left to hand over below. A result of -2 is
    // logged and the window carries on with what found holds.
    CSelection* found = NewSelection(mKind.table);
    if (found->SearchWithExpression(all, chosen->search.c_str(), 0, 0) == -2)
      LogMessage("[ERROR] the search of the list view \"%s\" failed", chosen->text.c_str());
    all->Dispose();
    all = found;
  }
  mRecord->Selection()->UseSelection(all, true);
  // The rows still reflect the former selection, so they are reloaded before scrolling and
  // sorting; the status comes last to describe the finished list.
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  frameOwner->DoCommand(kResortCommand);
  frameOwner->UpdateStatus();
}

void CTabbedFileList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  for (const ListWindowTab& tab : mKind.tabs) {
    // Heading rows carry command 0, so the test against 0 keeps them from being taken for a tab.
    if (tab.command == command && command != 0) {
      ReplaceSelection(command);
      return;
    }
  }
  if (command == kRefreshCommand) {
    ReplaceSelection(currentTabCommand);
    return;
  }
  // The command may close this very window. The registration lets ReleaseLiveForm report that, and
  // a true result skips the toolbar, which is then gone along with the form.
  AddLiveForm(this);
  CForm::DoCommand(command, a, b);
  if (!ReleaseLiveForm(this) && toolbar) toolbar->UpdateCommandStates();  // unless the window went
}

void CTabbedFileList::UpdateMenus() { CForm::UpdateMenus(); }

void CTabbedFileList::Activate() {
  CForm::Activate();
  if (toolbar) toolbar->UpdateCommandStates();
}

// The kind of change is ignored: the current tab's search is run afresh, which also scrolls the
// list back to the top.
void CTabbedFileList::RefreshForChange(EChangeRefresh) { ReplaceSelection(currentTabCommand); }

void CTabbedFileList::Dispose() {
  RemoveChangeListener(this);
  // Searched by pointer, not by command: after ForgetListWindow the command may already belong to
  // a newer window, whose entry must stay.
  for (auto it = sOpen.begin(); it != sOpen.end(); ++it) {
    if (it->second == this) {
      sOpen.erase(it);
      break;
    }
  }
  // Moved to a local so that the record outlives the base Dispose, since the list frame was given
  // a raw pointer to it; it is released when this function returns.
  OwnedRecord record = std::move(mRecord);
  CForm::Dispose();
}

CTabbedFileList* OpenedListWindow(std::int32_t command) {
  auto it = sOpen.find(command);
  return it == sOpen.end() ? nullptr : it->second;
}

void ForgetListWindow(std::int32_t command) { sOpen.erase(command); }

bool OpenListWindow(std::int32_t command) {
  const ListWindowKind* kind = FindListWindowKind(command);
  if (!kind || !gFileSys) return false;
  if (CTabbedFileList* open = OpenedListWindow(command)) {
    if (open->window) gDesktop->SelectWindow(open->window);
    return true;
  }
  auto* window = new CTabbedFileList(*kind);
  // Entered before InitForm so that lookups made while the form opens find it; a failed opening
  // takes the entry out again.
  sOpen[command] = window;
  if (!window->InitForm(kind->form, nullptr, nullptr)) {
    sOpen.erase(command);
    return false;
  }
  return true;
}
