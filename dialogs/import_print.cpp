/*
 * Prints a block of plain text through the report device and answers the Print and Page Setup
 * commands of the windows that show such text. The command handler passes the title, the text and
 * an options id on to PrintImportText, which loads the options of that id, lays out a single
 * column, puts the text line by line and stores the options again after success. The id is what
 * ties Print and Page Setup to the same stored options.
 */
#include "dialogs/import_print.h"
#include "dialogs/list_print_window.h"

#include "dialogs/stored_page_setup.h"
#include "foundation/log.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "output/preview_shower.h"
#include "output/print_options.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "server/document_files.h"
#include "ui/framework/bartender.h"

namespace {

// The lines of text: CR LF, CR and LF each end one; a last line without an end prints too.
template <typename Put>
void ForEachLine(const std::string& text, Put put) {
  // Empty text yields no line, but an empty line between two line ends is passed on. For
  // "a\r\n\nb" put receives "a", "" and "b".
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      put(text.substr(start));
      return;
    }
    put(text.substr(start, end - start));
    // CR LF is stepped over as a pair, or it would yield an extra empty line. The bound is tested
    // before text[end + 1] is read.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

bool PrintImportText(const std::string& title, const std::string& text, std::int16_t optionsId) {
  CPrintOptions options = LoadListPrintOptions(optionsId);
  CReport report;
  report.Setup(title.c_str(), &options.printRecord, nullptr);
  report.UsePrintOptions(options);
  const bool pdf = options.destination == kReportPDF || options.destination == kReportSystemPDF;
  // Set before OpenReport, and just for the two PDF destinations.
  if (pdf) report.outputFile = DefaultListPrintPath(title);
  // The text keeps its own columns: tabs line up on one tab across the page.
  CRepRuler ruler;
  CRepTab tab;
  tab.width = -1;
  tab.fontSize = 9;
  ruler.AddTab(tab);
  report.LayoutColumns(ruler);
  if (!report.OpenReport(options.destination, 1)) return false;
  report.SetRuler(&ruler);
  ForEachLine(text, [&](std::string line) {
    // This leaves the current line only; ForEachLine still walks the rest, and each later line
    // returns here without printing.
    if (report.errorCode != 0) return;
    for (char& c : line)
      if (c == '\t') c = ' ';
    report.PutLine(line + "\n");
  });
  // The ruler is a local of this function, so the report is detached from it once the lines are
  // out.
  report.SetRuler(nullptr);
  // The error is read before closing, since CloseReport is told whether the output succeeded.
  const bool printed = report.errorCode == 0;
  report.CloseReport(printed);
  if (!printed) return false;
  if (pdf) LogMessage("[INFO] %s printed to %s", title.c_str(), report.outputFile.c_str());
  // If the preview cannot be shown, the log names the spool document; the print still counts as
  // done and the options are kept.
  if (options.destination == kReportPreview && !ShowSpoolPreview(report.spoolPath, report.title))
    LogMessage("[INFO] the preview's spool document is %s", report.spoolPath.c_str());
  SaveListPrintOptions(options, optionsId);
  return true;
}

void ImportPageSetup(std::int16_t optionsId) { RunStoredPageSetup(optionsId); }

// The result says whether the command was one of these two, not whether printing worked: a failed
// print still returns true, so the caller does not pass the command on.
bool DoImportPrintCommand(std::int32_t command, const std::string& title, const std::string& text, std::int16_t optionsId) {
  if (command == kPrintCommand) {
    PrintImportText(title, text, optionsId);
    return true;
  }
  if (command != kPageSetupCommand) return false;
  ImportPageSetup(optionsId);
  return true;
}

void EnableImportPrintCommands() {
  EnableMenuCommand(kPageSetupCommand);
  EnableMenuCommand(kPrintCommand);
}
