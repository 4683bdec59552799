// Report folders: the report and form files of the plug-in folders (storage/plugin_folders.h)
// by their display names, for the Reports menu, the chain window and the form-group
// document; and where the next file dialog starts when a report is saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

// Appends the display names (file name without a known extension) of every custom report
// (CREP) and non-menu report (SREP) file in the custom reports folder (when custom is set
// and the folder exists), then in the standard reports folder (the same with standard),
// each walked with its sub-folders to a depth of five under the file-walk lock. Folders
// themselves and files of other types (chains, analyses) are not listed.
void ListReportFiles(std::vector<std::string>& names, bool custom, bool standard);

// Appends the display names of the files of that type in the custom, then the standard
// forms folder, one level of sub-folders deep; for 'REPT' also those of the custom and
// standard reports folders.
void ListFilesOfType(std::vector<std::string>& names, FourCharCode type);

// When the custom reports folder exists, the next file dialog starts in it and the answer
// is true; otherwise nothing changes and the answer is false.
bool UseReportsFolderForDialogs();
// The folder the next file dialog starts in ("" for the dialog's own choice); the file
// dialogs of the windowed program read and empty it. Main thread.
extern std::string gNextFileDialogFolder;

// Rebuilds the Reports menu from the reports folder: the windowed program's menu bar does
// so at its next menu update, when ReportsMenuGeneration has moved. A command-line run has
// no menu bar: there it does nothing.
void BuildReportsMenu();
std::uint32_t ReportsMenuGeneration();
