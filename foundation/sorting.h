// In-place sorting: QuickSort works on positions through a comparison and a swap callback,
// so that any container can be sorted where it is (string lists, list rows, name tables);
// SortRecordNumbers sorts the 4-byte record numbers of a selection by its sort keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/sort_keys.h"

// Negative, zero or positive as the item at position i sorts before, with or after the one
// at position j.
using QuickSortCompare = std::function<int(std::int32_t i, std::int32_t j)>;
// Exchanges the items at two positions.
using QuickSortSwap = std::function<void(std::int32_t i, std::int32_t j)>;

// Sorts positions first to end - 1 (Hoare partition around the first item; recursion only
// into the smaller side, so the stack stays logarithmic). Not stable. Positions mean what
// the callbacks make of them. The comparison must be a consistent order.
void QuickSort(std::int32_t first, std::int32_t end, const QuickSortCompare& compare, const QuickSortSwap& swap);

// Sorts n 4-byte record numbers at base (any alignment) by CompareSortKeys of the context:
// a quicksort with pseudo-median pivots and a three-way partition, so sorted input and many
// equal keys stay fast.
void SortRecordNumbers(void* base, std::size_t n, const SortKeyContext* context);
