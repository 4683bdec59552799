// Conversion of documents of older file versions ('BVD6', 'BVD7') into current documents,
// in two phases: the old document is opened over the legacy schema and written as a
// whole-document XML dump to a private temporary file; then a new document is made at the
// destination and the dump is read into it (document_dump_load.h). A dump file ('XMLX')
// goes through the second phase alone. The dump writer belongs to the export subsystem
// above this layer: the composition root installs it (SetDocumentDumpRoutine).
//
// Every refusal and failure alerts (logged when headless) and leaves no destination file:
//   'BVA3' 'BVS4' 'BVP3' 'TQD-' 'TQD+'   "File is too old for conversion" / "Please open in Brantovale 4 first"
//   other types                          "File is too old for conversion" / "Please open in Brantovale 7 first"
//   v6 copy failed                       "Could not create a temp copy of the file"
//   no dump writer, dump not written     "Can't proceed with conversion" / "Temp file creation failed. ..."
//   destination taken, dump unreadable   "Conversion could not proceed" / ...
//   dump could not be read               "An error occurred while transmogrifying the document" / "Please contact technical support"
// The temporary copy and the dump are deleted after the conversion, whatever its outcome.
#pragma once

#include <string>

#include "foundation/types.h"

// Writes the open document's old-form dump, secrets included (the conversion reads it back
// whole), to a new file at path; fromVersion6: the document is of type 'BVD6'. False when
// the dump could not be written whole (no file is then left at path).
using DocumentDumpRoutine = bool (*)(const std::string& path, bool fromVersion6);
void SetDocumentDumpRoutine(DocumentDumpRoutine routine);  // null: none installed
DocumentDumpRoutine InstalledDocumentDumpRoutine();

// The converted document's path: the old one's folder and name without its known
// extension, with the current document extension.
std::string ConvertedDocumentPath(const std::string& oldPath);

// Converts the document at oldPath, of file type type, into a new document at destination,
// which is left closed. True when the converted document now exists there. Needs no
// document open (the caller closes one first). Main thread.
bool ConvertOldDocument(const std::string& oldPath, FourCharCode type, const std::string& destination);
