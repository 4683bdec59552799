// Printing a list pane as a report: one tab per column (decimal tabs for 'D' columns, the
// stretch column stretching), the column titles as the repeated page heading, one line per
// row (highlighted rows only when asked), subtotals of the 'D' columns by the text of the
// sort column (compared without ASCII letter case, first 31 bytes) and grand totals. A
// line that would pass 1000 bytes writes its overflowing cells empty. The user can stop a
// long print after any row; the totals of what was printed still come out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_device.h"

class CListPane;

struct ListPrintRequest {
  std::string title;
  std::int32_t destination = kReportPDF;
  std::string outputFile;  // empty: a file named by the title in the user's documents
  bool highlightedOnly = false;
  bool subtotal = false;
  double screenScale = 1.0;
  std::string* textResult = nullptr;  // for text in memory
  // The list's stored print options (their printer, margins, page dressing); none: the
  // defaults.
  const CPrintOptions* options = nullptr;
};

constexpr std::size_t kPrintedLineLimit = 1000;
constexpr int kPrintedTotalColumns = 20;

// The printed tab's alignment of a column's kind: 'D', 'R' and 'C' their own, any other 'L'.
inline char PrintedTabAlignment(char kind) { return kind == 'D' || kind == 'R' || kind == 'C' ? kind : 'L'; }
// Prints the list; the file written (empty when the output could not be opened).
std::string PrintList(CListPane& list, ListPrintRequest request);
// Where a list prints when no file is named: "<documents>/<title>.pdf".
std::string DefaultListPrintPath(const std::string& title);
// Where a window's print to PDF goes: the save dialog asks ("Please name the PDF file",
// "<title>.pdf" in the user's documents folder); empty when the user cancels. A run that
// can show no dialog takes DefaultListPrintPath.
std::string AskPdfPath(const std::string& title);
// What a print window says it will print: "<n> selected record(s) out of <listed>" while
// records are highlighted (highlighted above 0), else "<listed> records in list".
std::string PrintedRecordsText(std::int32_t highlighted, std::int32_t listed);

// Prints text line by line in a fixed-pitch font through the report device titled title, to
// destination (kReportPDF with path, kReportTextInMemory with textResult ...); tabs print as
// spaces. The file written or "". A text without a final line break prints its last line
// too; an empty text prints no line.
std::string PrintTextLines(const std::string& title, const std::string& text, std::int32_t destination,
                           const std::string& path, std::string* textResult = nullptr);
// The lines PrintTextLines prints: CR LF and CR become LF.
std::vector<std::string> PrintedTextLines(const std::string& text);
// A window's Print of its text: the PDF's place asked (AskPdfPath), the text printed there
// and the user told where it went. The file written, "" when the user cancelled.
std::string PrintTextAsPdf(const std::string& title, const std::string& text);
