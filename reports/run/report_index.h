// The Index to Reports without its window: the tree of the report folders' documents
// (folders, custom reports, chains, standard reports, analyses, aliases and forms saved as
// reports), the description of a highlighted row, and the maintenance tool that clears
// stored page set-ups from every report and form. Main thread (folder walks hold the
// process-wide file-walk lock).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

// The folder popup's items: both folders, the standard folder, the custom folder.
constexpr std::int16_t kIndexAllReports = 1;
constexpr std::int16_t kIndexStandardReports = 3;
constexpr std::int16_t kIndexCustomReports = 4;

// One row of the tree.
struct ReportIndexNode {
  std::string name;  // the entry's file (or folder) name
  std::string path;  // its full path
  std::int8_t level = 1;
  std::int16_t icon = 0;
  FourCharCode type = 0;  // 0 for a folder
  bool custom = false;    // from the custom reports folder
};

// The custom reports folder first (when custom is set), then the standard one, each down
// to depth 3 with entries sorted by name; names beginning with "~" are left out (a folder
// so named is not entered); files of other types are not listed.
std::vector<ReportIndexNode> BuildReportTree(bool custom, bool standard);

// What the window shows for a row (null: none highlighted, the text for the popup item).
struct ReportIndexDescription {
  std::string kind;  // "Brantovale custom report", "folder", ...
  std::string name;
  std::string text;        // the help text
  std::int16_t icon = 0;   // 0: the icon is hidden
  bool canRun = false;     // "Do It…"
  bool canOpen = false;    // "Open": custom reports, chains and analyses
};
ReportIndexDescription DescribeReportIndexRow(const ReportIndexNode* node, std::int16_t popupItem);

// Removes the stored page set-ups ('PREC', 'DOCI', 'MPPa', 'QLOK') of one report, chain,
// analysis or form file, resets the printer choices of a form layout's header and the
// version of a report or chain; files named "FE …" or holding "A4", "US Letter", "Envelope"
// or "Cheque" are kept as they are. True when the file was changed.
bool ClearPageSetupsInFile(const std::string& path);
// The same for every file of the custom, then the standard plug-ins folder, down to depth
// 10; the number of files changed.
std::int32_t ClearPageSetups();
