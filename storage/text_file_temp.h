// Temporary text files: new text files in the private temporary folder (mode 0700), each
// created exclusively (never through a link, never over an existing file) with mode 0600
// and returned open for reading and writing. Reports, previews, mail bodies and
// exports that are handed to another program are written through them.
#pragma once

#include <string>

#include "foundation/types.h"
#include "storage/file_spec.h"
#include "storage/text_file.h"

// A new text file of the kind, open read-write, with crlfLineEnds set; null (with
// "[ERROR] failed to create a temp file" logged) after 6 failed attempts. The name shows
// the kind and carries a random part: 'HTML' "Brantovale.<r>.html", 'JPEG' "Image
// <r>.jpeg", 'JSON' "Data <r>.json", 'PDF ' "Document <r>.pdf", 'PNG ' "Image <r>.png",
// 'QIF ' "Statement <r>.qif", 'SQL ' "Data <r>.sql", 'XML ' "Data <r>.xml", 'XMLX'
// "Data <r>.xmlix", 'plst' "Brantovale.<r>.plist", any other "TempText<r>.txt".
// The caller owns the file (Dispose it; the file on disk stays until deleted).
CTextFile* MakeTempFile(FourCharCode kind);

// A new text file named after the title, open read-write, with crlfLineEnds set; null on
// failure. Kind 'HTML': "<title>.html", then "<title>-1.html", "<title>-2.html" ... for
// the first name not yet taken; a name past 250 bytes keeps its first 19 bytes, a '-' and
// its last 230 bytes; each of <>:"/\|[]'*$, control bytes and bytes above 127 becomes '-'
// and trailing blanks go. Any other kind: a "TempText<r>.txt" name (the title unused).
CTextFile* MakeNamedTempFile(FourCharCode kind, ConstStr255Param title);

// Writes the text to a new temporary file ("TempText<r>.txt") and returns its
// file spec (the caller owns it); null when the file cannot be made or written (a
// failed write leaves the file on disk).
CFileSpec* WriteStringToTempFile(const std::string& text);

// The name MakeNamedTempFile gives a title for attempt n (kind 'HTML'): exposed so that
// the naming rule can be checked on its own.
std::string NamedTempFileName(ConstStr255Param title, int n);
