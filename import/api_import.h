// APIImport: the one import entry of the command-line shell and of scripts. It takes
// tab-separated records as text or as a file path, picks the table and the import map
// (a map name or path, a table keyword, a parameter document of params_xml.h, or the
// filename parameter), runs the table's importer without any window (":/ACCOUNT": a chart
// of accounts in the accounts importer's columns after a line of headings, checked whole
// before anything is written; ":/BUDGET", or filename "Ledger": budget figures, budget_import.h;
// ":/USER", ":/USER2", ":/PERSON", ":/MEMO" and ":/BUILD", or
// those tables by filename: the fixed columns of fixed_layout_import.h; XML text with the
// map "xml" or none: xml_import.h), and answers with an
// error text (empty on success) and an output text: the counts "created: %d; updated: %d"
// (and "; installed: %d" when an XML file installed scripts or window definitions),
// or with return_seq the sequence number the importer reports.
//
// A bank statement (map ":/STATEMENT", or with filename "Transaction" and no map a source
// that is a QIF or OFX statement by its file's extension or its head) is imported as the
// statement window accepts it (statement_import.h): the output is its counts, or with
// return_seq the last transaction written; its parameters are read there.
//
// On a server document a large import (a file, or 2001 bytes of data or more) with no
// filename parameter is handed to the server when ShouldImportOnServer says so and
// noremote is not "true" (server_import.h).
#pragma once

#include <string>

#include "foundation/associative_list.h"

// Parameters read (names in any case, flags on only when exactly "true"): return_seq,
// filename (the table, overriding any map; without a map, text records of transactions or
// names go through the table's own map), noremote, check (the importer's check pass only:
// every line is checked and nothing written; for a source read by an importer that checks
// whole before writing, see ImportRouteChecksFirst), and for transaction imports post (the
// transactions this run wrote are posted once all are written; those the posting refuses
// stay unposted and are named in the error text) and update and discard (refused: they
// need the recall of an earlier transaction); for budgets periods (values per line),
// first_period (the period number of the first value), budget ("B": budget B, else A),
// credits ("positive": credits are given as positive figures and are negated) and headings
// ("true"/"false"; by default as the text looks); for a chart of accounts headings ("false":
// the first line is an account; by default it is dropped as headings) and update (existing
// accounts take the line's texts; by default they are passed over). Main thread; imports do not run
// concurrently (the message collection is process-wide while one runs).
std::string APIImport(const std::string& data, const std::string& path, const std::string& mapText,
                      std::string& output, const AssociativeList& parameters);
