// The CSV built-ins: ParseCSV turns comma-separated values (RFC 4180 quoting) into the
// system's tabular text (fields separated by TAB, rows by the source's line ends, a line
// break inside a field carried as a vertical tab, a TAB inside a field as a blank), and CSV
// builds one CSV line from its arguments. Both work byte by byte on UTF-8 text (every
// special character is ASCII). Registered from data/intrinsics/csv.tsv.
#pragma once

#include <string>
#include <string_view>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// The tabular text of csv with separator as the field separator. Quotes may open anywhere
// in a field; an unclosed quote runs to the end of the text. Total: any bytes are read.
std::string CsvToTabularText(std::string_view csv, char separator);
// One CSV field of text: quoted when it holds a double quote, comma, vertical tab, CR, LF
// or TAB, a vertical tab then written as CR LF and a double quote doubled.
std::string CsvField(std::string_view text);

// ParseCSV(csvtext, [asciiSep]): the tabular text; a one-byte asciiSep replaces the comma.
// Without an argument, or one that does not convert to text: error 17.
void IntrinsicParseCSV(CParser* parser, ParameterArray* args, ScriptValue* result);
// CSV(values, ...): one CSV line of the arguments (numbers in the raw number form, never
// quoted), no line end.
void IntrinsicCSV(CParser* parser, ParameterArray* args, ScriptValue* result);
