// The figures of a GST report a server ran for its client, handed back through records of
// the user2 table (DevKey 0): one "__internal_GST_Tab" record per entry of the per-code
// table (Text1 the key, Int1 and Int2 the received and paid counts, Text3 the six amounts
// "%lf %lf %lf %lf %lf %lf" - received GST, net, secondary, then paid - and Text2 "1" for an
// anomalous code), then "__internal_GST_Tot" (Float1 the net total) and
// "__internal_GST_Anom" (Int1 the anomaly flag). Main thread.
#pragma once

#include "accounting/gst_return.h"

// Replaces the GST report records by those of tab, total and anomaly; with a null tab only
// removes them. A record another user holds, which cannot be deleted, is emptied and
// renamed "__internal_GST_Deleted" instead.
void StoreGSTVariables(const CGSTTab* tab, double total, bool anomaly);

// Reads the records back: the table's entries in record order, the total, and whether the
// report met an anomaly (an anomalous entry, else the anomaly record). False when the
// records are not there (the report did not run).
bool LoadGSTVariables(CGSTTab& tab, double& total, bool& anomaly);
