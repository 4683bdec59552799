/*
 * Runs the page dialogs on a report's stored set-up, after a printer check on its print record.
 */
#include "reportwin/report_page_editing.h"

#include "dialogs/margins_window.h"
#include "output/printer_chooser.h"
#include "reports/report_device.h"

bool EditReportPageSetup(ReportPageSetup& setup) {
  CheckPrintersAvailable(setup.record);
  return AskPageSetup(setup.record);
}

bool EditReportPageMargins(ReportPageSetup& setup) {
  CheckPrintersAvailable(setup.record);
  PageMargins page = PageMarginsOf(setup.record, setup.margins, setup.scale);
  // The window edits a copy, so cancelling leaves the margins and the scale as they were.
  if (!EditPageMargins(page)) return false;
  setup.record = page.record;
  setup.margins = page.margins;
  setup.scale = page.scale;
  return true;
}
