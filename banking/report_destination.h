// Where the banking windows' printed outputs go (remittances, payment summary, deposit slip,
// reconciliation summary): a report output kind of the report device with its file or text,
// and the report opened there. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_device.h"

struct ReportDestination {
  std::int32_t kind = kReportTextInMemory;
  std::string outputFile;
  std::string* text = nullptr;  // kReportTextInMemory: receives the output
  std::string* spoolPath = nullptr;  // kReportPreview: receives the spool document for the preview
};

// Sets the report up with the title, fits the page to fitWidth points (0: as it is) and opens
// it at the destination; false when it cannot be opened.
bool OpenReportAt(CReport& report, const char* title, const ReportDestination& destination, std::int32_t fitWidth = 0);
// Closes the report as completed; a report for the preview hands its spool document to the
// destination's spoolPath when one is given, else shows it in the preview window. False when
// the report failed.
bool CloseReportAt(CReport& report, const ReportDestination& destination);
