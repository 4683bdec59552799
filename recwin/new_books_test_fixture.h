// Test support for the windows of a new document: a document just made, with the
// program's services and the window framework with the FORM items, as the new-document
// assistant finds it.
#pragma once

#include <gtest/gtest.h>

#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "controls/form_items.h"
#include "documents/document_test_util.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace recwin_test {

struct NewBooks : document_test::DocumentTest {
  void TestBody() override {}
  using DocumentTest::SetUp;
  using DocumentTest::TearDown;
};

class NewBooksWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    books.SetUp();
    InstallProgramServices();
    books.New();
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    books.TearDown();
  }
  // Opens the form as the assistant does, in a modal level of its own.
  template <typename Form>
  Form* Open(std::int16_t id) {
    auto* form = new Form;
    EXPECT_TRUE(EnterModalState(form));
    EXPECT_TRUE(form->InitForm(id, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  static bool HasAccount(const std::string& code) {
    return posting_books::FindByText(kAccountTable, AccountFields::Code, code)->Selection()->Count() == 1;
  }

  NewBooks books;
};

}  // namespace recwin_test
