// Buttons, check boxes and radio groups in a window on the headless host: check boxes
// that only the program toggles, owner-drawn ones that keep their state, titles with a
// return, and the arrow keys moving round a radio group.
#include "controls/x_button.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "platform/embedded_resources.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kButtonsForm = 30220;
// These numbers follow the order of "items" in the definition below, from kOK as 1 to kRadioC as
// 7; an item added or moved there needs the same change here.
enum : std::int16_t { kOK = 1, kPosted, kSplit, kTwoLines, kRadioA, kRadioB, kRadioC };

void RegisterButtonsForm() {
  // Static, so the bytes handed on as pointer and length stay valid after this function returns.
  // In the raw string the \r of "Two\rlines" is still two characters, which become a carriage
  // return only when the JSON is read.
  static const std::string kDefinition = WindowDefinitionFromText(
      R"({"ID":"F_BUTTONS","title":"Buttons","bounds":{ "left": 100, "top": 100, "right": 400, "bottom": 300},"kind":5,"flags":9,"positioning":2,"numitems":7,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 200, "top": 160, "right": 280, "bottom": 182}},
{"kind":"Checkbox","itemID":"C_POSTED","title":"Posted*","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 20, "right": 180, "bottom": 38}},
{"kind":"Checkbox","itemID":"C_SPLIT","title":"Split-","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 44, "right": 180, "bottom": 62}},
{"kind":"Checkbox","itemID":"C_TWO","title":"Two\rlines","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 68, "right": 180, "bottom": 100}},
{"kind":"RadioButton","itemID":"R_A","title":"Cash","res_id":1,"flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 200, "top": 20, "right": 290, "bottom": 38}},
{"kind":"RadioButton","itemID":"R_B","title":"Cheque*","res_id":1,"flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 200, "top": 44, "right": 290, "bottom": 62}},
{"kind":"RadioButton","itemID":"R_C","title":"Card","res_id":1,"flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 200, "top": 68, "right": 290, "bottom": 86}}]})");
  RegisterEmbeddedResource("FORM", kButtonsForm, kDefinition.data(), kDefinition.size());
}

}  // namespace

class XButtonTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The item kinds and the form resource must both be in place before InitForm builds the window
    // from them.
    InstallFormItems();
    RegisterButtonsForm();
    form = new CForm;
    ASSERT_TRUE(form->InitForm(kButtonsForm, nullptr, nullptr));
    // Lets the messages from opening the window run out, so that a test starts from a settled
    // state.
    ws.RunUntilIdle();
  }
  template <typename T>
  T* At(std::int16_t item) {
    // Null when the item is missing or of another class, so a wrong number shows up as a null
    // pointer.
    return dynamic_cast<T*>(form->GetPane(item));
  }
  void Click(std::int16_t item) {
    const Hwnd h = form->GetPane(item)->hwnd;
    const Rect r = ws.GetClientRect(h);
    // A real mouse click through the host, near the left edge and at half the height: a client
    // area 18 pixels high is hit at y 9. This takes the whole path from the message to Hit.
    host.Click(ws.ClientToScreen(h, {8, r.Height() / 2}));
    ws.RunUntilIdle();
  }
  CForm* form = nullptr;
};

TEST_F(XButtonTest, CheckBoxesAreToggledByTheProgramOnly) {
  auto* posted = At<CXCheckBox>(kPosted);
  EXPECT_EQ(posted->GetTitle(), "Posted");
  EXPECT_EQ(ws.GetStyle(posted->hwnd) & BS_TYPEMASK, BS_CHECKBOX);
  // From unchecked, three clicks must read 1, 0, 1. A native control that also toggled itself
  // would undo the program's toggle each time, and the values would not alternate.
  std::vector<int> values;
  for (int i = 0; i < 3; ++i) {
    Click(kPosted);
    values.push_back(posted->GetValue());
  }
  EXPECT_EQ(values, (std::vector<int>{1, 0, 1}));

  auto* split = At<CXCheckBox>(kSplit);
  EXPECT_TRUE(split->ownerDrawn);
  EXPECT_EQ(split->GetTitle(), "Split-");
  EXPECT_EQ(ws.GetStyle(split->hwnd) & BS_TYPEMASK, BS_OWNERDRAW);
  // Shows that a nonzero value is stored as 1. Kept as 7, the toggle would compute 1 - 7 = -6,
  // which counts as on again, and the check after Hit would fail.
  split->SetValue(7);
  EXPECT_EQ(split->GetValue(), 1);
  split->Hit(true);
  EXPECT_EQ(split->GetValue(), 0);

  // GetTitle reads the native text here, so this checks what the window shows; storedTitle still
  // has the carriage return.
  EXPECT_EQ(At<CXCheckBox>(kTwoLines)->GetTitle(), "Two lines");
}

TEST_F(XButtonTest, ArrowsMoveRoundTheRadioGroup) {
  auto* a = At<CXRadioButton>(kRadioA);
  auto* b = At<CXRadioButton>(kRadioB);
  auto* c = At<CXRadioButton>(kRadioC);
  // The same res_id puts the buttons in one group. The wrapping below depends on it, so the test
  // stops here if it fails.
  ASSERT_EQ(a->group, c->group);
  EXPECT_EQ(a->GetValue(), 1);  // a new group selects its first button
  EXPECT_EQ(b->GetTitle(), "Cheque");
  // Starting on the last button lets a single Down test one end of the group and the Up after it
  // the other.
  c->BecomeTarget();
  host.Key(VK_DOWN);
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetFocus(), a->hwnd) << "Down on the last wraps to the first";
  host.Key(VK_UP);
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetFocus(), c->hwnd) << "Up on the first wraps to the last";
  // The neighbour below the last button is again the first, now disabled. The focus stays put
  // instead of moving on to the second, which is enabled.
  a->DisableAll();
  host.Key(VK_DOWN);
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetFocus(), c->hwnd) << "a disabled member does not take the focus";

  Click(kRadioB);
  EXPECT_EQ(b->GetValue(), 1);
  // A sum of 0 shows that both other buttons read as off.
  EXPECT_EQ(a->GetValue() + c->GetValue(), 0);
  Click(kRadioB);  // selecting the current one again changes nothing
  // GetValue reads the group's selected pointer, so the native marks are asked for separately;
  // SelectButton has to keep the two in step.
  EXPECT_EQ(ws.SendMessage(b->hwnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(ws.SendMessage(c->hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// A slider item is 32 pixels high whatever its FORM rectangle, with the range 1 to 7.
TEST_F(XButtonTest, SlidersKeepTheirHeightAndRange) {
  static const std::string kDefinition = WindowDefinitionFromText(
      R"({"ID":"F_SLIDE","title":"Slide","bounds":{ "left": 100, "top": 100, "right": 400, "bottom": 300},"kind":5,"flags":9,"positioning":2,"numitems":1,"items":[
{"kind":"Button","itemID":"B_SLIDE","title":"@SLID","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 20, "right": 180, "bottom": 90}}]})");
  RegisterEmbeddedResource("FORM", 30221, kDefinition.data(), kDefinition.size());
  auto* slider = new CForm;
  ASSERT_TRUE(slider->InitForm(30221, nullptr, nullptr));
  CPane* pane = slider->GetPane(1);
  // The item's rectangle is 90 - 20 = 70 high, so 32 cannot have come from the definition.
  EXPECT_EQ(pane->height, 32);
  EXPECT_EQ(ws.SendMessage(pane->hwnd, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(ws.SendMessage(pane->hwnd, TBM_GETRANGEMAX, 0, 0), 7);
  // This form is local to the test and not the fixture's form member, so it is disposed of here.
  slider->Dispose();
}
