// Test support for the reports a list window runs on its records: a custom report that
// prints "name:" and the code of each name of the records in view.
#pragma once

#include "reports/interp/report_run_test_util.h"
#include "reports/report_document.h"

namespace list_test {

inline CReportDocument NamesInViewReport() {
  CReportDocument report;
  report.reportFlags = 0x0040 | 0x1000;  // no settings to ask: straight to the preview
  report.columns = {interp_test::MakeColumn(0, "Code", "", 120)};
  report.parts = {interp_test::ForEach(11, "N", ""), interp_test::MakePart(kPartHeading, "=`name:` + N.Code"),
                  interp_test::MakePart(kPartEndFor)};
  return report;
}

}  // namespace list_test
