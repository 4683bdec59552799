// Built-ins that read the books through selections: SumSelection and SumDetail. Registered from
// data/intrinsics/selection.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;

// SumSelection("Table.FieldOrExpression", searchTextOrSelection): the sum of a field (its
// text read as a number) or of an expression over the records the search finds, or over
// the records of a selection of that table. Needs a document (20); an unknown table raises
// 29, a bad search 21, an expression that fails 30.
void IntrinsicSumSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// SumDetail(expression, detailSearch, [transactionSearch]): the sum of the expression over
// the detail lines the detail search finds among all lines, or with exactly three
// arguments among the lines of the transactions the transaction search finds. Needs a
// document (20); a bad search raises 21, an expression that fails 30. While a record list
// computes its rows in bulk both sums answer 0 at once.
void IntrinsicSumDetail(CParser* parser, ParameterArray* parameters, ScriptValue* result);
