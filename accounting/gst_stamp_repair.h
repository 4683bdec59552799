// The one-off repair of the GST cycle stamps that faulty server versions of the 7.0 series
// wrote while finalising cycles: the log's version entries ('aver') tell when such a
// version opened the document, its finalisation entries ('gstf') which cycles it closed;
// the stamps of those cycles are taken back so the transactions are reported again, and a
// marker entry ('fx7g' repaired, 'ok7g' nothing to repair) keeps it from running twice.
// The document upgrade at open runs it (installed at start-up). Main thread.
#pragma once

// Runs the repair once per document. A record that cannot be locked ends it with
// "ReadWithLock failed to get write lock" (its database transaction rolled back). Faulty
// cycles finalised on different bases are refused with a logged error: nothing changes
// and no marker is written.
void FixBrokenVH7GST();
