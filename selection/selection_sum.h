// Sums of an expression over every record of a selection (the built-ins SumSelection and
// SumDetail). The expression runs with the record-evaluation flag set: built-ins with side
// effects refuse to run inside it.
#pragma once

class CNameTable;
class CSelection;

// The expression evaluated for each record of the selection, in its order, against the
// record's fields (hidden ones too) under the outer names (null: the global names); each
// value converted to a number and added into sum, as exact as the values are (a sum of
// amounts in cents is whole cents: decimal_sum.h). A record that cannot be read is logged
// and skipped. False when an evaluation fails; sum then holds what was added so far. An
// empty selection sums to 0.
bool DoSum(const char* expression, CSelection* selection, double& sum, CNameTable* outerNames);
