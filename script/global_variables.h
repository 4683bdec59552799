// The built-in global variables of the language: the company's details, paths, period and
// tax settings, document flags, the version, server and mail facts. Each is a CGlobalVar in
// gNameTable, computed afresh on every read and never assignable. Names, aliases and what
// each reads are data (script/data/global_variables.tsv); the values come through
// CGlobalValueSource (global_value_source.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/dates.h"
#include "script/identifier.h"
#include "script/script_value.h"

// A global variable: its value is the descriptor {kind 0, payload: the 16-bit index of its
// row}; GetValue computes what the row says. Class 11, not assignable, not bound.
class CGlobalVar : public CVariable {
 public:
  std::int32_t IdentifierClass() const override;
  bool IsAssignable() const override;
  // The current value of the global: a new text, a number or a date.
  void GetValue(ScriptValue& value) override;

  std::int16_t Index() const { return mValue.payload.code; }
};

// A new global variable of that name and index (1-based row of the global table).
CGlobalVar* NewGlobalVar(ConstStr255Param name, std::int16_t index);

// Inserts into table (gNameTable's fill) one CGlobalVar per global and one per alias (the
// same index), then the statement variables that statement printing sets and reads
// (script/data/statement_variables.tsv: Print_Copy 0, Include_Remit 1, Omit_Zero 0,
// Omit_Credit 0, Message "" and Stmt_Date, statementDate: the day the table was made).
void InstallGlobalVariables(CNameTable* table, Date1904 statementDate);
// The statement variable of a 0-based row of script/data/statement_variables.tsv, as
// InstallGlobalVariables inserts it.
CVariable* NewStatementVariable(std::size_t row, Date1904 statementDate);

// The number of globals; indexes run from 1 to it.
std::int16_t GlobalVariableCount();
// The canonical name of a global; "" outside 1 to GlobalVariableCount().
std::string_view GlobalVariableName(std::int16_t index);
// The value of the global of that index into value (cleared first); empty outside the range.
void ComputeGlobalValue(std::int16_t index, ScriptValue& value);
