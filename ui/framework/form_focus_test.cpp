// Keys and focus of forms on the headless host: Tab and Shift+Tab follow the tab order
// (text fields, then lists, then buttons and controls, radio groups at their selected
// button), Return moves between several fields, skipped fields need Ctrl, mnemonics click
// buttons only while no field is typed in, and disabled or hidden buttons are not clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/x_button.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kTabForm = 30102;
const char kTabs[] =
    R"({"ID":"F_TABS","title":"Tabs","bounds":{ "left": 100, "top": 100, "right": 520, "bottom": 330},"kind":5,"flags":9,"positioning":1,"numitems":9,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 330, "top": 190, "right": 410, "bottom": 212}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{ "left": 240, "top": 190, "right": 320, "bottom": 212}},
{"kind":"EditText","itemID":"E_FIRST","text":"one","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 10, "right": 200, "bottom": 30}},
{"kind":"EditText","itemID":"E_SECOND","text":"two","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 40, "right": 200, "bottom": 60}},
{"kind":"List","itemID":"L_LINES","flags":"ENABLED|VISIBLE","bounds":{ "left": 220, "top": 10, "right": 400, "bottom": 120}},
{"kind":"Checkbox","itemID":"C_POSTED","title":"Posted","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 70, "right": 160, "bottom": 88}},
{"kind":"RadioButton","itemID":"R_ALPHA","title":"Alpha","res_id":4,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 94, "right": 160, "bottom": 112}},
{"kind":"RadioButton","itemID":"R_BETA","title":"Beta","res_id":4,"flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 116, "right": 160, "bottom": 134}},
{"kind":"Button","itemID":"B_SAVE","title":"Save","flags":"ENABLED|VISIBLE","bounds":{ "left": 150, "top": 190, "right": 230, "bottom": 212}}
]})";

enum : std::int16_t { kOK = 1, kCancel, kFirst, kSecond, kList, kPosted, kAlpha, kBeta, kSave };

// A popup between two fields, as a billing method sits before its amount.
constexpr std::int16_t kPopupForm = 30103;
const char kFieldsAndPopup[] =
    R"({"ID":"F_POPUPTAB","title":"Popup","bounds":{ "left": 100, "top": 100, "right": 520, "bottom": 330},"kind":5,"flags":9,"positioning":1,"numitems":5,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 330, "top": 190, "right": 410, "bottom": 212}},
{"kind":"EditText","itemID":"E_CLIENT","text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 10, "right": 200, "bottom": 30}},
{"kind":"Popup","itemID":"M_BILLING","title":"Billing:","text":"Cost Plus;Quote","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 40, "right": 200, "bottom": 60}},
{"kind":"EditText","itemID":"E_QUOTE","text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 210, "top": 40, "right": 300, "bottom": 60}},
{"kind":"Popup","itemID":"M_COLOUR","title":"Colour:","text":"None;Red","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 70, "right": 200, "bottom": 90}}
]})";

// Its list takes the focus as lists do; item hits are recorded.
class CTabsForm : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override {
    CPane* pane = CForm::InstallListPane(spec, item);
    pane->focusLevel = 2;
    return pane;
  }
  void ItemHit(std::int16_t item) override {
    hits.push_back(item);
    CForm::ItemHit(item);
  }
  std::vector<std::int16_t> hits;
};

// OK is ready only while the first field holds text; the check ends with the base's, as
// most windows' checks do.
class CGuardedForm : public CTabsForm {
 public:
  void AdjustControls() override {
    GetTextString(kFirst).empty() ? DisableItem(kOK) : EnableItem(kOK);
    CForm::AdjustControls();
  }
};

class FormFocusTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kTabForm, kTabs);
    form = new CTabsForm;
    ASSERT_TRUE(form->InitForm(kTabForm, nullptr, nullptr));
    ws.RunUntilIdle();
  }
  void TearDown() override {
    if (form) form->Dispose();
    while (ModalDepth() > 0) ExitModalState();
    FrameworkTest::TearDown();
  }
  // The fixture's form opened again as the kind given, in a modal level of its own as a
  // dialog runs: the level takes the form's answer.
  template <typename Form>
  void OpenInLevel() {
    form->Dispose();
    form = new Form;
    ASSERT_TRUE(EnterModalState(form));
    ASSERT_TRUE(form->InitForm(kTabForm, nullptr, nullptr));
    ws.RunUntilIdle();
  }
  void Press(int key, std::uint32_t character, bool shift = false) {
    if (shift) host.KeyDown(VK_SHIFT);
    host.Key(key, character);
    if (shift) host.KeyUp(VK_SHIFT);
    ws.RunUntilIdle();
  }
  CTabsForm* form = nullptr;
};

}  // namespace

TEST_F(FormFocusTest, TabVisitsFieldsThenListsThenButtonsAndShiftTabGoesBack) {
  ASSERT_EQ(form->CurrentItemIndex(), kFirst);
  std::vector<std::int16_t> visited;
  for (int i = 0; i < 8; ++i) {
    Press(VK_TAB, 9);
    visited.push_back(form->CurrentItemIndex());
  }
  // The radio group is entered at its selected button only; past the last, the first field.
  EXPECT_EQ(visited, (std::vector<std::int16_t>{kSecond, kList, kOK, kCancel, kPosted, kAlpha, kSave, kFirst}));
  EXPECT_EQ(CXEditText::ActiveText(), form->GetPane(kFirst));

  Press(VK_TAB, 9, true);  // before the first field: the last field
  EXPECT_EQ(form->CurrentItemIndex(), kSecond);
  Press(VK_TAB, 9, true);
  EXPECT_EQ(form->CurrentItemIndex(), kFirst);
}

TEST_F(FormFocusTest, ReturnMovesBetweenSeveralFieldsAndEscapeCancels) {
  OpenInLevel<CTabsForm>();
  Press(VK_RETURN, '\r');
  EXPECT_EQ(form->CurrentItemIndex(), kSecond);
  Press(VK_RETURN, '\r', true);
  EXPECT_EQ(form->CurrentItemIndex(), kFirst);
  form->HideItem(kSecond);  // one field left: Return presses the default button
  Press(VK_RETURN, '\r');
  form = nullptr;  // accepted and closed
  EXPECT_TRUE(InnermostModalAnswer());
}

TEST_F(FormFocusTest, ReturnDoesNotAcceptWhileTheCheckLeavesOKDisabled) {
  OpenInLevel<CGuardedForm>();
  form->HideItem(kSecond);  // one field: Return presses the default button
  form->SetTextString(kFirst, "");
  ws.RunUntilIdle();
  ASSERT_TRUE(form->GetPane(kOK)->active);  // enabled until the check runs
  for (int press = 0; press < 2; ++press) {  // the check disables OK; then OK refuses the key
    Press(VK_RETURN, '\r');
    EXPECT_FALSE(InnermostModalAnswer()) << press;
    EXPECT_FALSE(form->GetPane(kOK)->active) << press;
  }
  form->DoCommand(kOK | 0x40000000);  // nor does a hit sent to the disabled button
  EXPECT_FALSE(InnermostModalAnswer());
  form->SetTextString(kFirst, "ready");
  form->ItemHit(kFirst);
  Press(VK_RETURN, '\r');
  form = nullptr;  // accepted and closed
  EXPECT_TRUE(InnermostModalAnswer());
}

TEST_F(FormFocusTest, ASkippedFieldIsReachedOnlyWithCtrl) {
  static_cast<CXEditText*>(form->GetPane(kSecond))->editFlags |= kEditSkipped;
  form->TabToNextItem();
  EXPECT_EQ(form->CurrentItemIndex(), kList);
  form->SelectItem(kFirst);
  host.KeyDown(VK_CONTROL);
  ws.RunUntilIdle();
  form->TabToNextItem();
  host.KeyUp(VK_CONTROL);
  ws.RunUntilIdle();
  EXPECT_EQ(form->CurrentItemIndex(), kSecond);
}

TEST_F(FormFocusTest, MnemonicsClickEnabledButtonsOnlyWhenNoFieldIsTypedIn) {
  const char save = static_cast<CXButton*>(form->GetPane(kSave))->GetMnemonic();
  ASSERT_NE(save, 0);
  const auto type = [&](char letter) { Press(letter, static_cast<std::uint32_t>(std::tolower(letter))); };
  type(save);  // typed into the field
  EXPECT_EQ(std::count(form->hits.begin(), form->hits.end(), kSave), 0);
  form->hits.clear();
  form->SelectItem(kPosted);
  ASSERT_EQ(CXEditText::ActiveText(), nullptr);
  CMachineEvent made;  // an event the program made has no key character to match
  made.message = WM_CHAR;
  made.synthesised = true;
  form->DoKeyDown(save, made);
  EXPECT_TRUE(form->hits.empty());
  type(save);
  EXPECT_EQ(form->hits, std::vector<std::int16_t>{kSave});
  form->DisableItem(kSave);
  form->ClickItem(kSave, false);
  type(save);
  EXPECT_EQ(form->hits.size(), 1u);
}

// Popups are text-level stops: Tab from one goes on to the field after it, not to the
// buttons and controls past every field.
TEST_F(FormFocusTest, TabFromAPopupGoesOnToTheNextField) {
  RegisterTestForm(kPopupForm, kFieldsAndPopup);
  auto* popups = new CTabsForm;
  ASSERT_TRUE(popups->InitForm(kPopupForm, nullptr, nullptr));
  ws.RunUntilIdle();
  ASSERT_EQ(popups->CurrentItemIndex(), 2);
  std::vector<std::int16_t> visited;
  for (int i = 0; i < 4; ++i) {
    Press(VK_TAB, 9);
    visited.push_back(popups->CurrentItemIndex());
  }
  EXPECT_EQ(visited, (std::vector<std::int16_t>{3, 4, 5, 1}));  // past the fields, the buttons
  popups->SelectItem(4);
  Press(VK_TAB, 9, true);
  EXPECT_EQ(popups->CurrentItemIndex(), 3);
  popups->Dispose();
}
