// Named constants of the script language (truth values, value kinds, number and date forms,
// record flags, options and the libcurl numbers, from data/named_constants*.tsv) and the
// name tables of sample values with which the expression editors check an expression
// before any record exists.
#pragma once

#include <cstddef>
#include <cstdint>

class CNameTable;
class CVariable;

// Inserts every named constant (CConstant, a number): the signed table in its order, then
// the unsigned one. A name listed twice is inserted twice with the same value.
void AddNamedConstantTables(CNameTable* table);
// The named constant of a 0-based row of data/named_constants.tsv (or, with curl,
// data/named_constants_curl.tsv), as AddNamedConstantTables inserts it.
CVariable* NewNamedConstant(bool curl, std::size_t row);

// Adds the sample values of string-list group g: item i of list g names a variable whose
// value is item i of list g + 1000, typed by its first letter ("t" text, "n" number,
// "d" date). Stops at the first missing or empty name; a value of another letter, or none,
// adds nothing for that name.
void AddNamedConstants(std::int16_t group, CNameTable* table);

// One sample-valued variable per visible field of a table of the current schema, named
// "Table.Field" with withPrefix (never for the Detail and Build tables, whose field names
// carry their prefix already), else "Field". A negative or unknown table adds nothing.
void AddFieldIdentifiers(CNameTable* table, std::int16_t tableNumber, bool withPrefix);
