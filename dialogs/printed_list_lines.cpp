#include "dialogs/printed_list_lines.h"

#include "dialogs/list_print.h"
#include "reports/report_device.h"
#include "ui/framework/wait_cursor.h"

std::int16_t PrintedPoints(std::int32_t pixels, double screenScale) {
  const double scale = screenScale > 0 ? screenScale : 1.0;
  return static_cast<std::int16_t>(pixels / (scale * 1.1));
}

CRepRuler PrintedListRuler(const std::vector<PrintedColumn>& columns, std::int16_t fontSize) {
  CRepRuler ruler;
  for (const PrintedColumn& column : columns) {
    CRepTab tab;
    tab.width = column.points;
    tab.alignment = column.alignment;
    tab.fontSize = fontSize;
    ruler.AddTab(tab);
  }
  return ruler;
}

void AddPrintedCell(std::string& line, const std::string& cell) {
  if (line.size() + cell.size() + 1 <= kPrintedLineLimit) line += cell;
  line += '\t';
}

void EndPrintedLine(std::string& line) {
  if (!line.empty() && line.back() == '\t') {
    line.back() = '\n';
  } else {
    line += '\n';
  }
}

bool PutListLine(CReport& report, std::string_view line) {
  report.PutLine(line);
  if (report.errorCode != 0) return false;
  SpinBusyCursor();
  return true;
}

bool ListPrintStopped(const CReport& report) { return report.errorCode == kReportCancelled; }
