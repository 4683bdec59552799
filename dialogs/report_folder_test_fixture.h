// The sample open in the program, with plug-in folders of the test's own and the custom
// Reports folder made: the start of the report windows' tests.
#pragma once

#include <string>

#include "app/sample_app_test_fixture.h"
#include "storage/plugin_folders.h"

class ReportFolderTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    reports = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
  }
  void TearDown() override {
    ResetPlugInFolders();
    SampleAppTest::TearDown();
  }

  std::string reports;  // the custom Reports folder
};
