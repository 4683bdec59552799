// Test support of the report settings windows: the sample document open on the headless
// host with the program's services, and a custom report that went through the report file
// (written by the writer, read back by the reader) to edit.
#pragma once

#include <gtest/gtest.h>

#include "app/sample_app_test_fixture.h"
#include "reportwin/report_round_trip_test_util.h"

class ReportWindowTest : public SampleAppTest, protected ReportRoundTrip {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    WriteSampleReport(testing::TempDir() + "report_window_test.crep");
  }
  void TearDown() override {
    RemoveReportFile();
    SampleAppTest::TearDown();
  }
};
