// The page set-up and page margins windows run on the page a report or a report chain is
// laid out on: the designer's, the chain window's and the report settings dialog's
// commands. A stored printer that has gone is replaced by the default first. Modal, main
// thread.
#pragma once

#include "reports/report_file.h"

// Page Setup on the page's print record; true when the user accepted.
bool EditReportPageSetup(ReportPageSetup& setup);
// The Page Margins window on the page's margins, print scale and print record (its own
// Page Setup button changes the record); true when the user accepted.
bool EditReportPageMargins(ReportPageSetup& setup);
