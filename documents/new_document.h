// New document files: creates an empty document at a path with its first periods, chart
// of accounts and tax rates, then closes it again (the automation method New and the
// command-line shell's new command). SetUpNewDocumentPeriods also serves the empty clone.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "foundation/types.h"

class CFileSpec;
class CPeriods;

// Sets the global periods for a new document: the current period 112 ends at yearEnd,
// balance date today, period names from the month after yearEnd, three year names; then
// opens periods (silently) until the current period ends on or after upTo. Without the
// document's routine only the periods object opens them (an empty clone: no recurring
// transactions of the open document are made).
void SetUpNewDocumentPeriods(Date1904 yearEnd, Date1904 upTo, bool documentRoutine = true);
// Creates the document at spec's path (replacing a file there), sets it up and closes it.
// 0, or the first file-system error (no session left open; a file that was made is
// deleted).
OSErr CreateDocumentFile(const CFileSpec& spec, Date1904 yearEnd, Date1904 upTo);

// Services of other subsystems that a new document uses (null restores the default):
// opening the next period (default: CPeriods::OpenNewPeriod alone, without the due
// recurring transactions that the open document's routine adds), importing the country's built-in chart
// when the Account table is empty (default: none, the document starts without accounts).
// The standard tax rates of the document's country are made by the tax table itself.
using OpenNewPeriodRoutine = void (*)(CPeriods& periods, int mode);
using ImportBuiltinChartRoutine = void (*)();
void SetOpenNewPeriodRoutine(OpenNewPeriodRoutine routine);
void SetImportBuiltinChartRoutine(ImportBuiltinChartRoutine routine);
