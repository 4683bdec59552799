// Printing an editable grid (CEditList) as a report, on the road list printing takes: one
// tab per column as wide as the column in points (the stretch column stretching), each
// aligned as the column's cells, the column titles as the heading repeated on every page,
// then one line per row of the cells' texts. A line that would pass the printed line limit
// leaves its overflowing cells empty. The user may stop after any row. Main thread.
#pragma once

#include <string>

#include "dialogs/list_print.h"

class CEditList;

// Prints the grid; the file written ("" when the output could not be opened or the user
// stopped).
std::string PrintEditList(CEditList& list, ListPrintRequest request);
// A window's Print of its grid: the PDF's place asked (AskPdfPath, "<title>.pdf"), the grid
// printed there and the user told where it went. The file written, "" when cancelled.
std::string PrintEditListAsPdf(CEditList& list, const std::string& title);
