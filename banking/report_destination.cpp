#include "banking/report_destination.h"

bool OpenReportAt(CReport& report, const char* title, const ReportDestination& destination, std::int32_t fitWidth) {
  report.Setup(title, nullptr, nullptr);
  report.outputFile = destination.outputFile;
  report.textResult = destination.text;
  if (fitWidth > 0) report.CheckPageFit(fitWidth);
  return report.OpenReport(destination.kind, 0);
}
