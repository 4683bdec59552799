// The read-only structure checks of a local document's database file. The block walk reads
// every block and checks its tag, its logical block number within its table and the records
// it holds (fixed slots numbered by their place, packed records and the free bytes the
// table's free map keeps for the block); the index check finds each record's keys. Findings go to the diagnostic feedback; nothing is
// changed. Main thread, on the open document's file system.
#pragma once

#include "admin/diagnostic_feedback.h"

class CFileSys;

// Ends with "Blocks OK, N blocks checked", "Serious problems found - bad blocks. Please
// restore from latest backup." or, when the feedback asked to stop, "### Diagnostic
// cancelled ###".
void WalkBlocks(MDiagnosticFeedback& feedback, CFileSys& fileSystem);

// Every record in use, every indexed field: its key must lead back to the record. Ends
// with "Indexes OK, N keys checked", "Indexes are bad. Try Reindexing." or the cancelled
// line. Leaves each table positioned on the last record it read.
void CheckIndexes(MDiagnosticFeedback& feedback, CFileSys& fileSystem);
