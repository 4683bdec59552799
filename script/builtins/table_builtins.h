// The table and tabular-text built-ins: CreateTable, TableAccumulate,
// TableAccumulateColumn, TableFind and TableGet build and read table values (keys with
// columns of numbers, shared by reference, script/script_table.h); Sort and Transpose
// rearrange tabular text (a table argument of Sort comes back a table); Head, Tail, Slice
// and Dice cut delimited lists and tabular text. Whole-number arguments are truncated
// toward zero. Registered from data/intrinsics/table.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// The warning TableGet logs for a first argument that is not a table.
extern const char kTableGetTextWarning[];

// CreateTable([numColumns]): a new table; numColumns 1 to 100 gives a key column and that
// many value columns, anything else a table without columns.
void IntrinsicCreateTable(CParser* parser, ParameterArray* args, ScriptValue* result);
// TableAccumulate(table, [key, value1, ...]): adds the values to the key's row (error 6 for
// two arguments, 35 for a key holding CR or LF); the result shares the table.
void IntrinsicTableAccumulate(CParser* parser, ParameterArray* args, ScriptValue* result);
// TableAccumulateColumn(table, key, columnNum, value): adds value in column columnNum
// (1-based, else error 23) of the key's row.
void IntrinsicTableAccumulateColumn(CParser* parser, ParameterArray* args, ScriptValue* result);
// TableFind(table, key): the 1-based row of the key (letter case ignored), 0 when absent.
void IntrinsicTableFind(CParser* parser, ParameterArray* args, ScriptValue* result);
// TableGet(table, [rowOrKey, column]): the row count, or the key (column 0) or value
// (column n) of a row; a numeric row or a column out of range raises 23.
void IntrinsicTableGet(CParser* parser, ParameterArray* args, ScriptValue* result);
// Sort(text, column, [numeric], [descending], [skipFirst]): the rows sorted by a cell.
void IntrinsicSort(CParser* parser, ParameterArray* args, ScriptValue* result);
// Transpose(text): rows become columns.
void IntrinsicTranspose(CParser* parser, ParameterArray* args, ScriptValue* result);
// Head(list, count, delimiter), Tail(list, count, delimiter): the first or last items.
void IntrinsicHead(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicTail(CParser* parser, ParameterArray* args, ScriptValue* result);
// Slice(list, n, delimiter): item n (1-based; 0 or less the last one).
void IntrinsicSlice(CParser* parser, ParameterArray* args, ScriptValue* result);
// Dice(text, row, column): one cell of tabular text (a last-column cell keeps its newline).
void IntrinsicDice(CParser* parser, ParameterArray* args, ScriptValue* result);
