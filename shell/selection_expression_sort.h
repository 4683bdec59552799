// Sorting a selection by the value of an expression evaluated for each record: the sort
// text of the shared export operation and of the script built-ins.
#pragma once

#include <cstdint>

class CSelection;

void SortSelectionByExpression(CSelection& selection, const char* expression, std::int16_t direction);
