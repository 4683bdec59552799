// The standard plug-ins the program carries: the archive of reports and forms made at
// build time (resource 'PLUG' 128, its checksum 'Hash' 128), written out below the data
// folder when the set on disk is not the program's (storage/plugin_folders.h).
#pragma once

class CFileSpec;

constexpr char kStandardPlugInsArchiveType[] = "PLUG";
constexpr char kStandardPlugInsHashType[] = "Hash";

// Extracts the archive into dataFolder, whose members all lie in the standard plug-ins
// folder. False when the program carries none or the archive cannot be read (nothing it
// began is left behind).
bool ExtractStandardPlugins(const CFileSpec& dataFolder);
