// CTabbedFileList: the list window of a table with a navigator sidebar whose rows are the
// window's views (tabs); selecting a row runs its command, which changes the tab and shows
// the tab's records. A window without tabs has no navigator. The Show menu's list commands
// and the generic table lists open one each (OpenListWindow). FORM items: 1 the list,
// 2 the navigator (tabbed windows), then the status line; an item "L_NAVBARSTAT" is the
// sidebar status strip at the navigator's foot, whose grip drags the sidebar's edge. Below
// the tabs the navigator offers the reports kept for the table (selection_reports.h). The
// navigator scrolls in a pane of its own whose bar shows only while the rows do not fit. Main
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/file_list.h"

class CHierNavListPane;

constexpr std::int32_t kShowAssetsCommand = 12522, kShowDetailLinesCommand = 12517;
class CSidebarStatus;

class CTabbedFileList : public CFileList {
 public:
  explicit CTabbedFileList(const ListWindowKind& kind) : CFileList(kind) {}

  CHierNavListPane* navigator = nullptr;
  CSidebarStatus* sidebarStatus = nullptr;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dispose() override;

  // Selects the navigator row of the command (row 0 when none has it) and runs it.
  void SelectTab(std::int32_t command);
  // The tab a new window starts on: the assets list's Active tab, else the first.
  virtual std::int32_t StartTabCommand() const;
  // Moves the edge between the sidebar and the list by dx pixels; false, nothing moved,
  // when the sidebar would become 16 scaled pixels or narrower, 500 or wider, or the list
  // would lose the room it needs.
  bool DragSidebarEdge(std::int32_t dx);
  // Runs the report file over the window's records (its highlighted rows for a report that
  // asks for them); the tab stays as it is.
  void RunSelectionReport(const std::string& path);
  // The sidebar above the status strip: the navigator's scroll pane (a navigator there is).
  CPane& Sidebar();
};

// Makes the list window of a table that has a window class of its own (installed at
// start-up by the layers above); null restores the base window.
using ListWindowMaker = CTabbedFileList* (*)(const ListWindowKind& kind);
void SetListWindowMaker(std::int16_t table, ListWindowMaker maker);
// The same for the list window of one command, when its table has no window class.
void SetCommandListWindowMaker(std::int32_t command, ListWindowMaker maker);

// Opens the list window of a command, or brings the open one to the front; false for a
// command without a list window or without an open document.
bool OpenListWindow(std::int32_t command);
// Forgets the open list window of a command (it stays open): the next OpenListWindow opens
// another one beside it.
void ForgetListWindow(std::int32_t command);
// The first open list window of the FORM other than except, or null (the window that takes
// over the role of the current one of its kind when except closes).
CTabbedFileList* OtherOpenListWindow(const CTabbedFileList* except, std::int16_t formId);
// The open list window of a command, or null.
CTabbedFileList* OpenedListWindow(std::int32_t command);
