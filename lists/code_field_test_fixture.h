// Test support: a text field of a real window on the headless host, over a copy of the
// sample's books, for the tests of what code and expression fields check.
#pragma once

#include <gtest/gtest.h>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/goto_page.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "ui/framework/framework_test_fixture.h"

namespace list_test {

// The field is the text field of the Go To Page window, of text type.
class CodeFieldTest : public SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    goToPage = new CGotoPage;
    ASSERT_TRUE(goToPage->InitForm(kGotoPageForm, &page, nullptr));
    ws.RunUntilIdle();
    field = dynamic_cast<CXEditText*>(goToPage->GetPane(4));
    ASSERT_NE(field, nullptr);
    field->type = 1;
  }
  void TearDown() override {
    SampleWindowTest::TearDown();
  }

  GotoPageRecord page;
  CGotoPage* goToPage = nullptr;
  CXEditText* field = nullptr;
};

}  // namespace list_test
