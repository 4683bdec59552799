// The geometry of the column headings over a record list, apart from drawing: which column
// border a point lies on, the two columns a border drag resizes (the stretch column takes
// up the change when it lies beyond the border), and where a heading dragged sideways would
// land, with the move of the column that keeps the stretch and sort columns on their
// columns. Positions are relative to the left end of the first column; columns of width 0
// keep their place but have no border of their own. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/record_columns.h"

// The border under x (border k lies between columns k and k + 1, counted from 1), 0 for
// none; zone is the half-width of a border's zone in pixels.
std::int16_t HeadingBorderAt(const ColumnTable& table, std::int32_t x, std::int32_t zone);

// The two columns (counted from 0) that trade width when border k is dragged.
struct ResizePartners {
  std::int16_t left = -1, right = -1;
};
ResizePartners PartnersOfBorder(const ColumnTable& table, std::int16_t border);
// The partners' widths moved by dx from their starting widths, the total kept; false (and
// nothing changed) when either would become narrower than 0.
bool ResizeByBorder(ColumnTable& table, ResizePartners partners, std::int16_t leftStart, std::int16_t rightStart,
                    std::int32_t dx);

// The gap (before column j, counted from 0; the column count for the end) where a column
// dragged to x lands, -1 for none.
std::int16_t HeadingDropPosition(const ColumnTable& table, std::int32_t x);
// Moves column i to the gap: nothing (false) for no gap, i or i + 1. The stretch column and
// the sort column (by index, -1 or below for none) follow their columns.
bool MoveHeadingColumn(ColumnTable& table, std::int16_t i, std::int16_t gap, std::int16_t& sortColumn);
