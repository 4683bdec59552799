// Printing the Budgets and Balances grids (File > Print of either window): the print
// window of lists asks where the output goes and whether only the highlighted cells print;
// the grid then prints in bands of columns, each band a heading line of period names and
// one line per ledger (its code, its name and the values as the grid shows them), through
// the report device with the document's print options 208. Page Setup keeps those
// options. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recwin/budget_grid.h"

constexpr std::int16_t kSpreadsheetPrintOptions = 208;

// The lines of the range printed in bands of at most perBand columns (unbounded at 0):
// per band the heading "\t\t<period>\t<period>...\n", then per row
// "<code>\t<name>\t<value>\t...\n". A line is kept within the printed line limit: a value
// that would pass it is left out.
std::vector<std::string> SpreadsheetPrintLines(CArrayPane& grid, const GridRange& range, std::int32_t perBand);

// What Print prints: title, the report's destination and file (empty: the documents
// folder), the highlighted cells only, or text in memory.
struct SpreadsheetPrintRequest {
  std::string title;
  std::int32_t destination = 0;
  std::string outputFile;
  bool highlightedOnly = false;
  std::string* textResult = nullptr;
};
// Prints the grid; the file written ("" when nothing could be opened or the user stopped).
std::string PrintSpreadsheet(CArrayPane& grid, const SpreadsheetPrintRequest& request);

// File > Print of the window titled title: asks, prints and shows a preview or tells where
// the PDF went; false when the user cancelled or nothing printed.
bool AskAndPrintSpreadsheet(CArrayPane& grid, const std::string& title);
// File > Page Setup... of either window.
void SpreadsheetPageSetup();
