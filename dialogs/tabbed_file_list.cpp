/*
 * Opens a table's list window and ties its sidebar to its list. OpenListWindow reuses the window
 * remembered for the command in sOpen, or picks a maker and initialises the FORM. InstallListPane
 * must have made the navigator before Setup runs, since Setup adds the report rows to it and
 * chooses the starting tab. Later commands pass through DoCommand, which keeps report rows for
 * itself and hands the rest to CFileList.
 */
#include "dialogs/tabbed_file_list.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_reports.h"
#include "records/selection.h"
#include "dialogs/sidebar_status.h"
#include "platform/window/window_system.h"
#include "records/schema_tables.h"
#include "server/server_client_state.h"
#include "storage/file_system.h"
#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kNavigatorItem = 2;
constexpr char kSidebarStatusItem[] = "L_NAVBARSTAT";
constexpr double kListKeptWidth = 120;  // the list's least width while the sidebar's edge moves
constexpr std::int32_t kActiveAssetsTab = 98798777;

// The remembered window of each command, as plain pointers that own nothing: OpenListWindow adds
// an entry, and Dispose, ForgetListWindow or a failed opening removes it.
std::map<std::int32_t, CTabbedFileList*> sOpen;
const ProcessStateReset kResetOpen([] { sOpen.clear(); });
// Installed at start-up, like the window factory's types.
std::map<std::int16_t, ListWindowMaker> sMakers;
std::map<std::int32_t, ListWindowMaker> sCommandMakers;

}  // namespace

CPane* CTabbedFileList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // Without tabs both sidebar items fall through to the base class, so navigator and sidebarStatus
  // stay null and later code has to test them.
  if (item == kNavigatorItem && !Kind().tabs.empty()) {
    // The navigator scrolls in a pane of its own, the bar shown only while its rows do not fit.
    auto* scroller = new CScrollPane;
    scroller->InitPane(window, this, static_cast<std::int16_t>(spec.bounds.Width()),
                       static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, FIXEDLEFT, ELASTIC);
    scroller->MakeScrollBars(false, true);
    // Hidden to begin with: the navigator fills the whole pane, as it does without a scroll pane.
    scroller->ShowScrollBars(false, false);
    navigator = new CHierNavListPane;
    for (const ListWindowTab& tab : Kind().tabs) {
      CHierListNode& node = navigator->nodes.NewNavNode(tab.level, tab.text, 0, tab.tab, tab.command);
      node.selectable = tab.command != 0;
    }
    navigator->SetupNavigator(scroller, this, this, scroller->frame, item, ELASTIC, ELASTIC);
    scroller->InstallContent(navigator);
    navigator->scrollFrame = scroller;
    // The sidebar writes in Arial; its rows keep the tree's height.
    navigator->SetFont(kListArialFont);
    navigator->autoScrollBar = true;
    navigator->FitScrollBar();
    return navigator;
  }
  if (spec.itemID == kSidebarStatusItem && !Kind().tabs.empty()) {
    const double scale = std::max(UIScaleFactor(), 1.0);
    sidebarStatus = new CSidebarStatus;
    const std::int16_t h = CSidebarStatus::HeightFor(scale);
    // The strip keeps its own height and hangs from the item's bottom edge: with a bottom of 400
    // and h of 20 its top is 380.
    sidebarStatus->InitStatus(window, this, static_cast<std::int16_t>(spec.bounds.Width()), h, spec.bounds.left,
                              spec.bounds.bottom - h, item, scale);
    sidebarStatus->onDrag = [this](std::int32_t dx) { DragSidebarEdge(dx); };
    return sidebarStatus;
  }
  return CFileList::InstallListPane(spec, item);
}

void CTabbedFileList::Setup(void* parameter) {
  // A kind with tabs needs the navigator item in its FORM; without it the opening is abandoned
  // before the base Setup runs.
  if (!Kind().tabs.empty() && !navigator) {
    LogMessage("[FAIL]  bad item # (CTabbedFileList::Setup, 0)");
    abortOpening = true;
    return;
  }
  if (sidebarStatus && navigator) sidebarStatus->Layout(Sidebar());
  // The reports come last, after the rows a window adds to its tabs.
  if (navigator && AddSelectionReportNodes(Kind().table, navigator->nodes) > 0) navigator->NodesChanged();
  CFileList::Setup(parameter);
  // Nothing is selected once the opening is abandoned, nor in a window without tabs, where
  // StartTabCommand could have no first tab to take.
  if (abortOpening || !navigator) return;
  const std::int32_t first = StartTabCommand();
  navigator->SelectCommand(first);
  if (first != currentTabCommand) ReplaceSelection(first);
}

CPane& CTabbedFileList::Sidebar() {
  if (auto* scroller = dynamic_cast<CPane*>(navigator->scrollFrame)) return *scroller;
  return *navigator;
}

std::int32_t CTabbedFileList::StartTabCommand() const {
  return Kind().table == kAssetTable ? kActiveAssetsTab : Kind().tabs.front().command;
}

// A positive dx widens the sidebar and narrows the list by the same amount. The limits are tested
// before a pane moves, so a refusal leaves the layout whole. At scale 1 a sidebar of 150 dragged
// by 30 becomes 180 and a list of 400 becomes 370; at scale 1.5 the sidebar must stay between 24
// and 750, both excluded, and the list above 180.
bool CTabbedFileList::DragSidebarEdge(std::int32_t dx) {
  if (!navigator || !frameOwner || dx == 0) return false;
  const double scale = std::max(UIScaleFactor(), 1.0);
  const std::int32_t narrowest = static_cast<std::int32_t>(std::ceil(16 * scale));
  const std::int32_t widest = static_cast<std::int32_t>(std::ceil(500 * scale));
  const std::int32_t sidebar = Sidebar().width + dx;
  if (sidebar <= narrowest || sidebar >= widest) return false;
  // The list keeps room for more than its widest steady column.
  if (frameOwner->width - dx <= static_cast<std::int32_t>(std::ceil(kListKeptWidth * scale))) return false;
  // List and toolbar shift by dx and lose dx of width, so their right edges stay put.
  for (CPane* pane : {static_cast<CPane*>(frameOwner), static_cast<CPane*>(toolbar)}) {
    if (!pane) continue;
    pane->PlaceInEnclosure(pane->hEncl + dx, pane->vEncl, false);
    pane->ChangeSize({0, 0, -dx, 0}, false);
  }
  Sidebar().ChangeSize({0, 0, dx, 0}, false);
  if (sidebarStatus) sidebarStatus->ChangeSize({0, 0, dx, 0}, false);
  PlaceStatusLine();
  if (window && gWindowSystem) gWindowSystem->InvalidateRect(window->hwnd, nullptr, false);
  return true;
}

void CTabbedFileList::SelectTab(std::int32_t command) {
  if (navigator) navigator->SelectCommand(command);
  DoCommand(command);
}

void CTabbedFileList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // A report row of the navigator; the same number from the menus is theirs.
  if (command == kRunSelectionReportCommand && navigator && navigator->RunningNode() &&
      !navigator->RunningNode()->path.empty()) {
    RunSelectionReport(navigator->RunningNode()->path);
    return;
  }
  CFileList::DoCommand(command, a, b);
}

void CTabbedFileList::RunSelectionReport(const std::string& path) {
  CSelection* found = Selection();
  if (!found || !frameOwner || !frameOwner->list) return;
  // This method disposes the clone, through a guard that works however the method ends; found
  // stays the window's and is not disposed here.
  CSelection* highlighted = HighlightedClone();
  struct Dispose {
    CSelection* selection;
    ~Dispose() { selection->Dispose(); }
  } disposeHighlighted{highlighted};
  RunReportOnSelection(path, Kind().table, found, highlighted);
}

void CTabbedFileList::Dispose() {
  // Searched by window, not by command: after ForgetListWindow the command may already belong to a
  // newer window, whose entry must survive. A window has at most one entry, so the loop stops
  // there, before the erased iterator would be advanced.
  for (auto it = sOpen.begin(); it != sOpen.end(); ++it) {
    if (it->second == this) {
      sOpen.erase(it);
      break;
    }
  }
  CFileList::Dispose();
}

CTabbedFileList* OtherOpenListWindow(const CTabbedFileList* except, std::int16_t formId) {
  // The desktop's list counts from 1. This walks the desktop's windows rather than sOpen, so it
  // can also find forgotten ones and the generic table lists.
  for (std::int32_t i = 1; gDesktop && i <= gDesktop->normalWindows.Count(); ++i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    auto* list = dynamic_cast<CTabbedFileList*>(window ? window->Director() : nullptr);
    if (list && list != except && list->formID == formId) return list;
  }
  return nullptr;
}

CTabbedFileList* OpenedListWindow(std::int32_t command) {
  auto it = sOpen.find(command);
  return it == sOpen.end() ? nullptr : it->second;
}

void ForgetListWindow(std::int32_t command) { sOpen.erase(command); }

void SetListWindowMaker(std::int16_t table, ListWindowMaker maker) {
  // A later maker for the same table replaces the earlier one.
  if (maker) sMakers[table] = maker;
  else sMakers.erase(table);
}

void SetCommandListWindowMaker(std::int32_t command, ListWindowMaker maker) {
  if (maker) sCommandMakers[command] = maker;
  else sCommandMakers.erase(command);
}

bool OpenListWindow(std::int32_t command) {
  const ListWindowKind* kind = FindListWindowKind(command);
  if (!kind || !IsDocumentOpen()) return false;  // a local document or a server document
  if (CTabbedFileList* open = OpenedListWindow(command)) {
    if (open->window) gDesktop->SelectWindow(open->window);
    return true;
  }
  // A window class of the table comes first, then one of the command, else the base window.
  const auto maker = sMakers.find(kind->table);
  const auto commandMaker = sCommandMakers.find(command);
  CTabbedFileList* window = nullptr;
  if (maker != sMakers.end())
    window = maker->second(*kind);
  else if (commandMaker != sCommandMakers.end())
    window = commandMaker->second(*kind);
  else
    window = new CTabbedFileList(*kind);
  // The generic table lists are not remembered: each command opens another.
  if (!IsTableListCommand(command)) sOpen[command] = window;
  if (!window->InitForm(kind->form, nullptr, nullptr)) {
    sOpen.erase(command);
    return false;
  }
  return true;
}
