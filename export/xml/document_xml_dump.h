// The whole-document XML dump: general data, company details, period data, the data file's
// resources and every record of every table, as one XML text. The export operation writes
// the current form; the conversion of older documents writes the old form and reads it back.
#pragma once

class CTextFile;

// Writes the open document to the text file (open for writing). oldFormat: the form the
// conversion reads back; fromVersion6: the source document is of file type 'BVD6'. Shows
// progress. Returns false (with the error logged) when a write fails.
bool DumpDocumentXML(CTextFile& file, bool oldFormat, bool fromVersion6);
