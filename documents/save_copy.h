// Save a Copy: writes a copy of the open local document to a new file, either byte for
// byte (the working copy as it stands, its finished transactions flushed first), compacted
// (a new database into which every record of every table is copied, so that the space of
// deleted records is not carried over), or as an empty clone (a new document with the
// set-up records of this one - accounts, ledgers, names, items, tax rates, users and the
// like - with every balance, total and budget cleared, no transactions, and periods
// started afresh at a balance date). Each copy's general data say it was closed properly,
// so it opens as any saved document does; a written copy joins the recent documents. The
// open document stays open and as it was.
#pragma once

#include <string>

#include "foundation/dates.h"
#include "foundation/types.h"

class CFileSpec;

// The byte copy. 0, or the error (already shown); a failed copy leaves no file.
OSErr SaveCopyOfDocument(const CFileSpec& spec);
// The compacted copy. 0, 1 when the user stopped it (no file left), or the error (already
// shown; a file that could not be opened as a database is removed).
OSErr SaveCompactedCopy(const CFileSpec& spec);
// The empty clone, its periods set up as a new document's from balanceDate (the last day
// of a financial year) with today as the date they are opened up to. True when the clone
// was written, stopped by the user (no file left) or failed with an error already shown
// (no file left); false when no local document is open or the new database could not be
// made (the error shown).
bool SaveEmptyClone(const CFileSpec& spec, Date1904 balanceDate, Date1904 today);

// The name proposed for a copy of a document called name (without a known extension):
// name + suffix. A name longer than 250 bytes is first cut to its first 239 bytes, '-' and
// its last 10; the suffix is then appended only as far as the whole stays within 255 bytes.
std::string SuggestedCopyName(const std::string& name, const std::string& suffix);
