#include "dialogs/edit_list_print.h"

#include <memory>

#include "dialogs/edit_list.h"
#include "dialogs/printed_list_lines.h"
#include "output/printers.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "ui/framework/window.h"

std::string PrintEditList(CEditList& list, ListPrintRequest request) {
  if (request.outputFile.empty() && request.destination == kReportPDF)
    request.outputFile = DefaultListPrintPath(request.title);
  CReport report;
  report.Setup(request.title.c_str(), nullptr, nullptr);
  report.outputFile = request.outputFile;
  report.textResult = request.textResult;
  std::vector<PrintedColumn> columns;
  std::string heading;
  for (std::size_t c = 0; c < list.columns.size(); ++c) {
    const GridColumn& column = list.columns[c];
    const bool stretch = static_cast<std::int16_t>(c) == list.stretchColumn;
    columns.push_back({stretch ? static_cast<std::int16_t>(-column.width) : PrintedPoints(column.width, request.screenScale),
                       PrintedTabAlignment(column.letters[1])});
    AddPrintedCell(heading, column.title);
  }
  if (columns.empty()) return {};
  CRepRuler ruler = PrintedListRuler(columns, 10);
  report.LayoutColumns(ruler);
  report.CheckPageFit(ruler.TotalWidth());
  if (!report.OpenReport(request.destination, 0)) return {};
  const std::string written = report.outputFile;
  EndPrintedLine(heading);
  auto headingRuler = std::make_unique<CRepRuler>(ruler);
  for (CRepTab& tab : headingRuler->tabs) tab.flags = static_cast<std::int16_t>(tab.flags | kTabUnderline);
  report.SetRuler(&ruler);
  report.SetPageHeading(std::move(headingRuler), heading);
  report.PrintPageHeading();
  for (std::int32_t row = 0; row < list.rowCount && report.errorCode == 0; ++row) {
    std::string line;
    for (std::size_t c = 0; c < list.columns.size(); ++c) AddPrintedCell(line, list.GetText(row, static_cast<std::int32_t>(c)));
    EndPrintedLine(line);
    if (!PutListLine(report, line)) break;
  }
  report.SetRuler(nullptr);
  const bool printed = report.errorCode == 0;
  report.CloseReport(printed);
  return printed ? written : std::string();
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
