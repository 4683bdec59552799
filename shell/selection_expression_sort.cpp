#include "shell/selection_expression_sort.h"

void SortSelectionByExpression(CSelection&, const char*, std::int16_t) {}
