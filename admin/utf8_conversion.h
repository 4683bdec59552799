// The UTF-8 conversion of a document written by an older version, whose texts are in the
// Windows ANSI code page: a check that no indexed value outgrows its key once converted,
// and the conversion of the globals and every text field of every record. The document
// upgrade runs it on open (the routine installs itself into the upgrade's hook in every
// program that links this library); the Diagnostics window will offer it as a repair.
#pragma once

#include <cstdint>

#include "admin/diagnostic.h"
#include "foundation/types.h"

// True when no value of key keyNumber (0-based among the table's indexed fields) of table
// outgrows the key's length once converted from the Windows code page; each overflow is
// logged through feedback when one is given. A key that is not a text key, or no open
// document, is true.
bool CheckKeyUTF8Expansion(std::int16_t table, std::int16_t keyNumber, MDiagnosticFeedback* feedback);

// The routine of the document upgrade: runs ConvertToUTF8 with a CProgressLogFeedback.
bool ConvertOpenDocumentToUTF8();
// Makes it the upgrade's routine: older documents are converted as they are opened.
void InstallUTF8Conversion();
