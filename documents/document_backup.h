// Document backup: an R8 archive (gzip_archive.h) holding the document file and, on
// request, the custom plug-ins folder with the company's pictures folder in it; the
// pictures may go into a second archive beside it. The "backup" command of the shell,
// the menu command and the other backups of the system come through BackupDocument.
//
// Members, in order: the document file under its own file name; then one member per file
// of the plug-ins folder, walked in name order up to 10 levels, named by the name prefix
// and the file's path from the walked folder's parent (":Brantovale Custom Plug-Ins:...").
// The walk leaves out ".DS_Store", "._*" and backup archives; at its top level every folder
// named "Pictures..." except the document's own pictures folder; any pictures folder that
// holds "_EXCLUDE_FROM_BACKUP.TXT"; "Sqlite" folders when only plug-ins are taken; and, with
// a sub-folder filter, every file whose member path does not contain it.
//
// An archive is written to a hidden file beside its place and renamed over it only when
// it is whole, so a failed backup leaves an earlier archive of the same name as it was.
#pragma once

#include <string>

#include "foundation/types.h"

class CFile;
class CFileSpec;

// What to put into a backup.
struct BackupContents {
  bool withDocument = true;
  bool withPlugins = false;
  bool withPictures = false;
  bool picturesApart = false;  // the pictures go into "<name less 6>pics.bvgz"
  std::string namePrefix;      // put in front of every plug-in member name
  std::string subFolder;       // empty, or a folder name plug-in member paths must hold
};

// Writes the backup at destination (null: the save dialog, which a windowless run refuses;
// the backup then fails). documentFile is the file to back up, or null for the open local
// document's readable file (its working copy, flushed first so that the backup holds every
// finished database transaction). On success destination names the archive, and a backup
// that holds the document sets the last-backup date. False on failure, logged "[ERROR]
// error %d creating gzip archive" and reported; no archive is left at destination and a
// rotated pictures archive is put back.
bool BackupDocument(CFileSpec* destination, const BackupContents& contents, CFile* documentFile);

// The plug-ins folder a backup walks: the custom plug-ins folder of the open document.
// A backup of another folder (the standard plug-ins archive) names it here.
bool BackupFolder(CFileSpec* destination, const CFileSpec& folder, const BackupContents& contents);

// The suggested name of a backup of name (empty: the open document's name): "Backup of
// %s" (or "%s backup" when ownerFirst) less any extension and any earlier date stamp, then
// " [yymmdd].bvgz" for today; a name of 251 bytes or more keeps its first 12 bytes, '-'
// and its last 237.
std::string MakeBackupName(const std::string& name, bool ownerFirst);

// Writes an archive at archivePath of every file with the extension "conf" down to three
// levels below sourceFolder, named from sourceFolder (":a:b.conf"). A file that cannot be
// added is left out. Nothing is reported.
void ArchiveConfFiles(const char* sourceFolder, const char* archivePath);
