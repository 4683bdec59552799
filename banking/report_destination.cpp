#include "banking/report_destination.h"

bool OpenReportAt(CReport& report, const char* title, const ReportDestination& destination, std::int32_t fitWidth) {
  report.Setup(title, nullptr, nullptr);
  report.outputFile = destination.outputFile;
  report.textResult = destination.text;
  if (fitWidth > 0) report.CheckPageFit(fitWidth);
  return report.OpenReport(destination.kind, 0);
}

bool CloseReportAt(CReport& report, const ReportDestination& destination) {
  report.CloseReport(true);
  if (destination.spoolPath && !report.spoolPath.empty()) *destination.spoolPath = report.spoolPath;
  return report.errorCode == 0;
}
