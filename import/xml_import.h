// The XML import: records of the open document from an XML import file, and the whole
// document from a whole-document dump.
//
// An import file holds "table" elements (the root, or inside "import" under a root of any
// name) whose "name" attribute names the table and whose other attributes are options;
// each holds one element a record, named after the record's table, whose child elements
// are fields by name (any case) and, for transactions, a "subfile" of Detail records
// ("detail.net" standing for Detail.Debit). A field with work-it-out="true" is worked out
// by the importer; system="true" on a field or record passes it over. Every table is
// handed whole to its importer (names, items, jobs and transactions through their maps;
// contact persons, memos, recipes and user records in their fixed columns, the parent
// named by its SequenceNumber in the link field), which checks every record before it
// writes any, so a table with a bad record writes nothing; its messages name the line of
// the record's element. The file is read twice: once to check that it is well-formed
// XML (a malformed file writes nothing), then to import.
//
// A file whose root is "document" is a whole-document dump (export/xml): it is read into
// the document only while that holds no transactions, names or items, as a new document
// made to take it, replacing the records of every table it holds.
//
// Table options (names in any case, flags on only when exactly "true"): "update" (names,
// items, jobs: existing records are updated), "create_names", "create_jobs", "negate_in",
// "negate_out", "rounding_tolerance" (cents), "post" and "return_seq" (transactions),
// "sell_prices_tax_inclusive" (items), "do_import" ("false": only the check). "update",
// "discard" and "seqnum" of transactions are refused, as by the shared import operation.
// Calculated field values (calculated="true") are not run: the record is refused.
//
// An "install" element (beside "import", under a root of any name) carries scripts and
// custom window definitions, installed into the document when signed by a trusted signer
// (xml_install.h); they are counted in the result's installed count.
#pragma once

#include <cstdint>
#include <string>

#include "import/import_result.h"

class CTextFile;

// Imports the XML text of the file (read from its start); result gets the counts added
// (errors, created, updated, installed, the next sequence). With result.importAfterCheck 0
// every table is checked and nothing is written: no record, no script or form, no dump. True when the file was read to
// its end (also with rejected records), false when it is not well-formed XML, a dump could
// not be read, or the document cannot be changed (each counted as an error). Main thread.
bool ImportXMLFile(CTextFile& file, ImportResult& result);
