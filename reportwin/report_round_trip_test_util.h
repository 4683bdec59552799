// The settings windows' tests edit a report that went through the report file (the sample
// report written by the writer, read back by the reader); what a window wrote is checked by
// writing the report again and reading it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reports/report_file.h"
#include "reports/report_test_fixture.h"

class ReportRoundTrip {
 protected:
  // The sample report written to file and read into report.
  void WriteSampleReport(const std::string& file) {
    path = file;
    ASSERT_EQ(SaveReportFile(SampleReport(), path), noErr);
    ASSERT_EQ(LoadReportFile(path, report), noErr);
  }
  void RemoveReportFile() { std::remove(path.c_str()); }
  // The report as the writer stores it.
  static std::string Bytes(const CReportDocument& document) { return WriteReportBytes(document, kCustomReportType); }
  // The report written to its file and read back.
  CReportDocument Reread() {
    CReportDocument again;
    EXPECT_EQ(SaveReportFile(report, path), noErr);
    EXPECT_EQ(LoadReportFile(path, again), noErr);
    return again;
  }

  std::string path;
  CReportDocument report;
};
