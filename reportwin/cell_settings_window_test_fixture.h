// The settings windows of a report's cells and columns over the sample books: a report with
// every kind of part, column and cell, written to a report file and read back from it, and
// the same round trip after a window has written into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "recwin/recwin_test_books.h"
#include "reports/report_file.h"
#include "reports/report_test_fixture.h"

namespace reportwin_test {

class ReportSettingsWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    path = testing::TempDir() + "settings_window_" + std::to_string(::getpid()) + ".crep";
    ASSERT_EQ(SaveReportFile(SampleReport(), path), noErr);
    ASSERT_EQ(LoadReportFile(path, report), noErr);
    bytes = Bytes(report);
  }
  void TearDown() override {
    std::remove(path.c_str());
    RecordWindowTest::TearDown();
  }
  static std::string Bytes(const CReportDocument& r) { return WriteReportBytes(r, kCustomReportType); }
  // The report as the file holds it after saving.
  CReportDocument Reread() {
    CReportDocument again;
    EXPECT_EQ(SaveReportFile(report, path), noErr);
    EXPECT_EQ(LoadReportFile(path, again), noErr);
    return again;
  }

  std::string path;
  CReportDocument report;
  std::string bytes;  // the report as read
};

}  // namespace reportwin_test
