// The report files of the Reports menu: after its own items (Index to Reports, Do Last
// Report Again, Test Form and a separator) the menu lists the reports of the custom and
// standard Reports folders (a folder's reports follow its name), rebuilt when another
// document is open, a report is saved or a reports folder changes. Choosing one runs it as the report's stored settings say; a report
// for the Preview destination opens in the preview window. Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Rebuilds the menu when the open document changed since the last build, a rebuild was
// asked for (BuildReportsMenu, after a report is saved) or a reports folder changed; the
// report commands now listed (none without a document).
const std::vector<std::int32_t>& UpdateReportsMenu();
bool IsReportsMenuCommand(std::int32_t command);
// Runs the report of a Reports-menu command; false when the command names no report file.
bool RunReportsMenuCommand(std::int32_t command);
