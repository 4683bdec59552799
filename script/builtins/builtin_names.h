// The global name table's built-ins made one at a time: the sorted index of their names that
// tools/gen_builtin_names.py writes at build time from the built-ins' tables, and the name
// source that makes each identifier at the first search for its name, as the table's fill
// (AddBuiltinsWithFunctions, then InstallGlobalVariables) would have inserted it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/dates.h"

class CNameSource;

// Where an indexed name's identifier comes from.
enum class BuiltinSource : std::uint8_t {
  kConstant,           // script/data/builtin_constants.tsv (NewBuiltinConstant)
  kNamedConstant,      // data/named_constants.tsv (NewNamedConstant)
  kCurlConstant,       // data/named_constants_curl.tsv
  kFunction,           // the general table in its sorted order
  kGlobal,             // a global variable by its name or alias (row of global_variables.tsv)
  kStatementVariable,  // script/data/statement_variables.tsv (NewStatementVariable)
};

// One name the fill ends with: a later namesake replaced an earlier one unless that was a
// function.
struct BuiltinName {
  std::uint32_t name;  // where its length-prefixed name begins in kBuiltinNameText
  BuiltinSource source;
  std::uint16_t row;  // 0-based in its source
};

// Sorted as name tables sort (ASCII letters folded to upper case, a prefix first); the names
// are one text (no pointers: nothing to relocate at start).
extern const unsigned char kBuiltinNameText[];
extern const BuiltinName kBuiltinNames[];
extern const std::size_t kBuiltinNameCount;

// A source of every indexed name, statement dates made for statementDate; the caller owns it
// (a name table takes it, CNameTable::TakeNamesFrom).
CNameSource* NewBuiltinNames(Date1904 statementDate);
