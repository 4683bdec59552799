// The Scripts-folder entries at the end of the Command menu: after the menu's own items,
// a separator and the script and plug-in files of the custom Scripts folder, then those of
// the standard one (commands 3200-3229), then after another separator the commands scripts
// installed (3230-3259); rebuilt when another document is open or a script installed a
// command. Choosing one runs it: an installed command its script's handler; a script file
// (for a user with the Scripting privilege) through its Load handler; a script package
// (the same privilege) by loading its scripts for the run; a custom report as its stored
// settings say; a deployment file as File > Open opens it; another file in the desktop's
// application for it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rebuilds the entries when the open document or the installed commands changed since the
// last build; the commands now listed (none without a document but the installed ones).
const std::vector<std::int32_t>& UpdateScriptsMenu();
bool IsScriptsMenuCommand(std::int32_t command);
// Runs the file of an entry; false when the command names none or nothing ran.
bool RunScriptsMenuCommand(std::int32_t command);
// Runs the command a script installed under that name, else the plug-in file of that name
// from the custom Scripts folder (custom) or the standard one; false when nothing ran.
bool RunPlugInFile(const std::string& name, bool custom);
