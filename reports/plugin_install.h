// Plug-in files and the plug-in folders: whether a file is one of the standard plug-ins
// (which a program update overwrites, so changes belong in the custom folder), and
// installing a report, chain, form or import map opened from elsewhere into the matching
// custom plug-ins folder. Main thread.
#pragma once

#include <string>

#include "foundation/types.h"

// True when path lies anywhere below the standard plug-ins folder except its Navigator
// folder (folder names compared ignoring ASCII case); false for a missing file.
bool IsInStandardPluginsFolder(const std::string& path);

// The custom folder a plug-in file of that type installs into: Reports for reports and
// chains, Forms for form layouts, Import Maps for import maps; "" for any other type
// (analyses included).
std::string PluginInstallFolder(FourCharCode type);

// Installs the file at path: of a plug-in type (by its extension) and not already in its
// custom folder, after "Install this file?" and, over a file of the same name, "Replace
// existing file?", it is copied into the folder (made when missing). True unless a file
// error stopped the copy (reported to the user, nothing half-written left).
bool InstallPlugin(const std::string& path);
