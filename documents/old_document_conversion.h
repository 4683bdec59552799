// Conversion of documents of older file versions ('BVD6', 'BVD7') into current documents,
// in two phases: the old document, copied into a private temporary file so that the file
// itself is never changed, is opened over the legacy schema (its indexes rebuilt when they
// do not match) and written as a whole-document XML dump; then a new document is made at
// the destination, the dump is read into it (document_dump_load.h) and the converted data
// are brought up to date as an open brings an older document: the control accounts of a
// document of file version 2, then the upgrade step sets of its version. A dump file
// ('XMLX') goes through the second phase alone. The dump writer belongs to the export
// subsystem above this layer: the composition root installs it (SetDocumentDumpRoutine).
// Each phase shows progress ("Transmogrifying - Phase 1 of 2…", the copy "Opening “name”…").
//
// Every refusal and failure alerts (logged when headless) and leaves no destination file:
//   'BVA3' 'BVS4' 'BVP3' 'TQD-' 'TQD+'   "File is too old for conversion" / "Please open in Brantovale 4 first"
//   other types                          "File is too old for conversion" / "Please open in Brantovale 7 first"
//   copy failed                          "Could not create a temp copy of the file"
//   'BVD6' codes too long in UTF-8       "Can't proceed with conversion" / "Some primary key codes are too long for unicode expansion"
//   no dump writer, dump not written     "Can't proceed with conversion" / "Temp file creation failed. ..."
//   destination taken                    "Conversion could not proceed" / ...
//   dump could not be read               "An error occurred while transmogrifying the document" / "Please contact technical support"
// An old file that cannot be read as a document (damaged blocks, headers or records) fails
// with its error reported and is left as it was. The temporary copy and the dump are
// deleted after the conversion, whatever its outcome.
#pragma once

#include <string>

#include "foundation/types.h"

// Writes the open document's old-form dump, secrets included (the conversion reads it back
// whole), to a new file at path; fromVersion6: the document is of type 'BVD6'. False when
// the dump could not be written whole (no file is then left at path).
using DocumentDumpRoutine = bool (*)(const std::string& path, bool fromVersion6);
void SetDocumentDumpRoutine(DocumentDumpRoutine routine);  // null: none installed
DocumentDumpRoutine InstalledDocumentDumpRoutine();

// The file types that opening a document converts (or refuses as too old for conversion):
// documents of older versions and editions, and whole-document dumps.
bool IsOlderDocumentType(FourCharCode type);

// The converted document's path: the old one's folder and name without its known
// extension, with the current document extension.
std::string ConvertedDocumentPath(const std::string& oldPath);

// Converts the document at oldPath, of file type type, into a new document at destination,
// which is left closed. True when the converted document now exists there. Needs no
// document open (the caller closes one first). Main thread.
bool ConvertOldDocument(const std::string& oldPath, FourCharCode type, const std::string& destination);

// The first phase alone: the old document at path (a copy the conversion may change),
// opened over the legacy schema, written as a dump into a new private temporary file. The
// dump's path, or empty after the alert or the old file's error was reported.
std::string DumpOlderDocument(const std::string& path, bool fromVersion6);

// Backs the old file up into a backup archive beside it ("Backup of <name> [yymmdd].bvgz",
// a free name when that one is taken) and deletes it, logging "backed up %s to %s; deleting
// original". A name that holds "(archived)" (any letter case) is left alone. Never fails
// loudly: "[ERROR] Could not back up and remove old file" when the file cannot be read,
// "[ERROR] Could not back up old file; old file not removed" when the backup fails; the old
// file then stays where it was.
void ArchiveOldDocument(const std::string& oldPath);

// What opening an older document runs: logs "Transmogrifying %s", converts it beside
// itself (ConvertedDocumentPath) and, when that succeeded, archives the old file and logs
// "Converted file: %s". The new document's path, or empty after "[ERROR] Transmogrification
// failed" (a conversion that raised is logged as "[ERROR] %d, %s").
std::string TransmogrifyDocument(const std::string& oldPath, FourCharCode type);
