// Test support of the report settings windows: the sample document open on the headless
// host with the program's services, and a custom report that went through the report file
// (written by the writer, read back by the reader) to edit.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/sample_app_test_fixture.h"
#include "reports/report_file.h"
#include "reports/report_test_fixture.h"

class ReportWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    path = testing::TempDir() + "report_window_test.crep";
    ASSERT_EQ(SaveReportFile(SampleReport(), path), noErr);
    ASSERT_EQ(LoadReportFile(path, report), noErr);
  }
  void TearDown() override {
    std::remove(path.c_str());
    SampleAppTest::TearDown();
  }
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
