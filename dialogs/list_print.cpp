/*
 * Sends the rows of a list, or a plain text, to the report device and works out where a PDF goes.
 * A list's request passes through PrintList, which completes the file name, to a printer object
 * that lives for one print. That object lays out a tab per column, opens the report, puts out the
 * heading and the rows, and keeps running sums for the subtotals and grand totals. The report's
 * errorCode then decides whether totals are printed and a path is returned. Plain text goes
 * through the same device with one tab over the whole width.
 */
#include "dialogs/list_print.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/list_pane.h"
#include "dialogs/printed_list_lines.h"
#include "output/printers.h"
#include "reports/report_ruler.h"
#include "storage/special_folders.h"
#include "storage/text_file_prompts.h"

namespace {

// Takes the colour apart from its lowest byte, which is red in a COLORREF: 0x00FF0000 becomes {0,
// 0, 255, 0}, blue.
RepColour Rep(COLORREF colour) {
  return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
          static_cast<std::uint8_t>((colour >> 16) & 0xFF), 0};
}

std::string Money(double value) {
  Str255 out;
  StartNumFormatter().FormatNumber(1, value, out);
  return PStrToString(out);
}

// The text a group is told by: 31 bytes at most, letters compared without case.
std::string GroupKey(const std::string& text) {
  // Only a to z are raised, so "Smith" and "SMITH" share a key while accented letters keep their
  // case.
  std::string key = CutUTF8(text, 31);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

class CListPrinter {
 public:
  // Both references are kept without copying, so the list and the request must outlive the
  // printer.
  CListPrinter(CListPane& list, const ListPrintRequest& request) : mList(list), mRequest(request) {}

  std::string Print() {
    const auto& columns = mList.columns.columns;
    const std::int16_t sortColumn = mList.SortColumn();
    // A sort column of -1, or one past the column table, turns subtotals off; wherever subtotal is
    // true, sortColumn is a valid index.
    const bool subtotal = mRequest.subtotal && sortColumn >= 0 && sortColumn < static_cast<std::int16_t>(columns.size());
    if (const CPrintOptions* options = mRequest.options) {
      mReport.Setup(mRequest.title.c_str(), &options->printRecord, &options->margins);
      mReport.UsePrintOptions(*options);
    } else {
      mReport.Setup(mRequest.title.c_str(), nullptr, nullptr);
    }
    mReport.outputFile = mRequest.outputFile;
    mReport.textResult = mRequest.textResult;
    std::vector<PrintedColumn> printedColumns;
    std::string heading;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const bool stretch = static_cast<std::int16_t>(c) == mList.columns.stretch;
      // The stretch column's width goes in negated and unscaled; the other widths pass through
      // PrintedPoints with the screen scale.
      printedColumns.push_back({stretch ? static_cast<std::int16_t>(-columns[c].width)
                                 : PrintedPoints(columns[c].width, mRequest.screenScale),
                         PrintedTabAlignment(columns[c].kind)});
      heading += columns[c].title.value_or("") + "\t";
      if (columns[c].kind == 'D') mHasDecimal = true;
    }
    auto ruler = std::make_unique<CRepRuler>(PrintedListRuler(printedColumns, 10));
    mReport.LayoutColumns(*ruler);
    mReport.CheckPageFit(ruler->TotalWidth());
    if (!mReport.OpenReport(mRequest.destination, 0)) return {};
    const std::string path = mReport.outputFile;
    mReport.SetRuler(nullptr);
    mReport.Printf("%s\n", DocumentFileSpec.GetNameString().c_str());
    if (subtotal) mReport.Printf("Subtotalled by %s\n", mList.SortColumnTitle().c_str());
    mReport.SetRuler(ruler.get());
    // A tab follows each title, and the last one becomes the line end: titles A and B give
    // "A\tB\n". Without columns the heading stays empty.
    if (!heading.empty()) heading.back() = '\n';
    // A copy, so that the lines over and under the titles do not appear on the rows. Of the old
    // tab flags only kTabWrap is carried over.
    auto headingRuler = std::make_unique<CRepRuler>(*ruler);
    headingRuler->rulerFlags = static_cast<std::int16_t>(kTabUnderline | kTabOverline);
    for (CRepTab& tab : headingRuler->tabs)
      tab.flags = static_cast<std::int16_t>((tab.flags & kTabWrap) | kTabUnderline | kTabOverline);
    mReport.SetPageHeading(std::move(headingRuler), heading);
    mReport.PrintPageHeading();

    std::string group;
    bool firstRow = true;
    // Leaving this loop early does not by itself suppress the totals: with errorCode still 0, the
    // rows summed so far are totalled.
    for (std::int32_t row = 0; row < mList.Rows() && mReport.errorCode == 0; ++row) {
      if (mRequest.highlightedOnly && !mList.selection.IsSelected(row)) continue;
      if (!mList.LoadRow(row)) break;
      if (subtotal) {
        const std::string key = GroupKey(mList.GetText(row, sortColumn));
        // A changed key closes the group before it, so equal keys share a subtotal only in
        // adjacent rows. Sort texts Ann, ANN, Bob give the keys ANN, ANN, BOB: one subtotal prints
        // before Bob's row, and Bob's own after the loop.
        if (!firstRow && key != group) PrintTotals(*ruler, mSubtotals, kTabOverline, true);
        group = key;
      }
      firstRow = false;
      std::string line;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string cell = mList.GetText(row, static_cast<std::int16_t>(c));
        // The sums have slots for columns 0 to 19; a decimal column further right prints its cells
        // but no total. Values are parsed from the cell's text, so the totals add up the figures
        // as the list gives them.
        if (c < kPrintedTotalColumns && columns[c].kind == 'D') {
          Str255 text;
          StringToPStr(cell, text);
          const double value = CNumFormatter::ParseNumber(11, text);
          mSubtotals[c] += value;
          mTotals[c] += value;
        }
        AddPrintedCell(line, cell);
      }
      EndPrintedLine(line);
      for (CRepTab& tab : ruler->tabs) tab.textColour = Rep(RowTextColour(mList.RowColour(row)));
      if (!PutListLine(mReport, line)) break;
    }
    // The grand totals copy this ruler and would otherwise come out in the last row's colour.
    for (CRepTab& tab : ruler->tabs) tab.textColour = kRepBlack;
    // A stopped or failed output prints no totals and is not finished.
    const bool printed = mReport.errorCode == 0;
    if (printed) {
      // The last group has no following key to close it. If firstRow is still true, no row was
      // reached and there is no group to total.
      if (subtotal && !firstRow) PrintTotals(*ruler, mSubtotals, kTabOverline, true);
      PrintTotals(*ruler, mTotals, kTabDoubleUnderline | kTabDoubleOverline, false);
    }
    // errorCode is read again because putting out the totals can fail too; printed only tells how
    // the rows went.
    mReport.CloseReport(printed && mReport.errorCode == 0);
    return printed && mReport.errorCode == 0 ? path : std::string();
  }

 private:
  // Puts the sums under their decimal columns, leaves the other cells empty, and clears the sums
  // so that the next group starts at zero. Without a decimal column there is no line of sums, but
  // a group still ends with NewLine.
  void PrintTotals(CRepRuler& ruler, std::array<double, kPrintedTotalColumns>& sums, std::int16_t style, bool group) {
    if (mHasDecimal) {
      const auto& columns = mList.columns.columns;
      CRepRuler totals(ruler);
      std::string line;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c < kPrintedTotalColumns && columns[c].kind == 'D') {
          line += Money(sums[c]);
          totals.tabs[c].flags = static_cast<std::int16_t>(totals.tabs[c].flags | style);
        }
        line += "\t";
      }
      if (!line.empty()) line.back() = '\n';
      mReport.SetRuler(&totals);
      mReport.PutLine(line);
      // The totals ruler ends with this block, so the report must be back on the caller's ruler
      // first.
      mReport.SetRuler(&ruler);
    }
    sums.fill(0);
    if (group) mReport.NewLine();
  }

  CListPane& mList;
  const ListPrintRequest& mRequest;
  CReport mReport;
  bool mHasDecimal = false;
  std::array<double, kPrintedTotalColumns> mSubtotals{}, mTotals{};
};

}  // namespace

// Falls back to the current directory without HOME, and to the home folder itself when it has no
// Documents directory.
std::string DefaultListPrintPath(const std::string& title) {
  const char* home = std::getenv("HOME");
  std::filesystem::path folder = home ? home : ".";
  std::error_code ignored;
  if (std::filesystem::is_directory(folder / "Documents", ignored)) folder /= "Documents";
  std::string name = title.empty() ? "List" : title;
  // A separator would split the name into folders, so "A/B" becomes "A-B". The unsigned cast keeps
  // UTF-8 bytes from 128 up, negative in a signed char, from counting as control characters.
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '-';
  return (folder / (name + ".pdf")).string();
}

std::string AskPdfPath(const std::string& title) {
  const std::string fallback = DefaultListPrintPath(title);
  if (!SaveDialogsAvailable()) return fallback;
  return AskPdfSavePath(std::filesystem::path(fallback).filename().string());
}

std::string PrintedRecordsText(std::int32_t highlighted, std::int32_t listed) {
  if (highlighted <= 0) return std::to_string(listed) + " records in list";
  return std::to_string(highlighted) + " selected record" + (highlighted == 1 ? "" : "s") + " out of " +
         std::to_string(listed);
}

// The request is a copy, so the file name filled in here does not reach the caller's.
std::string PrintList(CListPane& list, ListPrintRequest request) {
  if (request.outputFile.empty() && request.destination == kReportPDF)
    request.outputFile = DefaultListPrintPath(request.title);
  return CListPrinter(list, request).Print();
}

std::vector<std::string> PrintedTextLines(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      plain += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      plain += text[i];
    }
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty lines inside the text are kept, but a final line break adds none, because start then
  // equals the size: "a\r\n\rb\n" gives "a", "" and "b".
  while (start < plain.size()) {
    const std::size_t end = plain.find('\n', start);
    lines.push_back(plain.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string PrintTextLines(const std::string& title, const std::string& text, std::int32_t destination,
                           const std::string& path, std::string* textResult) {
  CReport report;
  report.Setup(title.c_str(), nullptr, nullptr);
  report.outputFile = path;
  report.textResult = textResult;
  CRepRuler ruler;
  CRepTab tab;
  tab.width = -1;  // the whole printable width
  tab.fontSize = 9;
  ruler.AddTab(tab);
  report.LayoutColumns(ruler);
  if (!report.OpenReport(destination, 0)) return {};
  const std::string written = report.outputFile;
  report.SetRuler(&ruler);
  for (const std::string& line : PrintedTextLines(text)) {
    std::string printable = line;
    // The ruler has a single tab, so there is no further column for a tab character to move to.
    for (char& c : printable)
      if (c == '\t') c = ' ';
    report.PutLine(printable + "\n");
    if (report.errorCode != 0) break;
  }
  report.SetRuler(nullptr);
  report.CloseReport(report.errorCode == 0);
  return written;
}

std::string PrintTextAsPdf(const std::string& title, const std::string& text) {
  const std::string path = AskPdfPath(title);
  if (path.empty()) return {};
  const std::string written = PrintTextLines(title, text, kReportPDF, path);
  if (!written.empty()) ShowPdfWritten(written);
  return written;
}
