// Test support: the window framework on the headless host over a fresh copy of the sample's
// books, with the FORM item makers and the list window classes installed. Fixtures that add to it call its SetUp first
// and return when that failed fatally.
#pragma once

#include <gtest/gtest.h>

#include "app/list_window_types.h"
#include "controls/form_items.h"
#include "dialogs/list_test_books.h"
#include "ui/framework/framework_test_fixture.h"

namespace list_test {

class SampleWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    books.SetUp();
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallListWindowTypes();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    books.TearDown();
  }

  SampleBooks books;
};

}  // namespace list_test
