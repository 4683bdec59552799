#include "dialogs/validation_list_window.h"

#include <cctype>

#include "accounting/correction_alerts.h"
#include "accounting/ledger_posting_records.h"
#include "controls/edit_rules.h"
#include "dialogs/record_fields.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/sidebar_status.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/popup_menu.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::int32_t kListsRowCommand = 329786;
constexpr char kDeleteListMenuItem[] = "Delete List...";
constexpr std::size_t kListTextMost = 15, kCommentMost = 67;
// The delete question's record kind of stock locations ("Location", "it is in use").
constexpr int kLocationDeleteKind = 55;

std::string gCurrentList;
const ProcessStateReset kReset([] { gCurrentList.clear(); });

void Refuse(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// Whether the list holds an item of that text (letter case ignored, as the table's searches).
bool ListHasItem(const std::string& list, const std::string& item) {
  OwnedRecord entry = NewRecordOnSelection(kListsTable);
  const std::int32_t count = SelectText(*entry, ListsFields::Item, item);
  for (std::int32_t i = 0; i < count; ++i)
    if (entry->LoadAt(i) && SameIgnoringCase(ShortText(*entry, ListsFields::ListID), list)) return true;
  return false;
}

}  // namespace

std::string& CurrentValidationList() { return gCurrentList; }

std::string CleanListText(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32 || c == '@') c = ' ';
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  if (clean.size() > kListTextMost) {
    std::size_t end = kListTextMost;
    while (end > 0 && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
    clean.resize(end);
  }
  return clean;
}

bool ValidationListNameTaken(const std::string& name) {
  return SameIgnoringCase(name, kListsListName) || ListHasItem(kListsListName, name);
}

// ---- CListForm ----

CRecord* CListForm::MakeRecord() { return NewRecordForTable(kListsTable); }

std::int16_t CListForm::Table() const { return kListsTable; }

bool CListForm::InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) {
  const bool made = CRForm::InitForm(id, request, formOwner);
  valid = true;
  return made;
}

void CListForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  LimitField(*this, kCode, 15, kEditNoAt);
  LimitField(*this, kComment, 67, 0);
}

bool CListForm::NamingList() const { return mList == kListsListName; }

bool CListForm::Before(void* parameter) {
  ReadRecord();
  CRecord& entry = *record;
  if (entry.isNew) entry.SetTextFromString(ListsFields::ListID, gCurrentList, 16);
  mList = ShortText(entry, ListsFields::ListID);
  if (!NamingList()) {
    SetTextF(kPrompt, "Item in list \"%s\"", mList.c_str());
  } else {
    SetTextString(kPrompt, "Please name the new list...");
    SetTextString(kValueLabel, "List Name:");
    for (std::int16_t item : {kPrev, kNext, kCommentLabel, kComment}) HideItem(item);
  }
  itemAsRead = ShortText(entry, ListsFields::Item);
  SetTextString(kCode, itemAsRead);
  SetTextString(kComment, ShortText(entry, ListsFields::Comment));
  AdjustControls();
  return CRForm::Before(parameter);
}

void CListForm::AdjustControls() {
  valid = !NamingList() || !GetTextString(kCode).empty();
  if (NamingList()) {
    valid ? EnableItem(kOK) : DisableItem(kOK);
    return;
  }
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CListForm::ItemHit(std::int16_t item) {
  if (item != kOK && item != kPrev && item != kNext) modified = true;
  if (item == kOK) return SaveAndClose();
  if (item == kPrev) return SaveAndPrevious();
  if (item == kNext) return SaveAndNext();
  if (item == kCode) AdjustControls();
}

void CListForm::After() {
  if (readOnly) {
    ErrorAlert(2, 214);
    modified = false;
    return;
  }
  CRecord& entry = *record;
  std::string code = GetTextString(kCode);
  const bool changed = entry.isNew || code != itemAsRead;
  if (entry.isNew && NamingList()) {
    code = CleanListText(code);
    if (code.empty() || ValidationListNameTaken(code)) {
      Refuse("List name already used", "There is already a list with that name. Please choose another name");
      valid = false;
      return;
    }
  }
  if (SameIgnoringCase(mList, kStockLocationsList)) {
    if (!entry.isNew && changed && !entry.CanDelete()) {
      Refuse("Location is in use", "You cannot modify a location code that is in use");
      SetTextString(kCode, itemAsRead);
      valid = false;
      return;
    }
    if (changed && !code.empty() && (code.front() == ' ' || code.back() == ' ')) {
      Refuse("Invalid Code", "Location codes may not begin or end with a space");
      valid = false;
      return;
    }
  }
  if (changed && !SameIgnoringCase(code, itemAsRead) && ListHasItem(mList, code)) {
    Refuse("List item already exists", "There is already an item in this list with that code. Please choose another code");
    valid = false;
    return;
  }
  entry.SetTextFromString(ListsFields::Item, code.substr(0, kListTextMost), 16);
  entry.SetTextFromString(ListsFields::Comment, GetTextString(kComment).substr(0, kCommentMost), 68);
  if (entry.Write() != noErr) {
    valid = false;
    return;
  }
  recordWritten = true;
  itemAsRead = code;
  modified = false;
  if (NamingList()) gCurrentList = code;
  CForm::After();
  SendDoneCommand();
}

// ---- CListList ----

std::vector<ListWindowTab> CListList::ListTabs() {
  std::vector<ListWindowTab> tabs;
  tabs.push_back({1, kListsListName, 0, kListsRowCommand, "ListID = \"Lists\"", 0});
  OwnedRecord list = NewRecordOnSelection(kListsTable);
  const std::int32_t count = SelectText(*list, ListsFields::ListID, kListsListName);
  list->Selection()->SortByField(1, ListsFields::Item, kDirectionAscending);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!list->LoadAt(i)) continue;
    const std::string name = ShortText(*list, ListsFields::Item);
    if (name.empty() || name.find('"') != std::string::npos) continue;
    tabs.push_back({2, name, std::int16_t(i + 1), kListsRowCommand + 1 + i, "ListID = \"" + name + "\"", 0});
  }
  return tabs;
}

namespace {

ListWindowKind WithListTabs(const ListWindowKind& base) {
  ListWindowKind kind = base;
  kind.tabs = CListList::ListTabs();
  return kind;
}

}  // namespace

CListList::CListList(const ListWindowKind& base) : ValidationListKind{WithListTabs(base)}, CTabbedFileList(kind) {}

void CListList::Setup(void* parameter) {
  gCurrentList.clear();
  CTabbedFileList::Setup(parameter);
  if (const ListWindowTab* tab = FindTab(currentTabCommand)) gCurrentList = tab->text;
  if (sidebarStatus) {
    sidebarStatus->plusShown = sidebarStatus->actionShown = true;
    sidebarStatus->Refresh();
  }
}

bool CListList::ListMayBeDeleted(const std::string& name) {
  return !name.empty() && name != kListsListName && !SameIgnoringCase(name, kStockLocationsList);
}

void CListList::SidebarMenu() {
  const std::string name = gCurrentList;
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, std::string(ListMayBeDeleted(name) ? "" : "(") + kDeleteListMenuItem, true);
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(sidebarStatus), 0);
  DisposeMenu(menu);
  if (chosen != 1 || !ListMayBeDeleted(name)) return;
  AskAndDeleteList(name);
  DoCommand(kRefreshCommand);
  if (const ListWindowTab* tab = FindTab(currentTabCommand)) SelectTab(tab->command);
}

void CListList::NewList() {
  SelectTab(kind.tabs.front().command);
  if (gCurrentList != kListsListName) return;
  mNamingList = mInsideNewList = true;
  mListNamed = false;
  // The Validation Item window has closed when this returns and the list has revealed the
  // new name under "Lists"; only then is the new list shown, so the reveal does not look for
  // the name among the new list's items.
  DoCommand(kNewRecordCommand);
  mInsideNewList = false;
  if (mListNamed) ShowList(gCurrentList);
}

void CListList::ShowList(const std::string& name) {
  gCurrentList = name;
  DoCommand(kRefreshCommand);
  for (const ListWindowTab& tab : kind.tabs)
    if (tab.text == name) return SelectTab(tab.command);
}

bool CListList::AskAndDeleteList(const std::string& name) {
  SetAlertParam(0, name);
  if (DoAlert("Are you sure you want to delete the list '^0'", "The list and all of its members will be deleted", 0,
              nullptr, "Delete", "Cancel", nullptr, 0) != 1)
    return false;
  return DeleteValidationList(name);
}

void CListList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kSidebarActionCommand) return SidebarMenu();
  if (command == kSidebarPlusCommand) return NewList();
  // The Validation Item window the plus button opened has closed: a list named there is
  // shown at once.
  if (mNamingList && (std::uint32_t(command) & ~kAcceptedBit) == kDoneCommand) {
    mNamingList = false;
    if (std::uint32_t(command) & kAcceptedBit) {
      if (mInsideNewList) mListNamed = true;
      else ShowList(gCurrentList);
      return;
    }
  }
  if (const ListWindowTab* tab = FindTab(command)) gCurrentList = tab->text;
  if (command == kNewRecordCommand && !mNamingList && !OffersNewRecord()) return;
  if (command == kRefreshCommand) RebuildListSidebar();
  CTabbedFileList::DoCommand(command, a, b);
}

void CListList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("List Item", frameOwner && frameOwner->list->selection.Count() != 1);
}

bool CListList::OffersNewRecord() const { return !gCurrentList.empty() && gCurrentList != kListsListName; }

void CListList::RebuildListSidebar() {
  kind.tabs = ListTabs();
  // While a new list is named the window stays on "Lists", where the name is stored, and
  // the name stays current for the list shown afterwards.
  const std::string& wanted = mInsideNewList ? kind.tabs.front().text : gCurrentList;
  const ListWindowTab* current = &kind.tabs.front();
  for (const ListWindowTab& tab : kind.tabs)
    if (tab.text == wanted) current = &tab;
  if (!mInsideNewList) gCurrentList = current->text;
  currentTabCommand = current->command;
  currentTab = current->tab;
  if (!navigator) return;
  navigator->nodes.Clear();
  for (const ListWindowTab& tab : kind.tabs) navigator->nodes.NewNavNode(tab.level, tab.text, 0, tab.tab, tab.command);
  navigator->NodesChanged();
  navigator->SelectCommand(currentTabCommand);
}

void CListList::DeleteRecords(int flag) {
  if (SameIgnoringCase(gCurrentList, kStockLocationsList)) return CTabbedFileList::DeleteRecords(kLocationDeleteKind);
  if (gCurrentList != kListsListName) return CTabbedFileList::DeleteRecords(flag);
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  std::vector<std::string> names;
  {
    Owned<CSelection> chosen(HighlightedClone());
    OwnedRecord list(NewRecordForTable(kListsTable));
    list->AttachSelection(chosen.get());
    for (std::int32_t i = 0; i < chosen->Count(); ++i)
      if (list->LoadAt(i)) names.push_back(ShortText(*list, ListsFields::Item));
  }
  for (const std::string& name : names) {
    if (SameIgnoringCase(name, kStockLocationsList)) {
      Refuse("Record cannot be deleted", "The list \"Stock Locations\" holds the locations of stock");
      continue;
    }
    AskAndDeleteList(name);
  }
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}

bool DeleteValidationList(const std::string& name) {
  if (SameIgnoringCase(name, kStockLocationsList) || SameIgnoringCase(name, kListsListName)) return false;
  OwnedRecord naming = NewRecordOnSelection(kListsTable);
  const std::int32_t count = SelectText(*naming, ListsFields::Item, name);
  Owned<CSelection> doomed(NewSelection(kListsTable));
  doomed->Clear();
  for (std::int32_t i = 0; i < count; ++i)
    if (naming->LoadAt(i) && ShortText(*naming, ListsFields::ListID) == kListsListName &&
        ShortText(*naming, ListsFields::Item) == name)
      doomed->AddRecordBySlot(std::int32_t(naming->Selection()->CurrentSlot()));
  if (doomed->Count() == 0) return false;
  if (!doomed->TryDeleteSelection()) {
    Refuse("Oops, can't delete that right now", "Somebody else is using it");
    return false;
  }
  OwnedRecord items = NewRecordOnSelection(kListsTable);
  SelectText(*items, ListsFields::ListID, name);
  if (!items->Selection()->TryDeleteSelection())
    Refuse("Oops, can't delete that right now", "Somebody else is using it");
  NotifyTablesChanged({kListsTable});
  return true;
}
