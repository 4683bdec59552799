// The automation methods that move data in and out of the open document: ImportFile and
// ImportText, Export and DoReport. They run on the shared import, export and report
// operations and answer with their own results and codes (0: success).
//   ImportFile (path, map), ImportText (text, map): VT_I4 of the last sequence number
//     written, else VT_BOOL 1, or VT_BOOL 0 on failure. The map is a map name, a table
//     keyword (":/ACCOUNT", ":/USER", ":/USER2", ":/BUILD", ":/MEMO", "XML") or a parameter
//     document ("<?xml" with an "args" element: update, return_seq, post, discard, seqnum,
//     map). Without a parameter document return_seq is on.
//   Export (table spec "Table[.Field[-]][#field,field...]", search, output path): the
//     exported text, "OK" after a table layout written to the file, or nothing.
//   DoReport (report, from, to, output kind, output path, flag): the report's text for
//     output kind 4 and other kinds without a file, or nothing.
// Codes: 5 a file that cannot be read, 501 no map, 502 no table, 503 import errors, 504 a
// bad search, 507 no report, 508 a path that asks the user (no one to ask), 510 a privilege
// refusal, 511 the import's messages (description set), 517 XML expected.
#pragma once

#include <cstdint>
#include <string>

#include "shell/automation_value.h"

struct ExceptionRecord;

// Each answers the method's code and sets result (and the description of 511).
std::int32_t AutomationImport(bool fromFile, const AutomationArguments& arguments, Variant& result,
                              ExceptionRecord& exception);
std::int32_t AutomationExport(const AutomationArguments& arguments, Variant& result);
std::int32_t AutomationDoReport(const AutomationArguments& arguments, Variant& result);
