// Save a Copy: writes a copy of the open local document to a new file, either byte for
// byte (the working copy as it stands, its finished transactions flushed first) or
// compacted (a new database into which every record of every table is copied, so that
// the space of deleted records is not carried over). Each copy's general data say it was
// closed properly, so it opens as any saved document does; a written copy joins the
// recent documents.
#pragma once

#include <string>

#include "foundation/types.h"

class CFileSpec;

// The byte copy. 0, or the error (already shown); a failed copy leaves no file.
OSErr SaveCopyOfDocument(const CFileSpec& spec);
// The compacted copy. 0, 1 when the user stopped it (no file left), or the error (already
// shown; a file that could not be opened as a database is removed).
OSErr SaveCompactedCopy(const CFileSpec& spec);

// The name proposed for a copy of a document called name (without a known extension):
// name + suffix. A name longer than 250 bytes is first cut to its first 239 bytes, '-' and
// its last 10; the suffix is then appended only as far as the whole stays within 255 bytes.
std::string SuggestedCopyName(const std::string& name, const std::string& suffix);
