// The services of the open document that the layers below it call through: the script
// globals, transactions, names, records and their colour labels, reference-number
// sequences and job posting, each answered from the document globals and the period
// table, and the routines that open its next period and rebuild its ledgers. The open and
// new sequences install them, the close removes them again (the neutral answers of "no
// document" return).
#pragma once

// Installs every per-document service (main thread). Harmless when already installed.
void InstallDocumentServices();
// Carries what the services hold into the document globals, before they are saved.
void FlushDocumentServices();
// Removes them; the layers below answer as with no document open.
void RemoveDocumentServices();

class CPeriods;
// Opens the document's next period (mode as CPeriods::OpenNewPeriod), then creates the
// recurring transactions that fell due and says how many there were; on a server document
// the server creates them (op 100, its "num" the count) and nothing is said. When any were
// created, the reminder messages due today are shown (SetDueRemindersRoutine). False when
// the period was not opened (the user cancelled, or no more periods can be open).
bool OpenNextPeriodOfDocument(CPeriods& periods, int mode);

// Shows the current user the reminder messages due today, when there are any and no modal
// window is open. The windowed program installs it at start-up; without one nothing shows.
using DueRemindersRoutine = void (*)();
void SetDueRemindersRoutine(DueRemindersRoutine routine);

class CDocumentRecordServices;
// The record services an open document installs (the colour labels of the document's
// globals; null: those alone). The list views install theirs, which add the code lookup
// cache, at start-up.
void SetDocumentRecordServices(CDocumentRecordServices* services);
