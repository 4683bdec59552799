// The standard list filters every document starts with (data/standard_filters.tsv): the
// filters of the Transactions, Items and Jobs lists by period, entry date, journal kind,
// status, product kind and due date, written as records of the document's Filter table.
// A new document gets them as it is made; a filter menu asked for on a document whose
// filter table is empty gets them then. Main thread.
#pragma once

// Adds the standard filters as Filter records (File, TabSet, Tab, Name, FilterFunction;
// Order 0, 10, 20 ... in their order), in one database transaction; nothing in a read-only
// document or with none open.
void MakeStandardFilters();
