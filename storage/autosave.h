// Autosave files of the designers ("Autosave <name> <ticks> <pid>.<ext>" in the autosave
// folder) and the clean-up of working copies that crashed instances left behind
// (KillTemps), which every new working copy runs first on its folder.
#pragma once

#include <string>

#include "foundation/types.h"

class CXDataFile;

// Deletes the leftover working copies in folder (a path ending in '/'): regular files
// named ".Brantovale.temp.*.<extension of 'BVD8'>" that no instance holds (an exclusive
// lock can be had on them) and that were not changed in the last kLeftoverAgeSeconds.
// Nothing while dontKillTemps is set or the folder's instance lock is held elsewhere;
// never waits. The lock (its file made and removed) is taken only where the folder holds
// such a name (gFastPaths.tempsListedFirst; at every call with the switch off).
void KillTemps(const char* folder);

// A working copy changed more recently than this may be one that another instance has
// just made and not yet opened: it is left for a later clean-up.
constexpr int kLeftoverAgeSeconds = 30;

// "Autosave %#s %x %d.%s": name, ticks since start-up in hex, process id, the file type's
// extension (nothing after the dot for a type the table lacks).
std::string AutosaveFileName(ConstStr255Param name, FourCharCode fileType);

// A new (or emptied) autosave file in the autosave folder, created and closed; null on
// failure. The caller owns it.
CXDataFile* MakeAutosaveFile(ConstStr255Param name, FourCharCode fileType);
