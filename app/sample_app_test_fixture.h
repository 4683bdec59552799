// Test fixture of the application's commands: a fresh copy of the sample open, the window
// framework on the headless host with the program's menu bar, and the program's application
// object at the end of the command chain.
#pragma once

#include "app/quoms_app.h"
#include "controls/form_items.h"
#include "dialogs/list_test_books.h"
#include "ui/framework/framework_test_fixture.h"

class SampleAppTest : public FrameworkTest {
 protected:
  void SetUp() override {
    books.SetUp();
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    InstallFormItems();
    gApplication = &app;
    gGopher = &app;
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    gApplication = nullptr;
    gGopher = nullptr;
    books.TearDown();
  }

  list_test::SampleBooks books;
  CQuomsApp app;
};
