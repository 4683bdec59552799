/*
 * Prints a budget or balance grid through the report device, as lines of tab-separated cells.
 * AskAndPrintSpreadsheet puts the question to the user and passes the answer to PrintSpreadsheet,
 * which works out how many columns fit, has SpreadsheetPrintLines build the text, and sends it
 * line by line under one of two rulers. Printing and page setup share one set of print options
 * kept in the document's resource file, loaded at the start of each and saved only after success.
 */
#include "recwin/spreadsheet_print.h"

#include <algorithm>

#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/list_print.h"
#include "dialogs/list_print_window.h"
#include "dialogs/printed_list_lines.h"
#include "output/preview_shower.h"
#include "output/print_options.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "server/document_files.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kNameColumnsWidth = 220;  // the code and name tabs before the values

std::string PeriodName(std::int16_t period) {
  Str255 name;
  name[0] = 0;
  if (const CPeriods* periods = CPeriods::Installed()) periods->GetPeriodAndYearName(period, name);
  return PStrToString(name);
}

// Without a resource file the options stay as their constructor leaves them, and SaveOptions then
// does nothing.
CPrintOptions LoadOptions() {
  CPrintOptions options;
  if (CXDataFile* file = GetDocumentResourceFile()) options.Load(file, kSpreadsheetPrintOptions);
  return options;
}

void SaveOptions(CPrintOptions& options) {
  if (CXDataFile* file = GetDocumentResourceFile()) options.Save(file, kSpreadsheetPrintOptions);
}

// The range printed: the highlighted cells, or every cell.
GridRange PrintedRange(const CArrayPane& grid, bool highlightedOnly) {
  // A request for the highlighted cells falls back to the whole grid when nothing is highlighted.
  // A grid without cells gives a right or bottom edge of -1, which SpreadsheetPrintLines answers
  // with no lines.
  if (highlightedOnly && !grid.selection.Empty()) return grid.selection;
  return {0, 0, grid.columnCount - 1, grid.rowCount - 1};
}

bool Paged(std::int32_t destination) {
  return destination == kReportPrinter || destination == kReportPreview || destination == kReportPrinterNoDialog ||
         destination == kReportPDF || destination == kReportSystemPDF;
}

}  // namespace

std::vector<std::string> SpreadsheetPrintLines(CArrayPane& grid, const GridRange& range, std::int32_t perBand) {
  std::vector<std::string> lines;
  if (range.Empty() || range.right < range.left || range.bottom < range.top) return lines;
  const std::int32_t columns = range.right - range.left + 1;
  // The band is at least 1 here, since the range holds at least one column, so the loop below
  // moves on at each turn.
  const std::int32_t band = perBand <= 0 ? columns : std::min(perBand, columns);
  for (std::int32_t first = range.left; first <= range.right; first += band) {
    const std::int32_t last = std::min(range.right, first + band - 1);
    // The two tabs stand for the empty code and name cells; PrintSpreadsheet also knows a heading
    // by them when it picks the ruler.
    std::string heading = "\t\t";
    for (std::int32_t column = first; column <= last; ++column) AddPrintedCell(heading, PeriodName(grid.PeriodOfColumn(column)));
    EndPrintedLine(heading);
    lines.push_back(heading);
    for (std::int32_t row = range.top; row <= range.bottom; ++row) {
      std::string line;
      AddPrintedCell(line, grid.RowName(row));
      AddPrintedCell(line, grid.RowTitle(row));
      for (std::int32_t column = first; column <= last; ++column) AddPrintedCell(line, grid.CellShownText(row, column));
      EndPrintedLine(line);
      lines.push_back(line);
    }
  }
  return lines;
}

std::string PrintSpreadsheet(CArrayPane& grid, const SpreadsheetPrintRequest& request) {
  CPrintOptions options = LoadOptions();
  CReport report;
  report.Setup(request.title.c_str(), &options.printRecord, nullptr);
  report.UsePrintOptions(options);
  report.outputFile = request.outputFile;
  if (report.outputFile.empty() && request.destination == kReportPDF) report.outputFile = DefaultListPrintPath(request.title);
  report.textResult = request.textResult;
  // The floor keeps a scale of zero out of the division below.
  const double scale = std::max(UIScaleFactor(), 0.1);
  const std::int32_t columnWidth = std::max<std::int32_t>(grid.cellWidth, 1);
  // Turns the cell width on screen into a tab width on paper: a cell 70 wide at a scale of 1 gives
  // 70 / 1.1 = 63.6, cut to 63.
  const std::int16_t tabWidth = static_cast<std::int16_t>(std::max(1.0, columnWidth / (1.1 * scale)));
  const GridRange range = PrintedRange(grid, request.highlightedOnly);
  // Paged output takes as many columns as fit beside the code and name; others take all.
  Rect paper, page;
  report.GetPageRects(paper, page);
  std::int32_t perBand = 0;
  // A page 540 wide with tabs of 63 takes (540 - 220) / 63 = 5 columns beside the names. A page
  // too narrow for one still gets one, as 0 would mean no limit.
  if (Paged(request.destination)) perBand = std::max<std::int32_t>(1, (page.Width() - kNameColumnsWidth) / tabWidth);
  // The ruler is made for the widest band; a shorter last band uses its first tabs.
  const std::int32_t bandColumns = perBand > 0 ? std::min(perBand, range.right - range.left + 1) : range.right - range.left + 1;
  std::vector<PrintedColumn> columns = {{80, 'L'}, {90, 'L'}};
  columns.resize(std::size_t(2 + std::max(bandColumns, 0)), PrintedColumn{tabWidth, 'D'});
  CRepRuler ruler = PrintedListRuler(columns, 9);
  report.LayoutColumns(ruler);
  // The period names of a band's heading stand right-aligned over the figures.
  CRepRuler heading(ruler);
  for (std::size_t c = 2; c < heading.tabs.size(); ++c) heading.tabs[c].alignment = 'R';
  if (!report.OpenReport(request.destination, 0)) return {};
  // Falls back to the title because callers take an empty result as failure, and printing to paper
  // may involve no file.
  const std::string written = report.outputFile.empty() ? report.title : report.outputFile;
  report.SetRuler(&ruler);
  for (const std::string& line : SpreadsheetPrintLines(grid, range, perBand)) {
    report.SetRuler(line.rfind("\t\t", 0) == 0 ? &heading : &ruler);
    // A refused line ends the loop only; the report's error code then decides whether the print
    // counts.
    if (!PutListLine(report, line)) break;
  }
  // The rulers are locals declared after the report and so destroyed before it; the report must
  // not be left pointing at one.
  report.SetRuler(nullptr);
  const bool printed = report.errorCode == 0;
  report.CloseReport(printed);
  if (!printed) return {};
  // A preview that cannot be shown still counts as printed: the spool path is logged and returned.
  if (request.destination == kReportPreview && !ShowSpoolPreview(report.spoolPath, report.title))
    LogMessage("[INFO] the preview's spool document is %s", report.spoolPath.c_str());
  SaveOptions(options);
  return request.destination == kReportPreview ? report.spoolPath : written;
}

bool AskAndPrintSpreadsheet(CArrayPane& grid, const std::string& title) {
  ListPrintChoice choice;
  const GridRange& s = grid.selection;
  // Both edges are included, so columns 1 to 3 over rows 2 to 5 count 3 * 4 = 12 cells.
  choice.highlighted = s.Empty() ? 0 : (s.right - s.left + 1) * (s.bottom - s.top + 1);
  choice.listed = grid.columnCount * grid.rowCount;
  // More than one cell highlighted: the highlighted cells are offered first.
  choice.highlightedOnly = choice.highlighted > 1;
  ListPrintRequest asked;
  asked.title = title;
  if (!AskListPrint(choice, asked)) return false;
  SpreadsheetPrintRequest request;
  request.title = title;
  request.destination = asked.destination;
  request.outputFile = asked.outputFile;
  request.highlightedOnly = choice.highlightedOnly || asked.highlightedOnly;
  const std::string written = PrintSpreadsheet(grid, request);
  if (written.empty()) return false;
  if (request.destination == kReportPDF) FinishListPrint(choice, written);
  return true;
}

void SpreadsheetPageSetup() {
  CPrintOptions options = LoadOptions();
  CReport report;
  // This report serves only to run the page setup dialog. Its print record is copied back once the
  // user agrees, so a cancelled dialog leaves the stored options as they were.
  report.Setup(nullptr, &options.printRecord, nullptr);
  if (!report.PageSetup()) return;
  options.printRecord = report.printRecord;
  SaveOptions(options);
}
