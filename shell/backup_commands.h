// The backup and restore commands of the command stream ("backup", "restore",
// "archiveconf", "archiveplugins") as CShellApp handlers, and the helpers of a folder
// restore: a server keeps a folder of backup archives whose names encode sub-folders and
// whose series keep several versions; a folder restore restores the newest of each series.
#pragma once

#include <string>
#include <vector>

class CFileSpec;

// The two archive file names (extension included) are versions of one backup: equal but
// for one digit before a five-byte extension ("Books 1.bvgz", "Books 5.bvgz"), or a
// rotated pictures archive and its current one ("Books pics.0.bvgz", "Books pics.bvgz").
// Letters are compared without case.
bool SameBackupSeries(const std::string& first, const std::string& second);

// The folder below dest that an archive name's underscore-separated prefix names
// ("Sales_North_Books backup.bvgz" -> dest/Sales/North), each level made when missing.
// Empty parts add no level; a part that is "." or ".." or holds a separator is refused
// (false), so the folder never leaves dest.
bool RestoreFolderForArchive(const CFileSpec& dest, const std::string& archiveName, CFileSpec* folder);

// The archives of a folder restore, in restore order: the files of folder itself (not its
// sub-folders) of the backup type with names longer than 8 bytes, only the newest of each
// series kept (both when equally new), sorted by name in descending order.
std::vector<CFileSpec> CollectBackupFiles(const CFileSpec& folder);
