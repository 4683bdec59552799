/*
 * Prints an on-screen list as a report: columns become ruler tabs, titles an underlined page
 * heading, and rows tab-separated lines. The PDF entry point asks for a path, then runs the same
 * printing function. No columns, a report that won't open or a user's stop gives an empty result.
 */
#include "lists/edit_list_print.h"

#include <memory>

#include "lists/edit_list.h"
#include "output/printers.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

std::string PrintEditList(CEditList& list, ListPrintRequest request) {
  if (request.outputFile.empty() && request.destination == kReportPDF)
    request.outputFile = DefaultListPrintPath(request.title);
  CReport report;
  report.Setup(request.title.c_str(), nullptr, nullptr);
  report.outputFile = request.outputFile;
  report.textResult = request.textResult;
  const double scale = request.screenScale > 0 ? request.screenScale : 1.0;
  CRepRuler ruler;
  std::string heading;
  for (std::size_t c = 0; c < list.columns.size(); ++c) {
    const GridColumn& column = list.columns[c];
    CRepTab tab;
    // Screen pixels are scaled down and truncated: 120 at scale 2 gives 120 / 2.2, so 54.
    tab.width = static_cast<std::int16_t>(column.width / (scale * 1.1));
    // The stretch column carries its unscaled width negated instead, 120 as -120.
    if (static_cast<std::int16_t>(c) == list.stretchColumn) tab.width = static_cast<std::int16_t>(-column.width);
    tab.alignment = PrintedTabAlignment(column.letters[1]);
    tab.fontSize = 10;
    ruler.AddTab(tab);
    heading += column.title + "\t";
  }
  // Past this point the heading has at least one tab, which the back() below relies on.
  if (ruler.tabs.empty()) return {};
  report.LayoutColumns(ruler);
  report.CheckPageFit(ruler.TotalWidth());
  if (!report.OpenReport(request.destination, 0)) return {};
  const std::string written = report.outputFile;
  heading.back() = '\n';
  // A copy, so that underlining the heading leaves the rows' ruler plain.
  auto headingRuler = std::make_unique<CRepRuler>(ruler);
  for (CRepTab& tab : headingRuler->tabs) tab.flags = static_cast<std::int16_t>(tab.flags | kTabUnderline);
  report.SetRuler(&ruler);
  report.SetPageHeading(std::move(headingRuler), heading);
  report.PrintPageHeading();
  bool stopped = false;
  for (std::int32_t row = 0; row < list.rowCount && report.errorCode == 0; ++row) {
    std::string line;
    for (std::size_t c = 0; c < list.columns.size(); ++c) {
      std::string cell = list.GetText(row, static_cast<std::int32_t>(c));
      // An oversized cell is blanked but keeps its tab, so later columns stay in place. With 10
      // characters left, a 10-character cell goes, as its tab counts too.
      if (line.size() + cell.size() + 1 > kPrintedLineLimit) cell.clear();
      line += cell + "\t";
    }
    line.back() = '\n';
    report.PutLine(line);
    SpinBusyCursor();
    if (UserWantsAbort()) {
      // Setting the error ends the loop; the flag makes the result empty.
      report.errorCode = kReportCancelled;
      stopped = true;
    }
  }
  // The report was given a pointer to a local ruler that is destroyed before it.
  report.SetRuler(nullptr);
  report.CloseReport(!stopped && report.errorCode == 0);
  return stopped ? std::string() : written;
}

std::string PrintEditListAsPdf(CEditList& list, const std::string& title) {
  const std::string path = AskPdfPath(title);
  if (path.empty()) return {};
  ListPrintRequest request;
  request.title = title;
  request.destination = kReportPDF;
  request.outputFile = path;
  request.screenScale = UIScaleFactor();
  const std::string written = PrintEditList(list, request);
  if (!written.empty()) ShowPdfWritten(written);
  return written;
}
