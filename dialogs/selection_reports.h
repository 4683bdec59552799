// The reports a list window offers on its records: under the navigator heading "Report on
// selection..." the custom reports and analyses kept in the plug-in folders named for the
// window's table ("~Name", "Customer Sales" ... in the standard, then the custom plug-ins
// folder), each a button row whose command (12610) runs that report over the records the
// window shows. Main thread (the folder walk holds the file-walk lock).
#pragma once

#include <cstdint>
#include <string>

class CHierList;
class CSelection;

// The command of the report rows.
constexpr std::int32_t kRunSelectionReportCommand = 12610;
constexpr char kSelectionReportsHeading[] = "Report on selection...";

// Appends the heading and a row per report (level 2; a report in a sub-folder of such a
// folder under a level-2 folder row, which cannot be selected), each report once by its
// display name. Tables without report folders, and tables whose folders hold no report,
// add nothing; the number of report rows added.
std::int32_t AddSelectionReportNodes(std::int16_t table, CHierList& list);

// Runs the report file at path with found, a selection of table, as the records it takes
// when it asks for the records in view ("*", "*Found", "*FoundOrAll", a loop without a
// search) and highlighted (the rows highlighted: "**", "*Highlight"); other tables and
// kinds are answered as without the window. found and highlighted stay the caller's.
void RunReportOnSelection(const std::string& path, std::int16_t table, CSelection* found, CSelection* highlighted);
