// The Scripts-folder entries at the end of the Command menu: after the menu's own items,
// a separator and the script and plug-in files of the custom Scripts folder, then those of
// the standard one (commands 3200-3229), rebuilt when another document is open. Choosing
// one runs the file: a script (for a user with the Scripting privilege) through its Load
// handler, a custom report as the report's stored settings say. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rebuilds the entries when the open document changed since the last build; the commands
// now listed (none without a document).
const std::vector<std::int32_t>& UpdateScriptsMenu();
bool IsScriptsMenuCommand(std::int32_t command);
// Runs the file of an entry; false when the command names none or nothing ran.
bool RunScriptsMenuCommand(std::int32_t command);
// Runs the plug-in file of that name from the custom Scripts folder (custom) or the
// standard one: scripts and custom reports; other files are refused with a log line.
bool RunPlugInFile(const std::string& name, bool custom);
