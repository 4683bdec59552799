// CTabbedFileList: the tabbed list window of a table: a navigator sidebar whose rows are
// the window's views (tabs), a band above the list for its status line whose height is a
// whole number of list rows, and the record list frame of the table's records. Selecting a
// navigator row runs its command; the window changes the tab and narrows its selection by
// the tab's search. The window listens for change notices of its table and refreshes. The
// Show menu's Transactions, Accounts and Names open one each (OpenListWindow). FORM items:
// 1 the list, 2 the navigator, 3 the status line. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/change_notices.h"
#include "records/owned_record.h"
#include "ui/framework/form.h"

class CRecList;
class CToolbar;
class CHierNavListPane;
class CXStaticText;

// The height of the band above the list: the smallest whole number of rows taller than
// 55 scaled pixels.
std::int32_t ToolbarBandHeight(std::int32_t rowHeight, double screenScale);

struct ListWindowTab {
  std::int8_t level = 1;
  std::string text;
  std::int16_t tab = 0;
  std::int32_t command = 0;
  std::string search;  // empty: all records
};

struct ListWindowKind {
  std::int32_t command = 0;  // the Show command that opens it
  std::int16_t form = 0;
  std::int16_t table = 0;
  std::int16_t declaration = 0;
  std::string noticeForm, noticeList;
  std::vector<ListWindowTab> tabs;
};

// The list windows of the Show menu (data/list_windows.tsv, data/list_window_tabs.tsv).
const std::vector<ListWindowKind>& ListWindowKinds();
const ListWindowKind* FindListWindowKind(std::int32_t command);

class CTabbedFileList : public CForm, public MChangeListener {
 public:
  explicit CTabbedFileList(const ListWindowKind& kind);

  CRecList* frameOwner = nullptr;
  CHierNavListPane* navigator = nullptr;
  CToolbar* toolbar = nullptr;  // the tools across the band above the list
  std::int32_t currentTabCommand = 0;
  std::int16_t currentTab = 1;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // The tools follow the menu states of the window coming to the front.
  void Activate() override;
  void Dispose() override;
  void RefreshForChange(EChangeRefresh how) override;

  // Selects the navigator row of the command (row 0 when none has it) and runs it.
  void SelectTab(std::int32_t command);
  // The tab's records: all of the table narrowed by the tab's search.
  void ReplaceSelection(std::int32_t tabCommand);
  const ListWindowKind& Kind() const { return mKind; }
  CRecord* Record() const { return mRecord.get(); }

 private:
  void ShowStatus(const std::string& text);
  // The toolbar across the band above the list (made with the list, so that the later
  // items draw over it), and the status line placed between its tools and search field.
  void InstallToolbar(std::int32_t left, std::int32_t band);
  void PlaceStatusLine();

  const ListWindowKind& mKind;
  OwnedRecord mRecord;
};

// Opens the list window of a Show command, or brings the open one to the front; false for
// a command without a list window or without an open document.
bool OpenListWindow(std::int32_t command);
// Forgets the open list window of a Show command (it stays open): the next OpenListWindow
// opens another one beside it.
void ForgetListWindow(std::int32_t command);
// The open list window of a Show command, or null.
CTabbedFileList* OpenedListWindow(std::int32_t command);
// Whether the command opens a list window (the menus enable it while a document is open).
bool IsListWindowCommand(std::int32_t command);
