// APIExport: the one export entry of the command-line shell and of the script built-in
// Export (installed by the composition root as the export operation of
// script/builtins/export_operation.h). It turns a request into a selection of one table
// (search text, record-set specifier or selection operation), removes what the user may not
// see, sorts it, and writes it in the requested format, or dumps the whole document; the
// reply is the exported text, or the path of the file written.
//
// Formats besides the table layouts, "xml..", "json.." and "sql..":
//   "accounts[;key=value..]"           the accounts export of the Account table (keys columns,
//                                      balances and budgets: "first period,count")
//   "payments" / "payments-theirref"   receipts and payments with the invoices they pay
//   "bank:<format>[;key=value...]"     a bank payment file of the selected payments (keys
//                                      batch, date YYYY-MM-DD, account, name, userid, bank)
//   "accountant:<format>[;key=value..]" an accountant package file of the posted transactions
//                                      selected (keys from, to: periods; bank; codes=1)
//   anything else                      a template of the caller's (custom_format_export.h)
//
// Every road checks the Exporting privilege (45); the table layouts also the table's own
// viewing privilege. Refusals and failures come back as the error text:
//   no such table                "the logical file name is not valid"   (502)
//   bad search or operation      "could not understand the expression"  (504)
//   missing privilege            "Privilege violation"                  (510)
//   a file that cannot be made, opened or written: the file system's text
//   a writer that produced nothing: "export failed"
#pragma once

#include <cstdint>
#include <string>

#include "records/data/tables/privilege_numbers.h"
#include "script/builtins/export_operation.h"

class CTextFile;

// Error codes of the operation (texts of the automation error list).
constexpr std::int16_t kExportBadTableErr = 502;
constexpr std::int16_t kExportBadSearchErr = 504;
constexpr std::int16_t kExportPrivilegeErr = 510;

// A table input "Table.Field" or "Table.Field-": tableName becomes the part before the
// first dot; when the table has that field, field and direction (999, or 1000 with the
// trailing "-") are set and the answer is true. Without a dot, or with no such table or
// field, no field is set (field -1) and the answer is false.
bool ParseTableFieldSpec(const std::string& input, std::string& tableName, std::int16_t& field,
                         std::uint32_t& direction);

// The operation. Main thread; the document's selections are used and left as they were.
std::string APIExport(const ExportRequest& request, std::string& error);

// The whole-document XML dump ("xmldump"): the dump library sits above this one (it writes
// records with this library's field writer), so the composition root installs its writer.
// Without one the kind fails as "export failed".
using DocumentXMLDumper = bool (*)(CTextFile& file, bool oldFormat, bool fromVersion6);
void SetDocumentXMLDumper(DocumentXMLDumper dumper);
// The schema ("xmlschema") and user settings ("userdata") dumps live in the same library;
// without them the kinds fail as "export failed".
using DocumentPartDumper = bool (*)(CTextFile& file);
void SetSchemaAndUserDumpers(DocumentPartDumper schema, DocumentPartDumper userSettings);
