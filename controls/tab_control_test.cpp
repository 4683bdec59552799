// Tab panels: titles with an ampersand read back as written, out-of-range values select the
// first page, and Left and Right wrap round, telling the form once.
#include "controls/tab_control.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kTabsForm = 30378;

// Counts the hits of its items.
class CTabsForm : public CForm {
 public:
  void ItemHit(std::int16_t item) override { hits.push_back(item); }
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override {
    keys.push_back(character);
    CForm::DoKeyDown(character, event);
  }
  std::vector<std::int16_t> hits;
  std::vector<std::int16_t> keys;
};

class TabControlTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kTabsForm, R"({"ID":"F_TABS","title":"Tabs","bounds":{ "left": 100, "top": 100, "right": 600, "bottom": 300},"kind":8,"flags":13,"positioning":0,"numitems":1,"items":[
{"kind":"TabPanel","itemID":"M_TABS","text":"General;Cash & Bank;Tax","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 20, "right": 480, "bottom": 180}}]})");
    form = new CTabsForm;
    ASSERT_TRUE(form->InitForm(kTabsForm, nullptr, nullptr));
    tabs = dynamic_cast<CTabControl*>(form->GetPane(1));
    ASSERT_NE(tabs, nullptr);
  }
  void TearDown() override {
    form->Dispose();
    FrameworkTest::TearDown();
  }
  CTabsForm* form = nullptr;
  CTabControl* tabs = nullptr;
};

TEST_F(TabControlTest, TitlesReadBackAsWrittenAndBadValuesSelectTheFirst) {
  EXPECT_EQ(tabs->GetTabText(2), "Cash & Bank");
  EXPECT_EQ(tabs->GetTabText(4), "");
  tabs->SetTabText(3, "Tax & Duty");
  EXPECT_EQ(tabs->GetTabText(3), "Tax & Duty");
  for (std::int16_t value : {0, 4}) {
    tabs->SetValue(2);
    tabs->SetValue(value);
    EXPECT_EQ(tabs->GetValue(), 1) << value;
  }
}

TEST_F(TabControlTest, ArrowsWrapRoundAndTellTheFormOnce) {
  tabs->SetValue(3);
  tabs->BecomeTarget();
  gWindowSystem->SetFocus(tabs->hwnd);
  host.Key(VK_RIGHT);
  ws.RunUntilIdle();
  EXPECT_EQ(tabs->GetValue(), 1);
  EXPECT_EQ(tabs->valueBefore, 3);
  EXPECT_EQ(form->hits, std::vector<std::int16_t>{1});
  host.Key(VK_LEFT);
  ws.RunUntilIdle();
  EXPECT_EQ(tabs->GetValue(), 3);
  EXPECT_EQ(form->hits.size(), 2u);

  tabs->active = false;  // disabled: the keys change nothing
  tabs->SelectByKey(29, true);
  EXPECT_EQ(tabs->GetValue(), 3);
}

// A tab that took the focus by a click does not keep the form's keys (Escape closed nothing).
TEST_F(TabControlTest, TheFormsKeysPassTheFocusedTabs) {
  tabs->BecomeTarget();
  gWindowSystem->SetFocus(tabs->hwnd);
  for (const int key : {VK_ESCAPE, VK_RETURN, VK_TAB}) host.Key(key, static_cast<std::uint32_t>(key), 0);
  host.Key(VK_RIGHT);
  ws.RunUntilIdle();
  EXPECT_EQ(form->keys, (std::vector<std::int16_t>{VK_ESCAPE, VK_RETURN, VK_TAB}));
  EXPECT_EQ(tabs->GetValue(), 2) << "the arrows still turn the page";
}

}  // namespace
