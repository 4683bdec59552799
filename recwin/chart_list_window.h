// The list windows of the chart that the Show menu opens (data/chart_list_windows.tsv):
// Categories (FORM 3721), Classifications (31333), Departments (31780) and Currencies
// (32271), each a tabbed list window over its records (General records of one kind
// letter, the Department table, OffLedger records of kind "CUR"). New Record (3008, with
// the privilege the kind names) opens the kind's record window on a new record; Modify
// Records (3009) opens it on the highlighted records, browsed with Previous and Next;
// Delete Records (3010) deletes the highlighted records that nothing uses any more.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/tabbed_file_list.h"

struct ChartListKind {
  ListWindowKind list;
  std::int16_t filterField = -1;  // -1: every record of the table
  std::string filter;             // the pattern of filterField ("@" any text)
  std::int16_t windowType = 0;
  std::int16_t newPrivilege = 0;  // 0: none
  std::int16_t deletePrivilege = 0;
  std::string noun;
};

// The chart's list windows; null for a command that is none of them.
const ChartListKind* FindChartListKind(std::int32_t command);

class CChartList : public CTabbedFileList {
 public:
  explicit CChartList(const ChartListKind& kind);
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  void RefreshForChange(EChangeRefresh how) override;
  // Opens the kind's record window: on a new record, or on the highlighted rows.
  bool OpenRecordWindow(bool highlighted);
  // Deletes the highlighted records their class lets go, once the user agrees; the
  // number deleted.
  std::int32_t DeleteHighlighted();
  // Change Currency Rate from the Currencies list starts on its one highlighted currency.
  void PresetHighlightedCurrency();

 private:
  // Keeps only the records of the window's kind letter.
  void Narrow();
  const ChartListKind& mChart;
};

// Opens the chart list window of a Setup command, or brings the open one to the front;
// false for another command or without an open document.
bool OpenChartListWindow(std::int32_t command);
// The open chart list window of a command, or null.
CChartList* OpenedChartListWindow(std::int32_t command);
