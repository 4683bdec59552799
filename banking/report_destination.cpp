/*
 * Opens and closes a report at a ReportDestination: the opening copies the destination's file and
 * text pointer into the report, the closing turns error code and spool path into a result or a
 * preview.
 */
#include "banking/report_destination.h"

#include "foundation/log.h"
#include "output/preview_shower.h"

bool OpenReportAt(CReport& report, const char* title, const ReportDestination& destination, std::int32_t fitWidth) {
  report.Setup(title, nullptr, nullptr);
  report.outputFile = destination.outputFile;
  report.textResult = destination.text;
  if (fitWidth > 0) report.CheckPageFit(fitWidth);
  return report.OpenReport(destination.kind, 0);
}

bool CloseReportAt(CReport& report, const ReportDestination& destination) {
  report.CloseReport(true);
  if (report.errorCode != 0) return false;
  // Only a preview with a spool document goes on; other kinds are finished once closed without an
  // error.
  if (report.spoolPath.empty() || destination.kind != kReportPreview) return true;
  // A caller that asked for the spool document shows it itself.
  if (destination.spoolPath) {
    *destination.spoolPath = report.spoolPath;
  } else if (!ShowSpoolPreview(report.spoolPath, report.title, float(report.printScale) / 100)) {
    LogMessage("[INFO] the preview's spool document is %s", report.spoolPath.c_str());
  }
  return true;
}
