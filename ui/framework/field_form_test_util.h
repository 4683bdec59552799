// Test support: a framework fixture with one small window open on the headless host whose
// only item is an edit field (item 1, a form item of the program's controls), for the
// parts that serve fields: completion, the date picker, field validation.
#pragma once

#include "controls/form_items.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

class OneFieldFormTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kForm, R"({"ID":"F_FIELDTEST","title":"Field","bounds":{"left":100,"top":100,"right":400,"bottom":200},
"kind":5,"flags":8,"positioning":1,"numitems":1,"items":[
{"kind":"EditText","itemID":"E_CODE","text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{"left":10,"top":10,"right":150,"bottom":32},"just":"L"}]})");
    form = new CForm;
    ASSERT_TRUE(form->InitForm(kForm, nullptr, nullptr));
    ws.RunUntilIdle();
    field = form->GetPane(1);
  }
  void TearDown() override {
    if (form) form->Close(true);
    FrameworkTest::TearDown();
  }
  MFormItem& Item() { return *dynamic_cast<MFormItem*>(field); }

  static constexpr std::int16_t kForm = 31951;
  CForm* form = nullptr;
  CPane* field = nullptr;
};
