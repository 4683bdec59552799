/*
 * Runs a window that lists the records of one table, set up from a ListWindowKind read out of two
 * data tables or built for a schema table. InstallListPane makes the record, its selection and the
 * list over them; Reselect fills that selection by narrowing all records step by step, ending with
 * the saved filter. Menu picks, tabs and data changes come in through DoCommand, and the ones that
 * change which records are shown end in ReselectList. Text typed in the toolbar starts a search
 * that a timer carries on in Idle. Searches refill the same selection, so a running one is
 * cancelled before the selection is rebuilt.
 */
#include "dialogs/file_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "accounting/periods.h"
#include "controls/border.h"
#include "controls/edit_text.h"
#include "controls/static_text.h"
#include "controls/status_text.h"
#include "controls/toolbar.h"
#include "dialogs/filter_menus.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "dialogs/data/list_window_tabs_table.h"
#include "dialogs/data/list_windows_table.h"
#include "dialogs/find_window.h"
#include "dialogs/import_chore.h"
#include "dialogs/list_filters.h"
#include "dialogs/list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/replace_window.h"
#include "dialogs/saved_filters_window.h"
#include "dialogs/sort_window.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/window_system.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/file_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

using dialogs_data::kListWindowsTable;
using dialogs_data::kListWindowTabsTable;

namespace {

constexpr std::int16_t kListToolSet = 1493;  // New, Modify, Duplicate, Delete, Print, Columns
constexpr std::int32_t kSearchFieldWidth = 120;
constexpr std::uintptr_t kSearchTimer = 0x5345;
// A search that took less than this is shown sorted when it ends; a longer one keeps the order in
// which its rows were found.
constexpr std::uint32_t kQuickSearchMs = 900;

// A lone "-" in the data tables stands for an empty text.
std::string Cell(const TsvTable& table, std::size_t row, const char* column) {
  std::string text = table.Cell(row, table.Column(column));
  return text == "-" ? std::string() : text;
}

// Text that is no number reads as 0, "-" included, so a dash in a number column cannot be told
// from 0.
long Number(const TsvTable& table, std::size_t row, const char* column) {
  return std::strtol(table.Cell(row, table.Column(column)), nullptr, 10);
}

// The kinds of the data table come first and one generic kind for each table follows, so
// FindListWindowKind, which takes the first match, prefers a row of the table if both had the same
// command.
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
    kind.recordKind = static_cast<std::int16_t>(Number(kListWindowsTable, row, "record_kind"));
    kind.recordForm = static_cast<std::int32_t>(Number(kListWindowsTable, row, "record_form"));
    kind.customForm = Cell(kListWindowsTable, row, "custom_form");
    kind.search = Cell(kListWindowsTable, row, "search");
    kind.colourField = static_cast<std::int16_t>(Number(kListWindowsTable, row, "colour_field"));
    kind.securityField = static_cast<std::int16_t>(Number(kListWindowsTable, row, "security_field"));
    kind.title = Cell(kListWindowsTable, row, "title");
    // Tabs belong to a window by its command and keep the order of their table. That order counts:
    // the first one is the tab the window opens on.
    for (std::size_t t = 0; t < kListWindowTabsTable.rows; ++t) {
      if (Number(kListWindowTabsTable, t, "window") != kind.command) continue;
      ListWindowTab tab;
      tab.level = static_cast<std::int8_t>(Number(kListWindowTabsTable, t, "level"));
      tab.text = Cell(kListWindowTabsTable, t, "text");
      tab.tab = static_cast<std::int16_t>(Number(kListWindowTabsTable, t, "tab"));
      tab.command = static_cast<std::int32_t>(Number(kListWindowTabsTable, t, "command"));
      tab.search = Cell(kListWindowTabsTable, t, "search");
      tab.declaration = static_cast<std::int16_t>(Number(kListWindowTabsTable, t, "declaration"));
      kind.tabs.push_back(std::move(tab));
    }
    kinds.push_back(std::move(kind));
  }
  // The generic list of every table: the plain record window over the table's records.
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    ListWindowKind kind;
    kind.command = kTableListCommand + table;
    kind.form = kTableListForm;
    kind.table = table;
    kind.recordKind = 11;
    kind.recordForm = 3314;
    // The running schema may hold fewer tables than kCurrentTableCount. A table beyond its end
    // still gets a kind, with an empty title, and Setup then leaves the window's title alone.
    const TableDescriptor* descriptor = table < CurrentSchema().tableCount ? &CurrentSchema().tables[table] : nullptr;
    // Schema names carry their length in the first byte, and the text starts at the second.
    if (descriptor && descriptor->name) kind.title.assign(reinterpret_cast<const char*>(descriptor->name + 1), descriptor->name[0]);
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

// Scales below 1 count as 1, so bands and lines are not made smaller than their unscaled size.
double ScreenScale() { return std::max(UIScaleFactor(), 1.0); }

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The band is a whole number of list rows, one more than fit into 55 scaled points. At scale 1
// with 17-point rows, 55 / 17 gives 3, so the band is 4 rows or 68 high; an exact fit still gets
// the extra row. rowHeight must not be 0.
std::int32_t ToolbarBandHeight(std::int32_t rowHeight, double screenScale) {
  const auto n = static_cast<std::int32_t>(std::ceil(55 * screenScale)) / rowHeight;
  return rowHeight * (n + 1);
}

// Splits at semicolons and drops one empty text at the end, so "A;B;" and "A;B" both give two
// items and "" gives none. Empty texts in between are kept, as in "A;;B", because callers use an
// item's position as its number.
std::vector<std::string> SplitPopupItems(const std::string& items) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start <= items.size()) {
    const std::size_t end = items.find(';', start);
    texts.push_back(items.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!texts.empty() && texts.back().empty()) texts.pop_back();
  return texts;
}

// Read once, at the first call, and not changed afterwards, so pointers into it stay good. The
// titles of the generic lists are those of the schema that was current at that moment.
const std::vector<ListWindowKind>& ListWindowKinds() {
  static const std::vector<ListWindowKind> kinds = ReadKinds();
  return kinds;
}

const ListWindowKind* FindListWindowKind(std::int32_t command) {
  for (const ListWindowKind& kind : ListWindowKinds())
    if (kind.command == command) return &kind;
  return nullptr;
}

// A running search shows its progress under the counts of the window's status line.
static void ShowProgress(CXStaticText* status, float percent) {
  // A plain static text, or no status line at all, fails the cast and shows no progress.
  if (auto* line = dynamic_cast<CStatusText*>(status)) line->SetProgress(percent);
}

bool IsTableListCommand(std::int32_t command) {
  return command >= kTableListCommand && command < kTableListCommand + kCurrentTableCount;
}

bool IsListWindowCommand(std::int32_t command) { return FindListWindowKind(command) != nullptr; }

CFileList::CFileList(const ListWindowKind& kind) : mKind(kind) {
  form = kind.noticeForm;
  listName = kind.noticeList;
  listTable = kind.table;
  recordWindowKind = kind.recordKind;
  recordFormId = static_cast<std::int16_t>(kind.recordForm);
  customFormName = kind.customForm;
  colourField = kind.colourField;
  // The first tab is chosen here because InstallListPane already runs its search when the list is
  // made, before Setup.
  if (!kind.tabs.empty()) {
    currentTabCommand = kind.tabs.front().command;
    currentTab = kind.tabs.front().tab;
  }
}

CSelection* CFileList::Selection() const { return mRecord ? mRecord->Selection() : nullptr; }

CPane* CFileList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != listItem) return CForm::InstallListPane(spec, item);
  // The record and its filled selection must exist before the pane, which is installed over that
  // record. With ownsSelection set, the selection belongs to the record and is not disposed of
  // separately.
  mRecord = OwnedRecord(NewRecordForTable(mKind.table));
  CSelection* selection = NewSelection(mKind.table);
  mRecord->AttachSelection(selection);
  mRecord->ownsSelection = 1;
  Reselect(selection);
  frameOwner = new CRecList;
  frameOwner->screenScale = ScreenScale();
  // These callbacks hold this window, and they are set before Install so that they are in place
  // for whatever it makes or reports.
  if (ShowsListStatus()) frameOwner->showStatus = [this](const std::string& text) { ShowStatus(text); };
  frameOwner->makeList = [this] { return MakeRecordList(); };
  frameOwner->sizeBoxWanted = true;
  Rect place = spec.bounds;
  // The list starts below the toolbar's band. Its row height is 17 points scaled and rounded up,
  // so at scale 1 the list begins at 68; a window without a toolbar keeps the top its form gives.
  if (ToolSet() != kNoToolbar)
    place.top = ToolbarBandHeight(static_cast<std::int32_t>(std::ceil(17 * ScreenScale())), ScreenScale());
  frameOwner->Install(this, window, ShownDeclaration(), mRecord.get(), place, item);
  if (ToolSet() != kNoToolbar) InstallToolbar(spec.bounds.left, place.top);
  return frameOwner;
}

CRecordList* CFileList::MakeRecordList() { return new CRecordList; }

// A type number that makes no record list falls back to the plain one, so the result is not null.
CRecordList* CFileList::MakeRecordListOfType(std::int16_t type) {
  CRecordList* list = new_by_enum_as<CRecordList>(type);
  return list ? list : new CRecordList;
}

void CFileList::Setup(void*) {
  // Without its list pane the window has nothing to work on, and the code below uses frameOwner
  // unchecked, so opening is given up here.
  if (!frameOwner) {
    LogMessage("[FAIL]  bad item # (CFileList::Setup, 0)");
    abortOpening = true;
    return;
  }
  if (!mKind.title.empty() && window) CWindow::SetTitle(window, mKind.title);
  AddChangeListener(this);
  // The filter's name has to be loaded before the popup is built, since UpdateFilterPopup marks
  // the item whose text equals it.
  filterName = LoadFilter(mKind.table, TabSet(), Tab());
  UpdateFilterPopup();
  if (toolbar && toolbar->filterMenu)
    frameOwner->list->typedFilter = [this](const std::string& text) { SelectFilterByText(text); };
  PlaceStatusLine();
  frameOwner->UpdateStatus();
  savedTarget = frameOwner->list;
  // A host that activated the window while it was being set up (the desktop host's child
  // window shows as its frame is made) left the window itself the target: the list takes
  // it, as activation gives it, and the tools show the list's commands from the first draw.
  if (gGopher == this) {
    frameOwner->list->BecomeTarget();
    if (toolbar) toolbar->UpdateCommandStates();
  }
  if (ListTakesImports(mKind.table)) RegisterDropTarget();
}

bool CFileList::TakesImports() const { return ListTakesImports(mKind.table) && DocumentWritable(); }

// A drag is accepted when at least one import source can be made of it; DropData checks the table
// and the write access again when the drop comes.
bool CFileList::AcceptDrag(CDropTarget& target, WParam, Point) {
  const ::DropData* data = target.Data();
  return data && TakesImports() && !SourcesOfDrop(data->files, data->text).empty();
}

void CFileList::DropData(CDropTarget& target) {
  // The leading :: is needed: inside the class, DropData alone means this method and not the type.
  const ::DropData* data = target.Data();
  if (!data || !TakesImports()) return;
  // Whether Shift is down is read at the moment of the drop and handed on with the chores.
  PostImportChores(mKind.table, SourcesOfDrop(data->files, data->text), CurrentUIPort().KeyIsDown(kKeyShift));
}

void CFileList::PasteImport() {
  MClipboard* clipboard = ListClipboard();
  if (!clipboard || !TakesImports()) return;
  // Copied files win over text: the clipboard's text is read only when it holds no file list.
  const std::string uriList = clipboard->GetData(kFileListClipFormat).value_or("");
  const std::string text = uriList.empty() ? clipboard->GetText().value_or("") : std::string();
  PostImportChores(mKind.table, SourcesOfPaste(uriList, text), CurrentUIPort().KeyIsDown(kKeyShift));
}

void CFileList::InstallToolbar(std::int32_t left, std::int32_t band) {
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  toolbar = new CToolbar;
  // The toolbar reaches from the list's left edge to the right edge of the client area and is as
  // high as the band left free above the list.
  toolbar->Init(window, this, static_cast<std::int16_t>(client.Width() - left), static_cast<std::int16_t>(band), left, 0,
                ScreenScale());
  if (OffersSearchField()) toolbar->AddSearchField(kSearchFieldWidth);
  // A narrower or wider window moves the search field: the counts under it follow.
  toolbar->laidOut = [this] {
    PlaceStatusLine();
    ShowCounts();
  };
  toolbar->Rebuild(ToolSet(), false, OffersFilters());
  formToolbar = toolbar;  // scripts add their buttons here
}

std::int16_t CFileList::ToolSet() const { return kListToolSet; }

// The status line is the first static text among the form's items, so a form that puts another
// static text before it would have its counts written there.
CXStaticText* CFileList::StatusLine() const {
  for (const Item& item : items)
    if (auto* status = dynamic_cast<CXStaticText*>(item.pane)) return status;
  return nullptr;
}

void CFileList::PlaceStatusLine() {
  CXStaticText* status = StatusLine();
  if (!status || !toolbar || !toolbar->searchFrame) return;
  // Under the search field (8 points left of it, 32 down, a 14-point line, within the band)
  // and reaching left to the tools' end, so that the counts fit whole: drawn over the
  // toolbar (a later item).
  const double scale = ScreenScale();
  const auto points = [scale](double n) { return static_cast<std::int32_t>(std::ceil(n * scale)); };
  const std::int32_t line = points(14);
  // The line goes 32 points below the top of the search field, but no lower than the band allows.
  // At scale 1 with the toolbar at 0, a 68-high band and the field at 10, that is the smaller of
  // 42 and 54, so 42.
  const std::int32_t top = std::min<std::int32_t>(toolbar->vEncl + toolbar->searchFrame->vEncl + points(32),
                                                  toolbar->vEncl + toolbar->height - line);
  const std::int32_t statusLeft = toolbar->hEncl + toolbar->GetToolsRight() + 8;
  const std::int32_t statusRight =
      toolbar->hEncl + toolbar->SearchFrameLeft() + toolbar->searchFrame->width - points(8);
  status->PlaceInEnclosure(statusLeft, top, false);
  status->ChangeSize({0, 0, statusRight - statusLeft - status->width, line - status->height}, false);
}

void CFileList::ShowStatus(const std::string& text) {
  CXStaticText* status = StatusLine();
  if (!status) return;
  // The counts in their short form where the line is too narrow for the long one: cut
  // between words, only the first half would show.
  const bool counts = frameOwner && text == frameOwner->StatusText(true);
  // Only the long counts are swapped for the short form; any other message is shown as it comes,
  // even if it does not fit.
  status->SetText(counts && !status->FitsOnOneLine(text) ? frameOwner->StatusText(false) : text);
}

void CFileList::ShowCounts() {
  if (frameOwner) frameOwner->UpdateStatus();
}

const ListWindowTab* CFileList::FindTab(std::int32_t command) const {
  // Command 0 means no tab, so a table row with command 0 can't be found by it.
  if (command == 0) return nullptr;
  for (const ListWindowTab& tab : mKind.tabs)
    if (tab.command == command) return &tab;
  return nullptr;
}

// ---- The records shown ----

void CFileList::Reselect(CSelection* selection) {
  // Starts again from all records, then narrows by the window's own search, the tab's, the
  // security level and last the filter. Nothing of the earlier selection survives, so the result
  // does not depend on what was shown before.
  selection->SelectAll();
  auto narrow = [&](const std::string& text, const char* what) {
    // An empty expression means no restriction. A search that fails is logged, and the steps after
    // it still run.
    if (text.empty()) return;
    if (!RunSearchExpression(text.c_str(), selection, false, true, nullptr, true))
      LogMessage("[ERROR] the %s search \"%s\" of a list failed", what, text.c_str());
  };
  narrow(mKind.search, "table");
  if (const ListWindowTab* tab = FindTab(currentTabCommand)) narrow(tab->search, "tab");
  // A negative field number means the table has no security field, and users at the master level
  // or above see all its records.
  if (mKind.securityField >= 0 && CurrentSecurityLevel < kMasterSecurityLevel) {
    const TableDescriptor* table = selection->Table();
    if (table && mKind.securityField < table->fieldCount) {
      ConstStr255Param name = table->fields[mKind.securityField].name;
      std::string field(reinterpret_cast<const char*>(name + 1), name[0]);
      // The name is cut after its first dot, as the search wants the bare field: a field
      // "Table.Level" at level 3 gives "Level <= 3".
      if (const auto dot = field.find('.'); dot != std::string::npos) field = field.substr(dot + 1);
      narrow(field + " <= " + std::to_string(CurrentSecurityLevel), "security");
    }
  }
  // Comes last because ApplyFilter first notes how many records there are before the filter.
  ApplyFilter(selection);
}

void CFileList::UpdateFilterPopup() {
  // Called before the popup is looked up, so it also runs for a toolbar that has no filter menu.
  HookViewTool();
  CMenuToolIcon* popup = toolbar ? toolbar->filterMenu : nullptr;
  if (!popup) return;
  const bool enforced = FilterEnforced();
  // The filters as the filter menus' builder gives them (a document without any gets the
  // standard filters then).
  std::vector<std::string> names = SplitPopupItems(GetFilterMenuText(mKind.table, TabSet(), Tab()));
  popup->items = BuildFilterMenuText(names, enforced, filterName);
  const std::vector<std::string> texts = SplitPopupItems(popup->items);
  // Commands run parallel to the items, counted from 1: the third item sends kFilterItemCommand +
  // 3, which DoCommand turns back into 3. The first item is current unless another one's text
  // equals filterName.
  popup->commands.clear();
  popup->current = 1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    popup->commands.push_back(kFilterItemCommand + static_cast<std::int32_t>(i + 1));
    if (!filterName.empty() && texts[i] == filterName) popup->current = static_cast<std::int16_t>(i + 1);
  }
  // Remembered so that ChooseFilterItem can put the popup back after an item that is a command and
  // not a filter.
  chosenFilterItem = popup->current;
}

// n counts from 1. The items at the end are found by their distance from it, so they hold for any
// number of filters: of 8 items, 5 finds by field, 6 by formula and 8 opens the editor. A change
// to the tail built by BuildFilterMenuText must be matched here.
void CFileList::ChooseFilterItem(std::int16_t n) {
  CMenuToolIcon* popup = toolbar ? toolbar->filterMenu : nullptr;
  if (!popup) return;
  const std::vector<std::string> texts = SplitPopupItems(popup->items);
  const auto count = static_cast<std::int16_t>(texts.size());
  if (n < 1 || n > count) return;
  if (n == count) {
    // "Edit Filters...": the popup shows the filter in force until the editor changes it.
    popup->current = chosenFilterItem;
    OpenSavedFiltersEditor(*this);
    return;
  }
  if (n == count - 3 || n == count - 2) {
    // Find by Field / Find by Formula: the popup shows the filter in force again.
    SetPreferFindByFormula(n == count - 2);
    popup->current = chosenFilterItem;
    DoCommand(kAdvancedFindCommand);
    return;
  }
  const std::string& text = texts[static_cast<std::size_t>(n - 1)];
  // The first item, and any whose text starts with "(", mean no filter.
  filterName = n == 1 || text.rfind("(", 0) == 0 ? std::string() : text;
  // With an enforced filter the second item's text is taken as it stands, whatever the line above
  // made of it.
  if (FilterEnforced() && n == 2) filterName = text;
  // The choice is saved for this table and tab before kRefilterCommand selects the records again,
  // repeats a typed search and rebuilds the popup.
  SaveFilter(mKind.table, TabSet(), Tab(), filterName);
  chosenFilterItem = popup->current = n;
  DoCommand(kRefilterCommand);
}

void CFileList::SelectFilterByText(const std::string& text) {
  CMenuToolIcon* popup = toolbar ? toolbar->filterMenu : nullptr;
  if (!popup || text.empty() || text[0] == '(') return;
  // A single backslash picks the first item, which takes the filter off.
  if (text == "\\") return ChooseFilterItem(1);
  const std::vector<std::string> texts = SplitPopupItems(popup->items);
  const std::string wanted = Lower(text);
  // The first item that contains the text wins, letter case ignored, and items starting with "("
  // are passed over. The commands at the end of the popup take part too.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i].rfind("(", 0) != 0 && Lower(texts[i]).find(wanted) != std::string::npos)
      return ChooseFilterItem(static_cast<std::int16_t>(i + 1));
}

void CFileList::ApplyFilter(CSelection* selection) {
  // Counted before the filter and the fixed search, so it holds what the table, tab and security
  // searches left.
  countBeforeFilter = selection->Count();
  const std::string expression = filterName.empty() ? std::string()
                                                    : LookUpFilterExpression(mKind.table, TabSet(), Tab(), filterName);
  if (!expression.empty() && !RunSearchExpression(expression.c_str(), selection, false, true, nullptr, true))
    LogMessage("[ERROR] the filter %s of a list failed", filterName.c_str());
  // The fixed search applies with or without a filter, and its failure is not logged.
  if (!fixedSearch.empty()) RunSearchExpression(fixedSearch.c_str(), selection, false, true, nullptr, true);
}

void CFileList::ReselectList() {
  // A running search must stop first: its next step would add rows to the selection that is
  // rebuilt here. The typed text is left in its field.
  CancelSearch();
  if (!Selection() || !frameOwner) return;
  Reselect(Selection());
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  frameOwner->DoCommand(kResortCommand);
  ShowCounts();
}

void CFileList::ReplaceSelection(std::int32_t tabCommand) {
  const ListWindowTab* chosen = FindTab(tabCommand);
  // 0 selects again within the current tab; any other command that is no tab of this window is
  // ignored.
  if (!chosen && tabCommand != 0) return;
  if (chosen) {
    currentTabCommand = tabCommand;
    currentTab = chosen->tab;
    // Filters are kept by tab, so this comes after the current tab has been changed.
    filterName = LoadFilter(mKind.table, TabSet(), Tab());
    // A tab may show columns of its own.
    if (frameOwner) frameOwner->ChangeDeclaration(chosen->declaration ? chosen->declaration : ShownDeclaration());
  }
  ClearSearchField();
  ReselectList();
}

// Tells whether a record belongs in the list as tab, security and filter define it; text typed in
// the search field plays no part. It runs the whole selection on a clone, so the rows shown stay
// as they are, but it costs as much as a reselect and sets countBeforeFilter again. Selection()
// must not be null.
bool CFileList::MatchesFilter(std::int32_t slot) {
  CSelection* clone = static_cast<CSelection*>(Selection()->Clone());
  Reselect(clone);
  const bool found = clone->IndexOfSlot(slot) >= 0;
  clone->Dispose();
  return found;
}

// ---- Commands ----

void CFileList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Tabs are tried first, so a tab whose command falls into one of the ranges below still acts as
  // a tab.
  if (FindTab(command)) {
    ReplaceSelection(command);
    UpdateFilterPopup();
    return;
  }
  if (command > kFilterItemCommand && command < kFilterItemCommand + 1000) {
    ChooseFilterItem(static_cast<std::int16_t>(command - kFilterItemCommand));
    return;
  }
  // When ChooseView declines the item, the command goes on to the tests below.
  if (command > kViewItemCommand && command < kViewItemCommand + 1000 &&
      ChooseView(static_cast<std::int16_t>(command - kViewItemCommand)))
    return;
  if (command >= kSetColourFirstCommand && command <= kSetColourLastCommand) {
    // The first colour command means colour 0. The command ends here even when the list can't be
    // changed.
    if (recordWindowKind >= 0 && DocumentWritable()) SetColour(static_cast<std::int16_t>(command - kSetColourFirstCommand));
    return;
  }
  switch (command) {
    case kRefreshCommand:
    case kFindAllCommand:
      ClearSearchField();
      [[fallthrough]];
    case kReselectCommand:
      ReselectList();
      return;
    case kRefilterCommand:
      // ReselectList ends the typed search, so its text is searched again among the newly filtered
      // records.
      if (!lastSearchText.empty()) {
        const std::string text = lastSearchText;
        ReselectList();
        StartSearch(text);
      } else {
        ReselectList();
      }
      UpdateFilterPopup();
      return;
    case kModifyRecordsCommand:
      // A list without a record window leaves the switch, as do the refused cases below, and the
      // command goes to the base form.
      if (recordWindowKind >= 0) return OpenSelection();
      break;
    case kNewRecordCommand:
      if (recordWindowKind >= 0 && DocumentWritable()) return NewRecord();
      break;
    case kDuplicateRecordCommand:
      if (recordWindowKind >= 0 && DocumentWritable()) return DuplicateRecord();
      break;
    case kDeleteRecordsCommand:
      if (recordWindowKind >= 0 && DocumentWritable()) return DeleteRecords(0);
      break;
    case kPasteImportCommand:
      if (TakesImports()) return PasteImport();
      break;
    case kReplaceFieldCommand:
      if (DocumentWritable()) ReplaceHighlightedRows(*this);
      return;
    case kFindCommand:
    case kAdvancedFindCommand:
      return FindRecords();
    case kSortCommand:
      if (CSelection* shown = Selection(); shown && frameOwner && RunSortWindow(*shown)) {
        // The order is no longer a column's: the headings say so, and the rows follow.
        frameOwner->sortColumn = frameOwner->secondaryColumn = kNotSorted;
        frameOwner->Refresh();
        frameOwner->list->ReloadRows();
      }
      return;
    default:
      break;
  }
  // The base form may close this window while it handles the command. The window is registered for
  // that time, and ReleaseLiveForm is asked before toolbar is read, since a window that is gone
  // has no members left to read.
  AddLiveForm(this);
  CForm::DoCommand(command, a, b);
  if (!ReleaseLiveForm(this) && toolbar) toolbar->UpdateCommandStates();  // unless the window went
}

void CFileList::FindRecords() {
  CSelection* shown = Selection();
  if (!shown || !frameOwner) return;
  // Ends a running search before the dialog works on the selection, as its steps would change the
  // same records.
  ClearSearchField();
  // Cancel, and a search that failed or found nothing, leave the records as they were.
  if (!RunFindDialog(*shown, this)) return;
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  frameOwner->DoCommand(kResortCommand);
  frameOwner->list->Refresh();
  ShowCounts();
}

bool CFileList::DocumentWritable() const { return !readOnly && CheckPrivilege(kWriteAccessPrivilege, true); }

void CFileList::UpdateMenus() {
  CForm::UpdateMenus();
  if (TakesImports()) EnableMenuCommand(kPasteImportCommand);
  if (frameOwner && Selection()) EnableMenuCommand(kSortCommand);
  // Detail lines change only through their transactions.
  if (frameOwner && frameOwner->list->selection.Count() > 0 && DocumentWritable() && mKind.table != kDetailTable)
    EnableMenuCommand(kReplaceFieldCommand);
  if (frameOwner && Selection()) EnableMenuCommand(kFindCommand);
  if (frameOwner && Selection() && PreferFindByFormula()) EnableMenuCommand(kAdvancedFindCommand);
  // Lists without a record window offer none of the record commands below.
  if (recordWindowKind < 0 || !frameOwner) return;
  const std::int32_t highlighted = frameOwner->list->selection.Count();
  // Detail lines can be opened, but outside debug mode they can't be coloured, duplicated, deleted
  // or added here.
  const bool lines = mKind.table == kDetailTable && !IsDebugMode();
  if (highlighted > 0) EnableMenuCommand(kModifyRecordsCommand);
  if (!DocumentWritable() || lines) return;
  if (highlighted > 0 && colourField > 0)
    for (std::int32_t command = kSetColourFirstCommand; command <= kSetColourLastCommand; ++command) EnableMenuCommand(command);
  if (highlighted == 1) EnableMenuCommand(kDuplicateRecordCommand);
  if (highlighted > 0) EnableMenuCommand(kDeleteRecordsCommand);
  if (OffersNewRecord()) EnableMenuCommand(kNewRecordCommand);
}

// While the search field is active, Escape (27) clears it, Return, Enter (3) and Tab run it, and
// the up and down arrows (30, 31) move to the list. Elsewhere Return opens the highlighted
// records, unless the form has a default item, which then keeps the key.
void CFileList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool inSearch = toolbar && toolbar->searchField && CXEditText::ActiveText() == toolbar->searchField;
  if (inSearch) {
    if (character == 27) return ItemHit(kSearchClearItem);
    if (character == '\r' || character == 3 || character == '\t') return ItemHit(kSearchReturnItem);
    if (character == 30 || character == 31) {
      if (frameOwner) frameOwner->list->BecomeTarget();
      return;
    }
  } else if ((character == '\r' || character == 3) && frameOwner && frameOwner->list->selection.Count() > 0 &&
             defaultItem == 0) {
    return DoCommand(kModifyRecordsCommand);
  }
  CForm::DoKeyDown(character, event);
}

void CFileList::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!toolbar || !toolbar->searchField) return;
  switch (item) {
    case kSearchFieldItem: {
      std::string text = toolbar->searchField->GetText();
      if (text.size() > 255) text.resize(255);
      if (!text.empty() && text[0] == '=') {  // a formula waits for Return
        // Forgetting the last text makes Return see the formula as new and run it.
        lastSearchText.clear();
        return;
      }
      // Text that lengthens the last one can only narrow its result, so after a finished search
      // for "smi", "smit" is looked for among the rows already shown. "sma" needs all records
      // again, and so does "smit" while "smi" is still running, because its rows are incomplete.
      const bool extends = !lastSearchText.empty() && text.size() >= lastSearchText.size() &&
                           Lower(text).compare(0, lastSearchText.size(), Lower(lastSearchText)) == 0;
      // Same length and same letters apart from case: the result is already on show.
      if (extends && text.size() == lastSearchText.size() && !Searching()) return;
      if (!extends || text.empty() || Searching()) ReselectList();
      if (text.empty()) {
        lastSearchText.clear();
        return;
      }
      StartSearch(text);
      return;
    }
    case kSearchReturnItem: {
      const std::string text = toolbar->searchField->GetText();
      // A second Return on a finished search moves to the list; the first one, or one during a
      // search, starts again from all records.
      if (text == lastSearchText && !Searching()) {
        if (frameOwner) frameOwner->list->BecomeTarget();
        return;
      }
      ReselectList();
      if (!text.empty()) StartSearch(text);
      return;
    }
    case kSearchClearItem:
      ClearSearchField();
      if (frameOwner) frameOwner->Resort();
      DoCommand(kFindAllCommand);
      return;
    default:
      return;
  }
}

// ---- The search field ----

void CFileList::StartSearch(const std::string& text) {
  // Expects the selection and list to exist. The search looks through a copy of the rows now shown
  // while the shown selection is emptied and filled again with what is found, so the copy has to
  // be made before Clear. Callers who want all records searched run ReselectList first.
  CancelSearch();
  lastSearchText = text;
  search = std::make_unique<ListSearchState>();
  auto* copy = static_cast<CSelection*>(Selection()->Clone());
  if (!text.empty() && text[0] == '=') {
    // The formula's copy is held in source, which CancelSearch disposes of; a quick search gets
    // its copy handed over and leaves source unset.
    search->formula = text;
    search->source = copy;
  } else {
    const CPeriods* periods = CPeriods::Installed();
    search->quick = std::make_unique<QuickSearchState>(text, copy, periods ? periods->PeriodNumberFromName(text) : 0);
  }
  // A tick is about a sixtieth of a second, taken as 17 milliseconds here and in Idle, so the two
  // times can be compared.
  search->startMs = gWindowSystem ? gWindowSystem->TickCount() * 17 : 0;
  Selection()->Clear();
  frameOwner->list->ReloadRows();
  frameOwner->list->ScrollTo(0);
  dueTick = std::max<std::uint32_t>(1, gWindowSystem ? gWindowSystem->TickCount() : 0);  // 0: nothing due
  ScheduleIdle();
}

void CFileList::ScheduleIdle() {
  // One timer serves the window. mTimerOn keeps a new search from setting it twice, and
  // CancelSearch must clear the flag or no later search would get a timer.
  if (mTimerOn || !window || !gWindowSystem) return;
  mTimerOn = true;
  gWindowSystem->SetTimer(window->hwnd, kSearchTimer, 17, [this](CWindowSystem& ws, Hwnd, std::uintptr_t, std::uint32_t) {
    Idle(ws.TickCount());
  });
}

void CFileList::CancelSearch() {
  // With no search this returns at once and leaves a timer that is still on as it is; Idle stops
  // that one itself.
  if (!search) return;
  if (search->source) search->source->Dispose();
  search.reset();
  ShowProgress(StatusLine(), 0);
  if (mTimerOn && window && gWindowSystem) gWindowSystem->KillTimer(window->hwnd, kSearchTimer);
  mTimerOn = false;
}

// Empties the field and ends the search but does not bring the records back; callers that want
// them run ReselectList afterwards.
void CFileList::ClearSearchField() {
  CancelSearch();
  lastSearchText.clear();
  if (toolbar && toolbar->searchField && !toolbar->searchField->GetText().empty()) toolbar->searchField->SetText("");
}

// One timer beat does one step of a quick search, so the window can handle other events in
// between, or the whole of a formula search.
void CFileList::Idle(std::uint32_t now) {
  if (!search) {
    CancelSearch();
    if (mTimerOn && window && gWindowSystem) gWindowSystem->KillTimer(window->hwnd, kSearchTimer);
    mTimerOn = false;
    return;
  }
  if (dueTick == 0 || dueTick > now) return;
  ListSearchState& state = *search;
  CSelection* shown = Selection();
  bool more = false;
  if (state.quick) {
    more = QuickSearchStep(*shown, *state.quick);
    state.percent = static_cast<std::int32_t>(state.quick->percent);
  } else {
    // A formula: the engine answers it whole.
    RunSearchExpression(state.formula.c_str() + 1, state.source, false, true, nullptr, true);
    // The shown selection gets a clone because source stays with the search, and CancelSearch will
    // dispose of it.
    shown->UseSelection(static_cast<CSelection*>(state.source->Clone()), true);
    state.percent = 100;
  }
  ShowProgress(StatusLine(), static_cast<float>(state.percent));
  // Rows found through related records may sit anywhere: the whole list is drawn again;
  // otherwise only a change of the count needs it.
  if ((state.quick && state.quick->relatedFound) || shown->Count() != state.shownCount) {
    state.shownCount = shown->Count();
    frameOwner->list->ReloadRows();
  }
  if (more) {
    // Due at once, so the next beat of the timer takes the next step; 1 replaces 0, which would
    // mean nothing is due.
    dueTick = std::max<std::uint32_t>(1, now);
    return;
  }
  // Done: a quick search shows its rows sorted again; a slow one keeps the order found.
  const std::uint32_t took = now * 17 - state.startMs;
  // This destroys what state refers to, so the time taken is worked out before it and state is not
  // used after it.
  CancelSearch();
  // At 17 milliseconds a tick, 52 ticks make 884 and the rows are sorted; 53 make 901 and they
  // stay in the order found.
  if (took < kQuickSearchMs) frameOwner->DoCommand(kResortCommand);
  frameOwner->list->ReloadRows();
  frameOwner->list->Refresh();
  ShowCounts();
  dueTick = 0;
}

// ---- Window life ----

void CFileList::Activate() {
  CForm::Activate();
  if (toolbar) toolbar->UpdateCommandStates();
}

// Whatever the kind of change, the records are selected anew, which also empties the search field.
void CFileList::RefreshForChange(EChangeRefresh) { DoCommand(kRefreshCommand); }

void CFileList::Dispose() {
  // Comes first, while the window is still there: the timer is stopped through its handle, and the
  // timer's callback uses this object.
  CancelSearch();
  RemoveChangeListener(this);
  // The record is moved to a local so that it outlives CForm::Dispose: the list pane was installed
  // with a bare pointer to it. It goes when this method returns.
  OwnedRecord record = std::move(mRecord);
  CForm::Dispose();
}
