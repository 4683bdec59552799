// Backup restore: turns a backup archive (document_backup.h) back into a document file,
// its plug-in and picture members placed below the folder that receives the document.
// The shell's "restore" command and the opening of a backup file come here; the
// extraction is ExtractGzipArchive's (gzip_archive.h), all or nothing.
#pragma once

#include <cstddef>

#include "foundation/types.h"

class CFileSpec;

// Restores archive into destinationFolder (null: interactively, which asks first and then
// for a name; a windowless run declines with -128). The document is first extracted as
// "<archive name up to its first '.'>.restore" and then takes the name stored in the
// archive, unless a file of that name is there already. On success, with a document open
// the restored one is noted as recent; otherwise it is opened and its last-backup date set.
// 0, -128 declined, -43 no destination, or the extraction's error (shown through
// ReportOSError), after which no restored file is left.
OSErr RestoreBackup(const CFileSpec& archive, const CFileSpec* destinationFolder);

// Extracts archive: a destination ending in a file name is created (replacing an old one,
// with the given creator and type) and receives the member without a folder part, the
// others going below its folder; a destination ending in '/' receives every member below
// it. renameFirst: the destination file takes its member's stored name. On return
// destination names the destination file's final path. On failure, or when the member was
// empty, the destination file is deleted. 0 or the error.
OSErr GunzipFile(const CFileSpec& archive, CFileSpec* destination, FourCharCode creator, FourCharCode type,
                 bool renameFirst);

// GunzipFile of an archive held in memory (a program resource), written first to a private
// temporary file that is removed afterwards; -34 when that file cannot be written.
OSErr GunzipBytes(const unsigned char* data, std::size_t size, CFileSpec* destination, FourCharCode creator,
                  FourCharCode type);
