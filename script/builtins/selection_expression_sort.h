// Sorting a selection by the value of an expression of the expression language evaluated
// for each record (a field name, a calculation over fields, a text built from them): the
// shared export's sort parameter and the script built-ins' sort arguments come here.
#pragma once

#include <cstdint>

class CSelection;

// Sorts the selection in place by the expression, direction 999 ascending or 1000
// descending. The key's type follows the value the expression gives for an empty record of
// the table: text (its first 31 bytes, letter case folded), a number or a date; any other
// kind of value leaves the selection as it was, silently. An expression that does not
// parse logs "[ERROR] error in column calc - not sorting" and leaves it as it was. The
// expression runs without side effects (as searches do). Main thread.
void SortSelectionByExpression(CSelection& selection, const char* expression, std::int16_t direction);
