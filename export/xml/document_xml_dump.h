// The whole-document XML dump: general data, company details, period data, the data file's
// resources and every record of every table, as one XML text. The export operation writes
// the current form; the conversion of older documents writes the old form and reads it back.
#pragma once

#include <string>

class CTextFile;

// Writes the open document to the text file (open for writing). oldFormat: the form the
// conversion reads back; fromVersion6: the source document is of file type 'BVD6'. Shows
// progress. Returns false (with the error logged) when a write fails.
bool DumpDocumentXML(CTextFile& file, bool oldFormat, bool fromVersion6);

// What a dump holds besides the document's data.
struct DocumentDumpOptions {
  bool oldFormat = false;    // field elements "_N" of every field: the conversion's form
  bool fromVersion6 = false; // texts of a 'BVD6' document are Mac Roman where not UTF-8
  // The general data's password hash, log-in passwords and card numbers. Only the
  // conversion, which reads the dump back into a document, carries them; every other dump
  // leaves them empty.
  bool withSecrets = false;
};

// The dump as DumpDocumentXML writes it, through the options.
bool DumpDocumentXML(CTextFile& file, const DocumentDumpOptions& options);

// Writes the dump to a new private file beside path (mode 0600) and renames it over path
// once it is whole and on the disk; on a write error (a full disk, a size limit) the new
// file is deleted and whatever was at path stays as it was. False after "[ERROR] ..." is
// logged.
bool DumpDocumentXMLToPath(const std::string& path, const DocumentDumpOptions& options);

// The conversion's dump writer (installed by the composition root): the old form with its
// secrets at path.
bool DumpOldDocumentForConversion(const std::string& path, bool fromVersion6);
